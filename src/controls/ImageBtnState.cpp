/*
 * Turns each mouse event into a new state and an answer on whether to repaint; Look then picks the
 * picture from that state, with `down` overriding it.
 */
#include "controls/ImageBtnState.h"

namespace controls {

ButtonStep ImageBtnState::MouseMove() {
    // Pressed survives moves, so dragging with a button held keeps the down picture until ButtonUp
    // or Leave.
    if (state_ == ButtonMouseState::Over || state_ == ButtonMouseState::Pressed) return {};
    state_ = ButtonMouseState::Over;
    return {true, true};
}

ButtonStep ImageBtnState::ButtonDown() {
    if (state_ == ButtonMouseState::Pressed) return {};
    state_ = ButtonMouseState::Pressed;
    return {true, false};
}

ButtonStep ImageBtnState::ButtonUp() {
    state_ = ButtonMouseState::Up;
    return {true, false};
}

ButtonStep ImageBtnState::Leave() {
    state_ = ButtonMouseState::Left;
    return {true, false};
}

ButtonLook ImageBtnState::Look(ButtonMouseState state, bool down) {
    if (down) return ButtonLook::Down;
    switch (state) {
    case ButtonMouseState::Over: return ButtonLook::Over;
    case ButtonMouseState::Pressed: return ButtonLook::Down;
    case ButtonMouseState::Up:
    case ButtonMouseState::Left: break;
    }
    return ButtonLook::Normal;
}

}  // namespace controls
