#pragma once

#include <QDialog>

#include "libcms/config/CmsConfigSet.h"
#include "platform/TextTable.h"

class NumberBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 1 of the rule wizard ("Rule"): number, name, status, type and
// interval of the rule it is given, which Next writes back. Ends with 1
// (Next) or 2 (Cancel). GUI thread only.
class TFORM_AlarmRule : public QDialog {
    Q_OBJECT

public:
    TFORM_AlarmRule(QWidget* owner, CMS_ALARM_RULE* rule);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }
    void ShowRule();

    platform::FormTexts siLang1{"TFORM_AlarmRule"};

    QLabel* LABEL_RuleNo = nullptr;
    QLineEdit* EDIT_Name = nullptr;
    QComboBox* COMBOBOX_Status = nullptr;
    QComboBox* COMBOBOX_Type = nullptr;
    NumberBox* CSPINEDIT_Interval = nullptr;
    QPushButton* BITBTN_Next = nullptr;
    QPushButton* BITBTN_Cencel = nullptr;

public slots:
    void FormShow();
    void BITBTN_NextClick();
    void COMBOBOX_TypeChange();
    void CSPINEDIT_IntervalChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CMS_ALARM_RULE* rule_;
    bool shown_ = false;
};
