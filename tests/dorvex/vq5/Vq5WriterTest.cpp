/*
 * Tests the vq5 writer by recording short files and checking the result in up to three ways: raw
 * bytes at known offsets, the packets and properties CVQ5ReadFile returns, and the signature
 * report of vq5_dscheck. The order of calls is part of what is tested: keys, signing and streams
 * are set up first, then WriteHeader, PushFrame for each frame and WriteClose. Several tests read
 * or copy the file while the writer is still open, to see what a reader would find in an
 * unfinished recording.
 */
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "dorvex/vq5/Vq5Guids.h"

#include "Vq5TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

using namespace vq5test;

namespace {

// Bit 0 of the flags marks a packet that carries a signature. The indexes count from 0 in file
// order.
std::vector<int> SignedIndexes(const std::vector<PacketInfo>& packets) {
    std::vector<int> out;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        if (packets[i].flags & 1) out.push_back(static_cast<int>(i));
    }
    return out;
}

// The packet count of the header as it stands on disk.
std::uint64_t HeaderPacketCount(const std::string& path) { return LE64At(ReadAll(path), 84); }

}  // namespace

// The offsets follow from the object sizes: 28 + 92 = 120 for the extension, 120 + 854 = 974 for
// the stream, 974 + 101 = 1075 for the end of the plain header. The signature object adds 72
// bytes, which gives 1147. A change to the size of one object moves everything after it.
TEST(Vq5Writer, LayoutOfAOneStreamFile) {
    struct Case {
        bool sign;
        std::uint64_t headerSize;
        std::int64_t dataStart;
    };
    for (const Case c : {Case{true, 1147, 6079}, Case{false, 1075, 6007}}) {
        SCOPED_TRACE(c.sign);
        const std::string path = TempFile(c.sign ? "layout-signed" : "layout-plain");
        Recording r;
        r.sign = c.sign;
        r.frames = 3;
        WriteRecording(path, r);
        Bytes b = ReadAll(path);

        EXPECT_EQ(0u, FindGuid(b, VQ5_Header_Object));
        // An object starts with its 16-byte identifier, followed by its size as 64 bits, so the
        // size is read at the object's offset + 16 throughout this test.
        EXPECT_EQ(c.headerSize, LE64At(b, 16));
        EXPECT_EQ(3u, LE32At(b, 24));  // streams + 2, with or without the signature object
        EXPECT_EQ(28u, FindGuid(b, VQ5_File_Properties));
        EXPECT_EQ(92u, LE64At(b, 28 + 16));
        const std::size_t ext = FindGuid(b, VQ5_Header_Extension);
        EXPECT_EQ(120u, ext);
        EXPECT_EQ(854u, LE64At(b, ext + 16));
        EXPECT_EQ(808u, LE32At(b, ext + 42));
        EXPECT_EQ(974u, FindGuid(b, VQ5_Stream_Properties));
        EXPECT_EQ(101u, LE64At(b, 974 + 16));
        if (c.sign) {
            EXPECT_EQ(1075u, FindGuid(b, VQ5_Digital_Signature));
            // The 72 bytes are 16 for the identifier, 8 for the size, 4 for the type, 4 for the
            // signature length and 40 for the signature itself.
            EXPECT_EQ(72u, LE64At(b, 1075 + 16));
            EXPECT_EQ(17u, LE32At(b, 1075 + 24));
            EXPECT_EQ(40u, LE32At(b, 1075 + 28));
        }
        // The current index comes directly after the header and takes 4882 bytes. With the 50
        // bytes before the first packet this gives the data start: 1147 + 4882 + 50 = 6079, or
        // 6007 from the plain 1075.
        EXPECT_EQ(c.headerSize, FindGuid(b, VQ5_Current_Index_Object));
        EXPECT_EQ(4882u, LE64At(b, c.headerSize + 16));
        EXPECT_EQ(static_cast<std::size_t>(c.dataStart - 50), FindGuid(b, VQ5_Data_Object));

        auto reader = OpenReader(path);
        EXPECT_EQ(c.dataStart, reader->GetDataStart());
        EXPECT_EQ(b.size(), reader->GetFileSize());
        EXPECT_TRUE(reader->IsFinished());
        EXPECT_EQ(kT0, reader->GetStartTime());
        EXPECT_EQ(3u, reader->GetPacketCount());
        // The duration runs from the first frame to the last: three frames 1000 ms apart give
        // 2000, not 3000.
        EXPECT_EQ(2000u, reader->GetDuration());
        EXPECT_EQ(kT0 + 2000, reader->GetEndTime());
        // WriteRecording sets no offset, so this is the one the writer uses by itself.
        EXPECT_EQ(28800, reader->GetTimeZoneOffset());
        EXPECT_EQ("Gate 1", reader->GetCameraName());
        EXPECT_EQ(c.sign ? 17 : 0, reader->GetSignatureType());
    }
}

