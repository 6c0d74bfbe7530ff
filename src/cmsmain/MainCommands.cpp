#include "cmsmain/MainCommands.h"

#include <charconv>

namespace cmsmain {

HookDecision DecideAppMessage(HookInput input, unsigned code, const HookState& state) {
    switch (input) {
        case HookInput::kRightDoubleClick:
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
    const int old = healthCountdown--;
    if (old == 0 && healthCheckMinutes != 0) {
        healthCountdown = healthCheckMinutes * 60;
        out.healthPass = true;
    }
    return out;
}

bool ParseWholeNumber(const std::string& text, long& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    const auto [at, error] = std::from_chars(begin, end, value);
    return error == std::errc() && at == end && begin != end;
}

PresetEntryCheck CheckPresetEntry(const std::string& text, long maxPreset) {
    PresetEntryCheck out;
    if (text.empty()) return out;
    out.clearMessage = true;
    long value = 0;
    if (!ParseWholeNumber(text, value)) {
        out.emptyEntry = true;
    } else if (value > maxPreset) {
        out.emptyEntry = true;
        out.overMaximum = true;
    } else if (value <= 0) {
        out.emptyEntry = true;
    }
    return out;
}

PresetGo CheckPresetGo(const std::string& text, long maxPreset) {
    long value = 0;
    if (!ParseWholeNumber(text, value)) return {PresetGo::kBadValue, 0};
    if (value > maxPreset) return {PresetGo::kAboveMaximum, value};
    return {PresetGo::kSend, value};
}

}  // namespace cmsmain
