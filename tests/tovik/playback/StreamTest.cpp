// The playback stream in a headless container against the simulated DVR, on
// a manual clock: its states, the hand-out of pictures in time order and its
// pacing, joining cameras, the end of the recordings, the threads its events
// come on, and prompt stops whatever the DVR does.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <set>

#include "LiveVideo.h"
#include "StreamSupport.h"
#include "platform/ComRuntime.h"
#include "support/LateRelease.h"
#include "tovik/module/DllExports.h"

using namespace std::chrono_literals;
using namespace playback_test;

namespace {

// When no picture comes in time, Next records a failure and returns these defaults: camera -1,
// time 0 and a null image.
struct Picture {
    long camera = -1;
    double time = 0;
    QImage image;
};

class Stream : public StreamFixture {
protected:
    // Starts cameras at a moment and waits until the stream runs.
    void PlayFrom(std::initializer_list<long> cameras, DATE at) {
        // A failed ASSERT returns from PlayFrom but does not end the calling test.
        ASSERT_TRUE(Connected());
        for (long c : cameras) ASSERT_EQ(stream->CameraConfig(c, 1), S_OK);
        // Play is not needed: a Seek from PAUSE with cameras enabled takes the stream through to
        // RUNNING.
        ASSERT_EQ(stream->Seek(at, DST_TYPE_OUT), S_OK);
        ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    }
    // The next picture, moving the clock until one is handed out.
    Picture Next() {
        Picture p;
        // NextFrame answers S_OK even when nothing is due; the camera number TOVIK_MAX_CHANNEL
        // tells that case apart. The 1 ms tick keeps the hand-out close to the picture's deadline,
        // where the default 10 ms could step well past it.
        EXPECT_TRUE(Run([&] {
            DEVICE_IMAGE image;
            long camera = -1;
            // EXPECT is used because ASSERT needs a function returning void, and this lambda
            // returns bool.
            EXPECT_EQ(stream->NextFrame(&camera, &image), S_OK);
            if (camera == TOVIK_MAX_CHANNEL) return false;
            p.camera = camera;
            p.time = image.TimeStampMilliseconds;
            p.image = image.Image;
            return true;
        }, 1ms)) << "no picture came";
        return p;
    }
    // Reads the counter the simulator drew into the picture itself, so a test can tell which frame
    // the pixels came from independently of the reported time. The grey copy has one byte per
    // pixel, and its line length is passed on because QImage may pad lines. Unreadable marks give
    // -1.
    static int MarkedCounter(const QImage& image) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        dvrsim::FrameMarks marks;
        if (!dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) return -1;
        return marks.counter;
    }
    // Reads the camera number from the pixels, to be compared with the number NextFrame reports;
    // unreadable marks give -1.
    static int MarkedCamera(const QImage& image) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        dvrsim::FrameMarks marks;
        if (!dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) return -1;
        return marks.camera;
    }
};

TEST_F(Stream, ConnectsLoadsTheTimeMapOfItsFamilyAndPauses) {
    struct Case {
        const char* api;
        const char* datePath;
    };
    for (const Case c : {Case{"1.31", "/lib/php/fun_date.php"}, Case{"1.32", "/qaxil/device/storage"},
                         Case{"5.61", "/qaxil/device/storage"}, Case{"7.43", "/qaxil/device/storage"}}) {
        SCOPED_TRACE(c.api);
        // Each turn makes a new recorder, stream and sink, so the exact event lists below start
        // empty for each API version.
        Open(Recorder(c.api));
        ASSERT_EQ(Connect(), S_OK);
        // CONNECTING comes inside Connect.
        ASSERT_EQ(sink->States(), std::vector<Event>{StateChange(RMPB_STATE_INIT, RMPB_STATE_CONNECTING)});
        // Connect returns before the time map is loaded. The state stays CONNECTING until Run
        // processes the events that finish the load.
        EXPECT_EQ(State(), RMPB_STATE_CONNECTING);
        ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_PAUSE; }));
        EXPECT_TRUE(sink->Has({"OnStatusUpdate", RMPB_STATUS_DATELIST}));
        EXPECT_FALSE(Sent(*dvr, c.datePath).empty());

        // Nothing to show in PAUSE.
        DEVICE_IMAGE image;
        // The fields are given values that differ from an empty answer, which shows which of them
        // NextFrame resets and which it leaves alone.
        image.Camera = 7;
        image.Width = 5;
        image.TimeStampMilliseconds = 9;
        long camera = 0;
        EXPECT_EQ(stream->NextFrame(&camera, &image), S_OK);
        EXPECT_EQ(camera, TOVIK_MAX_CHANNEL);
        EXPECT_EQ(image.Width, 0);
        EXPECT_TRUE(image.Image.isNull());
        EXPECT_EQ(image.TimeStampMilliseconds, 0);
        EXPECT_EQ(image.Camera, 7) << "left as the caller passed it";
        EXPECT_EQ(stream->NextFrame(nullptr, &image), E_INVALIDARG);
        EXPECT_EQ(stream->NextFrame(&camera, nullptr), E_INVALIDARG);

        long cameras = 0;
        EXPECT_EQ(stream->get_CameraCount(&cameras), S_OK);
        EXPECT_EQ(cameras, 4);
        std::vector<DATE> days;
        EXPECT_EQ(stream->DateList(&days), S_OK);
        // The days come oldest first, so index 1 is the newest, which is also where the current
        // date starts.
        ASSERT_EQ(days.size(), 2u);
        EXPECT_EQ(days[1], Day(0, 0, 0));
        DATE current = 0;
        EXPECT_EQ(stream->get_DateCurrent(&current), S_OK);
        EXPECT_EQ(current, Day(0, 0, 0)) << "the newest day";
        EXPECT_EQ(stream->Stop(), S_OK);
        // No events are processed between Stop and this check, so the change to INIT must have
        // been reported inside the call.
        EXPECT_EQ(sink->States().back(), StateChange(RMPB_STATE_PAUSE, RMPB_STATE_INIT));
        EXPECT_TRUE(stream->TimeMap().empty());
        // The stream goes before the recorder it talks to, the same order as in the fixture's
        // destruction.
        stream = nullptr;
        dvr.reset();
    }
}

