/*
 * Checks the functions that decide, without widgets or devices, how an e-map icon is marked.
 * CameraMark and ContactMark take the stream state, the device's state, the blink phase and
 * whether the icon was marked before, and return a Mark with letter, frame, label and flags.
 * InputActive and OutputActive pick one contact out of the combined word, and MapOffset places a
 * map in the view. A table drives the camera cases.
 */
#include <gtest/gtest.h>

#include "cmsmain/EmapMarks.h"

namespace {

using namespace cmsmain::emapmarks;

struct Case {
    const char* name;
    STREAM_STATE state;
    uint32_t word;
    bool motionSwitch;
    // 1 gives a red frame and 0 a teal one on a ready stream. The failed and closing rows pass 0
    // and still expect red, so those marks do not blink.
    int phase;
    bool marked;
    // Expected:
    bool draw;
    char letter;
    uint32_t frame;
    const char* label;
    // Compared just when a label is expected; the 0 in the other rows has no meaning.
    uint32_t labelColour;
    // 1 when an event is marked, 0 when an earlier mark has to go, and -1 in the rows where
    // neither applies. The two quiet rows show the difference: marked before gives 0, not marked
    // gives -1.
    int newMarked;
    int clickable;
};

}  // namespace

TEST(EmapMarks, ACameraShowsItsStreamAndEventStateByTheTable) {
    // Motion outranks a lost signal: 0x31 is the 0x11 of the "No Signal" row plus 0x20, and the
    // expected label is "Motion".
    const Case cases[] = {
        {"connecting", STREAM_STATE_CONNECTING, 0x30, true, 1, false, true, 'C', kRed, "", 0, -1, -1},
        {"stopped", STREAM_STATE_STOP, 0x30, true, 1, true, true, 'X', kRed, "", 0, -1, -1},
        {"failed", STREAM_STATE_FAILED, 0x10, false, 0, false, true, 'X', kRed, "", 0, -1, -1},
        {"closing", STREAM_STATE_CLOSING, 0x10, false, 0, false, true, 'X', kRed, "", 0, -1, -1},
        {"motion, red phase", STREAM_STATE_READY, 0x30, true, 1, false, true, 'E', kRed, "Motion", kRed, 1, 1},
        {"motion, teal phase", STREAM_STATE_READY, 0x30, true, 0, true, true, 'E', kTeal, "Motion", kTeal, 1, 1},
        {"motion before a lost signal", STREAM_STATE_READY, 0x31, true, 1, false, true, 'E', kRed, "Motion", kRed, 1, 1},
        {"no signal", STREAM_STATE_READY, 0x11, true, 0, false, true, 'E', kTeal, "No Signal", kTeal, 1, 1},
        {"mask", STREAM_STATE_READY, 0x17, true, 1, false, true, 'E', kRed, "Mask", kRed, 1, 1},
        {"quiet after a mark", STREAM_STATE_READY, 0x10, true, 1, true, false, 0, kNoFrame, "", 0, 0, 1},
        {"quiet", STREAM_STATE_READY, 0x12, true, 1, false, false, 0, kNoFrame, "", 0, -1, 1},
        {"disabled", STREAM_STATE_READY, 0x00, true, 1, false, true, 'X', kNoFrame, "Disable", kTeal, 1, 0},
        {"switch off with motion", STREAM_STATE_READY, 0x30, false, 1, false, false, 0, kNoFrame, "", 0, -1, -1},
        {"switch off after a mark", STREAM_STATE_READY, 0x00, false, 1, true, false, 0, kNoFrame, "", 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mark m = CameraMark(c.state, c.word, c.motionSwitch, c.phase, c.marked);
        EXPECT_TRUE(m.wipe) << "every tick starts from a clean icon";
        EXPECT_EQ(m.draw, c.draw);
        EXPECT_EQ(m.letter, c.letter);
        EXPECT_EQ(m.frame, c.frame);
        EXPECT_EQ(m.labelText, c.label);
        // An empty label text in the table stands for no label at all.
        EXPECT_EQ(m.label, *c.label != 0);
        if (m.label) {
            EXPECT_EQ(m.labelColour, c.labelColour);
        }
        EXPECT_EQ(m.marked, c.newMarked);
        EXPECT_EQ(m.clickable, c.clickable);
    }
}

TEST(EmapMarks, InputsAndOutputsShowOnlyAFrameWhileActive) {
    EXPECT_EQ(ContactMark(STREAM_STATE_CONNECTING, true, 1, false).letter, 'C');
    EXPECT_EQ(ContactMark(STREAM_STATE_FAILED, false, 1, false).letter, 'X');
    const Mark active = ContactMark(STREAM_STATE_READY, true, 0, false);
    EXPECT_TRUE(active.draw);
    EXPECT_EQ(active.letter, 0);
    EXPECT_EQ(active.frame, kTeal);
    EXPECT_FALSE(active.label);
    EXPECT_EQ(active.marked, 1);
    const Mark ended = ContactMark(STREAM_STATE_READY, false, 1, true);
    EXPECT_FALSE(ended.draw);
    EXPECT_EQ(ended.marked, 0);

    // Inputs sit in the upper half of the word and outputs in the lower: bit 16 is input 0, bit 31
    // is input 15 and bit 2 is output 2.
    const uint32_t dido = (1u << 16) | (1u << 31) | (1u << 2);
    EXPECT_TRUE(InputActive(dido, 0));
    EXPECT_TRUE(InputActive(dido, 15));
    EXPECT_FALSE(InputActive(dido, 2));
    EXPECT_TRUE(OutputActive(dido, 2));
    EXPECT_FALSE(OutputActive(dido, 0));
    // With every bit set, only a range check can answer false. Without one, output 16 would read
    // bit 16, which belongs to input 0.
    for (int outside : {-1, 16, 63}) {
        EXPECT_FALSE(InputActive(0xFFFFFFFF, outside));
        EXPECT_FALSE(OutputActive(0xFFFFFFFF, outside));
    }
}

TEST(EmapMarks, AMapIsCentredWhenItFitsElseTwentyPixelsInWithRoomToScroll) {
    int extent = 0;
    // The offset is half the spare room: (800 - 200) / 2 = 300, and 801 gives 300 too because the
    // half pixel is dropped.
    EXPECT_EQ(MapOffset(800, 200, &extent), 300);
    EXPECT_EQ(extent, 800);
    EXPECT_EQ(MapOffset(801, 200, &extent), 300);
    EXPECT_EQ(MapOffset(200, 200, &extent), 0);
    EXPECT_EQ(MapOffset(199, 200, &extent), 0) << "(199 - 200) / 2 is 0 in integer division";
    EXPECT_EQ(extent, 200);
    // (198 - 200) / 2 is -1, the first negative result, so the fixed 20 applies. The extent
    // becomes 200 + 2 * 20 = 240, which leaves the same margin on the far side.
    EXPECT_EQ(MapOffset(198, 200, &extent), 20);
    EXPECT_EQ(extent, 240);
    EXPECT_EQ(MapOffset(800, 2000, &extent), 20);
    EXPECT_EQ(extent, 2040);
}
