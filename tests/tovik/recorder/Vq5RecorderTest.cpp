/*
 * Records camera frames into a VQ5 file and reads the result back with CVQ5ReadFile and the
 * signature check, so the recorder is judged by what lands on disk. The usual path is open, push
 * frames with millisecond times, close, then inspect the closed file. The failure tests make
 * writing fail through a bad path, a process file size limit or a tiny file system. They expect
 * pushes to be refused from then on and the file to stay readable up to that point. Limits, mounts
 * and environment variables reach beyond a single test, so each test undoes its own.
 */
#include "tovik/recorder/Vq5Recorder.h"

#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5DsCheck.h"

#include "platform/AtomicFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// In milliseconds, as the recorder takes its times: a frame one second later is kStart + 1000.
constexpr std::uint64_t kStart = 1700000040000ull;

// The first four bytes are the MPEG-4 start code 00 00 01 B6 of a video picture, and the rest
// repeats the low byte of i. The size must be at least 4, since the start code is written without
// a check.
std::vector<std::uint8_t> Frame(int i, int size) {
    std::vector<std::uint8_t> f(static_cast<std::size_t>(size), static_cast<std::uint8_t>(i));
    f[0] = 0;
    f[1] = 0;
    f[2] = 1;
    f[3] = 0xB6;
    return f;
}

// The recording most tests share. The zone offset is in seconds, so 28800 is eight hours; the last
// two numbers are the corners of the camera name and of the time stamp.
VQ5_RECORDER* OpenIn(const std::string& path) {
    return Vq5RecorderOpen(path, 352, 240, kStart, 28800, "00:11:22:33:44:55", "Dock", "HX55", 1, 3);
}

// Pushes one-second frames until the recorder refuses one; returns how many
// it took (or -1 when it never refused).
int RecordUntilRefused(VQ5_RECORDER* recorder, int frameSize, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        auto f = Frame(i, frameSize);
        // Every tenth frame is a key frame, beginning with the first. Frames 0 to i - 1 were taken
        // when frame i is refused, so i is also the number taken.
        if (!Vq5RecorderPushFrame(recorder, kStart + 1000ull * i, i % 10 == 0, f.data(), frameSize)) return i;
    }
    return -1;
}

// After a write error the file holds the recording up to its last complete
// header update: readable, unfinished.
void ExpectReadableUpToTheFailure(const std::string& path) {
    CVQ5ReadFile reader;
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastError();
    // The recorder was closed before this, yet closing after a write error must not mark the file
    // as finished.
    EXPECT_FALSE(reader.IsFinished());
    EXPECT_GT(reader.GetPacketCount(), 0u);
    CVq5Packet packet;
    std::uint64_t n = 0;
    while (reader.ReadPacket(&packet) == 1) ++n;
    // The count stated by the file has to match the packets that can really be read, even though
    // the last write broke off.
    EXPECT_EQ(reader.GetPacketCount(), n);
}

}  // namespace

TEST(Vq5Recorder, ResolutionClassFollowsModelAndFrameSize) {
    struct Case {
        const char* model;
        int width, height, resolutionClass;
    };
    // The rows show the order of the rules. A height of 240 or 288 at 640 or 720 wide gives 4
    // whatever the model. At 720x480 the model decides: HX55 gives 2 and HX59 gives 3. The model
    // is compared with its case, so "hx59" counts as unknown and gets 1.
    const Case cases[] = {
        {"", 704, 480, 0},           {"", 320, 240, 1},           {"Null camera", 320, 240, 1},
        {"Null camera", 704, 480, 0}, {"PX10", 352, 240, 1},       {"HX55", 720, 576, 2},
        {"HX55", 720, 480, 2},       {"HX55", 640, 240, 4},       {"HX59", 720, 480, 3},
        {"HX59", 720, 240, 4},       {"hx59", 720, 480, 1},       {"", 720, 288, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.model << "' " << c.width << "x" << c.height);
        EXPECT_EQ(c.resolutionClass, Vq5ResolutionClass(c.model, c.width, c.height));
    }
}

