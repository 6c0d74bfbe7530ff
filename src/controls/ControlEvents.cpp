/*
 * Translates Qt mouse buttons and modifiers into the controls' own flags, and attaches release
 * handlers to objects through an event filter. Both shift-state functions start from the same
 * held-button flags and differ only in whether Alt is added.
 */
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

class ControlEventsRelease : public QObject {
public:
    ControlEventsRelease(QObject* object, std::function<void()> click) : QObject(object), click_(std::move(click)) {
        object->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Runs for any button, and before the object itself handles the release.
        if (event->type() == QEvent::MouseButtonRelease) click_();
        return false;
    }

private:
    std::function<void()> click_;
};

}  // namespace

// The filter is a child of the watched object and is deleted with it, so no pointer is kept here.
void OnMouseRelease(QObject* object, std::function<void()> click) { new ControlEventsRelease(object, std::move(click)); }

bool ToMouseButton(Qt::MouseButton button, MouseButton* out) {
    switch (button) {
    case Qt::LeftButton: *out = MouseButton::Left; return true;
    case Qt::RightButton: *out = MouseButton::Right; return true;
    case Qt::MiddleButton: *out = MouseButton::Middle; return true;
    // The output is left untouched, so test the result before using it.
    default: return false;
    }
}

ShiftState ShiftStateOf(const QMouseEvent& event) {
    // On a release, Qt no longer counts the button that went up among these.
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
