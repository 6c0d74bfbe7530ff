#pragma once

#include <QDialog>

#include "platform/TextTable.h"

class QCheckBox;
class QPushButton;

namespace fennick {

// "Login Setup": one box, whether the open profile logs in by itself after a
// power failure. The caller checks it beforehand and, on OK, reads it and
// stores or removes the auto-login entry. GUI thread only.
class TFORM_AutoLogin : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_AutoLogin(QWidget* owner);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_AutoLogin"};

    QCheckBox* CHECKBOX_AutoLogin = nullptr;
    QPushButton* Button2 = nullptr;  // OK
    QPushButton* Button1 = nullptr;  // Cancel

private:
    void Button2Click() { accept(); }
    void Button1Click() { reject(); }
};

}  // namespace fennick
