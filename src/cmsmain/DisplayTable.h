#pragma once

#include <cstdint>
#include <vector>

// The displays the main window knows, numbered from 1 in the order the
// system lists them (the primary display first). Plain logic over what the
// window system reports, so it is tested without screens.
namespace cmsmain {

inline constexpr int kMaxDisplays = 63;
// Below this width the first display cannot hold the program at all.
inline constexpr int kMinimumPrimaryWidth = 800;
// The smallest display a screen of the program may be put on.
inline constexpr int kMinimumScreenWidth = 1024;
inline constexpr int kMinimumScreenHeight = 768;

// One display as the window system reports it.
struct DisplaySource {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool mirror = false;    // a mirroring driver: not a display of its own
    bool attached = true;   // part of the desktop
    std::uintptr_t monitor = 0;  // the window system's handle, passed through
};

struct DISPLAY_INFO {
    int number = 0;  // from 1
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool attached = false;
    std::uintptr_t monitor = 0;

    bool operator==(const DISPLAY_INFO&) const = default;
};

struct DisplayTable {
    std::vector<DISPLAY_INFO> displays;  // at most kMaxDisplays
    // The first display was narrower than kMinimumPrimaryWidth: the operator
    // is told, and nothing was recorded.
    bool primaryTooNarrow = false;

    int Count() const { return static_cast<int>(displays.size()); }
    // The display with that number; null when there is none.
    const DISPLAY_INFO* Find(int number) const;
};

// Mirrors and displays not attached to the desktop are skipped; the others
// are numbered 1, 2, ... in the given order. With `singleScreen` only the
// first is recorded.
DisplayTable EnumerateDisplays(const std::vector<DisplaySource>& sources, bool singleScreen);

// Whether a display can hold a screen of the program.
bool LargeEnough(const DISPLAY_INFO& display);

}  // namespace cmsmain
