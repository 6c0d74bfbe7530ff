/*
 * Keeps a time in seconds in a spin box and mirrors it in a label. OK only closes the dialog, so
 * the value stays in UPDOWN_Time for as long as the object lives.
 */
#include "cmsmain/TFORM_Sequencer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFORM_Sequencer* FORM_Sequencer = nullptr;

TFORM_Sequencer::TFORM_Sequencer(QWidget* owner) : QDialog(owner) {
    setObjectName("FORM_Sequencer");
    setWindowTitle("Setup");
    LABEL_Sequencertime = new QLabel("5", this);
    LABEL_Sequencertime->setObjectName("LABEL_Sequencertime");
    UPDOWN_Time = new QSpinBox(this);
    UPDOWN_Time->setObjectName("UPDOWN_Time");
    // The spin box refuses values outside its range, as the up-down did.
    UPDOWN_Time->setRange(0, 120);
    // Set before valueChanged is connected, so the label does not hear of it and needs its own
    // starting text of 5.
    UPDOWN_Time->setValue(5);
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Sequencer Time: ", this));
    row->addWidget(LABEL_Sequencertime);
    row->addWidget(UPDOWN_Time);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(BitBtn1);
    connect(UPDOWN_Time, &QSpinBox::valueChanged, this,
            [this](int v) { LABEL_Sequencertime->setNum(v); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFORM_Sequencer::BitBtn1Click);
}

TFORM_Sequencer::~TFORM_Sequencer() {
    // Another instance's destruction leaves the global alone.
    if (FORM_Sequencer == this) FORM_Sequencer = nullptr;
}

void TFORM_Sequencer::BitBtn1Click() { close(); }
