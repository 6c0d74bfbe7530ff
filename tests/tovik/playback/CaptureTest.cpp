// The capture of a time range into a VQ5 file: the sequence-header reader,
// the capture itself over frames of the simulator's recordings, and the
// stream capturing two minutes of a simulated DVR of each generation.
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include <sys/resource.h>

#include "RecordingMedia.h"
#include "StreamSupport.h"
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "tovik/playback/Mpeg4Headers.h"
#include "tovik/playback/Vq5Capture.h"

using namespace playback_test;
using namespace std::chrono_literals;

namespace {

// The host eight hours east of UTC without daylight saving, as the first
// generation's capture takes the DVR's zone from it.
const bool kZoneFixed = [] {
    // In a POSIX TZ string the sign is reversed: -8 means eight hours ahead of UTC. This runs
    // during static initialisation, before any test asks for local time, and tzset makes the C
    // library take up the change.
    setenv("TZ", "XST-8", 1);
    tzset();
    return true;
}();

// Subtracting this from a wall-clock time gives UTC, so 08:30 on the DVR is 00:30.
constexpr std::int64_t kZoneMs = 8 * 3600 * 1000;

// A picture the simulator cannot supply comes back as an empty vector, so the checks fail on it
// instead of a null pointer being read. Indexes 0, 10, 20 and so on are key frames.
std::vector<std::uint8_t> SimulatorFrame(const char* codec, int index, int width = 352, int height = 240) {
    auto frame = dvrsim::RecordingMedia::Video(codec, 0, width, height, 10, index);
    return frame ? *frame : std::vector<std::uint8_t>();
}

TEST(Mpeg4Headers, TheSizeComesFromAKeyFramesLayerHeader) {
    int w = 0, h = 0;
    // Several sizes, so that a reader returning a fixed size cannot pass.
    for (auto [width, height] : {std::pair{352, 240}, std::pair{176, 120}, std::pair{704, 480}}) {
        const auto key = SimulatorFrame("mpeg4", 0, width, height);
        ASSERT_TRUE(tovik::Mpeg4FrameSize(key.data(), key.size(), w, h));
        EXPECT_EQ(std::pair(w, h), std::pair(width, height));
    }
    const auto key = SimulatorFrame("mpeg4", 0);
    // Behind a few bytes of user data, as the first generation sends it.
    std::vector<std::uint8_t> prefixed = {0, 0, 1, 0xB2, 'x', 'y'};
    // 00 00 01 B2 is MPEG-4's user data start code. The reader has to search on for the layer
    // header and may not expect it at offset 0.
    prefixed.insert(prefixed.end(), key.begin(), key.end());
    EXPECT_TRUE(tovik::Mpeg4FrameSize(prefixed.data(), prefixed.size(), w, h));

    const auto predicted = SimulatorFrame("mpeg4", 1);
    EXPECT_FALSE(tovik::Mpeg4FrameSize(predicted.data(), predicted.size(), w, h)) << "no header before a P frame";
    const auto h264 = SimulatorFrame("h264", 0);
    EXPECT_FALSE(tovik::Mpeg4FrameSize(h264.data(), h264.size(), w, h));
    // A header cut inside its fields.
    std::size_t layer = 0;
    while (layer + 4 < key.size() && !(key[layer] == 0 && key[layer + 1] == 0 && key[layer + 2] == 1 && (key[layer + 3] & 0xF0) == 0x20)) ++layer;
    // The loop above stops at 00 00 01 2x, the start code of a video object layer. Without this
    // check a search that found nothing would turn the next call into a different test.
    ASSERT_LT(layer + 4, key.size());
    // Keeps the start code and four bytes behind it, which end before the width and height are
    // complete.
    EXPECT_FALSE(tovik::Mpeg4FrameSize(key.data(), layer + 8, w, h));
    // The length is deliberately not zero, so the null pointer itself has to be noticed.
    EXPECT_FALSE(tovik::Mpeg4FrameSize(nullptr, 100, w, h));
}

TEST(Mpeg4Headers, TheFirstPlanesCodingTypeTellsAKeyFrame) {
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const auto frame = SimulatorFrame("mpeg4", i);
        // Of the twenty frames, 0 and 10 are intra pictures. The comparison is with an optional
        // holding a value, so a frame that could not be read fails as well.
        EXPECT_EQ(tovik::Mpeg4IntraPicture(frame.data(), frame.size()), std::optional<bool>(i % 10 == 0));
    }
    const auto h264 = SimulatorFrame("h264", 0);
    // nullopt means that no MPEG-4 picture was found, which differs from false, a picture that is
    // not a key frame.
    EXPECT_EQ(tovik::Mpeg4IntraPicture(h264.data(), h264.size()), std::nullopt);
    // The start code of a picture with nothing behind it; the coding type would be the first two
    // bits of the next byte.
    const std::uint8_t cut[] = {0, 0, 1, 0xB6};
    EXPECT_EQ(tovik::Mpeg4IntraPicture(cut, sizeof cut), std::nullopt) << "no coding type after the start code";
    EXPECT_EQ(tovik::Mpeg4IntraPicture(nullptr, 100), std::nullopt);
}

