#pragma once

#include <cstdint>
#include <string>

#include "tovik/typelib/TovikTypeLib.h"

// What the e-map viewer marks on a device's icon at one tick of its blink
// timer, and where it places a map: plain rules without widgets.
namespace cmsmain::emapmarks {

inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kTeal = 0x008080;
inline constexpr uint32_t kNoFrame = 0xFFFFFFFF;

// A tick's phase: 1 red, 0 teal.
inline uint32_t BlinkColour(int phase) { return phase == 1 ? kRed : kTeal; }

// The tick's decision for one icon.
struct Mark {
    bool wipe = false;          // repaint the icon clean first
    bool draw = false;          // then draw this mark
    char letter = 0;            // red, centred on the icon; 0 for none
    uint32_t frame = kNoFrame;  // RGB of a 2-pixel frame, or kNoFrame
    bool label = false;         // place the label below the icon with:
    std::string labelText;
    uint32_t labelColour = kRed;
    int marked = -1;     // the icon's new marked flag; -1 leaves it
    int clickable = -1;  // 1 binds the icon's press again, 0 unbinds it, -1 leaves it
};

// A camera: the stream's state (STREAM_STATE_STOP when there is no stream),
// its status word, the main window's motion switch of the camera, the phase
// and the icon's marked flag.
Mark CameraMark(STREAM_STATE state, uint32_t word, bool motionSwitch, int phase, bool marked);

// An input or output: active when its bit of the DI/DO word is set.
Mark ContactMark(STREAM_STATE state, bool active, int phase, bool marked);

// Input n's and output n's bits of the DI/DO word (16 of each); false for a
// number outside 0..15.
bool InputActive(uint32_t dido, int input);
bool OutputActive(uint32_t dido, int output);

// Where a picture of `picture` pixels starts in a view of `view` pixels, on
// one axis: centred when it fits, else 20 pixels in with `extent` (the
// scrolled area) grown to picture + 40. `extent` is the view otherwise.
int MapOffset(int view, int picture, int* extent);

}  // namespace cmsmain::emapmarks
