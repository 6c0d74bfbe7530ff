#pragma once

#include <cstdint>

namespace controls {

// Where the pointer stands with respect to a picture button.
enum class ButtonMouseState : std::int32_t { Up = 0, Over = 1, Left = 2, Pressed = 3 };

// Which of a button's three pictures a state shows.
enum class ButtonLook { Normal, Over, Down };

// What the button must do after a mouse event.
struct ButtonStep {
    bool draw = false;        // repaint with the new look
    bool trackLeave = false;  // arm a one-shot notice for the pointer leaving
};

// The picture button's mouse state machine, apart from any widget so that
// forms' expectations can be checked without a display. Starts Up.
class ImageBtnState {
public:
    ButtonMouseState State() const { return state_; }

    // A move shows the hover look once; moves while already hovering or
    // pressed change nothing, so the button does not repaint on every move.
    ButtonStep MouseMove();
    // Any button.
    ButtonStep ButtonDown();
    // Any button; back to Up even while the pointer is still over the button.
    ButtonStep ButtonUp();
    // The default reaction to the pointer leaving, also used by forms to drop
    // a hover or pressed look after their click handler has run.
    ButtonStep Leave();

    // The latched Down flag wins over whatever the mouse does.
    static ButtonLook Look(ButtonMouseState state, bool down);

private:
    ButtonMouseState state_ = ButtonMouseState::Up;
};

}  // namespace controls