// The sizes stand on both sides of each step. One byte holds a length up to 255 and two bytes one
// up to 65535; from 65536 on the field takes four bytes.
TEST(Vq5Writer, PayloadSizeChoosesTheLengthCode) {
    const std::string path = TempFile("codes");
    auto w = OpenWriter(path, false);
    w->WriteHeader();
    const int sizes[] = {1, 255, 256, 65535, 65536};
    const int codes[] = {1, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        Bytes p = Payload(i, sizes[i]);
        ASSERT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + 40 * i, 0, i == 0, 0, p.data(), sizes[i]));
    }
    w->WriteClose();
    auto reader = OpenReader(path);
    auto packets = ReadPackets(*reader);
    ASSERT_EQ(5u, packets.size());
    Bytes raw = ReadAll(path);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(sizes[i]);
        // The length code sits in bits 8 and 9 of the packet's header word.
        EXPECT_EQ(codes[i], (packets[i].word >> 8) & 3);
        EXPECT_EQ(Payload(i, sizes[i]), packets[i].payload);
        EXPECT_EQ(40 * i, packets[i].time);
        // header word, time, size field, marker, flags, signature length
        const std::size_t at = static_cast<std::size_t>(reader->GetDataStart() + packets[i].position);
        // Code 3 stands for four bytes, not three. The word and the time take 6 bytes before the
        // size field, so for 256 bytes of payload (code 2) the marker is at 6 + 2 = 8 and the
        // flags are at 9.
        const std::size_t sizeBytes = codes[i] == 1 ? 1 : codes[i] == 2 ? 2 : 4;
        EXPECT_EQ(0x01, raw[at + 6 + sizeBytes]);
        EXPECT_EQ(0x02, raw[at + 7 + sizeBytes]);
    }
    // Bit 7 of the word marks a key frame, and only the first frame was pushed as one.
    EXPECT_EQ(0x80, packets[0].word & 0x80);
    EXPECT_EQ(0, packets[1].word & 0x80);
}

// A rejection must have no side effect. The bytes on disk are compared after each refused call,
// and the packet count at the end shows that no refused frame was kept back and written later.
TEST(Vq5Writer, RejectedFramesLeaveTheFileUnchanged) {
    const std::string path = TempFile("rejects");
    auto w = OpenWriter(path, true);
    Bytes p = Payload(0, 10);
    EXPECT_EQ(VQ5_PUSH_REJECTED, w->PushFrame(kT0, 0, true, 0, p.data(), 10));  // before the header
    w->WriteHeader();
    ASSERT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0, 0, true, 0, p.data(), 10));
    ASSERT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + 500, 0, false, 0, p.data(), 10));
    const Bytes before = ReadAll(path);

    // The buffer really has 2^24 bytes, so the size is the only thing wrong with the frame that
    // uses it.
    Bytes big(16777216);
    struct Case {
        const char* what;
        std::uint64_t time;
        int stream;
        const std::uint8_t* data;
        int size;
    };
    // The last frame written is at kT0 + 500. Rows with kT0 + 600 are therefore in order and
    // cannot be refused for their time, while kT0 + 499 is too early by one millisecond.
    const Case cases[] = {
        {"size 0", kT0 + 600, 0, p.data(), 0},
        {"size 16777216", kT0 + 600, 0, big.data(), 16777216},
        {"stream 128", kT0 + 600, 128, p.data(), 10},
        {"stream never opened", kT0 + 600, 1, p.data(), 10},
        {"time 0", 0, 0, p.data(), 10},
        {"time before the previous frame", kT0 + 499, 0, p.data(), 10},
        {"no data", kT0 + 600, 0, nullptr, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VQ5_PUSH_REJECTED, w->PushFrame(c.time, c.stream, false, 0, c.data, c.size));
        EXPECT_EQ(before, ReadAll(path));
    }
    EXPECT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + 500, 0, false, 0, p.data(), 10));  // same time is fine
    w->WriteClose();
    EXPECT_EQ(VQ5_PUSH_REJECTED, w->PushFrame(kT0 + 900, 0, false, 0, p.data(), 10));
    auto reader = OpenReader(path);
    // Two frames from before the table and the one with the repeated time. The frames pushed
    // before the header and after the close are not among them.
    EXPECT_EQ(3u, ReadPackets(*reader).size());
}

