/*
 * Reads recordings back through the media file factory, using files made on the spot. Write
 * encodes a generated pattern and stores it with the project's writer as a Recording describes;
 * Opened opens the path and keeps the reader together with the allocator its packets come from.
 * The tests pull decoded packets with ReadPacket, compare them with the same pattern function and
 * return them with put. Expected times count in milliseconds from one start, kT0, so they follow
 * from the frame number.
 */
#include <gtest/gtest.h>

#include "Vq5TestSupport.h"
#include "dorvex/codec/EncodedVideo.h"
#include "dorvex/media/CMPEG4VideoFile.h"
#include "dorvex/media/CVQ5VideoFile.h"
#include "dorvex/vq5/CVideoCodec.h"

#include <array>
#include <fstream>
#include <memory>

using velmora::test::EncodedFrame;
using velmora::test::EncodeOptions;
using velmora::test::PatternLuma;
using velmora::test::PlaneError;

namespace {

struct Recording {
    // The id is what the file claims and the encoder is what makes the data. They are set
    // separately, so a test that changes one has to change the other to match, unless it wants an
    // id the reader refuses.
    int codecId = 9;
    const char* encoder = "mpeg4";
    int width = 352;
    int height = 240;
    int frames = 12;
    uint64_t step = 500;  // ms
    int keyInterval = 4;
    bool close = true;
    bool scrambled = false;
    // Used only when scrambled is set.
    std::array<uint8_t, 150> mask{};
    // Gives the flag byte for a frame number; PushFrame stores it with that frame.
    std::function<uint8_t(int)> flags = [](int) { return uint8_t(0); };
    // With 0 the reader works the class out from the picture size.
    uint32_t resolutionClass = 0;
};

EncodeOptions OptionsFor(const Recording& r) {
    EncodeOptions o;
    o.keyInterval = r.keyInterval;
    // MJPEG works on full-range samples, which is what the J format stands for.
    if (std::string(r.encoder) == "mjpeg") o.pixelFormat = AV_PIX_FMT_YUVJ420P;
    // The zerolatency tuning switches off B-frames and lookahead, so packets come out in picture
    // order.
    if (std::string(r.encoder) == "libx264") o.privateOptions = {{"preset", "ultrafast"}, {"tune", "zerolatency"}};
    return o;
}

// Writes a recording with the project's writer; the frames' times are
// kT0 + i * step.
std::string Write(const std::string& name, const Recording& r) {
    const std::string path = vq5test::TempFile(name);
    const auto frames = velmora::test::EncodeVideo(r.encoder, r.width, r.height, r.frames, OptionsFor(r));
    // Packet i is written with the time of picture i, so a missing or extra packet would shift the
    // times after it.
    EXPECT_EQ(int(frames.size()), r.frames) << r.encoder;
    // The installation's keys, which the media file's reader finds too.
    CVQ5WriteFile w(path.c_str(), [] { return vq5test::kT0 - 5000; });
    auto* codec = new CVideoCodec(r.codecId);
    codec->Init(r.width, r.height);
    if (r.scrambled) {
        EXPECT_TRUE(w.scrambled_video_stream_open(0, codec, 2, r.mask.data()));
    } else {
        EXPECT_TRUE(w.video_stream_open(0, codec));
    }
    w.SetCameraName("Dock 3");
    w.SetTimeZoneOffset(3600);
    w.SetFileProperties_2(r.resolutionClass, 1);
    w.WriteHeader();
    for (int i = 0; i < int(frames.size()); ++i) {
        EXPECT_EQ(w.PushFrame(vq5test::kT0 + r.step * uint64_t(i), 0, frames[std::size_t(i)].key, r.flags(i),
                              frames[std::size_t(i)].data.data(), int(frames[std::size_t(i)].data.size())),
                  VQ5_PUSH_WRITTEN);
    }
    // Without the close the file stays unfinished, as if still being recorded, which the seek test
    // needs.
    if (r.close) w.WriteClose();
    return path;
}

// Widened before the multiplication: 1700000000 seconds are 1.7e12 ms, far beyond 32 bits.
uint64_t TimeOf(const DATA_PACKET* p) { return uint64_t(p->seconds) * 1000 + uint64_t(p->microseconds) / 1000; }

struct Opened {
    // Declared before the file and therefore destroyed after it, so the reader never outlives its
    // allocator.
    CDataPacketAllocator allocator;
    MEDIAFILE_ERRNO error = MEDIAFILE_OK;  // before the file, which sets it
    std::unique_ptr<CMediaFile> file;
    explicit Opened(const std::string& path)
        : file(mediafile_create_from_filename(&allocator, path.c_str(), &error)) {}

