#pragma once

#include <Qt>

#include <cstdint>
#include <functional>

class QObject;
class QMouseEvent;

namespace controls {

// The mouse buttons a form's mouse handlers are told about.
enum class MouseButton { Left, Right, Middle };

// Keys and buttons held during a mouse event, as flags.
enum ShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
};
using ShiftState = unsigned;

// The events the picture controls raise. Each is a plain assignable member,
// so a form that assigns its own handler replaces the control's reaction;
// the sender is the control that raised it.
using NotifyEvent = std::function<void(QObject* sender)>;
using MouseEvent = std::function<void(QObject* sender, MouseButton button, ShiftState shift, int x, int y)>;
using MouseMoveEvent = std::function<void(QObject* sender, ShiftState shift, int x, int y)>;

// The button of a press or release; false for buttons the forms never see
// (back, forward and the like).
bool ToMouseButton(Qt::MouseButton button, MouseButton* out);

// Keys and buttons of a mouse event: every held button and Shift, Ctrl and
// Alt.
ShiftState ShiftStateOf(const QMouseEvent& event);

// The key flags a picture button's move reports: the held buttons, Ctrl and
// Shift, never Alt.
ShiftState KeyFlagsShiftState(const QMouseEvent& event);

// Runs `click` whenever a mouse button is released over `object` (a label
// that does what the control beside it does); the object's own handling of
// the release goes on.
void OnMouseRelease(QObject* object, std::function<void()> click);

// A pointer coordinate as a move reports it: a signed 16-bit value.
inline int PointerCoordinate(int value) { return static_cast<std::int16_t>(value); }

}  // namespace controls
