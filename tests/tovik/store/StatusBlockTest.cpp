/*
 * Checks how raw status words, status packets and received frames turn into the camera states,
 * change reports, frame rates and notices that callers see. The tests start at a single 32-bit
 * word, go on to the block that holds all channels, and end at the image store that feeds such a
 * block. Within a test the block or store keeps its state, so each expectation depends on the
 * calls before it. Time comes from a manual clock where rates are measured, which makes the window
 * lengths exact.
 */
#include <gtest/gtest.h>

#include "StoreFixtures.h"
#include "tovik/live/store/CImageStore.h"
#include "tovik/live/store/StreamStatusBlock.h"

#include <vector>

using velmora::test::Mpeg4Sequence;
using velmora::test::StatusPayload;
using velmora::test::VideoPayload;

// One word carries three independent results. In these rows 0x10 with clear low bits is a normal
// camera and non-zero low bits select a failure, so 0x16 is still OTHER_FAIL. 0x20 and the bits
// from 0x1000 up become event flags, and the 0x180 pair gives the record status, but only from API
// 132: 0x90 is NOSUPPORT at 131 and FULL_RECORD at 132.
TEST(StatusWord, DerivesCameraStatusEventFlagsAndRecordStatus) {
    struct Case {
        uint32_t word;
        int api;
        CAMERA_STATUS status;
        int32_t events;
        CAMERA_RECORD_STATUS record;
    } cases[] = {
        {0x30, 132, CAMERA_STATUS_NORMAL, CAMERA_EVENT_FLAG_MOTION, CAMERA_RECORD_NO_RECORD},
        {0x11, 132, CAMERA_STATUS_NOSIGNAL, 0, CAMERA_RECORD_NO_RECORD},
        {0x02, 132, CAMERA_STATUS_CONNECTION, 0, CAMERA_RECORD_NO_RECORD},
        {0x00, 132, CAMERA_STATUS_DISABLE, 0, CAMERA_RECORD_NO_RECORD},
        {0x04, 132, CAMERA_STATUS_AUTHENTICATE_FAIL, 0, CAMERA_RECORD_NO_RECORD},
        {0x05, 132, CAMERA_STATUS_RESOLUTION_FAIL, 0, CAMERA_RECORD_NO_RECORD},
        {0x03, 132, CAMERA_STATUS_OTHER_FAIL, 0, CAMERA_RECORD_NO_RECORD},
        {0x16, 132, CAMERA_STATUS_OTHER_FAIL, 0, CAMERA_RECORD_NO_RECORD},
        {0x07, 132, CAMERA_STATUS_OTHER_FAIL, 0, CAMERA_RECORD_NO_RECORD},
        {0x10 | 0x1000 | 0x2000, 132, CAMERA_STATUS_NORMAL, CAMERA_EVENT_FLAG_MASK | CAMERA_EVENT_FLAG_SCENE_CHANGED,
         CAMERA_RECORD_NO_RECORD},
        {0x10 | 0x4000 | 0x8000 | 0x10000 | 0x20000, 132, CAMERA_STATUS_NORMAL,
         CAMERA_EVENT_FLAG_LINE_CROSSING | CAMERA_EVENT_FLAG_MISSING_OBJECT | CAMERA_EVENT_FLAG_UNATTENDED_OBJECT |
             CAMERA_EVENT_FLAG_FLOW_COUNTING,
         CAMERA_RECORD_NO_RECORD},
        {0x10 | 0x80, 131, CAMERA_STATUS_NORMAL, 0, CAMERA_RECORD_NOSUPPORT},
        {0x10 | 0x180, 131, CAMERA_STATUS_NORMAL, 0, CAMERA_RECORD_NOSUPPORT},
        {0x10 | 0x80, 132, CAMERA_STATUS_NORMAL, 0, CAMERA_RECORD_FULL_RECORD},
        {0x10 | 0x100, 132, CAMERA_STATUS_NORMAL, 0, CAMERA_RECORD_EVENT_NO_RECORD},
        {0x10 | 0x180, 640, CAMERA_STATUS_NORMAL, 0, CAMERA_RECORD_EVENT_RECORD},
        {0x10 | 0x40, 132, CAMERA_STATUS_NORMAL, 0, CAMERA_RECORD_NO_RECORD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.word << std::dec << " api " << c.api);
        DEVICE_STATUS s{};
        // Channel 10 rather than 0, so that a result written to the wrong index is noticed.
        tovik::SetChannelStatusWord(s, c.api, c.word, 10);
        EXPECT_EQ(s.ChannelStatus[10], c.word);
        EXPECT_EQ(s.CameraStatus[10], c.status);
        EXPECT_EQ(s.CameraEventFlags[10], c.events);
        EXPECT_EQ(s.CameraRecordStatus[10], c.record);
    }
}

