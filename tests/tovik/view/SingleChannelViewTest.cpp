// The single-channel live view bound to a live stream of the simulated DVR:
// what it draws and when, recording to AVI, snapshots, zoom and PTZ.
#include "tovik/stream/StreamTestSupport.h"

#include "LiveVideo.h"
#include "dorvex/avi/AviReader.h"
#include "platform/ComRuntime.h"
#include "tovik/module/DllExports.h"
#include "tovik/view/SingleChannelMonitorView.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

using platform::ComPtr;
using namespace stream_test;

namespace {

// Every test here uses this one camera. PlayAndBind waits for its status and binds the view to it,
// and the marks read from the pictures must carry its number.
constexpr long kCamera = 3;

// The camera and frame number the simulator drew into a picture; camera -1
// when they cannot be read.
dvrsim::FrameMarks MarksOf(const QImage& picture) {
    // The reader gets one grey byte per pixel. QImage pads each row to a multiple of four bytes,
    // so the row length is passed apart from the width.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    dvrsim::FrameMarks marks;
    if (!dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) {
        marks.camera = -1;
    }
    return marks;
}

// Gives each test a fresh view that is neither bound nor fed by a playing stream. A test then
// calls PlayAndBind, or binds and plays in an order of its own.
class SingleChannelView : public StreamFixture {
protected:
    void SetUp() override {
        Open(Device(4));
        view = platform::MakeComObject<SingleChannelMonitorView>(viewClock);
        ASSERT_TRUE(view);
        window = view->widget();
        ASSERT_NE(window, nullptr);
        // The simulator's QVGA pictures, one to one.
        window->resize(352, 240);
    }
    // The view lets go of the stream before the stream stops. Both pointers are checked because
    // TearDown also runs after a failed SetUp, and unbinding must succeed even when the test has
    // already unbound.
    void TearDown() override {
        if (view) {
            EXPECT_EQ(view->SetRemoteMonitor(nullptr, 0), S_OK);
        }
        if (stream) stream->Stop();
    }
    void PlayAndBind() {
        ASSERT_EQ(stream->Play(), S_OK);
        ASSERT_TRUE(WaitReady());
        // The device's first status has come: until then every camera of a
        // stream reads as disabled, which a waiting window would show.
        ASSERT_TRUE(WaitFor([&] {
            DEVICE_STATUS status{};
            return stream->DeviceStatusGet(&status) == S_OK && status.CameraStatus[kCamera] == CAMERA_STATUS_NORMAL;
        }));
        ASSERT_EQ(view->SetRemoteMonitor(static_cast<IRemoteMonitorStream*>(stream.get()), kCamera), S_OK);
    }
    // Counts from the pictures composed so far: with 5 already drawn and a count of 2 it waits for
    // 7. It accepts more, since several pictures can come between two checks.
    bool WaitForPictures(int count) {
        const int target = view->ComposedPictures() + count;
        return WaitFor([&] { return view->ComposedPictures() >= target; });
    }
    // Each comparison adds 0 or 1, so only events of the given camera count. Clearing sink->events
    // starts the count again.
    long Images(long camera) const {
        long n = 0;
        for (const Event& e : sink->Named("OnReceivedImage")) n += e.a == camera;
        return n;
    }
    // The folder is removed with the fixture. A name such as missing/folder.avi points into a
    // subfolder that is not there, so the file cannot be created.
    std::string Path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    // Declared before the view so that it outlives it. It stands still until a test advances it,
    // which makes the frame numbers of a recording predictable.
    platform::ManualClock viewClock;
    ComPtr<SingleChannelMonitorView> view;
    QWidget* window = nullptr;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(SingleChannelView, WaitsThenDrawsItsCamerasAdvancingPictures) {
    PlayAndBind();
    // Bound before the first picture of camera 3: "Waiting ...".
    EXPECT_EQ(view->Canvas().windowState, STATUS_WAIT);
    // The waiting text does not count as a composed picture, so WaitForPictures counts camera
    // pictures only.
    ASSERT_EQ(view->ComposedPictures(), 0);

    ASSERT_TRUE(WaitForPictures(1));
    EXPECT_EQ(view->Canvas().windowState, STATUS_PLAY);
    // Grabbing the widget checks what the window really paints, not just what the view holds in
    // memory.
    const dvrsim::FrameMarks first = MarksOf(window->grab().toImage());
    EXPECT_EQ(first.camera, int(kCamera));
    ASSERT_TRUE(WaitForPictures(2));
    const dvrsim::FrameMarks later = MarksOf(window->grab().toImage());
    EXPECT_EQ(later.camera, int(kCamera));
    // Only growth is required, because the stream may move on by more than the two pictures waited
    // for.
    EXPECT_GT(later.counter, first.counter);
}

TEST_F(SingleChannelView, RedrawsOnlyForItsOwnCamera) {
    // The other cameras are switched on so that their pictures arrive as well. Without them a view
    // that redraws for any camera would pass.
    for (long camera : {0L, 1L, 2L}) ASSERT_EQ(stream->SetMonitorCH(camera, 1, CAMERA_RESOLUTION_QVGA), S_OK);
    PlayAndBind();
    // Drops what the sink heard before the view was bound, so both counts start at the binding.
    sink->events.clear();
    // Pictures of cameras 0 and 1 must really have come. A view that ignored the camera number
    // would then have composed at least 9 pictures against the 3 of its own.
    ASSERT_TRUE(WaitFor([&] { return Images(kCamera) >= 3 && Images(0) >= 3 && Images(1) >= 3; }));
    // Every event reaches both sinks on this thread before the next one.
    EXPECT_EQ(view->ComposedPictures(), Images(kCamera));
}

TEST_F(SingleChannelView, ShowsTheWholePlainPictureWhenZoomedAndItsMarksWhenNot) {
    PlayAndBind();
    // The name makes the composed window differ from the bare picture, which gives the inequality
    // below something to find.
    ASSERT_EQ(view->ChannelOsdSet("Gate", CHANNEL_OSD_ALL, 0x0000FF), S_OK);
    ASSERT_TRUE(WaitForPictures(1));
    // The initial zoom (on, 100 %, centre 50/50) stretches the camera's
    // picture over the window without time stamp or name.
    const QImage zoomed = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(zoomed, view->Canvas().bitmap.scaled(window->size()));
    EXPECT_NE(zoomed, view->ComposedWindow());

    // With stretching off, the window shows the composed picture, time stamp and name included.
    ASSERT_EQ(view->put_StretchImage(0), S_OK);
    const QImage plain = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plain, view->ComposedWindow());

