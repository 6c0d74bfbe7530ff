/*
 * Checks the message text built for an event row from its class, code, parameters and the DVRs'
 * names. Texts holds what a test needs: two partly named DVRs, the form's texts and Message, which
 * packs plain numbers into a row and returns the text made from it. The first two tests run tables
 * of class 1 and class 3 rows, the last one takes indexes without a slot and a call without a DVR
 * list. Rows count DVRs and cameras from 0, the texts from 1.
 */
#include <gtest/gtest.h>

#include "cmsmain/EventTexts.h"
#include "cmsmain/TFORM_Event.h"
#include "platform/TextTable.h"

namespace {

// The DVR list is made by its member initialiser, which runs before the constructor's body fills
// it. Names that are not set here stay empty.
struct Texts {
    Texts() {
        DVR_CONFIG& lobby = (*dvrs)[0];
        lobby.NAME = "Lobby";
        lobby.ALIAS_NAME[4] = "Hall";
        DVR_CONFIG& gate = (*dvrs)[1];
        gate.NAME = "Gate";
        gate.ALIAS_NAME[0] = "Road";
        gate.DI_ALIAS_NAME[0] = "Door";
        gate.DI_ALIAS_NAME[2] = "Gate";
        gate.DO_ALIAS_NAME[1] = "Siren";
    }
    std::string Message(int cls, int code, int param3, int param4, int start, int server, int camera, int value1 = 0) {
        cms::EventRow r;
        r.param1 = cls;
        r.param2 = code;
        r.param3 = param3;
        r.param4 = param4;
        r.start = start;
        r.server = server;
        r.camera = camera;
        r.value1 = value1;
        return cmsmain::TextsForRow(r, texts, dvrs.get()).message;
    }
    // The event form registers its texts with the form.
    TFORM_Event form;
    // Must stay declared after the form, so that it is built once the form exists and is destroyed
    // before it.
    platform::FormTexts texts{"TFORM_Event"};
    std::unique_ptr<DVR_LIST> dvrs = std::make_unique<DVR_LIST>();
};

TEST(EventTexts, TheDvrsEvents) {
    Texts t;
    struct Case {
        int code, param3, param4, start, server, camera, value1;
        const char* message;
    };
    // For inputs and outputs param3 is a mask of the changed ones and param4 their state. Mask 0x5
    // with state 0x5 names inputs 1 and 3 as on; with state 0x1 the text names just input 3, as
    // off. An empty mask gives no text. For code 4 it is value1 that picks the text, and an
    // unlisted value such as 5 gives none.
    const Case cases[] = {
        {1, 0, 0, 1, 0, 4, 0, "DVR#1: Motion Event Detected on Camera:[5]Hall"},
        {1, 0, 0, 0, 0, 4, 0, "DVR#1: Motion Event Stop on Camera:[5]Hall"},
        {2, 0x5, 0x5, 0, 1, 0, 0, "DVR#2 DI:[1]Door [3]Gate alarm on"},
        {2, 0x5, 0x1, 0, 1, 0, 0, "DVR#2 DI:[3]Gate alarm off"},
        {2, 0, 0, 0, 1, 0, 0, ""},
        {3, 0x2, 0x2, 0, 1, 0, 0, "DVR#2 DO:[2]Siren  alarm on"},
        {3, 0x2, 0x0, 0, 1, 0, 0, "DVR#2 DO:[2]Siren  alarm off"},
        {4, 0, 0, 0, 1, 0, 16384, "DVR#2:Gate: Line Crossing on Camera:[1] Road"},
        {4, 0, 0, 0, 1, 0, 131072, "DVR#2:Gate: Flow Counting on Camera:[1] Road"},
        {4, 0, 0, 0, 1, 0, 5, ""},
        {5, 0, 0, 1, 1, 0, 0, "DVR#2: No Signal on Camera:[1]Road"},
        {6, 0, 0, 1, 1, 0, 0, "DVR#2: Signal fail on Camera:[1]Road"},
        {7, 0, 0, 1, 1, 0, 0, "DVR#2: Record Start on Camera:[1]"},
        {7, 0, 0, 0, 1, 0, 0, "DVR#2: Record Stop on Camera:[1]Road"},
        {9, 0, 0, 1, 1, 0, 0, "DVR#2: Camera:[1]Road Enable"},
        {9, 0, 0, 0, 1, 0, 0, "DVR#2: Camera:[1]Road Disable"},
        {11, 0, 0, 1, 1, 0, 0, "DVR#2: Signal success detect on Camera:[1]Road"},
        {8, 0, 0, 1, 1, 0, 0, ""},
        {10, 0, 0, 1, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(t.Message(1, c.code, c.param3, c.param4, c.start, c.server, c.camera, c.value1), c.message);
    }
}

TEST(EventTexts, VelmorasOwnEvents) {
    Texts t;
    struct Case {
        int code, param3, param4, start, value1;
        const char* message;
    };
    // Under code 1, param3 picks the kind of line and param4 its detail: with param3 at 3, details
    // 3 and 9 share a text, 10 has its own, and 5 and 11 have none.
    const Case cases[] = {
        {1, 1, 1, 1, 0, "DVR# [2] Gate: found"},
        {1, 1, 3, 1, 0, "DVR# [2] Gate: Connecting"},
        {1, 2, 7, 1, 0, "DVR# [2] Gate: Connected"},
        {1, 3, 3, 1, 0, "DVR# [2] Gate Disconnected"},
        {1, 3, 9, 1, 0, "DVR# [2] Gate Disconnected"},
        {1, 3, 10, 1, 0, "DVR# [2] Gate DVR Service Stop or Network Disconnected"},
        {1, 3, 5, 1, 0, ""},
        {1, 3, 11, 1, 0, ""},
        {1, 4, 1, 1, 3, "DVR# [2] Gate Retry 3 Times"},
        {1, 4, 2, 1, 0, "DVR# [2] Gate Retry Stop"},
        {1, 5, 1, 1, 200001, "Evenlog Database GC : dvrevent"},
        {1, 5, 2, 1, 100001, "Evenlog Database GC : cmsevent"},
        {2, 1, 2, 1, 0, "User Clear All Log"},
        {2, 2, 0, 1, 0, "User Selected Refresh"},
        {2, 11, 0, 1, 0, "Enter System Setup"},
        {2, 12, 0, 1, 0, "Leave System Setup"},
        {3, 3, 1, 1, 0, "DVR#2: User Start Motion Event Detect on Camera:Road"},
        {3, 3, 1, 0, 0, "DVR#2: User Stop Motion Event Detect on Camera:Road"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Server 1 and camera 0 are fixed, hence Gate and Road. The retry line shows value1 as its
        // count, while the trimming lines leave their row count out.
        EXPECT_EQ(t.Message(3, c.code, c.param3, c.param4, c.start, 1, 0, c.value1), c.message);
    }
}

TEST(EventTexts, RowsOutsideTheSlotsGetEmptyNames) {
    Texts t;
    EXPECT_EQ(t.Message(3, 1, 5, 1, 1, -1, -1), "Evenlog Database GC : dvrevent");
    // The shown number is the index plus one even without a slot: -1 gives 0 here, and 64 and 70
    // give 65 and 71 below.
    EXPECT_EQ(t.Message(3, 1, 2, 0, 1, -1, -1), "DVR# [0] : Connected");
    EXPECT_EQ(t.Message(1, 1, 0, 0, 1, 64, 70), "DVR#65: Motion Event Detected on Camera:[71]");
    EXPECT_EQ(t.Message(1, 2, 1, 1, 0, -1, -1), "DVR#0 DI:[1] alarm on");
    // The row's untouched server and camera show as DVR 1 and camera 1; with no list to look in,
    // their names stay empty.
    cms::EventRow r;
    r.param1 = 1;
    r.param2 = 5;
    EXPECT_EQ(cmsmain::TextsForRow(r, t.texts).message, "DVR#1: No Signal on Camera:[1]") << "without a DVR list";
}

}  // namespace
