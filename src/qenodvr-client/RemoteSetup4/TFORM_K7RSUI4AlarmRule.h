#pragma once

// The first step of the alarm rule wizard: the head of one rule (number,
// name, status, type, interval). It offers the types the rule's type list
// allows on a DVR with the given DI and DO counts, and "Next" writes the
// head into the rule (the modal result is then Accepted); Cancel ends with
// Rejected. Choosing a type writes its interval minimum and default into the
// rule at once. The rule stays the opener's. GUI thread only.

#include <QDialog>

#include <string>
#include <vector>

#include "platform/TextTable.h"
#include "tovik/typelib/SetupTypes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCSpinEdit;

class TFORM_K7RSUI4AlarmRule : public QDialog {
    Q_OBJECT

public:
    TFORM_K7RSUI4AlarmRule(QWidget* owner, ALARM_RULE* rule, int diCount, int doCount);
    ~TFORM_K7RSUI4AlarmRule() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmRule"};

    QLabel* LABEL_Title = nullptr;
    QLabel* LABEL_RuleNo = nullptr;
    QLineEdit* EDIT_Name = nullptr;
    QComboBox* COMBOBOX_Status = nullptr;
    QComboBox* COMBOBOX_Type = nullptr;
    TCSpinEdit* CSPINEDIT_Interval = nullptr;
    QPushButton* BITBTN_Next = nullptr;
    QPushButton* BITBTN_Cencel = nullptr;

    void ShowRule();
    int SelectedTypeIndex();
    void COMBOBOX_TypeChange();
    void BITBTN_NextClick();
    void CSPINEDIT_IntervalChange();
    void EDIT_NameChange();

    // The type description each entry of COMBOBOX_Type stands for.
    const std::vector<std::string>& TypeDescs() const { return m_typeDescs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ALARM_RULE* m_rule;
    int m_diCount;
    int m_doCount;
    std::vector<std::string> m_typeDescs;
    bool shown_ = false;
};