TEST_F(Stream, CallsOutsideTheirStatesFailAndChangeNothing) {
    Open(Recorder("7.43"));
    // The stream is still in INIT here, with no time map and no camera count, so these calls have
    // nothing to act on and must fail.
    EXPECT_EQ(stream->Play(), E_FAIL);
    EXPECT_EQ(stream->Pause(), E_FAIL);
    EXPECT_EQ(stream->Seek(Day(0, 1, 0), DST_TYPE_OUT), E_FAIL);
    EXPECT_EQ(stream->CameraConfig(0, 1), E_FAIL);
    EXPECT_EQ(stream->AudioConfig(0), E_FAIL);
    long cameras = 0;
    EXPECT_EQ(stream->get_CameraCount(&cameras), E_FAIL);
    DATE day = 0;
    EXPECT_EQ(stream->get_DateCurrent(&day), E_FAIL);
    // Deinterlacing is a setting per camera index and is accepted before any connection. Indexes
    // end at 63, so 64 is the first one refused.
    EXPECT_EQ(stream->put_CameraDeinterlace(64, CAMERA_DEINTERLACE_EVEN_ONLY), E_FAIL);
    EXPECT_EQ(stream->put_CameraDeinterlace(63, CAMERA_DEINTERLACE_EVEN_ONLY), S_OK);
    ASSERT_TRUE(Connected());
    EXPECT_EQ(stream->CameraConfig(64, 1), E_FAIL);
    EXPECT_EQ(stream->CameraConfig(-1, 1), E_FAIL);
    EXPECT_EQ(stream->AudioConfig(64), E_FAIL);
    EXPECT_EQ(stream->AudioConfig(-2), E_FAIL);
    // AudioConfig accepts -1, which CameraConfig refuses; -2 is the first value below its range.
    EXPECT_EQ(stream->AudioConfig(-1), S_OK);
    EXPECT_EQ(stream->Pause(), E_FAIL) << "not in PAUSE";
    // 9 is a start value that shows get_CameraState really wrote its answer.
    RMPB_CAMERA_STATE state = RMPB_CAMERA_STATE(9);
    EXPECT_EQ(stream->get_CameraState(3, &state), S_OK);
    EXPECT_EQ(state, RMPB_CAMERA_STATE_DISABLED);
    // The recorder has four cameras, so 3 is the last valid index for this query and 4 fails,
    // although the deinterlace setting goes up to 63.
    EXPECT_EQ(stream->get_CameraState(4, &state), E_FAIL);
}