// Both ends of the range, 1000 and 3600000, are accepted, and one less or one more is refused.
// Type 16 comes with a valid interval, so only the type can be the cause.
TEST(Vq5Writer, SetDSTakesTypeSeventeenWithinItsIntervalRange) {
    struct Case {
        int type;
        int interval;
        bool ok;
    };
    const Case cases[] = {{17, 999, false}, {17, 3600001, false}, {17, 1000, true}, {17, 3600000, true}, {16, 10000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.interval);
        CVQ5WriteFile w(TempFile("setds").c_str());
        w.SetKeys(TestKeys());
        EXPECT_EQ(c.ok, w.SetDS(c.type, c.interval));
    }
    auto w = OpenWriter(TempFile("setds-late"), false);
    w->WriteHeader();
    // Signing adds 72 bytes to the header, and the header is rewritten in place, so it is too late
    // to turn signing on once the header is written.
    EXPECT_FALSE(w->SetDS(17, 10000));
}

TEST(Vq5Writer, StreamsOpenOnlyBeforeTheHeader) {
    // The header is rewritten in place while recording; a stream added
    // later would lengthen it over the packets.
    const std::string path = TempFile("late-stream");
    auto w = OpenWriter(path, true);
    w->WriteHeader();
    auto* late = new CVideoCodec(9);
    late->Init(352, 240);
    EXPECT_FALSE(w->video_stream_open(1, late));
    auto* scrambled = new CVideoCodec(9);
    scrambled->Init(352, 240);
    EXPECT_FALSE(w->scrambled_video_stream_open(2, scrambled, 1, nullptr));

    std::vector<Bytes> payloads;
    for (int i = 0; i < 3; ++i) {
        payloads.push_back(Payload(i, 100));
        ASSERT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + 1000 * i, 0, i == 0, 0, payloads.back().data(), 100));
    }
    // The refused open left no stream 1 behind, so a frame for it is rejected like one for a
    // stream that was never named.
    EXPECT_EQ(VQ5_PUSH_REJECTED, w->PushFrame(kT0 + 3000, 1, true, 0, payloads[0].data(), 100));
    w->WriteClose();

    auto reader = OpenReader(path);
    std::vector<CVQ5ReadStream*> streams;
    reader->GetStreams(streams);
    EXPECT_EQ(1u, streams.size());
    const std::vector<PacketInfo> packets = ReadPackets(*reader);
    ASSERT_EQ(3u, packets.size());
    // Equal payloads show that the header rewrites during recording and at close did not run into
    // the packets.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(payloads[i], packets[i].payload);
}

