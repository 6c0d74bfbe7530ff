// The second generation's replies: kinds, fields, lengths, status bits and
// key frames; the two skips that keep video and audio together; the record
// budget both generations count against.
#include <gtest/gtest.h>

#include <deque>

#include "ReplyFixtures.h"
#include "tovik/playback/CDataHandler2.h"
#include "tovik/playback/Crp2Reply.h"

using namespace tovik;
using playback_test::Crp2;

namespace {

const std::string kMpeg4Key = std::string("\x00\x00\x01\xB0\x01\x00\x00\x01\xB5", 9) + std::string(20, 'v');
const std::string kMpeg4Predicted = std::string("\x00\x00\x01\xB6\x40", 5) + std::string(20, 'v');

// A reply points into the body it was read from, so each body is kept for
// the rest of the program, not only until the call that parsed it ends.
Crp2Reply Parse(std::string body) {
    static std::deque<std::string> crp2Bodies;
    const std::string& kept = crp2Bodies.emplace_back(std::move(body));
    return ParseCrp2Reply(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
}

TEST(Crp2Reply, KindsAndFields) {
    // A reply's payload and mask point into its body, which must outlive it.
    const std::string video = Crp2(1, "cursor-1", 9, 1700000000123, kMpeg4Key, 0x11);
    Crp2Reply v = Parse(video);
    ASSERT_EQ(v.kind, Crp2Kind::Video);
    EXPECT_EQ(v.cursor, "cursor-1");
    EXPECT_EQ(v.codec, 9);
    EXPECT_EQ(v.timeMs, 1700000000123);
    EXPECT_TRUE(v.audioPresent);
    EXPECT_EQ(v.width, 704);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.nameCorner, 1);
    EXPECT_EQ(v.timeStampCorner, 3);
    EXPECT_EQ(v.cameraName, "Gate");
    EXPECT_EQ(v.zoneOffsetSeconds, -3600);
    EXPECT_EQ(v.status, 0x11u);
    EXPECT_EQ(v.payloadLength, kMpeg4Key.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.payload), v.payloadLength), kMpeg4Key);
    EXPECT_EQ(v.mask, nullptr);

    const std::string masked = Crp2(3, "c", 36, 5, std::string("\x00\x00\x01\x67zz", 6));
    Crp2Reply m = Parse(masked);
    ASSERT_EQ(m.kind, Crp2Kind::VideoMasked);
    ASSERT_NE(m.mask, nullptr);
    EXPECT_EQ(m.mask[0], 0x5A);
    EXPECT_EQ(m.mask[149], 0x5A);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.payload), m.payloadLength), std::string("\x00\x00\x01\x67zz", 6));

    Crp2Reply a = Parse(Crp2(2, "audio", 34, 42, std::string(100, '\x33')));
    ASSERT_EQ(a.kind, Crp2Kind::Audio);
    EXPECT_EQ(a.codec, 34);
    EXPECT_EQ(a.carried1, 7);
    EXPECT_EQ(a.carried2, 9);
    EXPECT_EQ(a.payloadLength, 100u);

    EXPECT_EQ(Parse(Crp2(255, "", 0, 0, "")).kind, Crp2Kind::End);
    EXPECT_EQ(Parse(std::string("\xFF\x00\x00\x00\x00", 5)).kind, Crp2Kind::End);
}