// Setting a speed works without a connection and returns S_OK even for codes outside 0 to 8. Such
// codes read back as speed 1.0, as the rows for 9 and -1 show.
TEST_F(Stream, SpeedCodesAndWhatResetsThem) {
    Open(Recorder("7.43"));
    struct Case {
        int put;
        RMPB_PLAY_SPEED get;
    };
    const Case cases[] = {{0, RMPB_PLAY_SPEED_RATE_0_100}, {1, RMPB_PLAY_SPEED_RATE_0_200}, {2, RMPB_PLAY_SPEED_RATE_0_500},
                          {3, RMPB_PLAY_SPEED_RATE_1_000}, {4, RMPB_PLAY_SPEED_RATE_1_500}, {5, RMPB_PLAY_SPEED_RATE_2_000},
                          {6, RMPB_PLAY_SPEED_RATE_4_000}, {7, RMPB_PLAY_SPEED_RATE_8_000}, {8, RMPB_PLAY_SPEED_RATE_UNLIMTED},
                          {9, RMPB_PLAY_SPEED_RATE_1_000}, {-1, RMPB_PLAY_SPEED_RATE_1_000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        ASSERT_EQ(stream->put_PlaySpeed(RMPB_PLAY_SPEED(c.put)), S_OK);
        // -5 is not a speed code, so a getter that wrote nothing would be noticed.
        RMPB_PLAY_SPEED got = RMPB_PLAY_SPEED(-5);
        ASSERT_EQ(stream->get_PlaySpeed(&got), S_OK);
        EXPECT_EQ(got, c.get);
    }
    EXPECT_EQ(RemotePlaybackStream::SpeedFactor(RMPB_PLAY_SPEED_RATE_UNLIMTED), 1000.0);
    EXPECT_EQ(RemotePlaybackStream::SpeedCode(3.0), RMPB_PLAY_SPEED_RATE_1_000) << "any other factor reads as 1.0";

    ASSERT_TRUE(Connected());
    // Sets the unlimited speed before each call, so a call that left the speed alone would read
    // back as unlimited and fail. The order of the calls below matters as well: each must return
    // S_OK, so the stream has to be in a state that accepts it.
    auto resets = [&](const char* what, const std::function<HRESULT()>& call) {
        SCOPED_TRACE(what);
        stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_UNLIMTED);
        EXPECT_EQ(call(), S_OK);
        RMPB_PLAY_SPEED got;
        stream->get_PlaySpeed(&got);
        EXPECT_EQ(got, RMPB_PLAY_SPEED_RATE_1_000);
    };
    resets("CameraConfig", [&] { return stream->CameraConfig(0, 1); });
    resets("Seek", [&] { return stream->Seek(Day(0, 1, 0), DST_TYPE_OUT); });
    // Pause is refused while the stream is in PAUSE, so the seek has to reach RUNNING first. The
    // wait after Pause does the same for Play, which needs the pause to be complete.
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    resets("Pause", [&] { return stream->Pause(); });
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_PAUSE; }));
    resets("Play", [&] { return stream->Play(); });
    resets("Stop", [&] { return stream->Stop(); });
}

TEST_F(Stream, HandsOutPicturesInTimeOrderLowerCameraFirst) {
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        Open(Recorder(api));
        // The cameras are enabled in the order 1, 0, so getting camera 0 first cannot come from
        // the order of the calls.
        PlayFrom({1, 0}, Day(0, 1, 0));
        std::vector<Picture> pictures;
        for (int i = 0; i < 12; ++i) pictures.push_back(Next());
        const double start = double(WallMs(0, 1, 0));
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(i);
            // Both cameras record at the same moments: camera 0 goes first.
            EXPECT_EQ(pictures[i].camera, long(i % 2));
            // The recorder makes a frame every 200 ms and each moment gives two pictures. Picture
            // 5, for example, is camera 1 at start + 400 ms, since 5 % 2 is 1 and 5 / 2 is 2.
            EXPECT_EQ(pictures[i].time, start + 200.0 * double(i / 2));
            EXPECT_EQ(pictures[i].image.size(), QSize(176, 120));
            EXPECT_EQ(pictures[i].image.format(), QImage::Format_RGB32);
            EXPECT_EQ(MarkedCamera(pictures[i].image), pictures[i].camera);
        }
        // Each picture's time went out inside NextFrame.
        const std::vector<Event> times = sink->Named("OnPlayTimeInfo");
        // Equal counts mean one time event for each picture handed out and none for the polls that
        // found nothing due.
        ASSERT_EQ(times.size(), pictures.size());
        EXPECT_EQ(times[3].a, pictures[3].time);

        // The Part's requests, after the seek of each camera.
        const std::vector<std::string> q = Queries(*dvr, std::string(api) == "5.61" ? "/qaxil/crp/" : "/qaxil/crp2");
        // Finds the last matching seek, since a camera may be sent to the same moment more than
        // once. Without a match the result is q.size(), which the ASSERT_LT after each use catches
        // before q is indexed.
        auto lastSeek = [&](const std::string& cam) {
            std::size_t at = q.size();
            for (std::size_t i = 0; i < q.size(); ++i) {
                if (q[i].find("hms=00-01-00") != std::string::npos && q[i].find(cam) != std::string::npos) at = i;
            }
            return at;
        };
        if (std::string(api) == "5.61") {
            const std::size_t s = lastSeek("cam=000");
            ASSERT_LT(s, q.size());
            EXPECT_EQ(q[s], "/qaxil/crp/seek?dir=NEXT+cam=000+ymd=240309+hms=00-01-00+daylight=out");
            // The search begins at the seek, so a read sent earlier does not count. At one frame
            // every 200 ms, 300 frames lie between 00:00 and 00:01:00, which makes the frame at
            // the sought moment number 301 of that file.
            EXPECT_NE(std::find(q.begin() + long(s), q.end(), "/qaxil/crp/read?idx=c00_20240309_00_00-08+frame=301"), q.end());
        } else {
            const std::size_t s = lastSeek("cam=001");
            ASSERT_LT(s, q.size());
            EXPECT_EQ(q[s], "/qaxil/crp2?control=seek&dir=NEXT&cam=001&ymd=240309&hms=00-01-00&daylight=out&cap=3");
            EXPECT_NE(std::find(q.begin() + long(s), q.end(),
                                "/qaxil/crp2?control=read&idx=r~c01_20240309_00_00-08~301~0&daylight=in&cap=3"),
                      q.end());
        }
        stream = nullptr;
        dvr.reset();
        sink = nullptr;
    }
}