// Frames of the simulator's camera 0 at 5 a second, key every ten, timed on
// the DVR's clock from 2024-03-09 08:29:58.
class Capture : public ::testing::Test {
public:
    // A fatal failure here makes GoogleTest skip the test body, so no capture runs without a
    // folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    static DATE At(int hour, int minute, int second) {
        return *platform::PartsToDate({kYear, kMonth, kDay, hour, minute, second, 0});
    }
    tovik::CapturedFrame Frame(int index, const char* codec = "mpeg4") const {
        tovik::CapturedFrame f;
        f.payload = SimulatorFrame(codec, index);
        f.mpeg4 = std::string(codec) == "mpeg4";
        f.key = index % 10 == 0;
        // Index 10 falls on 08:30:00 and index 610 on 08:32:00, the two ends of the two-minute
        // range most tests use.
        f.timeMs = WallMs(8, 29, 58) + index * 200;
        f.zoneMs = kZoneMs;
        f.camera = 0;
        f.cameraName = "Dock";
        // The two corners differ, so a mix-up between them shows when the file is read back.
        f.nameCorner = 1;
        f.timeStampCorner = 3;
        return f;
    }
    // Frames first..last (inclusive) as the handler hands them over.
    void Feed(int first, int last, const char* codec = "mpeg4") {
        for (int i = first; i <= last; ++i) {
            const tovik::CapturedFrame f = Frame(i, codec);
            // The model is asked for and set before the frame is taken, so it is already there if
            // this frame makes the capture open its file.
            if (capture.NeedsCameraModel(f)) capture.SetCameraModel(0, "HX55");
            capture.Take(f);
        }
    }
    std::string Path(const char* name = "08-30-00_2.vq5") const { return folder.filePath(name).toStdString(); }
    // Hidden files are listed too, because the unfinished file's name begins with a dot.
    QStringList Entries() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Declared before the capture, so it is destroyed after it and the folder still exists while
    // the capture closes its file.
    QTemporaryDir folder;
    tovik::Vq5Capture capture;
};