// Bit n stands for the n-th minute after the whole minute in which the first frame falls, not for
// n times 60 seconds after that frame.
TEST(Vq5Writer, MinuteBitmapCountsWallClockMinutesFromTheFirstFrame) {
    struct Case {
        const char* what;
        std::uint64_t first;
        std::uint64_t second;
        std::uint64_t bitmap;
    };
    // In the third row only 30 seconds lie between the frames, yet the second one falls in the
    // next minute and sets bit 1. Bit 63 is the last one, so a frame in minute 64 adds nothing to
    // the bit of the first frame.
    const Case cases[] = {
        {"59999 ms after a whole minute", kT0, kT0 + 59999, 0x1},
        {"60000 ms after a whole minute", kT0, kT0 + 60000, 0x3},
        {"30 s across a minute boundary", kT0 + 30000, kT0 + 60000, 0x3},
        {"minute 63", kT0, kT0 + 63 * 60000ull, 0x8000000000000001ull},
        {"minute 64 has no bit", kT0, kT0 + 64 * 60000ull, 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempFile("bitmap");
        auto w = OpenWriter(path, false);
        w->WriteHeader();
        Bytes p = Payload(0, 20);
        w->PushFrame(c.first, 0, true, 0, p.data(), 20);
        w->PushFrame(c.second, 0, false, 0, p.data(), 20);
        w->WriteClose();
        auto reader = OpenReader(path);
        EXPECT_EQ(c.bitmap, reader->GetMinuteBitmap());
    }
}

// The frames come at 0, 500, 1000, 1500, 2000 and 2500 ms, with key frames at 500 and 2000. The
// simple index has one entry for each second, naming the last key frame written before the frame
// that opens the second; the key frame index has one entry for each key frame.
TEST(Vq5Writer, SimpleIndexHoldsTheLastKeyFrameOfEverySecond) {
    const std::string path = TempFile("index");
    auto w = OpenWriter(path, false);
    w->WriteHeader();
    const bool keys[] = {false, true, false, false, true, false};
    for (int i = 0; i < 6; ++i) {
        Bytes p = Payload(i, 50);
        w->PushFrame(kT0 + 500 * i, 0, keys[i], 0, p.data(), 50);
    }
    w->WriteClose();
    auto reader = OpenReader(path);
    auto packets = ReadPackets(*reader);
    std::vector<CVQ5ReadStream*> streams;
    reader->GetStreams(streams);
    ASSERT_EQ(1u, streams.size());
    const CVQ5SimpleIndex* simple = streams[0]->GetSimpleIndex();
    const CVQ5KeyFrameIndex* keyIndex = streams[0]->GetKeyFrameIndex();
    ASSERT_TRUE(simple && keyIndex);
    // Index entries are 32-bit positions counted from the data start, the same base ReadPackets
    // uses.
    const auto p1 = static_cast<std::uint32_t>(packets[1].position);
    const auto p4 = static_cast<std::uint32_t>(packets[4].position);
    ASSERT_EQ(3u, simple->Count());
    EXPECT_EQ(0xFFFFFFFFu, simple->Entry(0));  // no key frame yet
    EXPECT_EQ(p1, simple->Entry(1));
    EXPECT_EQ(p1, simple->Entry(2));  // the frame at 2 s is a key frame, but comes after its entry
    ASSERT_EQ(2u, keyIndex->Count());
    EXPECT_EQ(p1, keyIndex->Entry(0));
    EXPECT_EQ(p4, keyIndex->Entry(1));
}

// Frames are 40 ms apart, so two seconds are 50 frames and the updates fall on frames 0, 50 and
// 100. Times are those of the frames: the test itself runs much faster than the recording it
// makes.
TEST(Vq5Writer, CurrentIndexAndHeaderFollowEveryTwoSecondsOfMediaTime) {
    const std::string path = TempFile("cadence");
    auto w = OpenWriter(path, true);
    w->WriteHeader();
    std::vector<int> updates;
    std::uint64_t seen = HeaderPacketCount(path);
    for (int i = 0; i < 130; ++i) {
        Bytes p = Payload(i, 64);
        w->PushFrame(kT0 + 40 * i, 0, i % 25 == 0, 0, p.data(), 64);
        // The count is read from the file after each push, so a change shows that the header has
        // reached the disk and not just the writer's memory.
        std::uint64_t now = HeaderPacketCount(path);
        if (now != seen) updates.push_back(i);
        seen = now;
    }
    EXPECT_EQ((std::vector<int>{0, 50, 100}), updates);

    // A copy taken now is a readable, unfinished recording up to the last update.
    const std::string copy = TempFile("cadence-copy.vq5");
    CopyFile(path, copy);
    auto reader = OpenReader(copy);
    EXPECT_FALSE(reader->IsFinished());
    EXPECT_FALSE(reader->HasIndex());
    // 130 frames were pushed, but the last update came with frame 100, which it includes. Frames
    // 101 to 129 are not part of what the copy declares.
    EXPECT_EQ(101u, reader->GetPacketCount());
    int rc = 0;
    auto packets = ReadPackets(*reader, &rc);
    EXPECT_EQ(0, rc);
    ASSERT_EQ(101u, packets.size());
    EXPECT_EQ(Payload(100, 64), packets[100].payload);
    std::vector<CVQ5ReadStream*> streams;
    reader->GetStreams(streams);
    ASSERT_EQ(1u, streams.size());
    ASSERT_NE(nullptr, streams[0]->GetSimpleIndex());
    EXPECT_EQ(5u, streams[0]->GetSimpleIndex()->Count());  // 0 s to 4 s
    w->WriteClose();
}

// A packet is signed when its time is at least one interval after the last signed packet, or after
// the first frame if none is signed yet. Closing signs the last packet if there are frames after
// the last signature.
TEST(Vq5Writer, SignsEveryIntervalAndTheOpenRunAtClose) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> times;  // ms after the first frame
        std::vector<int> signedPackets;
    };
    std::vector<std::uint64_t> seconds35;
    for (int i = 0; i < 35; ++i) seconds35.push_back(1000ull * i);
    std::vector<std::uint64_t> seconds31(seconds35.begin(), seconds35.begin() + 31);
    // Frames at 0 to 10 s and then a second one at 10 s. Frame 10 is signed as the interval ends;
    // frame 11 has the same time but is not covered by that signature, so the close has to sign it
    // too.
    std::vector<std::uint64_t> sharedTail(seconds35.begin(), seconds35.begin() + 11);
    sharedTail.push_back(10000);
    const Case cases[] = {
        {"every tenth second, the rest at close", seconds35, {10, 20, 30, 34}},
        {"close right after a signed packet adds nothing", seconds31, {10, 20, 30}},
        {"a one-frame recording", {0}, {0}},
        {"a frame sharing the last signed time", sharedTail, {10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempFile("signing");
        auto w = OpenWriter(path, true, 10000);
        w->WriteHeader();
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            Bytes p = Payload(static_cast<int>(i), 30);
            ASSERT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + c.times[i], 0, i == 0, 0, p.data(), 30));
        }
        w->WriteClose();
        auto reader = OpenReader(path);
        auto packets = ReadPackets(*reader);
        EXPECT_EQ(c.signedPackets, SignedIndexes(packets));
        for (int i : c.signedPackets) {
            EXPECT_EQ(0x01, packets[i].flags);
            EXPECT_EQ(40, packets[i].dsLength);
        }
        VQ5_DSCHECK_REPORT report;
        EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report, *TestKeys()));
        EXPECT_TRUE(report.header_valid);
        // Each signed packet ends one interval of the report, so the two counts must agree.
        ASSERT_EQ(c.signedPackets.size(), report.intervals.size());
        for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
    }
}