TEST_F(Stream, SixteenCamerasDecodedSideBySideKeepTheTimeOrderAndASeekLeavesNothingFromBefore) {
    constexpr long kCameras = 16;
    Open(Recorder("7.43", int(kCameras)));
    // Every camera records the whole day, so each moment has all sixteen.
    dvr->Update([](dvrsim::DeviceState& s) {
        // Each entry of `recordings` is one camera's list of days. An hour is a string of 60
        // characters, one per minute, and '2' marks a recorded minute. One full day replaces
        // whatever the recorder had, so the cameras have no gaps that differ.
        for (auto& days : s.recordings) {
            dvrsim::RecordedDay day;
            day.year = kYear;
            day.month = kMonth;
            day.day = kDay;
            for (std::string& hour : day.minutes) hour.assign(60, '2');
            days.assign(1, day);
        }
    });
    ASSERT_TRUE(Connected());
    // Enabled from the highest camera down, the reverse of the expected order within a moment.
    for (long c = kCameras - 1; c >= 0; --c) ASSERT_EQ(stream->CameraConfig(c, 1), S_OK);
    // Each run of pictures: every camera at each moment, lower cameras first,
    // however the decoding threads raced.
    auto expectRun = [&](const char* what, DATE at, std::int64_t startMs, int moments) {
        SCOPED_TRACE(what);
        // Marks where this run's events begin. On the second run the state is still RUNNING from
        // the first when Seek returns, so the state alone could end the wait too early; a
        // BUFFERING event after this mark proves the seek has taken hold.
        const std::size_t mark = sink->events.size();
        ASSERT_EQ(stream->Seek(at, DST_TYPE_OUT), S_OK);
        // Running again after the seek's buffering, not still before it.
        ASSERT_TRUE(Run([&] {
            const bool buffered = std::any_of(sink->events.begin() + long(mark), sink->events.end(), [](const Event& e) {
                return e.name == "OnStateChanged" && e.b == double(RMPB_STATE_BUFFERING);
            });
            return buffered && State() == RMPB_STATE_RUNNING;
        }));
        for (int i = 0; i < kCameras * moments; ++i) {
            const Picture p = Next();
            ASSERT_EQ(p.camera, i % kCameras) << "picture " << i;
            // With 16 cameras, picture 37 is camera 5 at the third moment, startMs + 400, since 37
            // % 16 is 5 and 37 / 16 is 2. A frame left from before the seek would break this
            // sequence at once.
            ASSERT_EQ(p.time, double(startMs + 200 * (i / kCameras))) << "picture " << i;
            // The pixels are checked on a sample. 7 and 16 share no factor, so the checks move
            // across the cameras: pictures 0, 7, 14 and 21 belong to cameras 0, 7, 14 and 5.
            if (i % 7 == 0) {
                EXPECT_EQ(MarkedCamera(p.image), p.camera) << "picture " << i;
            }
        }
    };
    expectRun("from 00:01", Day(0, 1, 0), WallMs(0, 1, 0), 4);
    // The cameras' lanes held decoded frames of 00:01 when the seek came.
    expectRun("sought back to 00:00:30", Day(0, 0, 30), WallMs(0, 0, 30), 3);
}