    // Twice the zoom around the centre shows the middle half of the picture.
    ASSERT_EQ(view->put_StretchImage(-1), S_OK);
    ASSERT_EQ(view->put_StretchImageRate(200), S_OK);
    // At 200 % the window shows 176 x 120 source pixels, starting at (352 - 176) / 2 = 88 and (240
    // - 120) / 2 = 60. Window pixel (350, 238) lies 350 / 2 = 175 and 238 / 2 = 119 further on.
    const QImage picture = view->Canvas().bitmap;
    const QImage twice = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(twice.pixel(0, 0), picture.pixel(88, 60));
    EXPECT_EQ(twice.pixel(350, 238), picture.pixel(88 + 175, 60 + 119));
}

TEST_F(SingleChannelView, KeepsItsSettingsAsTheyWerePut) {
    VARIANT_BOOL flag = 0;
    ASSERT_EQ(view->put_StretchImage(-1), S_OK);
    ASSERT_EQ(view->get_StretchImage(&flag), S_OK);
    EXPECT_EQ(flag, -1);
    long rate = 0;
    // A rate of 0 is answered with S_OK, yet 100 is what reads back.
    ASSERT_EQ(view->put_StretchImageRate(0), S_OK);
    ASSERT_EQ(view->get_StretchImageRate(&rate), S_OK);
    EXPECT_EQ(rate, 100);
    EXPECT_EQ(view->get_StretchImageRate(nullptr), S_OK);
    ASSERT_EQ(view->ZoomCenterSet(0, 50), S_OK);  // both must be above 0
    EXPECT_EQ(view->ChannelOsdSet("", CHANNEL_OSD_ALL, 0), E_INVALIDARG);
    // Speeds outside the range are refused and leave the starting speed of 5 in place, as the read
    // below shows.
    EXPECT_EQ(view->put_PtzSpeed(11), E_FAIL);
    EXPECT_EQ(view->put_PtzSpeed(0), E_FAIL);
    long speed = 0;
    ASSERT_EQ(view->get_PtzSpeed(&speed), S_OK);
    EXPECT_EQ(speed, 5);

    ASSERT_EQ(view->put_Enabled(0), S_OK);
    ASSERT_EQ(view->get_Enabled(&flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(window->isEnabled());
    ASSERT_EQ(view->put_TabStop(0), S_OK);
    ASSERT_EQ(view->get_TabStop(&flag), S_OK);
    EXPECT_EQ(flag, 0);
    // The picture, the window handle and the running flag all start with a value other than the
    // expected one, so the check proves that the call wrote its answer.
    void* picture = &speed;
    ASSERT_EQ(view->get_Picture(&picture), S_OK);
    EXPECT_EQ(picture, nullptr);
    long hwnd = -1;
    ASSERT_EQ(view->get_hwnd(&hwnd), S_OK);
    EXPECT_EQ(hwnd, 0);  // no native window before it is shown
    VARIANT_BOOL running = -1;
    ASSERT_EQ(view->get_LiveRecordRunning(&running), S_OK);
    EXPECT_EQ(running, 0);
}

TEST_F(SingleChannelView, RecordsWhatItDrawsIntoAnAviFile) {
    PlayAndBind();
    // Before the first drawing the recording size is not known.
    EXPECT_EQ(view->LiveRecordStart(Path("early.avi"), RECORD_FORMAT_AVI), S_FALSE);
    ASSERT_TRUE(WaitForPictures(1));
    // A start that cannot go ahead answers S_FALSE, not an error code, and leaves the view able to
    // start the next recording.
    EXPECT_EQ(view->LiveRecordStart(Path("other.avi"), RECORD_FORMAT(1)), S_FALSE);
    EXPECT_EQ(view->LiveRecordStart(Path("missing/folder.avi"), RECORD_FORMAT_AVI), S_FALSE);

    const std::string path = Path("live.avi");
    ASSERT_EQ(view->LiveRecordStart(path, RECORD_FORMAT_AVI), S_OK);
    VARIANT_BOOL running = 0;
    ASSERT_EQ(view->get_LiveRecordRunning(&running), S_OK);
    // This flag reads 1 when true, unlike the stretch flag, which reads back the -1 it was given.
    EXPECT_EQ(running, 1);
    ASSERT_TRUE(WaitForPictures(2));
    // The view's clock moves only here, so the recording gets exactly one gap in its frame
    // numbers, between the second and the third picture or later.
    viewClock.Advance(std::chrono::milliseconds(1000));
    // A resized window still records at the size the file started with.
    window->resize(200, 150);
    ASSERT_TRUE(WaitForPictures(2));
    ASSERT_EQ(view->LiveRecordStop(), S_OK);
    ASSERT_EQ(view->get_LiveRecordRunning(&running), S_OK);
    EXPECT_EQ(running, 0);

    const auto avi = velmora::test::ReadAvi(path);
    ASSERT_TRUE(avi.opened);
    ASSERT_EQ(avi.streams.size(), 1u);
    EXPECT_EQ(avi.streams[0].width, 352);
    EXPECT_EQ(avi.streams[0].height, 240);
    EXPECT_EQ(avi.streams[0].frameRateNum, 30);
    // Two pictures were awaited before the clock moved and two after it, so four is the least the
    // file can hold.
    ASSERT_GE(avi.packets.size(), 4u);
    EXPECT_EQ(avi.packets[0].pts, 1);
    // One index per picture, and thirty more across the second that passed.
    std::vector<int64_t> steps;
    // With the least number of pictures the indexes run 1, 2, 32, 33 and the steps are 1, 30, 1:
    // one second at 30 frames, and single steps elsewhere.
    for (std::size_t i = 1; i < avi.packets.size(); ++i) steps.push_back(avi.packets[i].pts - avi.packets[i - 1].pts);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 30), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 1), long(steps.size()) - 1);
    int w = 0, h = 0;
    const auto frames = velmora::test::DecodeAviVideo(path, &w, &h);
    ASSERT_FALSE(frames.empty());
    // QImage only wraps the decoded bytes, so frames must stay alive while the picture is used.
    // Rows are packed at three bytes per pixel, hence the explicit row length.
    QImage first(frames[0].data(), w, h, w * 3, QImage::Format_BGR888);
    EXPECT_EQ(MarksOf(first).camera, int(kCamera));
}

