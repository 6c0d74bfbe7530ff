#include "cmsmain/TFORM_AlarmEventMotionMonitor.h"

#include <cassert>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/AlarmRuleEditing.h"

TFORM_AlarmEventMotionMonitor::TFORM_AlarmEventMotionMonitor(QWidget* owner,
                                                             const std::vector<USER_MONITOR_DATA>* screens,
                                                             CMS_ALARM_RULE* rule)
    : QDialog(owner), screens_(screens), rule_(rule) {
    assert(screens_ && rule_);
    setObjectName("FORM_AlarmEventMotionMonitor");
    setWindowTitle("Monitor");

    COMBOBOX_MultiMonitor = new QComboBox(this);
    COMBOBOX_MultiMonitor->setObjectName("COMBOBOX_MultiMonitor");
    COMBOBOX_MultiMonitor->setEditable(false);
    // The screens are listed when the page shows: the list, and the page
    // with it, grow to the longest name then.
    COMBOBOX_MultiMonitor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    BITBTN_Back = new QPushButton("Back", this);
    BITBTN_Back->setObjectName("BITBTN_Back");
    BITBTN_Ok = new QPushButton("OK", this);
    BITBTN_Ok->setObjectName("BITBTN_Ok");
    BITBTN_Ok->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Monitor", this));
    row->addStretch(1);
    row->addWidget(new QLabel("Screen ID", this));
    // No stretch of its own: sharing the row's stretch would hold the list
    // below its longest name.
    row->addWidget(COMBOBOX_MultiMonitor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BITBTN_Back);
    buttons->addWidget(BITBTN_Ok);
    buttons->addWidget(BITBTN_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(BITBTN_Ok, &QPushButton::clicked, this, &TFORM_AlarmEventMotionMonitor::BITBTN_OkClick);
    connect(BITBTN_Back, &QPushButton::clicked, this, [this] { done(cmsmain::kWizardBack); });
    connect(BITBTN_Cancel, &QPushButton::clicked, this, [this] { done(cmsmain::kWizardCancel); });
}

void TFORM_AlarmEventMotionMonitor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
        // The page was sized before its screens were listed.
        layout()->activate();
        resize(size().expandedTo(sizeHint()));
    }
}

void TFORM_AlarmEventMotionMonitor::FormShow() { ShowMonitors(); }

void TFORM_AlarmEventMotionMonitor::ShowMonitors() {
    COMBOBOX_MultiMonitor->clear();
    int chosen = -1;
    for (const USER_MONITOR_DATA& screen : *screens_) {
        if (chosen < 0 && screen.NAME == rule_->RULE_INFO.MONITOR) chosen = COMBOBOX_MultiMonitor->count();
        COMBOBOX_MultiMonitor->addItem(QString::fromStdString(screen.NAME));
    }
    if (rule_->RULE_INFO.MONITOR.empty() && COMBOBOX_MultiMonitor->count() > 0) chosen = 0;
    COMBOBOX_MultiMonitor->setCurrentIndex(chosen);
}

void TFORM_AlarmEventMotionMonitor::BITBTN_OkClick() {
    // A rule whose screen was deleted keeps its name until one is chosen.
    if (COMBOBOX_MultiMonitor->currentIndex() >= 0) {
        rule_->RULE_INFO.MONITOR = COMBOBOX_MultiMonitor->currentText().toStdString();
    }
    done(cmsmain::kWizardNext);
}