// The MAC text keeps 31 of 32 letters and the model 127 of 128, so each input is just one letter
// too long for its field.
TEST(Vq5Writer, TextsAreCutToTheirFields) {
    const std::string path = TempFile("texts");
    auto w = OpenWriter(path, false);
    w->SetCameraName(std::string(300, 'n').c_str());
    w->SetNetworkMac(std::string(32, 'm').c_str());
    w->SetCameraModel(std::string(128, 'c').c_str());
    w->SetCameraModel(nullptr);  // changes nothing
    w->SetTimeZoneOffset(-18000);
    w->SetCameraNameColor(1, 2, 3);
    w->SetFileProperties_2(4, 1);
    w->camera_name_corner = 2;
    w->time_stamp_corner = 3;
    w->WriteHeader();
    w->SetCameraName("Lobby");  // after the header: reaches the file at the next rewrite
    Bytes p = Payload(0, 10);
    w->PushFrame(kT0, 0, true, 0, p.data(), 10);
    w->WriteClose();
    auto reader = OpenReader(path);
    // The short name replaces the 300 letters written with the first header. An exact match shows
    // that nothing of the longer text is left behind it.
    EXPECT_EQ("Lobby", reader->GetCameraName());
    EXPECT_EQ(std::string(31, 'm'), reader->GetNetworkMac());
    EXPECT_EQ(std::string(127, 'c'), reader->GetCameraModel());
    EXPECT_EQ("", reader->GetCameraInfoText());
    EXPECT_EQ(-18000, reader->GetTimeZoneOffset());
    int r = 0, g = 0, b = 0;
    reader->GetCameraNameColor(&r, &g, &b);
    EXPECT_EQ(1, r);
    EXPECT_EQ(3, b);
    EXPECT_EQ(4u, reader->GetResolutionClass());
    EXPECT_EQ(1u, reader->GetDaylightStatus());
    EXPECT_EQ(2, reader->GetCameraNameCorner());
    EXPECT_EQ(3, reader->GetTimeStampCorner());
}