TEST(Vq5Recorder, RecordsASignedFileOfOneCamera) {
    const std::string path = velmora::test::MakeTempDir("rec") + "/dock.vq5";
    VQ5_RECORDER* recorder = Vq5RecorderOpen(path, 720, 576, kStart, 3600, "00:11:22:33:44:55", "Dock", "HX55", 1, 3);
    ASSERT_NE(nullptr, recorder);
    for (int i = 0; i < 25; ++i) {
        auto f = Frame(i, 500);
        // The first frame comes two seconds after the time given at opening, so the start time
        // read back shows which of the two the file keeps.
        ASSERT_TRUE(Vq5RecorderPushFrame(recorder, kStart + 2000 + 1000ull * i, i % 10 == 0, f.data(), 500));
    }
    EXPECT_FALSE(recorder->unsignedRecording);
    Vq5RecorderClose(recorder);

    CVQ5ReadFile reader;  // scramble settings are not needed for plain video
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastError();
    EXPECT_TRUE(reader.IsFinished());
    EXPECT_EQ(25u, reader.GetPacketCount());
    EXPECT_EQ(kStart + 2000, reader.GetStartTime());  // the first frame's time
    EXPECT_EQ("Dock", reader.GetCameraName());
    EXPECT_EQ("00:11:22:33:44:55", reader.GetNetworkMac());
    EXPECT_EQ("HX55", reader.GetCameraModel());
    EXPECT_EQ(3600, reader.GetTimeZoneOffset());
    // Follows from the model HX55 at 720x576, as in the table of the resolution test.
    EXPECT_EQ(2u, reader.GetResolutionClass());
    EXPECT_EQ(0u, reader.GetDaylightStatus());
    EXPECT_EQ(1, reader.GetCameraNameCorner());
    EXPECT_EQ(3, reader.GetTimeStampCorner());
    std::vector<CVQ5ReadStream*> streams;
    reader.GetStreams(streams);
    ASSERT_EQ(1u, streams.size());
    EXPECT_EQ(0, streams[0]->GetID());
    auto* codec = dynamic_cast<CVideoCodec*>(streams[0]->GetCodec());
    ASSERT_NE(nullptr, codec);
    EXPECT_EQ(9, codec->GetID());
    EXPECT_EQ(720, codec->ImgWidth());
    EXPECT_EQ(576, codec->ImgHeight());

    // Signed with this installation's key, created on first use.
    VQ5_DSCHECK_REPORT report;
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report));
    EXPECT_TRUE(report.header_valid);
    // The count is checked first, because the loop below would pass on an empty list.
    ASSERT_EQ(3u, report.intervals.size());
    for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
}

// A device clock that steps back costs no frame: the older frames are
// written with the time of the last one, and the file stays in order and
// verifiable. Frames the writer cannot take are counted for the caller.
TEST(Vq5Recorder, FramesFromAClockThatStepsBackAreKept) {
    const std::string path = velmora::test::MakeTempDir("rec") + "/back.vq5";
    VQ5_RECORDER* recorder = OpenIn(path);
    ASSERT_NE(nullptr, recorder);
    for (int i = 0; i < 120; ++i) {
        // Sixty frames a second apart, then the clock goes back 30 s.
        const std::uint64_t time = kStart + 1000ull * (i < 60 ? i : i - 30);
        auto f = Frame(i, 300);
        ASSERT_TRUE(Vq5RecorderPushFrame(recorder, time, i % 10 == 0, f.data(), 300)) << i;
    }
    // An empty frame is answered with true and counted as refused. False is kept for a recording
    // that cannot go on, so a caller need not stop for one bad frame.
    EXPECT_TRUE(Vq5RecorderPushFrame(recorder, kStart + 200000, false, nullptr, 0));
    EXPECT_EQ(recorder->refusedFrames, 1);
    Vq5RecorderClose(recorder);

    CVQ5ReadFile reader;
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastError();
    EXPECT_EQ(120u, reader.GetPacketCount());
    CVq5Packet packet;
    // Packet times are milliseconds from the start of the recording, so the first may be 0 and has
    // to pass the comparison.
    int previous = -1;
    int packets = 0;
    while (reader.ReadPacket(&packet) == 1) {
        EXPECT_GE(packet.time, previous);
        previous = packet.time;
        ++packets;
    }
    EXPECT_EQ(packets, 120);
    EXPECT_EQ(previous, 89000);  // the clock caught up and went on
    VQ5_DSCHECK_REPORT report;
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report));
}

