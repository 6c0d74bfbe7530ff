/*
 * Decides what an icon shows at one blink tick, without drawing it. A stream that is not ready
 * overrides the status bits of cameras and contacts alike; a ready one leads to an event mark or a
 * quiet one. The icon's present marked flag comes in as an argument and its changes go out in the
 * Mark, so nothing is kept here between ticks.
 */
#include "cmsmain/EmapMarks.h"

#include <algorithm>

namespace cmsmain::emapmarks {

namespace {

constexpr uint32_t kEnabled = 0x10;
constexpr uint32_t kMotion = 0x20;

// The marks of a stream that is not ready: "C" while it connects, "X" in
// any other state; neither sets the marked flag.
Mark NotReady(STREAM_STATE state) {
    Mark m;
    m.wipe = true;
    m.draw = true;
    m.frame = kRed;
    m.letter = state == STREAM_STATE_CONNECTING ? 'C' : 'X';
    return m;
}

Mark Event(const char* label, char letter, uint32_t colour, uint32_t frame) {
    Mark m;
    m.wipe = true;
    m.draw = true;
    m.letter = letter;
    m.frame = frame;
    m.label = true;
    m.labelText = label;
    m.labelColour = colour;
    m.marked = 1;
    return m;
}

// The icon is wiped even when it is not marked, since the "C" or "X" of a stream that was not
// ready never set the flag.
Mark Quiet(bool marked) {
    Mark m;
    m.wipe = true;
    if (marked) m.marked = 0;
    return m;
}

}  // namespace

Mark CameraMark(STREAM_STATE state, uint32_t word, bool motionSwitch, int phase, bool marked) {
    if (state != STREAM_STATE_READY) return NotReady(state);
    if (!motionSwitch) return Quiet(marked);
    if (!(word & kEnabled)) {
        Mark m = Event("Disable", 'X', kTeal, kNoFrame);
        m.clickable = 0;
        return m;
    }
    const uint32_t c = BlinkColour(phase);
    Mark m;
    // The motion bit goes before the low three bits: word 0x31 gives "Motion", not "No Signal".
    if (word & kMotion) {
        m = Event("Motion", 'E', c, c);
    } else if ((word & 7) == 1) {
        m = Event("No Signal", 'E', c, c);
    } else if ((word & 7) == 7) {
        m = Event("Mask", 'E', c, c);
    } else {
        m = Quiet(marked);
    }
    // This covers the quiet mark too, so an icon unbound by "Disable" can be pressed again once
    // the enabled bit is back.
    m.clickable = 1;
    return m;
}

Mark ContactMark(STREAM_STATE state, bool active, int phase, bool marked) {
    if (state != STREAM_STATE_READY) return NotReady(state);
    if (!active) return Quiet(marked);
    Mark m;
    m.wipe = true;
    m.draw = true;
    m.frame = BlinkColour(phase);
    m.marked = 1;
    return m;
}

// Input 3 is bit 19. The range is tested before the shift, because shifting a 32-bit word by 32 or
// more is undefined.
bool InputActive(uint32_t dido, int input) { return input >= 0 && input < 16 && (dido >> (input + 16)) & 1u; }

bool OutputActive(uint32_t dido, int output) { return output >= 0 && output < 16 && (dido >> output) & 1u; }

int MapOffset(int view, int picture, int* extent) {
    // A view of 100 and a picture of 102 give -1, so the map starts at 20 with an extent of 142.
    const int d = (view - picture) / 2;
    if (d >= 0) {
        // A picture one pixel wider than the view still halves to 0.
        if (extent) *extent = std::max(view, picture);
        return d;
    }
    if (extent) *extent = picture + 40;
    return 20;
}

}  // namespace cmsmain::emapmarks
