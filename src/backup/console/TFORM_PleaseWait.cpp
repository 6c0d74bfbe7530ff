/*
 * Builds the wait panel as one label filling a fixed-size window, and gets it on the screen before
 * its creator blocks the main thread.
 */
#include "backup/console/TFORM_PleaseWait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "backup/console/PanelPlacement.h"

namespace fennick {

namespace {

constexpr Qt::WindowFlags kPanelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// 6315093 as the forms store colours (0x00BBGGRR).
const QColor kPanelColour(85, 92, 96);

}  // namespace

TFORM_PleaseWait::TFORM_PleaseWait(QWidget* owner) : QWidget(owner, kPanelFlags) {
    setObjectName("FORM_PleaseWait");
    setFixedSize(251, 75);
    Panel1 = new QLabel("Please wait a minute.", this);
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A label leaves its background to its parent by default, so the Window colour set below would
    // not show without this.
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, kPanelColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(palette);
    QFont font = Panel1->font();
    font.setPixelSize(13);
    Panel1->setFont(font);
    Panel1->setCursor(Qt::WaitCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
}

void TFORM_PleaseWait::ShowPainted() {
    show();
    CentreOnOwner(this);
    raise();
    // repaint paints at once instead of queueing a paint event; the pass after it then handles
    // what the window system has waiting.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace fennick
