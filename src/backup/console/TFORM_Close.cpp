/*
 * Shows a small frameless panel that stays above other windows, filled by a single framed label.
 */
#include "backup/console/TFORM_Close.h"

#include <QLabel>
#include <QVBoxLayout>

#include "backup/console/PanelPlacement.h"

namespace fennick {

TFORM_Close::TFORM_Close(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FORM_Close");
    setFixedSize(216, 75);
    Panel1 = new QLabel("Closing ...", this);
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
}

void TFORM_Close::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done on each show rather than once in the constructor, since the owner may have moved or
    // changed size in between.
    CentreOnOwner(this);
}

}  // namespace fennick
