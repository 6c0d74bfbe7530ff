/*
 * Builds a fixed-size frameless window filled edge to edge by one centred label, and clears the
 * global pointer when the window it names is destroyed.
 */
#include "cmsmain/TFORM_Wait.h"

#include <QLabel>
#include <QVBoxLayout>

TFORM_Wait* FORM_Wait = nullptr;

TFORM_Wait::TFORM_Wait(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FORM_Wait");
    setFixedSize(175, 41);
    auto* panel = new QLabel("Please Wait ....", this);
    panel->setObjectName("Panel1");
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

TFORM_Wait::~TFORM_Wait() {
    // Destroying any other instance leaves the global pointer alone.
    if (FORM_Wait == this) FORM_Wait = nullptr;
}