// Without a signing key the recording is still made, unsigned, and says so.
TEST(Vq5Recorder, AnUnsignedRecordingIsFlagged) {
    const std::string dir = velmora::test::MakeTempDir("keys");
    platform::WriteFileAtomic(dir + "/broken.key", "not a key");
    // The key is looked up while the recorder opens. The variable is set around that call alone
    // and removed before the assertions, so a failing one cannot leave the broken key to later
    // tests.
    qputenv("VELMORA_VQ5_KEY", QByteArray::fromStdString(dir + "/broken.key"));
    VQ5_RECORDER* recorder = OpenIn(velmora::test::MakeTempDir("rec") + "/plain.vq5");
    qunsetenv("VELMORA_VQ5_KEY");
    ASSERT_NE(nullptr, recorder);
    EXPECT_TRUE(recorder->unsignedRecording);
    Vq5RecorderClose(recorder);
}

TEST(Vq5Recorder, UnwritablePlacesGiveNoRecorder) {
    EXPECT_EQ(nullptr, OpenIn("/nonexistent-folder/x.vq5"));
    // Linux lets this device be opened but fails each write with ENOSPC. Opening a recorder
    // already writes to the file, so the error shows before the first frame.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(nullptr, OpenIn("/dev/full"));
    }
    // A caller whose open failed may go on with the null recorder: pushing reports failure and
    // closing does nothing.
    EXPECT_FALSE(Vq5RecorderPushFrame(nullptr, kStart, true, nullptr, 0));
    Vq5RecorderClose(nullptr);
}

TEST(Vq5Recorder, AFileSizeLimitStopsTheCaptureWithoutHarm) {
    const std::string path = velmora::test::MakeTempDir("rec") + "/limited.vq5";
    VQ5_RECORDER* recorder = OpenIn(path);
    ASSERT_NE(nullptr, recorder);

    // The kernel refuses writes past the limit with EFBIG, as a full disk
    // refuses them with ENOSPC.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error that the recorder can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Just the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    int taken = RecordUntilRefused(recorder, 4000, 100);
    auto f = Frame(0, 4000);
    // One refusal is final: a later key frame, on which decoding could start anew, is not taken
    // either.
    bool after = Vq5RecorderPushFrame(recorder, kStart + 500000, true, f.data(), 4000);
    Vq5RecorderClose(recorder);
    // The limit holds for the whole process, so it is lifted before anything else has to write a
    // file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_GT(taken, 5);
    // 65536 bytes hold at most 16 frames of 4000 bytes, and the headers take some of that room.
    // The bounds leave space for buffering without fixing the exact frame.
    EXPECT_LT(taken, 20);
    EXPECT_FALSE(after);
    ExpectReadableUpToTheFailure(path);
}

TEST(Vq5Recorder, AFullFileSystemStopsTheCaptureWithoutHarm) {
    const std::string dir = velmora::test::MakeTempDir("tmpfs");
    // Mounting needs root and may be forbidden even then, as in a container, so the test is
    // skipped where it fails.
    if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    const std::string path = dir + "/full.vq5";
    VQ5_RECORDER* recorder = OpenIn(path);
    // -2 means the recorder did not open and -1 that it never refused. Both fail the lower bound
    // below.
    int taken = recorder ? RecordUntilRefused(recorder, 4000, 100) : -2;
    Vq5RecorderClose(recorder);
    if (recorder) ExpectReadableUpToTheFailure(path);
    // Detaches the mount even if something still holds it. An assertion that fails inside the
    // helper above returns from the helper alone, so this line is still reached.
    umount2(dir.c_str(), MNT_DETACH);
    EXPECT_GT(taken, 5);
    EXPECT_LT(taken, 20);
}
