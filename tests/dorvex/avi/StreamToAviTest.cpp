/*
 * Checks the AVI writer by writing small files and reading them back through libavformat,
 * libavcodec, raw header words and, where installed, ffprobe. The tests that read a file back
 * follow one path: Init, CreateVideoStream, perhaps CreateAudioStream, then the pushes, with the
 * writer in an inner scope so that it is destroyed before the file is read. Pictures are
 * synthetic, with a red band on top that shows whether rows come back the right way up. The
 * expected positions count thirty indexes a second, with index 0 left empty.
 */
#include <gtest/gtest.h>

#include "AviReader.h"
#include "dorvex/avi/CStreamToAvi.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using velmora::test::AviHeaderWord;
using velmora::test::DecodeAviVideo;
using velmora::test::ReadAvi;

namespace {

// GoogleTest builds a new fixture, and so a new temporary folder, for each test; the fixed file
// names therefore cannot collide between tests.
class StreamToAvi : public testing::Test {
protected:
    // Only joins the names and does not look at the disk, so it can also name a file in a folder
    // that does not exist.
    std::string Path(const char* name) const { return QDir(dir_.path()).filePath(name).toStdString(); }

    // A frame whose top rows are red and whose other rows are blue-green.
    static std::vector<unsigned char> MarkedFrame(int w, int h, int redRows = 1) {
        // Three bytes a pixel in B, G, R order, with no padding between rows.
        std::vector<unsigned char> f(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &f[(std::size_t(y) * w + x) * 3];
                p[0] = y < redRows ? 0 : 180;   // B
                p[1] = y < redRows ? 0 : 120;   // G
                p[2] = y < redRows ? 255 : 20;  // R
            }
        }
        return f;
    }

    // Pushes frames at the given times; returns the pts of the stored ones.
    std::vector<int64_t> PushTimes(const std::vector<int>& times) {
        // The inner scope destroys the writer before ReadAvi opens the same path. All bytes of the
        // frame are 7, so one buffer can serve every push even though a push may turn its rows
        // over.
        const std::string path = Path("times.avi");
        {
            CStreamToAvi avi;
            EXPECT_TRUE(avi.Init(nullptr, path));
            EXPECT_TRUE(avi.CreateVideoStream(16, 16, 16, 16, false));
            std::vector<unsigned char> frame(16 * 16 * 3, 7);
            long written = 0;
            for (int t : times) EXPECT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), t, true, &written));
        }
        std::vector<int64_t> pts;
        for (const auto& p : ReadAvi(path).packets) pts.push_back(p.pts);
        return pts;
    }

    // QTemporaryDir deletes the folder and the files in it when the fixture goes.
    QTemporaryDir dir_;
};

}  // namespace

