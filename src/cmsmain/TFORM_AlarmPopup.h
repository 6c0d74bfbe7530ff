#pragma once

#include <QWidget>

#include "platform/TextTable.h"

// The alarm popup list, created hidden at start-up after the event database
// holder. Its list, buttons and showing rules come with the alarm handling of
// the main window. GUI thread only.
class TFORM_AlarmPopup : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_AlarmPopup(QWidget* owner = nullptr);
    ~TFORM_AlarmPopup() override;

    platform::FormTexts siLang1{"TFORM_AlarmPopup"};
};

extern TFORM_AlarmPopup* FORM_AlarmPopup;
