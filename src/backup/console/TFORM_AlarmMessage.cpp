/*
 * Builds the warning box in code and centres it whenever it is shown. The caller sets the text
 * with SetMessage before showing it, and OK accepts the dialog.
 */
#include "backup/console/TFORM_AlarmMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/console/PanelPlacement.h"

namespace fennick {

TFORM_AlarmMessage::TFORM_AlarmMessage(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FORM_AlarmMessage");
    setWindowTitle("Fennick Warning");
    LABEL_Message = new QLabel(this);
    LABEL_Message->setObjectName("LABEL_Message");
    LABEL_Message->setWordWrap(true);
    LABEL_Message->setAlignment(Qt::AlignCenter);
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    // Enter presses OK.
    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    // The label takes the spare height, so the button row stays at the bottom.
    layout->addWidget(LABEL_Message, 1);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    connect(BitBtn1, &QPushButton::clicked, this, &TFORM_AlarmMessage::BitBtn1Click);
}

void TFORM_AlarmMessage::SetMessage(const std::string& text) { LABEL_Message->setText(QString::fromStdString(text)); }

void TFORM_AlarmMessage::showEvent(QShowEvent* event) {
    // Placement waits for the show, when the box has its size for the current text and the owner's
    // present position counts.
    QDialog::showEvent(event);
    CentreOnOwner(this);
}

}  // namespace fennick
