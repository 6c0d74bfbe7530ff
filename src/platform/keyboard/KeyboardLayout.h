#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The character a key gives without Shift in the keyboard layout in force,
// the stand-in for asking the system which key makes a character: a form
// that reacts to Shift with a digit judges the key by the digit printed on
// it, whatever Shift turns it into in that layout.
//
// `nativeScanCode` and `nativeModifiers` are the window system's key code
// and modifier state of the key event (Qt passes them on). Only Latin-1
// characters are answered; nothing when the window system cannot be asked
// (no X display, no key code) or the key gives no such character.
// Any thread; the display connection is opened once, on first use.
std::optional<char32_t> UnshiftedKeyCharacter(std::uint32_t nativeScanCode, std::uint32_t nativeModifiers);

// The character a US keyboard gives without Shift for a character it gives
// with Shift ('%' -> '5', '~' -> '`'); others come back unchanged. What a
// key event that carries no key code (an offscreen or synthetic one) is
// judged by.
char32_t UnshiftedUsCharacter(char32_t shifted);

}  // namespace platform