// A time gap becomes an index gap at thirty a second, but each stored frame moves on by at least
// one index. After time 0 at index 1, a gap of 1000 ms leads to 31. Frames 5 ms apart still get an
// index each, and a clock that starts at 500 ms gives 500 * 30 / 1000 = 15, then counts on by one
// while the times fall.
TEST_F(StreamToAvi, PlacesFramesByTheirTimeAtThirtyPerSecond) {
    struct Case {
        const char* name;
        std::vector<int> times;
        std::vector<int64_t> indexes;
    } cases[] = {
        {"33 ms apart, one index each", {0, 33, 66, 99}, {1, 2, 3, 4}},
        {"a second later, thirty indexes on", {0, 1000, 1033}, {1, 31, 32}},
        {"faster than thirty a second", {0, 5, 10, 15}, {1, 2, 3, 4}},
        {"a clock that goes back", {500, 400, 300}, {15, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PushTimes(c.times), c.indexes);
    }
}

// Frames 33 ms apart take one index each for 2040 frames, then one index is left out. Counting i
// from 0, the expected index is i + 1 up to i = 2039 and i + 2 at both i = 2040 and i = 2099.
TEST_F(StreamToAvi, AccumulatedExcessSkipsOneIndexNearFrame2041) {
    std::vector<int> times;
    for (int i = 0; i < 2100; ++i) times.push_back(i * 33);
    const std::vector<int64_t> pts = PushTimes(times);
    ASSERT_EQ(pts.size(), 2100u);
    // ASSERT stops at the first wrong index, and the streamed i names it, instead of reporting up
    // to 2040 failures.
    for (int i = 0; i < 2040; ++i) ASSERT_EQ(pts[i], i + 1) << i;
    EXPECT_EQ(pts[2040], 2042);  // frame 2041
    EXPECT_EQ(pts[2099], 2101);
}

// Pushes two identical upright pictures and follows them through the stored size, the header words
// and the decoded pixels. Both widths reuse one path, so the second case replaces the first file.
TEST_F(StreamToAvi, WritesUprightBitmapsThePlayersRead) {
    // 350 is no multiple of four: rows are padded to 1052 bytes.
    struct Case {
        int w, h;
    } cases[] = {{64, 48}, {350, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const std::string path = Path("upright.avi");
        std::vector<unsigned char> frame = MarkedFrame(c.w, c.h);
        // Kept because PushVideo changes the buffer it is given; the later comparisons need the
        // upright picture.
        const std::vector<unsigned char> original = frame;
        {
            CStreamToAvi avi;
            ASSERT_TRUE(avi.Init(nullptr, path));
            ASSERT_TRUE(avi.CreateVideoStream(c.w, c.h, c.w, c.h, false));
            long written = 0;
            ASSERT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), 0, true, &written));
            // Each row is rounded up to a multiple of four bytes: for 350 pixels, 1050 + 3 = 1053,
            // and clearing the low two bits gives 1052, so 20 rows make 21040. For 64 pixels the
            // 192 bytes need no padding.
            EXPECT_EQ(written, ((c.w * 3 + 3) & ~3) * c.h);
            // The caller's buffer is left upside down.
            EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + c.w * 3, original.end() - c.w * 3));
            // Built again because the first push left the rows turned over; pushing the same
            // buffer twice would store the second picture upside down.
            frame = MarkedFrame(c.w, c.h);
            ASSERT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), 33, true, &written));
        }
        const auto contents = ReadAvi(path);
        ASSERT_TRUE(contents.opened);
        ASSERT_EQ(contents.streams.size(), 1u);
        EXPECT_EQ(contents.streams[0].codec, "rawvideo");
        EXPECT_EQ(contents.streams[0].width, c.w);
        EXPECT_EQ(contents.streams[0].height, c.h);
        EXPECT_EQ(contents.streams[0].frameRateNum, 30);
        EXPECT_EQ(contents.streams[0].frameRateDen, 1);
        EXPECT_EQ(contents.streams[0].frames, 3);  // the empty index 0 and two frames
        // Offset 44 is 8 bytes of tag and chunk size plus 36 bytes into the stream header.
        EXPECT_EQ(AviHeaderWord(path, "strh", 44), ((c.w * 3 + 3) & ~3) * c.h);  // suggested buffer size
        // Offset 16 is 8 bytes of tag and chunk size plus 8 bytes into the bitmap header, where
        // the height stands.
        EXPECT_EQ(AviHeaderWord(path, "strf", 16), c.h);                         // positive: bottom-up

        int w = 0, h = 0;
        const auto frames = DecodeAviVideo(path, &w, &h);
        ASSERT_EQ(frames.size(), 2u);
        ASSERT_EQ(w, c.w);
        // The decoder hands back unpadded rows from the top down, so the second frame can be
        // compared byte for byte with the picture before any push.
        EXPECT_TRUE(std::equal(frames[1].begin(), frames[1].end(), original.begin()));
    }
}