TEST(StatusBlock, StatusPacketsReportOnlyChanges) {
    platform::ManualClock clock;
    tovik::STREAM_STATUS_BLOCK block(clock);
    DEVICE_STATUS s;
    block.CopyDeviceStatus(&s);
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
        ASSERT_EQ(s.CameraStatus[c], CAMERA_STATUS_DISABLE);
        ASSERT_EQ(s.CameraRecordStatus[c], CAMERA_RECORD_NOSUPPORT);
    }
    // The record status decoded below depends on the API version given here.
    block.SetSessionInfo("DVR", "1.0", 132, 16);

    std::vector<uint32_t> words16(16, 0);
    words16[3] = 0x30;
    auto p = StatusPayload(words16, 0);
    // Sixteen words and the DIDO word make 68 bytes; one byte less is refused as a whole.
    EXPECT_TRUE(block.ApplyStatusPacket16(p.data(), p.size()));
    EXPECT_FALSE(block.ApplyStatusPacket16(p.data(), p.size())) << "same words again";
    EXPECT_FALSE(block.ApplyStatusPacket16(p.data(), p.size() - 1)) << "short payload";
    p = StatusPayload(words16, 0x00010002);
    EXPECT_TRUE(block.ApplyStatusPacket16(p.data(), p.size())) << "only the DIDO word changed";

    std::vector<uint32_t> words64(64, 0);
    words64[3] = 0x30;
    words64[63] = 0x11;
    p = StatusPayload(words64, 0x00010002);
    // 32 * 4 is 128 bytes, while 32 words with their DIDO word need 132.
    EXPECT_FALSE(block.ApplyStatusPacket32(p.data(), 32 * 4)) << "32 words without the DIDO word";
    // Camera 3 and the DIDO word repeat what is already held, so the change reported comes from
    // camera 63.
    EXPECT_TRUE(block.ApplyStatusPacket64(p.data(), p.size()));
    block.CopyDeviceStatus(&s);
    EXPECT_EQ(s.CameraStatus[3], CAMERA_STATUS_NORMAL);
    EXPECT_EQ(s.CameraEventFlags[3], CAMERA_EVENT_FLAG_MOTION);
    EXPECT_EQ(s.CameraRecordStatus[3], CAMERA_RECORD_NO_RECORD);
    EXPECT_EQ(s.CameraStatus[63], CAMERA_STATUS_NOSIGNAL);
    EXPECT_EQ(s.Dido, 0x00010002u);

    // Resetting also drops the session's API version, not just the channel states.
    block.InitStatusBlock();
    EXPECT_EQ(block.ApiVersion(), 0);
    EXPECT_EQ(block.CameraStatus(3), CAMERA_STATUS_DISABLE);
}