TEST(Crp2Reply, RepliesThatCannotBeUsed) {
    std::string longCursor(64, 'k');
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"kind 1 with an empty payload (L = 163)", Crp2(1, "c", 9, 1, "")},
        {"L smaller than the kind's fixed part", Crp2(1, "c", 9, 1, "xyz", 0, 162)},
        {"L smaller than the audio part", Crp2(2, "c", 31, 1, "xyz", 0, 87)},
        {"L past the received bytes", Crp2(1, "c", 9, 1, "xyz", 0, 167)},
        {"masked kind without its mask", Crp2(1, "c", 9, 1, std::string(100, 'x')).replace(0, 1, "\x03")},
        {"unknown kind", Crp2(1, "c", 9, 1, "xyz").replace(0, 1, "\x04")},
        {"too short for a length", std::string("\x01\x00\x00", 3)},
        {"longer than a handler reads", Crp2(1, "c", 9, 1, std::string(0x100000, 'x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.body).kind, Crp2Kind::Unusable);
    }
    // Cursors and names end at 63 bytes even without their zero.
    Crp2Reply r = Parse(Crp2(1, longCursor, 9, 1, "x"));
    EXPECT_EQ(r.cursor, std::string(63, 'k'));
}

TEST(Crp2Reply, StatusBitsAndKeyFrames) {
    struct Flags {
        std::uint32_t status;
        bool noSignal, motion, masking, scene;
    };
    const Flags flags[] = {
        {0x1000, false, false, true, false}, {0x0001, true, false, false, false}, {0x0010, false, true, false, false},
        {0x2000, false, false, false, true}, {0x0002, false, false, false, false}, {0xFFFFFFFF, true, true, true, true},
    };
    for (const Flags& f : flags) {
        SCOPED_TRACE(f.status);
        const Crp2Flags got = FlagsOfStatus(f.status);
        EXPECT_EQ(got.noSignal, f.noSignal);
        EXPECT_EQ(got.motion, f.motion);
        EXPECT_EQ(got.masking, f.masking);
        EXPECT_EQ(got.sceneChange, f.scene);
    }
    auto key = [](int codec, const std::string& p) {
        return Crp2KeyFrame(codec, reinterpret_cast<const std::uint8_t*>(p.data()), p.size());
    };
    EXPECT_TRUE(key(9, kMpeg4Key));
    EXPECT_TRUE(key(10, kMpeg4Key));
    EXPECT_FALSE(key(9, kMpeg4Predicted));
    EXPECT_TRUE(key(36, std::string("\x00\x00\x01\x67\x42", 5)));
    EXPECT_FALSE(key(36, std::string("\x00\x00\x01\x41\x9A", 5)));
    EXPECT_TRUE(key(7, "whatever"));
    EXPECT_FALSE(key(8, kMpeg4Key)) << "an unknown codec is never key";
    EXPECT_FALSE(key(9, std::string("\x00\x00\x01\xB0", 4))) << "too short to tell";
}

TEST(Crp2Reply, RequestsCarryTheOppositeDaylightOnReads) {
    SEEK_TIME t{30, 59, 23, 31, 12, 23, 0, 0, 1};
    EXPECT_EQ(Crp2SeekRequest(7, t),
              "/qaxil/crp2?control=seek&dir=NEXT&cam=007&ymd=231231&hms=23-59-30&daylight=in&cap=3");
    EXPECT_STREQ(Crp2ReadDaylight(t), "out");
    t.DstIn = 0;
    EXPECT_STREQ(Crp2ReadDaylight(t), "in");
    EXPECT_EQ(Crp2ReadRequest("r~c07~1~2", "in"), "/qaxil/crp2?control=read&idx=r~c07~1~2&daylight=in&cap=3");
    EXPECT_EQ(Crp2ReadRequest("a&b=c d", "out"), "/qaxil/crp2?control=read&idx=a%26b%3Dc%20d&daylight=out&cap=3");
}

// Handlers that never fetch: records are queued by hand.
using Frames = std::vector<std::pair<std::int64_t, bool>>;  // time, key

std::vector<std::int64_t> DrainVideo(CDataHandler2& h) {
    std::vector<std::int64_t> out;
    while (VIDEO_RECORD* r = h.PeekVideo()) {
        out.push_back(r->TimeMs());
        h.PopVideo();
    }
    return out;
}

TEST(Skips, SkipVideoToTable) {
    struct Case {
        const char* name;
        Frames queue;
        std::int64_t clock;
        std::vector<std::int64_t> left;
    };
    const Frames queue = {{10000, false}, {10040, false}, {12000, true}, {12040, false}};
    const Case cases[] = {
        {"a frame at the clock is due", queue, 10000, {10000, 10040, 12000, 12040}},
        {"a frame 299 ms behind is due", queue, 10299, {10000, 10040, 12000, 12040}},
        {"a frame ahead waits", queue, 9000, {10000, 10040, 12000, 12040}},
        {"300 ms behind: dropped up to the next key frame", queue, 10340, {12000, 12040}},
        {"once behind, due frames go too until a key frame", {{9000, false}, {9500, false}, {12000, true}}, 9700,
         {12000}},
        {"a late key frame stays", {{9000, true}, {9040, false}}, 20000, {9000, 9040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataHandler2 handler{FetchContext{}};
        for (auto [t, key] : c.queue) ASSERT_TRUE(handler.QueueReceivedVideo(t, key));
        handler.SkipVideoTo(c.clock);
        EXPECT_EQ(DrainVideo(handler), c.left);
    }
    // The flag stays clear across calls until a key frame comes.
    CDataHandler2 handler{FetchContext{}};
    ASSERT_TRUE(handler.QueueReceivedVideo(1000, false));
    handler.SkipVideoTo(5000);
    ASSERT_TRUE(handler.QueueReceivedVideo(5000, false));
    ASSERT_TRUE(handler.QueueReceivedVideo(5040, true));
    handler.SkipVideoTo(5000);
    EXPECT_EQ(DrainVideo(handler), std::vector<std::int64_t>{5040});
}

TEST(Skips, SkipAudioToVideoTable) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> audio;
        std::vector<std::int64_t> left;
    };
    const Case cases[] = {
        {"300 ms or more older goes", {9500, 9700, 9701, 9900}, {9701, 9900}},
        {"exactly as old goes", {10000, 10100}, {10100}},
        {"audio ahead stays", {10500}, {10500}},
        {"all older", {1000, 2000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataHandler2 handler{FetchContext{}};
        for (std::int64_t a : c.audio) ASSERT_TRUE(handler.QueueReceivedAudio(a, 31));
        ASSERT_TRUE(handler.QueueReceivedVideo(10000, true));
        handler.SkipAudioToVideo();
        std::vector<std::int64_t> left;
        while (AUDIO_RECORD* r = handler.PeekAudio()) {
            left.push_back(r->TimeMs());
            handler.PopAudio();
        }
        EXPECT_EQ(left, c.left);
    }
    // Without video nothing is dropped.
    CDataHandler2 handler{FetchContext{}};
    ASSERT_TRUE(handler.QueueReceivedAudio(1, 31));
    handler.SkipAudioToVideo();
    EXPECT_NE(handler.PeekAudio(), nullptr);
}

TEST(RecordBudget, EdgesOfTheTwoMiBRefusal) {
    struct Case {
        const char* name;
        std::uint32_t held;
        std::uint32_t length;
        bool accepted;
    };
    const Case cases[] = {
        {"reaching exactly 2 MiB is refused", 0x100000, 0x100000, false},
        {"one byte below 2 MiB is accepted", 0x100000, 0xFFFFF, true},
        {"a single record of 2 MiB is refused", 0, 0x200000, false},
        {"an empty record is accepted", 0x1FFFFF, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool video : {true, false}) {
            RECORD_BUDGET budget;
            VideoRecordPtr heldVideo;
            AudioRecordPtr heldAudio;
            if (c.held) {
                if (video) heldVideo = NewVideoRecord(c.held, budget);
                else heldAudio = NewAudioRecord(c.held, budget);
                ASSERT_TRUE(heldVideo || heldAudio);
            }
            if (video) {
                VideoRecordPtr r = NewVideoRecord(c.length, budget);
                EXPECT_EQ(r != nullptr, c.accepted);
                EXPECT_EQ(budget.video, c.held + (r ? c.length : 0));
                EXPECT_EQ(budget.audio, 0u);
                ReleaseVideoRecord(std::move(r), budget);
                ReleaseVideoRecord(std::move(heldVideo), budget);
            } else {
                AudioRecordPtr r = NewAudioRecord(c.length, budget);
                EXPECT_EQ(r != nullptr, c.accepted);
                EXPECT_EQ(budget.audio, c.held + (r ? c.length : 0));
                ReleaseAudioRecord(std::move(r), budget);
                ReleaseAudioRecord(std::move(heldAudio), budget);
            }
            EXPECT_EQ(budget.video, 0u);
            EXPECT_EQ(budget.audio, 0u);
        }
    }
    // A record and its payload start cleared, with room behind the payload.
    RECORD_BUDGET budget;
    VideoRecordPtr r = NewVideoRecord(8, budget);
    ASSERT_TRUE(r);
    for (int i = 0; i < 8 + 16; ++i) EXPECT_EQ(r->data[i], 0);
    EXPECT_EQ(r->key, 0);
    ReleaseVideoRecord(nullptr, budget);  // none: nothing happens
    EXPECT_EQ(budget.video, 8u);
}

}  // namespace