TEST_F(Capture, TheRangeGoesIntoAFileThatAppearsWhenStopped) {
    capture.Start(Path(), At(8, 30, 0), 2);
    // 08:29:58 .. 08:32:02: the range takes 08:30:00 .. 08:32:00.
    Feed(0, 620);
    ASSERT_EQ(Entries().size(), 1);
    EXPECT_TRUE(Entries()[0].startsWith(".08-30-00_2.vq5.tmp-")) << "open until stopped, though the range has ended";
    EXPECT_EQ(capture.Stop(), VQ5_CAPTURE_SAVED);
    EXPECT_EQ(Entries(), QStringList{"08-30-00_2.vq5"});
    std::string file;
    // The result and the path stay available after the stop.
    EXPECT_EQ(capture.Result(&file), VQ5_CAPTURE_SAVED);
    EXPECT_EQ(file, Path());

    VQ5_DSCHECK_REPORT report;
    // CHECKED says only that the check could run; the verdict is in the header flag and the
    // intervals. An empty interval list is refused, as the loop would then pass without testing
    // anything.
    ASSERT_EQ(vq5_dscheck(Path().c_str(), &report), VQ5_DSCHECK_CHECKED);
    EXPECT_TRUE(report.header_valid);
    ASSERT_FALSE(report.intervals.empty());
    for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);

    CVQ5ReadFile reader;
    ASSERT_TRUE(reader.Open(Path().c_str()));
    EXPECT_TRUE(reader.IsFinished());
    // Its start is the first frame of the range, in UTC; its zone the DVR's.
    EXPECT_EQ(reader.GetStartTime(), std::uint64_t(WallMs(8, 30, 0) - kZoneMs));
    EXPECT_EQ(reader.GetTimeZoneOffset(), 28800);
    // Indexes 10 to 610 inclusive: 120 seconds at five frames a second, plus the frame on the
    // closing edge.
    EXPECT_EQ(reader.GetPacketCount(), 601u);
    EXPECT_EQ(reader.GetCameraModel(), "HX55");
    EXPECT_EQ(reader.GetCameraName(), "Dock");
    EXPECT_EQ(reader.GetCameraNameCorner(), 1);
    EXPECT_EQ(reader.GetTimeStampCorner(), 3);
}

TEST_F(Capture, AFrameWithoutASizeTakesTheLastSequenceHeaders) {
    capture.Start(Path(), At(8, 30, 0), 1);
    for (int i = 0; i <= 20; ++i) {
        tovik::CapturedFrame f = Frame(i);
        // With no size given, the capture has to find it in the stream's own headers. Index 0
        // supplies one before the range opens at index 10.
        f.width = f.height = 0;
        if (i < 10) {
            // Before the range: only the key frame's header counts.
            capture.Take(f);
            continue;
        }
        // Set without asking first; an empty model is an accepted answer.
        capture.SetCameraModel(0, "");
        capture.Take(f);
    }
    ASSERT_EQ(capture.Stop(), VQ5_CAPTURE_SAVED);
    CVQ5ReadFile reader;
    ASSERT_TRUE(reader.Open(Path().c_str()));
    std::vector<CVQ5ReadStream*> streams;
    reader.GetStreams(streams);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(Entries(), QStringList{"08-30-00_2.vq5"});
}

