#include "controls/ControlEvents.h"

#include <QMouseEvent>

namespace controls {

namespace {

ShiftState ButtonFlags(Qt::MouseButtons buttons) {
    ShiftState shift = 0;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

}  // namespace

bool ToMouseButton(Qt::MouseButton button, MouseButton* out) {
    switch (button) {
    case Qt::LeftButton: *out = MouseButton::Left; return true;
    case Qt::RightButton: *out = MouseButton::Right; return true;
    case Qt::MiddleButton: *out = MouseButton::Middle; return true;
    default: return false;
    }
}

ShiftState ShiftStateOf(const QMouseEvent& event) {
    ShiftState shift = ButtonFlags(event.buttons());
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier) shift |= ssShift;
    if (mods & Qt::ControlModifier) shift |= ssCtrl;
    if (mods & Qt::AltModifier) shift |= ssAlt;
    return shift;
}

ShiftState KeyFlagsShiftState(const QMouseEvent& event) {
    ShiftState shift = ButtonFlags(event.buttons());
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods & Qt::ShiftModifier) shift |= ssShift;
    if (mods & Qt::ControlModifier) shift |= ssCtrl;
    return shift;
}

}  // namespace controls
