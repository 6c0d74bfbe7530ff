#pragma once

#include <QWidget>

#include "platform/TextTable.h"

class QLabel;

namespace fennick {

// The borderless "Closing ..." panel, centred on its owner, that the program
// builds at start-up and the main window shows while it shuts down.
class TFORM_Close : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_Close(QWidget* owner);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_Close"};

    QLabel* Panel1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace fennick
