/*
 * Turns hook input and clock ticks into plain result values, without touching a widget.
 * DecideAppMessage works from a snapshot of the window's state, while CountClockTick moves two
 * counters that its caller must keep between ticks.
 */
#include "cmsmain/MainCommands.h"


namespace cmsmain {

HookDecision DecideAppMessage(HookInput input, unsigned code, const HookState& state) {
    switch (input) {
        case HookInput::kRightDoubleClick:
            // Full screen is tested first: with both states on, one double click leaves full
            // screen and the sequencer runs on until the next.
            if (state.fullScreen) return {HookAction::kLeaveFullScreen, true};
            if (state.sequencerRunning) return {HookAction::kStopSequencer, true};
            return {};
        case HookInput::kControlChar:
            switch (code) {
                case 0x11: return {HookAction::kShowVersion, true};
                case 0x01:
                case 0x02:
                case 0x05: return {HookAction::kNone, true};
                case 0x10:
                    // Not marked handled, so the key still travels on after the popup is shown.
                    if (state.alarmPopupExists) return {HookAction::kShowAlarmPopup, false};
                    return {};
                default: return {};
            }
        case HookInput::kKeyDown:
            if (!state.sequencerRunning) return {};
            if (code == kVkF1) return {HookAction::kNone, true};
            if (code == kVkEscape) return {HookAction::kStopSequencer, true};
            return {};
    }
    return {};
}

ClockTickOutcome CountClockTick(int& trimCounter, int& healthCountdown, int healthCheckMinutes) {
    ClockTickOutcome out;
    if (--trimCounter <= 0) {
        out.trim = true;
        trimCounter = kTrimEveryTicks;
    }
    // The value before the decrement is tested, so a countdown of 10 passes on the 11th tick; with
    // 2 minutes it restarts at 120.
    const int old = healthCountdown--;
    if (old == 0 && healthCheckMinutes != 0) {
        healthCountdown = healthCheckMinutes * 60;
        out.healthPass = true;
    }
    return out;
}

}  // namespace cmsmain
