#include "platform/keyboard/KeyboardLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <mutex>
#include <string_view>

namespace platform {

namespace {

Display* KeyboardDisplay() {
    static Display* display = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    return display;
}

}  // namespace

std::optional<char32_t> UnshiftedKeyCharacter(std::uint32_t nativeScanCode, std::uint32_t nativeModifiers) {
    if (nativeScanCode < 8 || nativeScanCode > 255) return std::nullopt;
    Display* display = KeyboardDisplay();
    if (!display) return std::nullopt;
    static std::mutex mutex;  // one connection, used by one thread at a time
    std::lock_guard<std::mutex> lock(mutex);
    // The layout group rides in the event's state; level 0 is the key without
    // Shift.
    const unsigned group = XkbGroupForCoreState(nativeModifiers);
    const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(nativeScanCode), static_cast<int>(group), 0);
    // Latin-1 key symbols are the characters themselves.
    if (symbol >= 0x20 && symbol <= 0xFF) return static_cast<char32_t>(symbol);
    return std::nullopt;
}

char32_t UnshiftedUsCharacter(char32_t shifted) {
    constexpr std::string_view kShifted = ")!@#$%^&*(~";
    constexpr std::string_view kPlain = "0123456789`";
    const std::size_t at = shifted < 0x80 ? kShifted.find(static_cast<char>(shifted)) : std::string_view::npos;
    return at == std::string_view::npos ? shifted : static_cast<char32_t>(kPlain[at]);
}

}  // namespace platform
