#pragma once

#include <cstdint>

#include "qenodvr-client/libqenodvr/LiveViewPolicy.h"

// What a live window does with the input of its video grid before the grid
// sees it, as one decision from the input and the window's state: the
// sequencer holds the grid still and the digital-zoom page turns clicks into
// zoom steps and drags. The main window also keeps focus loss and a middle
// button alone from the grid; a monitor window, which has no application
// hook, leaves full screen on a right double click.
namespace qenodvr {

enum class GridInput {
    kKillFocus,
    kMouseMove,
    kLeftDown,
    kLeftUp,
    kLeftDoubleClick,
    kRightDoubleClick,
    kDropFiles,
    kMiddleDown,
    kMiddleDoubleClick,
    kOther,
};

// The mouse keys of a press as the window system reports them (wParam).
inline constexpr unsigned kMkShift = 0x04;
inline constexpr unsigned kMkControl = 0x08;
inline constexpr unsigned kMkMiddle = 0x10;

struct GridInputState {
    bool sequencerDown = false;   // the sequencer button is down
    bool zoomPageActive = false;  // control panel in its PTZ/zoom role, zoom page showing, not full screen
    bool zoomInDown = false;
    bool zoomOutDown = false;
    uint32_t pressTick = 0;       // millisecond tick of the last left press on the zoom page; 0 none
    uint32_t nowTick = 0;         // the window's clock
    bool fullScreen = false;      // the view covers the whole window
};

enum class ZoomAction { kNone, kRememberPress, kStepAtClick, kPanAtDrag };

struct GridDecision {
    bool swallow = false;  // the grid does not see the input (its result is 0)
    ZoomAction zoom = ZoomAction::kNone;
    bool leaveFullScreen = false;

    bool operator==(const GridDecision&) const = default;
};

// The press-to-release time that separates a click (a zoom step) from a
// drag (a pan); exactly this long is neither.
inline constexpr uint32_t kZoomClickMs = 400;

GridDecision DecideGridInput(GridInput input, unsigned keys, const GridInputState& state,
                             GridInputRules rules = GridInputRules::kMainWindow);

}  // namespace qenodvr
