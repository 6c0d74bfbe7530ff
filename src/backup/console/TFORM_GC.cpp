/*
 * Lets the operator switch automatic recycling on or off and set its start size, working straight
 * on the record passed in. The constructor copies the record into the controls, the checkbox
 * enables or greys the size panel, the arrows rewrite the label, and OK copies checkbox and label
 * back. The label, not the arrows' own value, is what gets stored.
 */
#include "backup/console/TFORM_GC.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/console/TUpDown.h"
#include "libcms/config/ConfigText.h"

namespace fennick {

namespace {

constexpr int kLowestStartMB = 500;
constexpr int kHighestStartMB = 30000;
constexpr int kStartStepMB = 100;

}  // namespace

TFORM_GC::TFORM_GC(QWidget* owner, REMOTE_BACKUP_GLOBAL* global)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      global_(global) {
    setObjectName("FORM_GC");
    setWindowTitle("Recycling Setup");

    CHECKBOX_GC = new QCheckBox("Auto Recycle", this);
    CHECKBOX_GC->setObjectName("CHECKBOX_GC");
    PANEL_Main = new QFrame(this);
    PANEL_Main->setObjectName("PANEL_Main");
    PANEL_Main->setFrameShape(QFrame::StyledPanel);
    LABEL_Remain = new QLabel(PANEL_Main);
    LABEL_Remain->setObjectName("LABEL_Remain");
    LABEL_Remain->setAlignment(Qt::AlignCenter);
    LABEL_Remain->setMinimumWidth(60);
    LABEL_Remain->setAutoFillBackground(true);
    LABEL_Remain->setBackgroundRole(QPalette::Highlight);
    LABEL_Remain->setForegroundRole(QPalette::HighlightedText);
    UPDOWN_HDRemainMB = new TUpDown(PANEL_Main, kLowestStartMB, kHighestStartMB, kStartStepMB);
    UPDOWN_HDRemainMB->setObjectName("UPDOWN_HDRemainMB");
    auto* row = new QHBoxLayout(PANEL_Main);
    row->addWidget(new QLabel("Start on diskspace less than", PANEL_Main));
    row->addWidget(LABEL_Remain);
    row->addWidget(UPDOWN_HDRemainMB);
    row->addWidget(new QLabel("MB", PANEL_Main));

    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    BUTTON_OK->setDefault(true);
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_OK);
    buttons->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CHECKBOX_GC);
    layout->addWidget(PANEL_Main);
    layout->addLayout(buttons);

    // Any stored value other than "1" shows as off.
    CHECKBOX_GC->setChecked(global_->GC_ENABLE == "1");
    // An empty stored size is shown as 1000, and OK then writes that 1000 into the record.
    const std::string size = global_->GC_START_SIZE.empty() ? "1000" : global_->GC_START_SIZE;
    LABEL_Remain->setText(QString::fromStdString(size));
    // The arrows are connected only further down, so setting them here cannot overwrite the label:
    // a stored "200" stays on the label while the arrows start at 500.
    UPDOWN_HDRemainMB->setValue(std::max(cms::LeadingDecimal(size), kLowestStartMB));
    // Called by hand because toggled is not connected yet; without it a dialog opened with
    // recycling off would show its size panel enabled.
    CHECKBOX_GCClick();

    connect(CHECKBOX_GC, &QCheckBox::toggled, this, &TFORM_GC::CHECKBOX_GCClick);
    connect(UPDOWN_HDRemainMB, &QSpinBox::valueChanged, this, &TFORM_GC::UPDOWN_HDRemainMBClick);
    connect(BUTTON_OK, &QPushButton::clicked, this, &TFORM_GC::BUTTON_OKClick);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &TFORM_GC::BUTTON_CancelClick);
}

void TFORM_GC::CHECKBOX_GCClick() {
    const bool on = CHECKBOX_GC->isChecked();
    PANEL_Main->setEnabled(on);
    UPDOWN_HDRemainMB->setEnabled(on);
    LABEL_Remain->setEnabled(on);
}

void TFORM_GC::UPDOWN_HDRemainMBClick() { LABEL_Remain->setText(QString::number(UPDOWN_HDRemainMB->value())); }

void TFORM_GC::BUTTON_OKClick() {
    global_->GC_ENABLE = CHECKBOX_GC->isChecked() ? "1" : "0";
    // The size is stored even when recycling is off, so the figure is kept for when it is switched
    // on again.
    global_->GC_START_SIZE = LABEL_Remain->text().toStdString();
    accept();
}

// Nothing is written before OK, so cancelling leaves the record as it was.
void TFORM_GC::BUTTON_CancelClick() { reject(); }

}  // namespace fennick
