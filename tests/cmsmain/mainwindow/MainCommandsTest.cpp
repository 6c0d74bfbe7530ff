/*
 * Checks the decisions behind the main window's keys, clock and preset box as plain functions: the
 * tests hand in a key, a state, counters or a text and compare the returned decision, without a
 * window or a running timer. The clock's counters belong to the caller, who passes the same two
 * variables on every tick; the other functions are given all they need in a single call.
 */
#include <gtest/gtest.h>

#include "cmsmain/MainCommands.h"
#include "platform/keyboard/KeyboardLayout.h"

namespace {

using cmsmain::HookAction;
using cmsmain::HookInput;

// Commands are looked up by the unshifted character, so '%' itself means nothing. Shift+5 on a US
// keyboard first has to be turned back into '5', which then selects split button 5. The digit 0
// stands for button 10.
TEST(MainCommands, ShiftKeysStandForTheSequencerAndTheSplitButtons) {
    struct Case {
        char32_t key;
        cmsmain::ShiftKeyCommand::Kind kind;
        int button;
    } cases[] = {
        {U'`', cmsmain::ShiftKeyCommand::kSequencer, 0}, {U'1', cmsmain::ShiftKeyCommand::kSplit, 1},
        {U'5', cmsmain::ShiftKeyCommand::kSplit, 5},     {U'9', cmsmain::ShiftKeyCommand::kSplit, 9},
        {U'0', cmsmain::ShiftKeyCommand::kSplit, 10},    {U'%', cmsmain::ShiftKeyCommand::kNone, 0},
        {U'a', cmsmain::ShiftKeyCommand::kNone, 0},      {0, cmsmain::ShiftKeyCommand::kNone, 0},
    };
    for (const Case& c : cases) {
        const auto command = cmsmain::ShiftKeyCommandFor(c.key);
        EXPECT_EQ(command.kind, c.kind) << int(c.key);
        EXPECT_EQ(command.button, c.button) << int(c.key);
    }
    // A key event without a key code is read as a US keyboard's.
    EXPECT_EQ(platform::UnshiftedUsCharacter(U'%'), U'5');
    EXPECT_EQ(platform::UnshiftedUsCharacter(U')'), U'0');
    EXPECT_EQ(platform::UnshiftedUsCharacter(U'~'), U'`');
    EXPECT_EQ(platform::UnshiftedUsCharacter(U'5'), U'5');
    // With no codes to go by there is no character at all, which is why the reading as a US
    // keyboard is needed as a fallback.
    EXPECT_EQ(platform::UnshiftedKeyCharacter(0, 0), std::nullopt);
}

// Action and handled are independent answers. Ctrl+A is swallowed without doing anything, while
// Ctrl+P opens the popup and still lets the message pass on. The state lists full screen, tour and
// popup in that order; with all three set, a right double click leaves full screen rather than
// stopping the tour. Control codes are the letter's place in the alphabet, so Ctrl+Q is 17, or
// 0x11.
TEST(MainCommands, TheProgramWideHookFollowsItsTable) {
    struct Case {
        const char* name;
        HookInput input;
        unsigned code;
        cmsmain::HookState state;
        HookAction action;
        bool handled;
    } cases[] = {
        {"right double click, full screen", HookInput::kRightDoubleClick, 0, {true, true, true},
         HookAction::kLeaveFullScreen, true},
        {"right double click, tour", HookInput::kRightDoubleClick, 0, {false, true, false}, HookAction::kStopSequencer,
         true},
        {"right double click, nothing on", HookInput::kRightDoubleClick, 0, {}, HookAction::kNone, false},
        {"Ctrl+Q", HookInput::kControlChar, 0x11, {}, HookAction::kShowVersion, true},
        {"Ctrl+A", HookInput::kControlChar, 0x01, {}, HookAction::kNone, true},
        {"Ctrl+B", HookInput::kControlChar, 0x02, {}, HookAction::kNone, true},
        {"Ctrl+E", HookInput::kControlChar, 0x05, {}, HookAction::kNone, true},
        {"Ctrl+C", HookInput::kControlChar, 0x03, {}, HookAction::kNone, false},
        {"Ctrl+P with the popup", HookInput::kControlChar, 0x10, {false, false, true}, HookAction::kShowAlarmPopup,
         false},
        {"Ctrl+P without it", HookInput::kControlChar, 0x10, {}, HookAction::kNone, false},
        {"F1 in a tour", HookInput::kKeyDown, cmsmain::kVkF1, {false, true, false}, HookAction::kNone, true},
        {"Esc in a tour", HookInput::kKeyDown, cmsmain::kVkEscape, {false, true, false}, HookAction::kStopSequencer,
         true},
        {"Esc otherwise", HookInput::kKeyDown, cmsmain::kVkEscape, {}, HookAction::kNone, false},
        {"F1 otherwise", HookInput::kKeyDown, cmsmain::kVkF1, {}, HookAction::kNone, false},
    };
    for (const Case& c : cases) {
        const cmsmain::HookDecision d = cmsmain::DecideAppMessage(c.input, c.code, c.state);
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.handled, c.handled) << c.name;
    }
}

