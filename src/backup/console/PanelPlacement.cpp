/*
 * Centres a window by its frame, borders included, over the owner's top-level window or else the
 * primary screen's available area.
 */
#include "backup/console/PanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace fennick {

void CentreOnOwner(QWidget* window) {
    QRect area;
    if (QWidget* owner = window->parentWidget()) {
        area = owner->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // With neither owner nor screen the window stays put.
    if (area.isEmpty()) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

}  // namespace fennick