TEST_F(Stream, TheEvenFieldSettingChangedWhileTheCamerasDrawReachesThePicturesDrawnAfterIt) {
    Open(Recorder("7.43", 1));
    PlayFrom({0}, Day(0, 1, 0));
    const double start = double(WallMs(0, 1, 0));
    // The first picture after a seek to the start: the same key frame each
    // time, so it decodes to the same pixels.
    auto firstAfterSeek = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(stream->Seek(Day(0, 1, 0), DST_TYPE_OUT), S_OK);
        Picture p;
        // Pictures from before the seek may still come out first and are skipped, up to 200 of
        // them. The start picture was already taken before each use of this helper, so meeting its
        // time again means that the seek has taken effect.
        for (int i = 0; i < 200 && p.time != start; ++i) p = Next();
        EXPECT_EQ(p.time, start);
        return p.image;
    };
    // This reference is taken before the setting changes. It is the picture at the start moment,
    // the one the later seeks come back to.
    const QImage whole = Next().image;
    // Changed while the decoding threads draw the frames that follow.
    ASSERT_EQ(stream->put_CameraDeinterlace(0, CAMERA_DEINTERLACE_EVEN_ONLY), S_OK);
    const QImage even = firstAfterSeek("even field only");
    // Drawing from the even lines keeps the full picture height, so the two images can be compared
    // pixel by pixel.
    ASSERT_EQ(even.size(), whole.size());
    // The odd lines are rebuilt from the even ones (the 16-line blocks'
    // edges fall on odd lines, so some change).
    EXPECT_NE(even, whole);
    ASSERT_EQ(stream->put_CameraDeinterlace(0, CAMERA_DEINTERLACE_DISABLE), S_OK);
    // Equality with the first picture shows that the setting can be undone and leaves no trace in
    // later decodes.
    EXPECT_EQ(firstAfterSeek("whole frame again"), whole);
}

TEST_F(Stream, PacesPicturesByTheirTimesAndTheSpeed) {
    dvrsim::DeviceState state = Recorder("7.43", 1);
    // 25 frames a second puts 40 ms between pictures, which divides evenly by the speed of 8.0
    // used below.
    state.recording.frameRate = 25;
    Open(state);
    // Camera 0's first file ends at 00:08:00, the next starts at 00:10:00.
    PlayFrom({0}, Day(0, 7, 56));
    ASSERT_EQ(stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_8_000), S_OK);
    Picture first = Next();
    // Run returns as soon as a picture is out, without another tick, so this is the exact clock
    // value at which the picture was handed out.
    const std::int64_t handed = stream->Ticks();
    EXPECT_EQ(stream->Deadline(), handed + 5) << "40 ms at 8.0";
    // Not due at the deadline itself, only after it.
    clock.Advance(5ms);
    DEVICE_IMAGE image;
    long camera = 0;
    stream->NextFrame(&camera, &image);
    EXPECT_EQ(camera, TOVIK_MAX_CHANNEL);
    // The clock now stands at handed + 6, one past the deadline, and the picture comes.
    clock.Advance(1ms);
    stream->NextFrame(&camera, &image);
    EXPECT_EQ(camera, 0);
    EXPECT_EQ(image.TimeStampMilliseconds, first.time + 40);
    // The new deadline is 5 ms after the old one, not 5 ms after the hand-out, which would give
    // handed + 11. Being a millisecond late therefore does not add up from picture to picture.
    EXPECT_EQ(stream->Deadline(), handed + 10) << "paced from the deadline it met; handed at " << handed;

    // The gap to the next file, 120 s, waits 10 s at speed 1.0.
    ASSERT_EQ(stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_UNLIMTED), S_OK);
    Picture p;
    // Runs through the file at unlimited speed until the picture at 00:07:59.920 or later is out,
    // which leaves one more frame before the gap.
    do {
        p = Next();
    } while (p.time < double(WallMs(0, 8, 0) - 80));
    // The speed goes back to 1.0 before the last frame is taken, because the deadline checked
    // below is the one set when that frame is handed out.
    ASSERT_EQ(stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_1_000), S_OK);
    Picture last = Next();
    ASSERT_EQ(last.time, double(WallMs(0, 8, 0) - 40));
    const std::int64_t wait = stream->Deadline() - stream->Ticks();
    EXPECT_LE(wait, 10000);
    // The wait can be a little under 10 s because pacing counts from the previous deadline, which
    // may lie behind the clock; kCatchUpMs is the most this check allows for that.
    EXPECT_GE(wait, 10000 - RemotePlaybackStream::kCatchUpMs);
    // This advance ends exactly on the deadline, where nothing is due yet; the Next below supplies
    // the further tick.
    clock.Advance(std::chrono::milliseconds(wait));
    stream->NextFrame(&camera, &image);
    EXPECT_EQ(camera, TOVIK_MAX_CHANNEL);
    EXPECT_EQ(Next().time, double(WallMs(0, 10, 0)));
}