TEST(Vq5Writer, TwentyOneMinutesStayReadableAndVerifiable) {
    // One frame every 30 s: 1261 index seconds, more than the 1200 the
    // current index area holds.
    const std::string path = TempFile("long.vq5");
    auto w = OpenWriter(path, true);
    w->WriteHeader();
    // The last frame is at 42 * 30 = 1260 s, which makes 1261 seconds counting second 0. Even
    // frames are key frames, 0 to 42, which makes 22.
    const int frames = 43;
    for (int i = 0; i < frames; ++i) {
        Bytes p = Payload(i, 200);
        ASSERT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + 30000ull * i, 0, i % 2 == 0, 0, p.data(), 200));
    }
    // The copy is taken before the close. Frames are 30 s apart, more than the two seconds between
    // updates, so every frame has updated the header and all 43 can be read from the copy.
    const std::string copy = TempFile("long-copy.vq5");
    CopyFile(path, copy);
    w->WriteClose();

    {
        auto reader = OpenReader(copy);
        // The data start is the same as in a short file: an index that outgrows its area must not
        // push into the packets. While recording it therefore holds at most 1200 entries, and only
        // the finished file has all of them.
        EXPECT_EQ(6079, reader->GetDataStart());
        EXPECT_EQ(static_cast<std::size_t>(frames), ReadPackets(*reader).size());
        std::vector<CVQ5ReadStream*> streams;
        reader->GetStreams(streams);
        ASSERT_EQ(1u, streams.size());
        ASSERT_NE(nullptr, streams[0]->GetSimpleIndex());
        EXPECT_LE(streams[0]->GetSimpleIndex()->Count(), 1200u);
    }
    auto reader = OpenReader(path);
    EXPECT_EQ(6079, reader->GetDataStart());
    int rc = 0;
    auto packets = ReadPackets(*reader, &rc);
    EXPECT_EQ(0, rc);
    ASSERT_EQ(static_cast<std::size_t>(frames), packets.size());
    EXPECT_EQ(Payload(frames - 1, 200), packets.back().payload);
    std::vector<CVQ5ReadStream*> streams;
    reader->GetStreams(streams);
    ASSERT_EQ(1u, streams.size());
    ASSERT_NE(nullptr, streams[0]->GetKeyFrameIndex());
    ASSERT_EQ(1261u, streams[0]->GetSimpleIndex()->Count());
    // The key frame at 1260 s comes after its own entry, which names the one before.
    EXPECT_EQ(static_cast<std::uint32_t>(packets[40].position), streams[0]->GetSimpleIndex()->Entry(1260));
    EXPECT_EQ(22u, streams[0]->GetKeyFrameIndex()->Count());
    EXPECT_EQ(0x3FFFFFull, reader->GetMinuteBitmap());  // minutes 0 to 21

    VQ5_DSCHECK_REPORT report;
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report, *TestKeys()));
    EXPECT_TRUE(report.header_valid);
    EXPECT_EQ(42u, report.intervals.size());  // every frame after the first ends a 10-s run
    for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
}