TEST_F(Capture, OutcomesThatLeaveNoFile) {
    struct Case {
        const char* what;
        std::function<void(Capture&)> run;
        VQ5_CAPTURE_RESULT result;
    };
    // The loop below has already started a two-minute capture on the default path when a case
    // runs. Cases that call Start again replace it before it has received a frame, so it leaves
    // nothing behind. The first case feeds indexes 0 to 9, which end at 08:29:59.8, just short of
    // the range.
    const Case cases[] = {
        {"an empty range", [](Capture& t) { t.Feed(0, 9); }, VQ5_CAPTURE_NO_FRAMES},
        {"no minutes", [](Capture& t) {
             // With zero minutes the range begins and ends at 08:30:00. Index 10 lies exactly
             // there, and index 11 is already 200 ms past it.
             t.capture.Start(t.Path(), At(8, 30, 0), 0);
             t.Feed(10, 12);
         }, VQ5_CAPTURE_SAVED},
        {"another codec", [](Capture& t) {
             t.Feed(0, 60, "h264");
             EXPECT_EQ(t.capture.Result(nullptr), VQ5_CAPTURE_NOT_MPEG4) << "known before the stop";
         }, VQ5_CAPTURE_NOT_MPEG4},
        {"a folder that does not exist", [](Capture& t) {
             t.capture.Start(t.folder.filePath("gone/08-30-00_2.vq5").toStdString(), At(8, 30, 0), 2);
             t.Feed(0, 60);
             EXPECT_EQ(t.capture.Result(nullptr), VQ5_CAPTURE_NONE) << "a later key frame may still make it";
         }, VQ5_CAPTURE_CANNOT_CREATE},
        {"an abort", [](Capture& t) {
             t.Feed(0, 60);
             // The stop that follows in the loop still reports the abort.
             t.capture.Abort();
         }, VQ5_CAPTURE_ABORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture.Start(Path(), At(8, 30, 0), 2);
        c.run(*this);
        const VQ5_CAPTURE_RESULT result = capture.Stop();
        EXPECT_EQ(result, c.result);
        if (result == VQ5_CAPTURE_SAVED) {
            // A range of no minutes still holds the frame at its start.
            EXPECT_EQ(Entries(), QStringList{"08-30-00_2.vq5"});
            // Removed so that the next case starts with an empty folder.
            QFile::remove(QString::fromStdString(Path()));
        } else {
            EXPECT_TRUE(Entries().isEmpty());
            // Preset, so the comparison proves that Result empties the text when there is no file.
            std::string file = "x";
            capture.Result(&file);
            EXPECT_EQ(file, "");
        }
    }
}

TEST_F(Capture, ASecondStartFinishesTheFirstFile) {
    capture.Start(Path("first.vq5"), At(8, 30, 0), 2);
    Feed(0, 30);
    // Starting again completes the running capture as Stop would, so its file gets its final name
    // here.
    capture.Start(Path("second.vq5"), At(8, 30, 0), 2);
    // The result now belongs to the second capture, which has no outcome yet. Its file is not in
    // the folder either, as no frame has reached it.
    EXPECT_EQ(capture.Result(nullptr), VQ5_CAPTURE_NONE);
    EXPECT_EQ(Entries(), QStringList{"first.vq5"});
    Feed(0, 30);
    EXPECT_EQ(capture.Stop(), VQ5_CAPTURE_SAVED);
    EXPECT_EQ(Entries(), (QStringList{"first.vq5", "second.vq5"}));
    EXPECT_EQ(capture.Stop(), VQ5_CAPTURE_SAVED) << "a second stop tells the same";
}

TEST_F(Capture, AFailedWriteKeepsThePartUnderAnIncompleteName) {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // turns into an ordinary write error that the capture can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    capture.Start(Path(), At(8, 30, 0), 2);
    struct rlimit limit = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    limit.rlim_cur = 300000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Feed(0, 620);
    // Both answers are kept in variables and checked once the limit and the signal handler are
    // restored, so a failing expectation does not print or write under the lowered limit.
    const VQ5_CAPTURE_RESULT known = capture.Result(nullptr);
    const VQ5_CAPTURE_RESULT result = capture.Stop();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(known, VQ5_CAPTURE_WRITE_FAILED) << "known before the stop";
    EXPECT_EQ(result, VQ5_CAPTURE_WRITE_FAILED);
    EXPECT_EQ(Entries(), QStringList{"08-30-00_2-incomplete.vq5"}) << "nothing under the finished name";
    std::string file;
    capture.Result(&file);
    EXPECT_EQ(file, Path("08-30-00_2-incomplete.vq5"));
    CVQ5ReadFile reader;
    // What was written before the failure must still open and give packets.
    ASSERT_TRUE(reader.Open(file.c_str()));
    EXPECT_GT(reader.GetPacketCount(), 0u);
}

// The stream captures what its handler fetches, as the single-camera view
// drives it: seek to the start, play fast, stop at the first picture past
// the range.
class StreamCapture : public StreamFixture {
protected:
    void OpenWith(const char* api, const char* codec = "mpeg4") {
        dvrsim::DeviceState state = Recorder(api);
        state.recording.zoneOffsetSeconds = 28800;
        state.recording.EditCamera(0).codec = codec;
        Open(state);
        // Recorded all through 08:00 .. 08:59 on the day.
        dvr->Update([](dvrsim::DeviceState& s) {
            // One mark for each minute of hour 8, on each day held for the first camera.
            for (dvrsim::RecordedDay& d : s.recordings[0]) d.minutes[8].assign(60, '2');
        });
    }
    // Plays from the start and stops the capture at the first picture past
    // the range; the stop's answer.
    HRESULT CaptureRange(const std::string& path, int minutes) {
        // EXPECT rather than ASSERT, because GoogleTest's fatal checks can be used only in
        // functions returning void.
        EXPECT_TRUE(Connected());
        EXPECT_EQ(stream->CameraConfig(0, 1), S_OK);
        EXPECT_EQ(stream->Seek(Day(8, 30, 0), DST_TYPE_OUT), S_OK);
        EXPECT_EQ(stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_UNLIMTED), S_OK);
        // The capture starts before the stream is run, so the frame at the start of the range is
        // not missed.
        EXPECT_EQ(stream->StartDownloadVq5(path, Day(8, 30, 0), minutes), S_OK);
        EXPECT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
        const double end = double(WallMs(8, 30, 0) + minutes * 60000);
        bool past = false;
        EXPECT_TRUE(Run([&] {
            DEVICE_IMAGE image;
            long camera = -1;
            // Takes the pictures that are ready in one go; the camera number TOVIK_MAX_CHANNEL
            // says that none was due.
            while (stream->NextFrame(&camera, &image) == S_OK && camera != TOVIK_MAX_CHANNEL) {
                // Strictly later: the picture exactly on the end still belongs to the range, and
                // stopping at it could lose it.
                if (double(image.TimeStampMilliseconds) > end) past = true;
            }
            // A stream that pauses before it passes the end also finishes the wait, instead of
            // running into the timeout.
            return past || State() == RMPB_STATE_PAUSE;
        }, 1ms, 60000));
        // The capture is stopped first, so its answer comes from that call and not from the stream
        // shutting down.
        const HRESULT stopped = stream->StopDownloadVq5();
        stream->Stop();
        return stopped;
    }
};

