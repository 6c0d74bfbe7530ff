#pragma once

#include <string>

#include <QDialog>

#include "platform/TextTable.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The name of a saved view: the caller sets EDIT_Name and CHECKBOX_Default,
// runs it modally and reads both after OK. An empty name is refused, and the
// reserved "[Last]" names (the active language's and the English one) are
// emptied as they are typed. GUI thread only.
class TFORM_QuickTag : public QDialog {
    Q_OBJECT

public:
    // `localLast`: the active language's "[Last]".
    TFORM_QuickTag(QWidget* owner, std::string localLast);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    void Button1Click();
    void Button2Click();
    void EDIT_NameChange();

    platform::FormTexts siLang1{"TFORM_QuickTag"};
    QLineEdit* EDIT_Name = nullptr;
    QCheckBox* CHECKBOX_Default = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel

private:
    std::string localLast_;
};