TEST_F(Stream, OneQueuedEntryIsNotHandedOutAndTheEndPausesAfterEachCamerasEnd) {
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        Open(Recorder(api, 2));
        // Both cameras record 00:00 to 00:02 of the 9th and nothing after.
        dvr->Update([](dvrsim::DeviceState& s) {
            for (auto& days : s.recordings) {
                for (dvrsim::RecordedDay& day : days) {
                    // Clears all hours of all days first, then marks minutes 0 and 1 of the one
                    // day, so no later recording can keep the stream from reaching its end.
                    for (std::string& hour : day.minutes) hour.assign(60, '0');
                    if (day.day == kDay) day.minutes[0].replace(0, 2, "22");
                }
            }
        });
        PlayFrom({0, 1}, Day(0, 1, 50));
        std::vector<Picture> pictures;
        while (stream->QueuedEntries() > 1 || State() == RMPB_STATE_BUFFERING) pictures.push_back(Next());
        // Ten seconds at five frames a second from two cameras make 100 entries, and the one that
        // stays queued leaves 99.
        EXPECT_EQ(pictures.size(), 99u) << "two cameras, ten seconds, all but the last frame";
        EXPECT_EQ(pictures.back().time, double(WallMs(0, 2, 0) - 200));
        // At the last moment camera 0 goes first, so the entry left behind is camera 1's picture
        // of the same time.
        EXPECT_EQ(pictures.back().camera, 0);
        // The last frame stays queued: one entry is never handed out.
        ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_PAUSE; }));
        EXPECT_EQ(stream->QueuedEntries(), 1u);
        auto pause = std::find(sink->events.begin(), sink->events.end(), StateChange(RMPB_STATE_RUNNING, RMPB_STATE_PAUSE));
        ASSERT_NE(pause, sink->events.end());
        // Each camera's end was told before the pause.
        for (long camera : {0L, 1L}) {
            // If the event is missing, find returns end(), which is not before `pause`, so the
            // check fails for a missing event as well as for a late one.
            auto told = std::find(sink->events.begin(), sink->events.end(), Event("OnErrorInfo", double(camera), ORRIN_STATUS_EOD));
            EXPECT_LT(told, pause) << camera;
        }
        DEVICE_IMAGE image;
        long camera = 0;
        // The remaining entry is not given out in PAUSE either: the call succeeds but reports no
        // picture.
        EXPECT_EQ(stream->NextFrame(&camera, &image), S_OK);
        EXPECT_EQ(camera, TOVIK_MAX_CHANNEL);
        stream = nullptr;
        dvr.reset();
        sink = nullptr;
    }
}

TEST_F(Stream, TheTimeMapIsReloadedEveryTenMinutesWhilePlaying) {
    Open(Recorder("7.43"));
    PlayFrom({0}, Day(0, 1, 0));
    // Both counts are taken after the stream is running, so the requests and the status event of
    // the first load are not mistaken for the reload.
    const std::size_t queries = Sent(*dvr, "/qaxil/device/storage").size();
    const std::size_t updates = sink->Count("OnStatusUpdate");
    // One jump covers the whole refresh interval; the Run after it lets the reload's request and
    // events go through.
    clock.Advance(std::chrono::milliseconds(RemotePlaybackStream::kRefreshMs));
    ASSERT_TRUE(Run([&] { return sink->Count("OnStatusUpdate") > updates; }, 1ms));
    EXPECT_GT(Sent(*dvr, "/qaxil/device/storage").size(), queries);
    // The reload happens beside playback: it does not send the stream back to BUFFERING or
    // CONNECTING.
    EXPECT_EQ(State(), RMPB_STATE_RUNNING);
}

TEST_F(Stream, AJoiningCameraRestartsEveryCameraAtTheOldestDecodedFrame) {
    Open(Recorder("5.61"));
    PlayFrom({0}, Day(0, 1, 0));
    // Takes the pictures from 00:01:00.000 to 00:01:00.800, which leaves 00:01:01.000 as the
    // oldest one not handed out.
    for (int i = 0; i < 5; ++i) Next();
    // The number of seeks so far is also the index of the first seek sent because of the join.
    const std::size_t before = Sent(*dvr, "/qaxil/crp/seek").size();
    ASSERT_EQ(stream->CameraConfig(1, 1), S_OK);
    // The oldest decoded frame is the sixth, 00:01:01.000; the cameras go
    // on from the key frame after it.
    ASSERT_TRUE(Run([&] { return Sent(*dvr, "/qaxil/crp/seek").size() >= before + 2; }));
    const std::vector<std::string> q = Queries(*dvr, "/qaxil/crp/seek");
    // Each camera's fetch thread sends its own, in either order.
    EXPECT_EQ((std::set<std::string>{q[before], q[before + 1]}),
              (std::set<std::string>{"/qaxil/crp/seek?dir=NEXT+cam=000+ymd=240309+hms=00-01-01+daylight=out",
                                     "/qaxil/crp/seek?dir=NEXT+cam=001+ymd=240309+hms=00-01-01+daylight=out"}));
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    std::set<long> cameras;
    Picture p = Next();
    // Camera 0 does not carry on with its queued frames: the restart drops it forward to 00:01:02
    // so that both cameras begin at the same moment.
    EXPECT_EQ(p.time, double(WallMs(0, 1, 2)));
    cameras.insert(p.camera);
    cameras.insert(Next().camera);
    EXPECT_EQ(cameras, (std::set<long>{0, 1}));
}