TEST(MainCommands, TheClockTrimsEverySixtyTicksAndPassesEveryHealthPeriod) {
    int trim = cmsmain::kTrimEveryTicks;
    int health = cmsmain::kFirstHealthCountdown;
    std::vector<int> trims;
    std::vector<int> passes;
    // Tick 0 is the constructor's own run.
    for (int tick = 0; tick <= 260; ++tick) {
        // Both counters are changed in place and carry over to the next tick.
        const cmsmain::ClockTickOutcome out = cmsmain::CountClockTick(trim, health, 2);
        if (out.trim) trims.push_back(tick);
        if (out.healthPass) passes.push_back(tick);
    }
    // Counting starts at tick 0, so the sixtieth call is tick 59.
    EXPECT_EQ(trims, (std::vector<int>{59, 119, 179, 239}));
    // A period of 2 puts 121 ticks between passes: 10, 131, 252. The run to tick 260 is just long
    // enough to see the third.
    EXPECT_EQ(passes, (std::vector<int>{10, 131, 252}));

    // Without a health period the countdown runs below 0 and never passes.
    health = 1;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(cmsmain::CountClockTick(trim, health, 0).healthPass);
    // Five ticks from 1 end at -4, one step down for each call.
    EXPECT_EQ(health, -4);
}

// The two checks differ on an empty text: while typing it is left alone, but as a request to go it
// is a bad value.
TEST(MainCommands, ThePresetEntryAndGo) {
    struct Entry {
        const char* text;
        bool clearMessage;
        bool emptyEntry;
        bool overMaximum;
    } entries[] = {
        {"", false, false, false},   {"7", true, false, false},    {"12", true, false, false},
        {"0", true, true, false},    {"-3", true, true, false},    {"ab", true, true, false},
        {"13", true, true, true},    {"7x", true, true, false},    {"+4", true, false, false},
    };
    // The maximum of 12 is itself allowed. An entry is emptied when it is not wholly a number, is
    // below 1 or is above the maximum, and only the last of these sets overMaximum. So "7x" is
    // refused despite its leading 7, while "+4" passes as 4.
    for (const Entry& e : entries) {
        const cmsmain::PresetEntryCheck c = cmsmain::CheckPresetEntry(e.text, 12);
        EXPECT_EQ(c.clearMessage, e.clearMessage) << e.text;
        EXPECT_EQ(c.emptyEntry, e.emptyEntry) << e.text;
        EXPECT_EQ(c.overMaximum, e.overMaximum) << e.text;
    }
    EXPECT_EQ(cmsmain::CheckPresetGo("", 12).kind, cmsmain::PresetGo::kBadValue);
    EXPECT_EQ(cmsmain::CheckPresetGo("x1", 12).kind, cmsmain::PresetGo::kBadValue);
    EXPECT_EQ(cmsmain::CheckPresetGo("13", 12).kind, cmsmain::PresetGo::kAboveMaximum);
    // The preset number is read only after the kind has turned out to be kSend.
    const cmsmain::PresetGo go = cmsmain::CheckPresetGo("12", 12);
    EXPECT_EQ(go.kind, cmsmain::PresetGo::kSend);
    EXPECT_EQ(go.preset, 12);
}

}  // namespace