TEST_F(StreamCapture, TwoMinutesOfEachGenerationVerifyAndStartAtTheirFirstFramesUtcTime) {
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        QTemporaryDir folder;
        const std::string path = folder.filePath("08-30-00_2.vq5").toStdString();
        OpenWith(api);
        ASSERT_EQ(CaptureRange(path, 2), S_OK);
        VQ5_CAPTURE_RESULT result = VQ5_CAPTURE_NONE;
        std::string file;
        ASSERT_EQ(stream->get_DownloadVq5Result(&result, &file), S_OK);
        EXPECT_EQ(result, VQ5_CAPTURE_SAVED);
        EXPECT_EQ(file, path);

        VQ5_DSCHECK_REPORT report;
        ASSERT_EQ(vq5_dscheck(path.c_str(), &report), VQ5_DSCHECK_CHECKED);
        EXPECT_TRUE(report.header_valid);
        for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
        CVQ5ReadFile reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        // 5.61 takes the host's zone (UTC+8 here), 7.43 the reply's (28800).
        EXPECT_EQ(reader.GetStartTime(), std::uint64_t(WallMs(8, 30, 0) - kZoneMs));
        EXPECT_EQ(reader.GetTimeZoneOffset(), 28800);
        EXPECT_EQ(reader.GetPacketCount(), 601u) << "five frames a second, both ends included";
        // Two minutes in milliseconds: the last packet lies exactly on the closing edge.
        EXPECT_EQ(reader.GetEndTime() - reader.GetFirstPacketTime(), 120000u);
        EXPECT_EQ(reader.GetCameraModel(), "SIM-BOX-1");
        EXPECT_EQ(reader.GetNetworkMac(), "00:1C:4A:00:00:01");
        // One entry with hidden files included, so no temporary file is left beside the capture.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Stream, sink and simulated DVR are dropped here, so the next generation opens on new
        // ones.
        stream = nullptr;
        sink = nullptr;
        dvr.reset();
    }
}