TEST_F(Stream, EventsComeOnTheCreatingThreadAndTheNamedOnesInsideTheirCalls) {
    Open(Recorder("7.43"));
    bool inside = false;
    std::vector<std::string> insideCalls;
    // The flag is true just while a call under test is running, so the names collected here are
    // events raised before that call returned. Events that arrive from the queue during Run are
    // left out.
    sink->onEvent = [&](const Event& e) {
        if (inside) insideCalls.push_back(e.name);
    };
    inside = true;
    ASSERT_EQ(Connect(), S_OK);
    inside = false;
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_PAUSE; }));
    ASSERT_EQ(stream->CameraConfig(0, 1), S_OK);
    ASSERT_EQ(stream->Seek(Day(0, 1, 0), DST_TYPE_OUT), S_OK);
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    ASSERT_TRUE(Run([&] { return sink->Count("OnFrameReady") > 0; }));
    DEVICE_IMAGE image;
    long camera = 64;
    inside = true;
    // 64 is the answer for no picture. The flag is lowered while the clock and the event queue
    // move, so OnPlayTimeInfo counts as inside only if NextFrame itself raised it.
    while (camera == 64) {
        ASSERT_EQ(stream->NextFrame(&camera, &image), S_OK);
        if (camera == 64) {
            inside = false;
            clock.Advance(1ms);
            QCoreApplication::processEvents();
            inside = true;
        }
    }
    EXPECT_NE(std::find(insideCalls.begin(), insideCalls.end(), "OnPlayTimeInfo"), insideCalls.end());
    inside = false;
    // Separates the events collected so far from those of Stop, which must raise exactly one: the
    // state change.
    const std::size_t seen = insideCalls.size();
    inside = true;
    ASSERT_EQ(stream->Stop(), S_OK);
    inside = false;
    EXPECT_EQ(std::vector<std::string>(insideCalls.begin() + long(seen), insideCalls.end()),
              std::vector<std::string>{"OnStateChanged"});
    EXPECT_EQ(sink->States().back(), StateChange(RMPB_STATE_RUNNING, RMPB_STATE_INIT));
    EXPECT_EQ(insideCalls.front(), "OnStateChanged") << "CONNECTING inside Connect";
    // The stream was created on this thread, so events that begin with work on the decoding or
    // fetch threads must still be delivered here.
    for (const Event& e : sink->events) EXPECT_EQ(e.thread, std::this_thread::get_id()) << e;
    const std::vector<RMPB_STATE> seenStates = [&] {
        std::vector<RMPB_STATE> out;
        for (const Event& e : sink->States()) out.push_back(RMPB_STATE(e.b));
        return out;
    }();
    // Each entry is the state entered, so INIT appears just once, at the end. The list must match
    // in full, which rules out extra or repeated changes.
    EXPECT_EQ(seenStates, (std::vector<RMPB_STATE>{RMPB_STATE_CONNECTING, RMPB_STATE_PAUSE, RMPB_STATE_BUFFERING,
                                                   RMPB_STATE_RUNNING, RMPB_STATE_INIT}));
}