// A full file is an expected end and not an error: PushFrame returns its own result for it, stays
// with that result, and the file can still be closed, read and checked.
TEST(Vq5Writer, AFileAtTheLimitOfItsPositionsEndsCleanly) {
    const std::string path = TempFile("full.vq5");
    auto w = OpenWriter(path, true);
    w->SetPositionLimit(1000);  // stands in for the 4 GiB of 32-bit positions
    w->WriteHeader();
    int written = 0;
    VQ5_PUSH_RESULT result = VQ5_PUSH_WRITTEN;
    // Twenty payloads make 2000 bytes, twice the limit, so the loop has to meet the limit before
    // it runs out of frames.
    for (int i = 0; i < 20 && result == VQ5_PUSH_WRITTEN; ++i) {
        Bytes p = Payload(i, 100);
        result = w->PushFrame(kT0 + 1000ull * i, 0, true, 0, p.data(), 100);
        if (result == VQ5_PUSH_WRITTEN) ++written;
    }
    EXPECT_EQ(VQ5_PUSH_FULL, result);
    EXPECT_TRUE(w->IsFull());
    Bytes p = Payload(99, 100);
    EXPECT_EQ(VQ5_PUSH_FULL, w->PushFrame(kT0 + 99000, 0, true, 0, p.data(), 100));
    w->WriteClose();

    auto reader = OpenReader(path);
    auto packets = ReadPackets(*reader);
    ASSERT_EQ(static_cast<std::size_t>(written), packets.size());
    // The limit applies to where a packet starts, which is what the index stores.
    EXPECT_LE(packets.back().position, 1000);
    VQ5_DSCHECK_REPORT report;
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report, *TestKeys()));

    // Packet times hold 31 bits of milliseconds (about 24 days).
    auto w2 = OpenWriter(TempFile("long-time.vq5"), false);
    w2->WriteHeader();
    EXPECT_EQ(VQ5_PUSH_WRITTEN, w2->PushFrame(kT0, 0, true, 0, p.data(), 100));
    EXPECT_EQ(VQ5_PUSH_WRITTEN, w2->PushFrame(kT0 + INT_MAX, 0, true, 0, p.data(), 100));
    // One millisecond more than INT_MAX no longer fits. The sum is done in 64 bits because kT0 is,
    // so it does not overflow here.
    EXPECT_EQ(VQ5_PUSH_FULL, w2->PushFrame(kT0 + INT_MAX + 1ull, 0, true, 0, p.data(), 100));
}

// The constructor and WriteHeader report failures as exceptions that carry the system's error
// text. WriteHeader has to throw itself: an error that waited in a buffer would only show up at a
// later call.
TEST(Vq5Writer, OpenAndWriteFailuresReachTheCaller) {
    try {
        CVQ5WriteFile w("/nonexistent-folder/x.vq5");
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Open \"/nonexistent-folder/x.vq5\" failed (No such file or directory)", e.what());
    }
    // /dev/full can be opened like a file but answers writes with "no space left". The check of
    // the failed open has already run when the rest is skipped.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    CVQ5WriteFile w("/dev/full");
    w.SetKeys(TestKeys());
    auto* codec = new CVideoCodec(9);
    codec->Init(352, 240);
    ASSERT_TRUE(w.video_stream_open(0, codec));
    try {
        w.WriteHeader();
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Write failed (No space left on device)", e.what());
    }
}

