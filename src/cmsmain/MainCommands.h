#pragma once

// The main window's command rules without widgets: what the program-wide
// key and mouse hook does with an input, which button a Shift key stands
// for, the clock timer's counters and the PTZ preset entry. The form calls
// these and then acts on its controls.

#include <cstdint>
#include <string>

#include "qenodvr-client/libqenodvr/WindowKeys.h"
#include "qenodvr-client/libqenodvr/PtzPad.h"

namespace cmsmain {

// Shift with a key (device layer): the sequencer button or split button
// IMAGEBTN_1 .. IMAGEBTN_10.
using qenodvr::ShiftKeyCommand;
using qenodvr::ShiftKeyCommandFor;

// What reaches the program-wide hook: a right double click anywhere, a
// character with Ctrl (its control code, 0x11 for Ctrl+Q) or a key press
// (the virtual-key codes VK_F1 0x70, VK_ESCAPE 0x1B).
enum class HookInput { kRightDoubleClick, kControlChar, kKeyDown };
inline constexpr unsigned kVkEscape = 0x1B;
inline constexpr unsigned kVkF1 = 0x70;

enum class HookAction { kNone, kLeaveFullScreen, kStopSequencer, kShowVersion, kShowAlarmPopup };
struct HookState {
    bool fullScreen = false;
    bool sequencerRunning = false;
    bool alarmPopupExists = false;
};
struct HookDecision {
    HookAction action = HookAction::kNone;
    bool handled = false;  // the input goes no further
};
HookDecision DecideAppMessage(HookInput input, unsigned code, const HookState& state);

// One tick of the clock timer: the event-log trimming runs every
// kTrimEveryTicks ticks of a counter kept for the whole program run, and the
// health pass when the countdown had reached 0 (then it starts again from
// "HealthCheck" minutes; at 0 it keeps counting down and never passes).
inline constexpr int kTrimEveryTicks = 60;
inline constexpr int kFirstHealthCountdown = 10;
struct ClockTickOutcome {
    bool trim = false;
    bool healthPass = false;
};
ClockTickOutcome CountClockTick(int& trimCounter, int& healthCountdown, int healthCheckMinutes);

// The PTZ pad's preset entry rules are the device layer's.
using qenodvr::CheckPresetEntry;
using qenodvr::CheckPresetGo;
using qenodvr::ParseWholeNumber;
using qenodvr::PresetEntryCheck;
using qenodvr::PresetGo;

}  // namespace cmsmain
