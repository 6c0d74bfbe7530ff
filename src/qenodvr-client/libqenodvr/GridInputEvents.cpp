/*
 * Turns Qt events of the grid's widget into the inputs and key bits that DecideGridInput works on.
 * GridInputOf sorts an event by its type and mouse button, and MouseKeysOf adds the buttons and
 * modifiers held at a press. Both are plain functions of the event and keep no state between
 * calls.
 */
#include "qenodvr-client/libqenodvr/GridInputEvents.h"

#include <QMouseEvent>

namespace qenodvr {

GridInput GridInputOf(const QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusOut:
            return GridInput::kKillFocus;
        case QEvent::MouseMove:
            return GridInput::kMouseMove;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        // Qt sends a double click in place of the second press, so it must be told apart from both
        // press and release. The release that follows it still maps to kLeftUp.
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            const bool press = event->type() == QEvent::MouseButtonPress;
            const bool twice = event->type() == QEvent::MouseButtonDblClick;
            switch (mouse->button()) {
                case Qt::LeftButton:
                    return press ? GridInput::kLeftDown : (twice ? GridInput::kLeftDoubleClick : GridInput::kLeftUp);
                case Qt::RightButton:
                    return twice ? GridInput::kRightDoubleClick : GridInput::kOther;
                case Qt::MiddleButton:
                    return press ? GridInput::kMiddleDown : (twice ? GridInput::kMiddleDoubleClick : GridInput::kOther);
                default:
                    return GridInput::kOther;
            }
        }
        case QEvent::Drop:
            return GridInput::kDropFiles;
        default:
            return GridInput::kOther;
    }
}

unsigned MouseKeysOf(const QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return 0;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    unsigned keys = 0;
    // buttons() already includes the button being pressed, so a middle press alone gives 0x10, and
    // with Shift held 0x14.
    if (mouse->buttons() & Qt::LeftButton) keys |= 0x01;
    if (mouse->buttons() & Qt::RightButton) keys |= 0x02;
    if (mouse->modifiers() & Qt::ShiftModifier) keys |= kMkShift;
    if (mouse->modifiers() & Qt::ControlModifier) keys |= kMkControl;
    if (mouse->buttons() & Qt::MiddleButton) keys |= kMkMiddle;
    return keys;
}

}  // namespace qenodvr