// The DVR lets its stalled replies go only after 20 s (a release ends the
// delays): a step that waited for them fails.
TEST_F(Stream, StopSeekAndReleaseArePromptWhileTheDvrStalls) {
    using velmora::test::LateRelease;
    // Stalled while the time map loads.
    Open(Recorder("7.43"));
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/info/productinfo.php";
    // 60 s is longer than the 20 s release, so the release is what ends the stall, not the delay
    // running out.
    hold.delayBeforeHeaders = 60s;
    dvr->AddFault(hold);
    ASSERT_EQ(Connect(), S_OK);
    // Wait leaves the manual clock still while the request reaches the recorder. Stopping before
    // the request is held would not test a stalled load.
    ASSERT_TRUE(Wait([&] { return dvr->Waiting() == 1; }));
    {
        LateRelease late([&] { dvr->Release(); });
        ASSERT_EQ(stream->Stop(), S_OK);
        EXPECT_FALSE(late.Done()) << "the stop waited for the time map's request";
    }
    EXPECT_EQ(State(), RMPB_STATE_INIT);
    // The fault is removed before the held request is let go, so the connection that follows is
    // not stalled by it.
    dvr->ClearFaults();
    dvr->Release();

    // Stalled frame requests while playing.
    ASSERT_TRUE(Connected());
    ASSERT_EQ(stream->CameraConfig(0, 1), S_OK);
    ASSERT_EQ(stream->Seek(Day(0, 1, 0), DST_TYPE_OUT), S_OK);
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    dvrsim::Fault stall;
    stall.pathPrefix = "/qaxil/crp2";
    stall.delayBeforeHeaders = 60s;
    dvr->AddFault(stall);
    // Pictures already fetched are taken until a frame request is held, so the seek below starts
    // with one outstanding.
    ASSERT_TRUE(Run([&] {
        Next();
        return dvr->Waiting() >= 1;
    }));
    {
        LateRelease late([&] { dvr->Release(); });
        ASSERT_EQ(stream->Seek(Day(0, 2, 0), DST_TYPE_OUT), S_OK);
        ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_BUFFERING; }, 1ms));
        EXPECT_FALSE(late.Done()) << "the seek waited for the stalled frame request";
    }
    // At least two held requests are required before the stop, so it has more than one stalled
    // request to leave behind.
    ASSERT_TRUE(Wait([&] { return dvr->Waiting() >= 2; }));
    {
        LateRelease late([&] { dvr->Release(); });
        ASSERT_EQ(stream->Stop(), S_OK);
        EXPECT_FALSE(late.Fired()) << "the stop waited for the stalled frame requests";
        // The stream is released while the guard is still counting, so a destructor that waited
        // for the stalled requests would be caught too.
        stream = nullptr;
        EXPECT_FALSE(late.Done()) << "the release waited for the stalled frame requests";
    }
    dvr->Release();
}

TEST_F(Stream, AFailedLoadFailsAndStopReturnsToInit) {
    Open(Recorder("7.43"));
    dvrsim::Fault refuse;
    refuse.pathPrefix = "/qaxil/device/storage";
    refuse.status = 500;
    dvr->AddFault(refuse);
    // Connect still returns S_OK; the error reply turns up later, as the change to FAILED.
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_FAILED; }));
    EXPECT_EQ(stream->Play(), E_FAIL);
    // FAILED is left through Stop, which reports the change to INIT like a stop from any other
    // state tested here.
    ASSERT_EQ(stream->Stop(), S_OK);
    EXPECT_EQ(State(), RMPB_STATE_INIT);
    EXPECT_EQ(sink->States(), (std::vector<Event>{StateChange(RMPB_STATE_INIT, RMPB_STATE_CONNECTING),
                                                  StateChange(RMPB_STATE_CONNECTING, RMPB_STATE_FAILED),
                                                  StateChange(RMPB_STATE_FAILED, RMPB_STATE_INIT)}));
}

TEST_F(Stream, CreatedByProgId) {
    Open(Recorder("7.43"));
    // Registration comes first, because the creation below looks the class up by its name.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    platform::ComPtr<IRemotePlaybackStream> made;
    ASSERT_EQ(platform::CoCreateInstance("Tovik.RemotePlaybackStream", nullptr, IID_IRemotePlaybackStream, made.put_void()),
              S_OK);
    // Starts from a value other than INIT, so the check shows that the new object answered.
    RMPB_STATE state = RMPB_STATE_FAILED;
    EXPECT_EQ(made->get_State(&state), S_OK);
    EXPECT_EQ(state, RMPB_STATE_INIT);
    ASSERT_EQ(made->Connect("127.0.0.1", dvr->Port(), "admin", "admin"), S_OK);
    // This object was made without the fixture's manual clock, so Wait is used: Run would move a
    // clock it was not given.
    ASSERT_TRUE(Wait([&] {
        made->get_State(&state);
        return state == RMPB_STATE_PAUSE;
    }));
}

TEST_F(Stream, APictureAContainerHoldsKeepsItsPixels) {
    Open(Recorder("7.43", 1));
    PlayFrom({0}, Day(0, 1, 0));
    Picture a = Next();
    const int counterA = MarkedCounter(a.image);
    // Unreadable marks give -1, and the counter checks in the loop would then start from a
    // meaningless number.
    ASSERT_GE(counterA, 0);
    // copy() duplicates the pixels. A plain assignment would share them with `a` and change along
    // with it, which would hide an overwrite.
    const QImage copyA = a.image.copy();
    // The pixels of the pictures let go are drawn into again; never those
    // of the one still held.
    for (int i = 1; i <= 20; ++i) {
        // `b` is let go at the end of each turn, so its pixels become free for reuse while those
        // of `a` stay held.
        const Picture b = Next();
        EXPECT_NE(b.image.constBits(), a.image.constBits()) << "picture " << i;
        // The counter rises by one per frame, so this shows that each new picture holds its own
        // frame's pixels and that none was skipped.
        EXPECT_EQ(MarkedCounter(b.image), counterA + i) << "picture " << i;
    }
    EXPECT_EQ(a.image, copyA);
}

}  // namespace