TEST(StatusBlock, FrameRatesAndBandwidthOverFiveSecondWindows) {
    platform::ManualClock clock;
    tovik::STREAM_STATUS_BLOCK block(clock);
    STREAM_STATUS s;
    // Ten frames from 0 to 5000 ms: nothing is measured before the window
    // has run more than 4999 ms.
    for (int i = 0; i < 10; ++i) {
        // Differences of rounded positions, 555 then 556 and so on, add up to exactly 5000 ms,
        // where a fixed step of 555 would stop at 4995 and leave the window open.
        if (i > 0) clock.Advance(std::chrono::milliseconds(5000 * i / 9 - 5000 * (i - 1) / 9));
        block.CountFrame(1000, i % 2 ? 1 : 7);
        block.CopyStreamStatus(&s);
        if (i < 9) {
            ASSERT_EQ(s.TotalFPS, 0.0f) << "frame " << i;
        }
    }
    EXPECT_EQ(s.TotalFrames, 10u);
    EXPECT_EQ(s.TotalReceivedBytes, 10'000u);
    // 10 frames in 5 s give 2.0, and 10,000 bytes in 5000 ms also give 2.0. Odd frames go to
    // camera 1 and even ones to camera 7, five each, hence 1.0 per camera.
    EXPECT_FLOAT_EQ(s.TotalFPS, 2.0f);
    EXPECT_FLOAT_EQ(s.StreamBandwidth, 2.0f);  // bytes per millisecond
    EXPECT_FLOAT_EQ(s.CamStatus[1].FPS, 1.0f);
    EXPECT_FLOAT_EQ(s.CamStatus[7].FPS, 1.0f);
    EXPECT_EQ(s.CamStatus[1].Frames, 5u);

    // The next frame starts a new window; the figures stay until it closes.
    clock.Advance(std::chrono::milliseconds(100));
    block.CountFrame(500, 1);
    clock.Advance(std::chrono::milliseconds(5000));
    block.CountFrame(500, 1);
    block.CopyStreamStatus(&s);
    // The window runs from the frame at 5100 ms to the one at 10100 ms, so 2 frames give 0.4.
    // Camera 7 sent nothing in it and falls to 0.
    EXPECT_FLOAT_EQ(s.TotalFPS, 2 * 1000.0f / 5000);
    EXPECT_FLOAT_EQ(s.CamStatus[7].FPS, 0.0f);
    // Index 64 is one past the last channel; the frame is left out of the total as well, which
    // stays at 10 + 2.
    block.CountFrame(10, 64);  // not a camera
    block.CopyStreamStatus(&s);
    EXPECT_EQ(s.TotalFrames, 12u);
}

TEST(StatusBlock, VideoPacketsCountPayloadAfterTheHeaderAndStatusPacketsRaiseNotices) {
    int statusNotices = 0;
    tovik::CImageStore store(
        [&](uint32_t notice, int) { statusNotices += notice == tovik::STORE_NOTICE_STATUS_CHANGED; });
    // 32 words and the DIDO word, the size that goes with packet type 4 here. Only the first
    // delivery changes anything, so the repeat raises no second notice.
    const auto on = StatusPayload(std::vector<uint32_t>(32, CHANNEL_SIGNAL_ENABLEFLAG), 0);
    store.OnStatusPacket(4, on.data(), on.size());
    store.OnStatusPacket(4, on.data(), on.size());
    store.OnStatusPacket(3, on.data(), on.size());  // not a status packet
    EXPECT_EQ(statusNotices, 1);

    store.SetCameraWanted(0, true);
    store.SetCameraHandler(0, 1);
    const auto& frames = Mpeg4Sequence(64, 48, 1, 1);
    const auto p = VideoPayload(1, 0, 64, 48, 1, 0, frames[0].data);
    store.OnVideoPacket(p.data(), p.size());
    STREAM_STATUS s;
    store.StatusBlock().CopyStreamStatus(&s);
    // The header is 4 + 1 + 4 * 4 = 21 bytes; the 5 trailer bytes still count as received.
    EXPECT_EQ(s.TotalReceivedBytes, p.size() - 21);
    EXPECT_EQ(s.CamStatus[0].Frames, 1u);
}
