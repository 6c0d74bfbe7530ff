/*
 * Reduces a key event to its character without Shift, then maps that character to a window
 * command.
 */
#include "qenodvr-client/libqenodvr/WindowKeys.h"

#include <QKeyEvent>

#include "platform/keyboard/KeyboardLayout.h"

namespace qenodvr {

ShiftKeyCommand ShiftKeyCommandFor(char32_t unshifted) {
    if (unshifted == U'`') return {ShiftKeyCommand::kSequencer, 0};
    if (unshifted >= U'1' && unshifted <= U'9') return {ShiftKeyCommand::kSplit, static_cast<int>(unshifted - U'0')};
    // The 0 key follows 9 on the keyboard, so it presses button 10.
    if (unshifted == U'0') return {ShiftKeyCommand::kSplit, 10};
    return {};
}

char32_t UnshiftedCharacter(const QKeyEvent& key) {
    if (auto c = platform::UnshiftedKeyCharacter(key.nativeScanCode(), key.nativeModifiers())) return *c;
    const int code = key.key();
    // In the printable ASCII range Qt's key codes equal the characters.
    if (code >= 0x20 && code < 0x7F) return platform::UnshiftedUsCharacter(static_cast<char32_t>(code));
    return 0;
}

}  // namespace qenodvr