TEST_F(SingleChannelView, SavesSnapshotsThatDecode) {
    PlayAndBind();
    // With no picture drawn and no snapshot taken there is nothing to save.
    EXPECT_EQ(view->SaveSnapshotPic(Path("none.jpg"), SNAPSHOT_FORMAT_JPEG), E_FAIL);
    ASSERT_TRUE(WaitForPictures(1));
    // One snapshot serves both files below; saving it in one format does not use it up.
    ASSERT_EQ(view->Snapshot(), S_OK);
    struct Case {
        const char* name;
        SNAPSHOT_FORMAT format;
    } cases[] = {{"snap.jpg", SNAPSHOT_FORMAT_JPEG}, {"snap.png", SNAPSHOT_FORMAT_PNG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(view->SaveSnapshotPic(Path(c.name), c.format), S_OK);
        const QImage saved(QString::fromStdString(Path(c.name)));
        ASSERT_FALSE(saved.isNull());
        EXPECT_EQ(saved.size(), QSize(352, 240));
        // The marks must survive the lossy JPEG as well as the PNG.
        EXPECT_EQ(MarksOf(saved).camera, int(kCamera));
    }
    // An unknown format and a folder that does not exist both fail, even with a snapshot at hand.
    EXPECT_EQ(view->SaveSnapshotPic(Path("snap.gif"), SNAPSHOT_FORMAT(2)), E_FAIL);
    EXPECT_EQ(view->SaveSnapshotPic(Path("missing/snap.png"), SNAPSHOT_FORMAT_PNG), E_FAIL);
}

TEST_F(SingleChannelView, SendsPtzAtItsSpeedForItsCamera) {
    // Unbound: nothing goes out, and nothing fails.
    EXPECT_EQ(view->PtzLeft(), S_OK);
    long status = -1;
    ASSERT_EQ(view->get_PtzStatus(&status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dvr->Requests("/qaxil/misc/ptz").empty());

    PlayAndBind();
    ASSERT_EQ(view->put_PtzSpeed(7), S_OK);
    ASSERT_EQ(view->PtzLeft(), S_OK);
    // The call returns before the device has seen the request, so the log is polled.
    ASSERT_TRUE(WaitFor([&] { return !dvr->Requests("/qaxil/misc/ptz").empty(); }));
    EXPECT_EQ(dvr->Requests("/qaxil/misc/ptz").back().query, "channel=3&command=left&arg0=7");
    // Presets are known once the camera's count was asked.
    long presets = 0;
    ASSERT_EQ(view->get_PtzMaxPresetPoint(&presets), S_OK);
    EXPECT_EQ(presets, 16);
    // For a preset arg0 carries the preset number, not the speed of 7 set above. The log already
    // holds the move to the left, so back() has an entry to read.
    ASSERT_EQ(view->PtzPreset(4), S_OK);
    EXPECT_TRUE(WaitFor([&] {
        const auto requests = dvr->Requests("/qaxil/misc/ptz");
        return requests.back().query == "channel=3&command=preset&arg0=4";
    }));
}

TEST_F(SingleChannelView, BindsOnlyToAStreamAndStopsWhenUnbound) {
    // A COM object that is no stream: the view must refuse it and still accept a real stream
    // afterwards.
    auto other = platform::MakeComObject<Sink>();
    EXPECT_EQ(view->SetRemoteMonitor(static_cast<_IRemoteMonitorStreamEvents*>(other.get()), 0), E_FAIL);
    PlayAndBind();
    ASSERT_TRUE(WaitForPictures(1));
    ASSERT_EQ(view->SetRemoteMonitor(nullptr, 0), S_OK);
    EXPECT_EQ(view->Canvas().windowState, STATUS_STOP);
    // Unbound, the window is grey.
    const QImage grey = window->grab().toImage();
    EXPECT_EQ(grey.pixelColor(100, 100), QColor(128, 128, 128));
    // The stream keeps playing after the view is unbound, so the events run by Pump would raise
    // this count if the view still listened.
    const int drawn = view->ComposedPictures();
    Pump();
    EXPECT_EQ(view->ComposedPictures(), drawn);
}

// Goes through the class factory instead of making the object directly, so registration has to
// come first. The widget is reached by asking the view for a second interface.
TEST(SingleChannelViewClass, IsMadeByItsClassIdentifier) {
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ComPtr<IRemoteMonitorView> view;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_SingleChannelMonitorView, nullptr, IID_IRemoteMonitorView,
                                         view.put_void()),
              S_OK);
    ComPtr<IQtWidget> widget;
    ASSERT_EQ(view.As(&widget), S_OK);
    EXPECT_NE(widget->widget(), nullptr);
    long speed = 0;
    EXPECT_EQ(view->get_PtzSpeed(&speed), S_OK);
    EXPECT_EQ(speed, 5);
}

// The reverse order of PlayAndBind: the view is bound to a stopped stream and has to notice by
// itself that the stream begins to play.
TEST_F(SingleChannelView, DrawsWhenBoundBeforeTheStreamPlays) {
    ASSERT_EQ(view->SetRemoteMonitor(static_cast<IRemoteMonitorStream*>(stream.get()), kCamera), S_OK);
    EXPECT_EQ(view->Canvas().windowState, STATUS_STOP);
    ASSERT_EQ(stream->Play(), S_OK);
    ASSERT_TRUE(WaitForPictures(2));
    EXPECT_EQ(view->Canvas().windowState, STATUS_PLAY);
    EXPECT_EQ(MarksOf(window->grab().toImage()).camera, int(kCamera));
}