TEST_F(StreamCapture, TheSameMinutesOfBothGenerationsHoldTheSameKeyFramesWhateverInfoRecordLeadsTheFrames) {
    struct Counts {
        int packets = 0, keys = 0, keysNotIntra = 0, intraNotKeys = 0;
    };
    auto captured = [&](const char* api, int info) {
        QTemporaryDir folder;
        const std::string path = folder.filePath("08-30-00_2.vq5").toStdString();
        OpenWith(api);
        // Changed on the simulator before the capture begins, so the whole range is sent with this
        // kind of record.
        dvr->Update([info](dvrsim::DeviceState& s) { s.recording.EditCamera(0).info = info; });
        Counts counts;
        EXPECT_EQ(CaptureRange(path, 2), S_OK);
        CVQ5ReadFile reader;
        EXPECT_TRUE(reader.Open(path.c_str()));
        CVq5Packet packet;
        while (reader.ReadPacket(&packet) == 1) {
            // Just stream 0 is counted; packets of other streams would distort the comparison.
            if (packet.GetStreamID() != 0) continue;
            // A picture whose type cannot be read counts as not intra, so a key flag on it shows
            // up in keysNotIntra.
            const bool intra = tovik::Mpeg4IntraPicture(packet.payload, packet.size).value_or(false);
            ++counts.packets;
            counts.keys += packet.IsKeyFrame();
            counts.keysNotIntra += packet.IsKeyFrame() && !intra;
            counts.intraNotKeys += !packet.IsKeyFrame() && intra;
        }
        stream = nullptr;
        sink = nullptr;
        dvr.reset();
        return counts;
    };
    const Counts second = captured("7.43", -1);
    // Five frames a second, a key frame every ten.
    EXPECT_EQ(second.packets, 601);
    // Packets 0, 10, 20 up to 600 are keys, which makes 61.
    EXPECT_EQ(second.keys, 61);
    // Neither count can be negative, so a sum of zero means that both are zero: key flags and
    // coding types agree on all packets.
    EXPECT_EQ(second.keysNotIntra + second.intraNotKeys, 0);
    for (int info : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE("first generation, INFO kind " + std::to_string(info));
        const Counts first = captured("5.61", info);
        EXPECT_EQ(first.packets, second.packets);
        EXPECT_EQ(first.keys, second.keys);
        EXPECT_EQ(first.keysNotIntra, 0);
        EXPECT_EQ(first.intraNotKeys, 0);
    }
}

TEST_F(StreamCapture, AnH264CameraAndAnEmptyRangeAreReportedAndLeaveNoFile) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("08-30-00_2.vq5").toStdString();
    OpenWith("7.43", "h264");
    // S_FALSE means the capture was stopped without a saved file; the reason comes from the result
    // call.
    EXPECT_EQ(CaptureRange(path, 2), S_FALSE);
    VQ5_CAPTURE_RESULT result = VQ5_CAPTURE_NONE;
    stream->get_DownloadVq5Result(&result, nullptr);
    EXPECT_EQ(result, VQ5_CAPTURE_NOT_MPEG4);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A range before any recording of the day: the stream plays on from
    // 08:00 and nothing falls inside.
    stream = nullptr;
    sink = nullptr;
    dvr.reset();
    OpenWith("7.43");
    ASSERT_TRUE(Connected());
    ASSERT_EQ(stream->CameraConfig(0, 1), S_OK);
    ASSERT_EQ(stream->Seek(Day(8, 0, 0), DST_TYPE_OUT), S_OK);
    // The range 07:00 to 07:10 ends before the first recorded minute at 08:00.
    ASSERT_EQ(stream->StartDownloadVq5(path, Day(7, 0, 0), 10), S_OK);
    // Plays past 08:00:05, so frames really went by the capture before it is stopped; otherwise an
    // empty result would say nothing about the range.
    ASSERT_TRUE(Run([&] {
        DEVICE_IMAGE image;
        long camera = -1;
        stream->NextFrame(&camera, &image);
        return camera != TOVIK_MAX_CHANNEL && double(image.TimeStampMilliseconds) > double(WallMs(8, 0, 5));
    }, 5ms));
    EXPECT_EQ(stream->StopDownloadVq5(), S_FALSE);
    stream->get_DownloadVq5Result(&result, nullptr);
    EXPECT_EQ(result, VQ5_CAPTURE_NO_FRAMES);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
