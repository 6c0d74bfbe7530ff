#pragma once

class QKeyEvent;

// The Shift keys of a live window (the main window, a monitor window): the
// grave accent toggles the sequencer, the digits 1..9 and 0 press the split
// buttons in their order. A key is judged by the character it gives without
// Shift in the keyboard layout in force.
namespace qenodvr {

struct ShiftKeyCommand {
    enum Kind { kNone, kSequencer, kSplit };
    Kind kind = kNone;
    int button = 0;  // 1..10 for kSplit
};
ShiftKeyCommand ShiftKeyCommandFor(char32_t unshifted);

// The character of the key without Shift: asked of the keyboard layout in
// force; a key event that carries no key code is read as a US keyboard's.
char32_t UnshiftedCharacter(const QKeyEvent& key);

}  // namespace qenodvr