// Frames 100 ms apart are three indexes apart, so the fifth stands at 13. JPEG pictures do not
// depend on each other, hence the key flag on every packet.
TEST_F(StreamToAvi, CompressesToMjpegWithEveryFrameAKeyFrame) {
    const std::string path = Path("mjpeg.avi");
    {
        CStreamToAvi avi;
        ASSERT_TRUE(avi.Init(nullptr, path));
        ASSERT_TRUE(avi.CreateVideoStream(64, 48, 64, 48, true));
        for (int i = 0; i < 5; ++i) {
            // A band of 16 rows ends on a JPEG block boundary, even where colour is stored at half
            // height, so red does not smear into the rows below.
            std::vector<unsigned char> frame = MarkedFrame(64, 48, 16);
            long written = 0;
            ASSERT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), i * 100, false, &written));
            EXPECT_GT(written, 0);
            // The bound is the uncompressed size, 9216 bytes.
            EXPECT_LT(written, 64 * 48 * 3);
        }
    }
    const auto contents = ReadAvi(path);
    ASSERT_TRUE(contents.opened);
    EXPECT_EQ(contents.streams[0].codec, "mjpeg");
    ASSERT_EQ(contents.packets.size(), 5u);
    for (const auto& p : contents.packets) EXPECT_TRUE(p.key);
    EXPECT_EQ(contents.packets[4].pts, 13);  // 1 + 4 * 3
    int w = 0, h = 0;
    const auto frames = DecodeAviVideo(path, &w, &h);
    ASSERT_EQ(frames.size(), 5u);
    // Lossy, but the red band is on top and the rest is not red.
    EXPECT_GT(frames[0][2], 180);
    EXPECT_LT(frames[0][1], 80);
    // The red byte of the pixel at x = 10, y = 20, four rows below the band.
    EXPECT_LT(frames[0][(20 * 64 + 10) * 3 + 2], 80);
}

TEST_F(StreamToAvi, WritesPcmAudioBesideTheVideo) {
    const std::string path = Path("audio.avi");
    {
        CStreamToAvi avi;
        ASSERT_TRUE(avi.Init(nullptr, path));
        ASSERT_TRUE(avi.CreateVideoStream(32, 16, 32, 16, false));
        // Format tag 1 (PCM), one channel, 8000 samples a second, 16000 bytes a second, two bytes
        // a sample frame, 16 bits.
        ASSERT_TRUE(avi.CreateAudioStream(1, 1, 8000, 16000, 2, 16));
        std::vector<unsigned char> samples(1600, 0x11);  // 100 ms
        for (int i = 0; i < 10; ++i) {
            std::vector<unsigned char> frame = MarkedFrame(32, 16);
            long written = 0;
            ASSERT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), i * 100, true, &written));
            ASSERT_TRUE(avi.PushAudio(samples.data(), int(samples.size()), &written));
            EXPECT_EQ(written, 1600);
        }
        long written = 0;
        EXPECT_FALSE(avi.CreateAudioStream(1, 1, 8000, 16000, 2, 16));  // after the first frame
        // Null samples and a zero length are both refused, and the byte total below shows that
        // neither adds to the file.
        EXPECT_FALSE(avi.PushAudio(nullptr, 10, &written));
        EXPECT_FALSE(avi.PushAudio(samples.data(), 0, &written));
    }
    const auto contents = ReadAvi(path);
    ASSERT_TRUE(contents.opened);
    ASSERT_EQ(contents.streams.size(), 2u);
    EXPECT_EQ(contents.streams[1].codec, "pcm_s16le");
    EXPECT_EQ(contents.streams[1].sampleRate, 8000);
    EXPECT_EQ(contents.streams[1].channels, 1);
    int audioBytes = 0, videoFrames = 0;
    // Sound is added up in bytes and video in packets, so the sound check holds however the reader
    // cuts the samples into packets: 10 * 1600 = 16000.
    for (const auto& p : contents.packets) (p.stream == 1 ? audioBytes : videoFrames) += p.stream == 1 ? p.size : 1;
    EXPECT_EQ(audioBytes, 16000);
    EXPECT_EQ(videoFrames, 10);
}

