#pragma once

#include <QWidget>

#include "platform/TextTable.h"

// The wait box: a small borderless panel saying "Please Wait ....", kept on
// top while the program is busy. Created once at start-up; shown and hidden
// by the windows that make the operator wait.
class TFORM_Wait : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_Wait(QWidget* owner = nullptr);
    ~TFORM_Wait() override;

    platform::FormTexts siLang1{"TFORM_Wait"};
};

extern TFORM_Wait* FORM_Wait;
