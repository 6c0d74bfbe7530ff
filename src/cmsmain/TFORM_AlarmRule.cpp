/*
 * Edits the basic data of one alarm rule: name, status, type and interval. The first show copies
 * the rule into the widgets, and Next copies them back and ends the dialog with kWizardNext.
 * Between the two the rule is not touched, so Cancel needs no undo. Choosing a type sets the
 * interval back to its minimum.
 */
#include "cmsmain/TFORM_AlarmRule.h"

#include <cassert>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/AlarmRuleEditing.h"
#include "cmsmain/NumberBox.h"

TFORM_AlarmRule::TFORM_AlarmRule(QWidget* owner, CMS_ALARM_RULE* rule) : QDialog(owner), rule_(rule) {
    // The rule is edited in place and not owned, so it has to outlive the dialog.
    assert(rule_);
    setObjectName("FORM_AlarmRule");
    setWindowTitle("Rule");

    LABEL_RuleNo = new QLabel(this);
    LABEL_RuleNo->setObjectName("LABEL_RuleNo");
    EDIT_Name = new QLineEdit(this);
    EDIT_Name->setObjectName("EDIT_Name");
    COMBOBOX_Status = new QComboBox(this);
    COMBOBOX_Status->setObjectName("COMBOBOX_Status");
    // The order matters: the list position is the STAT value, 0 for Disable and 1 for Enable.
    COMBOBOX_Status->addItems({"Disable", "Enable"});
    COMBOBOX_Type = new QComboBox(this);
    COMBOBOX_Type->setObjectName("COMBOBOX_Type");
    // The position of an entry is stored as TYPE, so entries must keep their order and a new one
    // also needs the range check in ShowRule widened.
    COMBOBOX_Type->addItems({"Camera Motion -> Camera Zoom In", "DI -> Camera Zoom In"});
    CSPINEDIT_Interval = new NumberBox(cmsmain::kIntervalMin, cmsmain::kIntervalMax, this);
    CSPINEDIT_Interval->setObjectName("CSPINEDIT_Interval");

    auto* grid = new QGridLayout;
    int row = 0;
    for (auto [label, widget] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"No.", LABEL_RuleNo}, {"Name", EDIT_Name}, {"Status", COMBOBOX_Status},
             {"Type", COMBOBOX_Type}, {"Interval", CSPINEDIT_Interval}}) {
        grid->addWidget(new QLabel(label, this), row, 0);
        // The row advances only after both the label and its widget are placed, which keeps each
        // pair on one line.
        grid->addWidget(widget, row++, 1);
    }

    BITBTN_Next = new QPushButton("Next", this);
    BITBTN_Next->setObjectName("BITBTN_Next");
    BITBTN_Next->setDefault(true);
    BITBTN_Cencel = new QPushButton("Cancel", this);
    BITBTN_Cencel->setObjectName("BITBTN_Cencel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BITBTN_Next);
    buttons->addWidget(BITBTN_Cencel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(BITBTN_Next, &QPushButton::clicked, this, &TFORM_AlarmRule::BITBTN_NextClick);
    connect(BITBTN_Cencel, &QPushButton::clicked, this, [this] { done(cmsmain::kWizardCancel); });
    // QComboBox::activated is sent for the operator's choice only, so ShowRule can set the type
    // without losing the rule's interval. It is also sent when the same entry is picked again,
    // which resets the interval too.
    connect(COMBOBOX_Type, &QComboBox::activated, this, &TFORM_AlarmRule::COMBOBOX_TypeChange);
    connect(CSPINEDIT_Interval, &NumberBox::Changed, this, &TFORM_AlarmRule::CSPINEDIT_IntervalChange);
}

void TFORM_AlarmRule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads the rule; loading again would overwrite what the operator has
    // typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFORM_AlarmRule::FormShow() { ShowRule(); }

void TFORM_AlarmRule::ShowRule() {
    const CMS_RULE_INFO& info = rule_->RULE_INFO;
    assert(info.STAT == 0 || info.STAT == 1);
    LABEL_RuleNo->setText(QString::number(info.NO));
    EDIT_Name->setText(QString::fromStdString(info.NAME));
    COMBOBOX_Status->setCurrentIndex(info.STAT == 1 ? 1 : 0);
    // A type the list does not hold (only a damaged file has one) shows none.
    COMBOBOX_Type->setCurrentIndex(info.TYPE == 0 || info.TYPE == 1 ? info.TYPE : -1);
    // Set directly from the rule, without the reset that a type chosen by hand brings.
    CSPINEDIT_Interval->SetValue(rule_->INTERVAL);
}

void TFORM_AlarmRule::COMBOBOX_TypeChange() {
    CSPINEDIT_Interval->SetMinimum(cmsmain::kIntervalMin);
    CSPINEDIT_Interval->SetValue(cmsmain::kIntervalMin);
}

void TFORM_AlarmRule::CSPINEDIT_IntervalChange() {}

// Writes all fields back to the rule before done ends the dialog, so the caller finds the new
// values there when it gets the result.
void TFORM_AlarmRule::BITBTN_NextClick() {
    CMS_RULE_INFO& info = rule_->RULE_INFO;
    info.NO = LABEL_RuleNo->text().toInt();
    info.NAME = EDIT_Name->text().toStdString();
    info.STAT = COMBOBOX_Status->currentIndex() == 1 ? 1 : 0;
    // With no entry selected the index is -1 and the old type stays. A rule loaded with type 5
    // keeps 5 unless the operator picks an entry.
    info.TYPE = COMBOBOX_Type->currentIndex() >= 0 ? COMBOBOX_Type->currentIndex() : info.TYPE;
    rule_->INTERVAL = CSPINEDIT_Interval->Value();
    done(cmsmain::kWizardNext);
}