// One writer goes through all the refusals in call order: before Init, before any stream, and
// after the video stream exists. The successes in between show that a refused call leaves it
// usable.
TEST_F(StreamToAvi, RefusesWhatItCannotWrite) {
    CStreamToAvi avi;
    long written = 0;
    std::vector<unsigned char> frame(32 * 16 * 3);
    EXPECT_FALSE(avi.CreateVideoStream(32, 16, 32, 16, false));  // no file
    EXPECT_FALSE(avi.PushVideo(frame.data(), int(frame.size()), 0, true, &written));
    EXPECT_FALSE(avi.Init(nullptr, ""));
    // The folder is not there, and Init does not create it.
    EXPECT_FALSE(avi.Init(nullptr, Path("missing/folder.avi")));
    ASSERT_TRUE(avi.Init(nullptr, Path("refuse.avi")));
    EXPECT_FALSE(avi.CreateVideoStream(0, 16, 32, 16, false));
    EXPECT_FALSE(avi.CreateVideoStream(32, 16, 32, -1, false));
    // No channels, then an unsupported format tag; the remaining values are those the sound test
    // has accepted.
    EXPECT_FALSE(avi.CreateAudioStream(1, 0, 8000, 16000, 2, 16));
    EXPECT_FALSE(avi.CreateAudioStream(0x1234, 1, 8000, 16000, 2, 16));
    EXPECT_FALSE(avi.PushAudio(frame.data(), 10, &written));  // no audio stream
    ASSERT_TRUE(avi.CreateVideoStream(32, 16, 32, 16, false));
    // A writer takes one video stream, so the same call fails the second time.
    EXPECT_FALSE(avi.CreateVideoStream(32, 16, 32, 16, false));
    // A 32 x 16 picture needs 1536 bytes; 1535 are refused.
    EXPECT_FALSE(avi.PushVideo(frame.data(), int(frame.size()) - 1, 0, true, &written));  // short
    EXPECT_FALSE(avi.PushVideo(nullptr, int(frame.size()), 0, true, &written));
    EXPECT_FALSE(avi.PushVideo(frame.data(), int(frame.size()), 0, true, nullptr));
    EXPECT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), 0, true, &written));
    // More than a day later: refused, and the next frame goes on from before.
    EXPECT_FALSE(avi.PushVideo(frame.data(), int(frame.size()), 90'000'000, true, &written));
    EXPECT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), 33, true, &written));
}

// Closing without a single push must still leave a header that libavformat accepts.
TEST_F(StreamToAvi, AFileWithoutFramesStillOpens) {
    const std::string path = Path("empty.avi");
    {
        CStreamToAvi avi;
        ASSERT_TRUE(avi.Init(nullptr, path));
        ASSERT_TRUE(avi.CreateVideoStream(32, 16, 32, 16, false));
    }
    const auto contents = ReadAvi(path);
    EXPECT_TRUE(contents.opened);
    EXPECT_TRUE(contents.packets.empty());
}

TEST_F(StreamToAvi, FfprobeReadsSizeRateAndFrameCount) {
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    // The check needs an outside program, so a machine without it skips the test and does not
    // fail.
    if (ffprobe.isEmpty()) GTEST_SKIP() << "ffprobe is not installed";
    const std::string path = Path("probe.avi");
    {
        CStreamToAvi avi;
        ASSERT_TRUE(avi.Init(nullptr, path));
        ASSERT_TRUE(avi.CreateVideoStream(352, 240, 352, 240, false));
        for (int i = 0; i < 30; ++i) {
            std::vector<unsigned char> frame = MarkedFrame(352, 240);
            long written = 0;
            // At 33 ms apart the thirty frames fill indexes 1 to 30, which makes 31 with the empty
            // index 0.
            ASSERT_TRUE(avi.PushVideo(frame.data(), int(frame.size()), i * 33, true, &written));
        }
    }
    QProcess probe;
    probe.start(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,r_frame_rate,nb_frames", "-of", "default=noprint_wrappers=1",
                          QString::fromStdString(path)});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(out.contains("width=352")) << out.toStdString();
    EXPECT_TRUE(out.contains("height=240"));
    EXPECT_TRUE(out.contains("r_frame_rate=30/1"));
    EXPECT_TRUE(out.contains("nb_frames=31"));  // index 0 is empty
}
