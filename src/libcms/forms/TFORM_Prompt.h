#pragma once

#include <string>

#include <QDialog>

#include "platform/TextTable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The password prompt of opening, editing, exporting and deleting a profile.
// Mode 0 asks for the read/write password only; mode 1 for either password
// and offers the Autologin box. The caller sets the caption and the language,
// runs it modally and releases it. GUI thread only.
class TFORM_Prompt : public QDialog {
    Q_OBJECT

public:
    TFORM_Prompt(QWidget* owner, const std::string& modeText);
    ~TFORM_Prompt() override;

    // Makes `language` active and words the title in it.
    void SetLanguage(int language);
    std::string Password() const;
    bool AutologinChecked() const;

    platform::FormTexts siLang1{"TFORM_Prompt"};

    QLabel* LABEL_Title = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QPushButton* Button1 = nullptr;  // Cancel
    QPushButton* Button2 = nullptr;  // OK
    QCheckBox* CHECKBOX_Autologin = nullptr;

private:
    void ApplyTitle();

    int mode_ = -1;
};

extern TFORM_Prompt* FORM_Prompt;