namespace {

// Files this process writes may not grow past `bytes` while it lives: the
// system refuses the write (EFBIG) as it would refuse one on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process. With the signal ignored the write
        // returns an error instead, which is what the test needs.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so Lift can raise the soft one
        // again without special rights.
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // After an explicit Lift this sets the same saved values once more, which does no harm.
    ~FileSizeLimit() { Lift(); }
    void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// What one run of RecordUntilTheDiskIsFull leaves to compare with the file.
struct FailedRecording {
    std::vector<Bytes> written;  // payloads of the frames PushFrame took
    bool closed = false;         // WriteClose finished the file
};

// Records frames of `payloadSize` bytes, 500 ms apart, until the file
// refuses a write; the disk "has room again" at close when `roomAtClose`.
FailedRecording RecordUntilTheDiskIsFull(const std::string& path, int payloadSize, bool roomAtClose) {
    FailedRecording out;
    auto w = OpenWriter(path, true, 2000);
    w->WriteHeader();
    // The room is what the file has now plus 300000 bytes. Six payloads of 50000 would use all of
    // it without their packet headers, so at most five fit. The limit is declared after the writer
    // and is therefore lifted before the writer is destroyed.
    FileSizeLimit limit(static_cast<rlim_t>(ReadAll(path).size()) + 300000);
    for (int i = 0; i < 1000; ++i) {
        Bytes p = Payload(i, payloadSize);
        try {
            // Four frames span two seconds, so there is a key frame for each index update and for
            // each signing interval of 2000 ms.
            EXPECT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(kT0 + 500 * static_cast<std::uint64_t>(i), 0, i % 4 == 0, 0,
                                                     p.data(), payloadSize));
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Write failed"), std::string::npos);
            break;  // this frame is not in the file
        }
        out.written.push_back(p);
    }
    // Refused from then on, however much room there is.
    if (out.written.size() < 1000) {
        Bytes p = Payload(0, payloadSize);
        // The loop's times end at 499500 ms, so this frame is in order and cannot be refused for
        // its time.
        EXPECT_THROW(w->PushFrame(kT0 + 900000, 0, true, 0, p.data(), payloadSize), std::runtime_error);
    }
    // Has to come before WriteClose, which writes to the file again.
    if (roomAtClose) limit.Lift();
    try {
        w->WriteClose();
        out.closed = true;
    } catch (const std::runtime_error&) {
    }
    return out;
}

}  // namespace

// A refused write never costs the frames before it. When the disk has room
// again at close the file is finished consistently from the last whole
// packet; when it still has none, the file stays unfinished and readable as
// far as its last header update. Frames of 50 KB overflow the write buffer
// inside a packet; frames of 3 KB meet the refusal when the two-second
// index update flushes them.
TEST(Vq5Writer, AFailedWriteKeepsEveryWholePacket) {
    for (int payloadSize : {50000, 3000}) {
        for (bool roomAtClose : {true, false}) {
            SCOPED_TRACE(std::to_string(payloadSize) + (roomAtClose ? " room at close" : " still full"));
            const std::string path = TempFile("full.vq5");
            FailedRecording r = RecordUntilTheDiskIsFull(path, payloadSize, roomAtClose);
            ASSERT_GT(r.written.size(), 2u);
            ASSERT_LT(r.written.size(), 1000u) << "the limit was never reached";
            EXPECT_EQ(r.closed, roomAtClose);

            CVQ5ReadFile reader;
            reader.SetKeys(TestKeys());
            // An index is demanded only where the close was able to finish the file.
            reader.SetIndexRequired(roomAtClose);
            ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorText();
            EXPECT_EQ(reader.IsFinished(), roomAtClose);
            int rc = 0;
            std::vector<PacketInfo> packets = ReadPackets(reader, &rc);
            EXPECT_EQ(rc, 0) << "the data ends where the file says";
            // After a successful close every frame that PushFrame took must be there. Without it
            // the header is as old as its last update, so frames taken after that may be missing,
            // but those present must match from the start.
            if (roomAtClose) {
                EXPECT_EQ(packets.size(), r.written.size());
            } else {
                EXPECT_GT(packets.size(), 0u);
                EXPECT_LE(packets.size(), r.written.size());
            }
            for (std::size_t i = 0; i < packets.size() && i < r.written.size(); ++i) {
                ASSERT_EQ(packets[i].payload, r.written[i]) << i;
            }

            VQ5_DSCHECK_REPORT report;
            vq5_dscheck(path.c_str(), &report, *TestKeys());
            // The status tells the two endings apart. Even in the unfinished file the header and
            // the intervals that are reported must verify.
            EXPECT_EQ(report.status, roomAtClose ? VQ5_DSCHECK_CHECKED : VQ5_DSCHECK_UNFINISHED);
            EXPECT_TRUE(report.header_valid);
            for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
        }
    }
}