    // Reads one picture and gives back its time (0 when none came).
    uint64_t NextTime() {
        DATA_PACKET* p = file->ReadPacket();
        // Read before put, because the packet must not be touched once it has been given back.
        const uint64_t t = p ? TimeOf(p) : 0;
        allocator.put(p);
        return t;
    }
};

}  // namespace

TEST(MediaFile, FactoryPicksTheKindByExtension) {
    Recording r;
    r.frames = 2;
    const std::string vq5 = Write("a.vq5", r);
    // The same bytes under an upper-case extension with a trailing dash, which has to count as the
    // same kind.
    vq5test::CopyFile(vq5, vq5test::TempFile("b.VQ5-"));
    const auto frames = velmora::test::EncodeVideo("mpeg4", 176, 144, 3, OptionsFor(r));
    const std::string mp4 = vq5test::TempFile("raw.MP4");
    {
        // The block closes the stream, so the data is on disk before the copy below reads it.
        std::ofstream out(mp4, std::ios::binary);
        for (const auto& f : frames) out.write(reinterpret_cast<const char*>(f.data.data()), long(f.data.size()));
    }
    vq5test::CopyFile(mp4, vq5test::TempFile("raw.cmp"));
    vq5test::WriteAll(vq5test::TempFile("junk.vq5"), vq5test::Bytes(100, 7));

    // The name decides before the content does: clip.avi and nodot are not written by this test,
    // yet they are expected to be unsupported and not failed to open. The junk file has a known
    // extension, so it gets as far as opening and fails there.
    struct Case {
        std::string path;
        MEDIAFILE_ERRNO error;
        int state;
    } cases[] = {{vq5, MEDIAFILE_OK, CMediaFile::kStateVq5},
                 {vq5test::TempFile("b.VQ5-"), MEDIAFILE_OK, CMediaFile::kStateVq5},
                 {mp4, MEDIAFILE_OK, CMediaFile::kStateMpeg4},
                 {vq5test::TempFile("raw.cmp"), MEDIAFILE_OK, CMediaFile::kStateMpeg4},
                 {vq5test::TempFile("clip.avi"), MEDIAFILE_UNSUPPORTED, 0},
                 {vq5test::TempFile("nodot"), MEDIAFILE_UNSUPPORTED, 0},
                 {vq5test::TempFile("missing.vq5"), MEDIAFILE_OPEN_FAILED, 0},
                 {vq5test::TempFile("junk.vq5"), MEDIAFILE_OPEN_FAILED, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Opened o(c.path);
        EXPECT_EQ(o.error, c.error);
        // Checks both directions: a file comes back exactly when no error is reported.
        ASSERT_EQ(o.file != nullptr, c.error == MEDIAFILE_OK);
        if (o.file) {
            EXPECT_EQ(o.file->state(), c.state);
        }
    }

    // A raw stream: the size from its headers, pictures 33 ms apart.
    Opened raw(mp4);
    EXPECT_EQ(raw.file->width(), 176);
    EXPECT_EQ(raw.file->height(), 144);
    for (int i = 0; i < 3; ++i) {
        DATA_PACKET* p = raw.file->ReadPacket();
        ASSERT_TRUE(p) << i;
        // A raw stream carries no recorded times here, so the deltas simply count pictures: 0, 33,
        // 66.
        EXPECT_EQ(p->time_delta, 33 * i);
        EXPECT_EQ(p->media_type, DATA_PACKET::kPicture);
        EXPECT_LT(PlaneError(p->data, 176, 176, 144, i, PatternLuma), 6.0);
        raw.allocator.put(p);
    }
    EXPECT_EQ(raw.file->ReadPacket(), nullptr);
}

TEST(MediaFile, DecodesEachVideoCodecWithTimesAndFlags) {
    struct Codec {
        int id;
        const char* encoder;
    } codecs[] = {{7, "mjpeg"}, {9, "mpeg4"}, {10, "mpeg4"}, {36, "libx264"}};
    for (const Codec& c : codecs) {
        SCOPED_TRACE(c.id);
        Recording r;
        r.codecId = c.id;
        r.encoder = c.encoder;
        r.frames = 6;
        // One flag per picture, so a bit read into the wrong field fails for two pictures. Picture
        // 1 is no_signal (0x10), 2 motion (0x02), 3 mask_detected (0x04) and 4 scene_change
        // (0x08); 0 and 5 carry none.
        r.flags = [](int i) { return uint8_t(i == 1 ? 0x10 : i == 2 ? 0x02 : i == 3 ? 0x04 : i == 4 ? 0x08 : 0); };
        Opened o(Write("codec" + std::to_string(c.id) + ".vq5", r));
        ASSERT_TRUE(o.file);
        EXPECT_EQ(o.file->media_flags(), CMediaFile::kHasVideo);
        EXPECT_EQ(o.file->extra_data_size(), 0);
        int s = 0, us = 0;
        // The begin time is that of the first picture, not of the writer's clock, which Write sets
        // 5000 ms earlier.
        o.file->GetBeginTime(&s, &us);
        EXPECT_EQ(uint64_t(s) * 1000 + uint64_t(us) / 1000, vq5test::kT0);
        EXPECT_EQ(std::string(o.file->GetCameraName()), "Dock 3");
        // Only differences between deltas are checked, so the point they count from is left open.
        int firstDelta = 0;
        for (int i = 0; i < r.frames; ++i) {
            DATA_PACKET* p = o.file->ReadPacket();
            ASSERT_TRUE(p) << i;
            if (i == 0) firstDelta = p->time_delta;
            EXPECT_EQ(p->media_type, DATA_PACKET::kPicture);
            EXPECT_EQ(p->size, 352u * 240 * 3 / 2);
            EXPECT_EQ(TimeOf(p), vq5test::kT0 + 500u * uint64_t(i));
            EXPECT_EQ(p->time_delta - firstDelta, 500 * i);
            EXPECT_EQ(p->timezone_offset, 3600);
            // Every MJPEG picture stands alone and is a key frame; the other codecs have them at 0
            // and 4.
            EXPECT_EQ(p->key_frame, c.id == 7 || i % 4 == 0 ? 1 : 0);
            EXPECT_EQ(p->no_signal, i == 1);
            EXPECT_EQ(p->motion, i == 2);
            EXPECT_EQ(p->mask_detected, i == 3);
            EXPECT_EQ(p->scene_change, i == 4);
            EXPECT_LT(PlaneError(p->data, 352, 352, 240, i, PatternLuma), 8.0);
            o.allocator.put(p);
        }
        // A null packet marks the end, and after it there is no current time either.
        EXPECT_EQ(o.file->ReadPacket(), nullptr);
        EXPECT_TRUE(o.file->IsEOF());
        EXPECT_EQ(o.file->GetCurrentTime(&s, &us), -1);
    }

    Recording unknown;
    // The writer accepts this id; it is the reader that refuses it when opening.
    unknown.codecId = 23;
    unknown.frames = 1;
    Opened bad(Write("codec23.vq5", unknown));
    EXPECT_EQ(bad.error, MEDIAFILE_OPEN_FAILED);
}

TEST(MediaFile, PaintsTheMaskOfAScrambledStream) {
    Recording r;
    r.scrambled = true;
    // The highest bit comes first. The expected edges fit a grid of 40 x 30 cells, which are the
    // 1200 bits of the 150 bytes: 352 / 40 = 8.8 gives columns 0 to 8, and 240 / 30 = 8 gives rows
    // 0 to 7.
    r.mask[0] = 0x80;  // the top-left cell
    r.frames = 2;
    Opened o(Write("masked.vq5", r));
    ASSERT_TRUE(o.file);
    DATA_PACKET* p = o.file->ReadPacket();
    ASSERT_TRUE(p);
    // 352 wide: columns 0-8 fall in grid column 0..7; rows 0-7.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(p->data[x] == 255, x <= 8) << x;
    EXPECT_EQ(p->data[7 * 352], 255);
    EXPECT_NE(p->data[8 * 352], 255);
    EXPECT_EQ(p->data[352 * 240], 255);  // U under the cell
    o.allocator.put(p);
}

TEST(MediaFile, ResolutionClassFromTheFileOrThePictureSize) {
    // A stored class wins: 352 x 240 is 1 by its size but 3 when 3 is stored. By size, the 640 and
    // 720 wide pictures give 2 at 480 or 576 lines and 4 at half that height.
    struct Case {
        int w, h;
        uint32_t stored;
        int expected;
    } cases[] = {{720, 288, 0, 4}, {720, 576, 0, 2}, {640, 480, 0, 2}, {640, 240, 0, 4},
                 {352, 240, 0, 1}, {352, 240, 3, 3}};
    for (const Case& c : cases) {
        Recording r;
        r.width = c.w;
        r.height = c.h;
        r.frames = 1;
        r.resolutionClass = c.stored;
        // The same name is written again in each round, which works because the previous round's
        // reader is already destroyed.
        Opened o(Write("res.vq5", r));
        ASSERT_TRUE(o.file);
        EXPECT_EQ(o.file->GetResolutionClass(), c.expected) << c.w << "x" << c.h << " stored " << c.stored;
    }
}

TEST(MediaFile, SeeksByTimeAndByKeyFrameInFinishedAndUnfinishedFiles) {
    for (bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "finished" : "unfinished");
        Recording r;  // 12 frames 500 ms apart, key frames 0, 4, 8
        r.close = finished;
        Opened o(Write(finished ? "seek.vq5" : "seek-open.vq5", r));
        ASSERT_TRUE(o.file);
        const uint64_t t0 = vq5test::kT0;
        // Splits milliseconds into seconds and microseconds, so a rest of 100 ms becomes 100000.
        auto seekTime = [&](uint64_t ms) { return o.file->SeekTime(int(ms / 1000), int(ms % 1000) * 1000); };

        if (finished) {
            ASSERT_EQ(seekTime(t0), 0);
            EXPECT_EQ(o.NextTime(), t0);
            ASSERT_EQ(seekTime(t0 + 3100), 0);  // decoded from the key frame at 2000
            // The seek lands on the first picture at or after the time asked for, so 3100 gives
            // 3500; the pictures from 2000 to 3000 are decoded on the way but not handed out.
            EXPECT_EQ(o.NextTime(), t0 + 3500);
            ASSERT_EQ(seekTime(t0 + 5000), 0);
            EXPECT_EQ(o.NextTime(), t0 + 5000);
            // The recording spans t0 to t0 + 5500, and a time on either side of that is refused.
            EXPECT_EQ(seekTime(t0 - 1), -1);
            EXPECT_EQ(seekTime(t0 + 60000), -1);
        }

        // Key frames at 0, 2000 and 4000 ms; the index of a file still being
        // written reaches the key frames of what it last flushed (2000 ms).
        const uint64_t lastKey = t0 + (finished ? 4000 : 2000);
        const uint64_t keyBefore = lastKey - 2000;
        ASSERT_EQ(o.file->SeekKeyFrame(-2), 0) << "at the data start: the index's last entry";
        EXPECT_EQ(o.NextTime(), lastKey);
        // Asking for -2 again gives the same key frame, while -1 and 1 step from the picture last
        // read.
        ASSERT_EQ(o.file->SeekKeyFrame(-2), 0);
        EXPECT_EQ(o.NextTime(), lastKey);
        ASSERT_EQ(o.file->SeekKeyFrame(-1), 0);
        EXPECT_EQ(o.NextTime(), keyBefore);
        ASSERT_EQ(o.file->SeekKeyFrame(1), 0);
        EXPECT_EQ(o.NextTime(), lastKey);
        // A refused seek leaves the position alone, so reading goes on with the next picture, 500
        // ms later.
        EXPECT_EQ(o.file->SeekKeyFrame(1), -1) << "no key frame after";
        EXPECT_EQ(o.NextTime(), lastKey + 500);
        EXPECT_EQ(o.file->SeekKeyFrame(2), -1);
        EXPECT_EQ(o.NextTime(), lastKey + 1000) << "an unknown direction moves nothing";
        // Before the first key frame there is nothing to go back to.
        ASSERT_EQ(seekTime(t0), 0);
        EXPECT_EQ(o.NextTime(), t0);
        EXPECT_EQ(o.file->SeekKeyFrame(-1), -1);
        EXPECT_EQ(o.NextTime(), t0 + 500);
    }
}
