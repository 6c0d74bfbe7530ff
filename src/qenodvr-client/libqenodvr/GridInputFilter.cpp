/*
 * Decides from one input, the keys and a snapshot of the window's state whether the grid sees the
 * input and what the zoom page does with it. A monitor window's own cases are settled first;
 * whatever is left runs through the rules both kinds share. Nothing is stored here: the caller
 * carries out the returned action and keeps the press tick for the release.
 */
#include "qenodvr-client/libqenodvr/GridInputFilter.h"

namespace qenodvr {

GridDecision DecideGridInput(GridInput input, unsigned keys, const GridInputState& state, GridInputRules rules) {
    constexpr GridDecision kPass{};
    constexpr GridDecision kSwallow{true, ZoomAction::kNone};
    const bool monitor = rules == GridInputRules::kMonitorWindow;
    if (monitor) {
        switch (input) {
            case GridInput::kKillFocus:
            case GridInput::kMiddleDown:
            case GridInput::kMiddleDoubleClick:
                return kPass;
            case GridInput::kRightDoubleClick:
                return state.fullScreen ? GridDecision{true, ZoomAction::kNone, true} : kPass;
            default:
                break;
        }
    }
    switch (input) {
        case GridInput::kKillFocus:
            return kSwallow;
        case GridInput::kMouseMove:
            return state.sequencerDown ? kSwallow : kPass;
        case GridInput::kLeftDown:
            if (state.sequencerDown) return kSwallow;
            return state.zoomPageActive ? GridDecision{false, ZoomAction::kRememberPress} : kPass;
        case GridInput::kMiddleDown:
        case GridInput::kMiddleDoubleClick:
            // Only the middle button alone: with Shift or Ctrl it reaches the grid.
            return keys == kMkMiddle ? kSwallow : kPass;
        // The zoom buttons are tested before the sequencer and the click timing, so a double click
        // swallowed here yields no zoom step.
        case GridInput::kLeftDoubleClick:
            if (state.zoomPageActive && state.zoomInDown) return kSwallow;
            if (state.zoomOutDown) return kSwallow;
            [[fallthrough]];
        case GridInput::kLeftUp:
        case GridInput::kRightDoubleClick:
        case GridInput::kDropFiles: {
            if (state.sequencerDown) return kSwallow;
            if (!state.zoomPageActive || state.pressTick == 0) return kPass;
            // Unsigned subtraction survives a wrap of the tick counter: a press at 0xFFFFFF00 and
            // a release at 0x64 give 356 ms, a step. Exactly 400 ms matches neither test and
            // passes.
            const uint32_t elapsed = state.nowTick - state.pressTick;
            if (elapsed < kZoomClickMs) return {false, ZoomAction::kStepAtClick};
            if (elapsed > kZoomClickMs) return {false, ZoomAction::kPanAtDrag};
            return kPass;
        }
        case GridInput::kOther:
            break;
    }
    return kPass;
}

}  // namespace qenodvr
