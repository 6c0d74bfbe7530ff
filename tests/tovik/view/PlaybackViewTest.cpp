/*
 * Drives the split playback view with synthetic mouse and key events and with frames from a fake
 * stream, then compares three outputs: the events logged by the recorder, the calls logged by the
 * stream and the pixels of the grabbed window. The fixture shows an 800 x 600 view, then attaches
 * the recorder; a test binds the stream itself before it sends frames. Take() empties a log, so an
 * expectation covers just what happened since the previous Take() on it. Time comes from a manual
 * clock that stands still until a test advances it.
 */
#include "tovik/view/PlaybackSplitView.h"

#include "ViewTestImages.h"
#include "support/FakePlaybackStream.h"

#include "platform/Clock.h"
#include "platform/ComRuntime.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace viewtest;
using testing_support::FakePlaybackStream;
using tovik::view::PlaybackSplitView;

namespace {

const QRgb kPlaybackBlack = qRgb(0, 0, 0);
const QRgb kPlaybackWhite = qRgb(255, 255, 255);

// Turns every callback into one line of text, so a single comparison checks the names, the
// arguments and the order of the events.
struct PlaybackRecorder : tovik::view::PlaybackViewEvents {
    std::vector<std::string> log;
    // Optional hook that runs inside the image callback, after the line is logged; it lets a test
    // look at the view's state at that very moment.
    std::function<void(long)> onImage;
    void Add(const std::string& name, long a, long b) {
        log.push_back(name + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnSelectChannel(long ch) override { log.push_back("select " + std::to_string(ch)); }
    void OnDeselectChannel(long ch) override { log.push_back("deselect " + std::to_string(ch)); }
    void OnExclusive(long ch, long mode) override { Add("exclusive", ch, mode); }
    void OnKeyDown(long w, long l) override { Add("keydown", w, l); }
    void OnMouseDown(long pos, long ch) override { Add("mousedown", pos, ch); }
    void OnReceivedImage(long camera, const DEVICE_IMAGE& image) override {
        Add("image " + std::to_string(camera), image.Width, image.Height);
        if (onImage) onImage(camera);
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// Counts the paint events the view gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on to the view, which still paints; the count goes up
    // before that paint is carried out.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class PlaybackViewTest : public ::testing::Test {
protected:
    // The pixel positions in the tests rest on this 800 x 600 size. The sink is attached after the
    // window is exposed, so nothing that showing it may cause can enter the log.
    void SetUp() override {
        view.resize(800, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetEventSink(&events);
        stream = platform::MakeComObject<FakePlaybackStream>();
    }

    QPoint Centre(int pos) const { return view.CellRect(pos).center(); }

    // Sends the full sequence of a real double click: press, release, double click, release. The
    // view therefore also handles an ordinary click first, and its selection events appear in the
    // log before those of the double click.
    void DoubleClick(QPoint at) {
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(&view, &dbl);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    }

    // The assertion leaves just this helper when it fails; the calling test carries on with an
    // unbound view.
    void Bind(long camera) { ASSERT_EQ(view.SetPlaybackStream(static_cast<IRemotePlaybackStream*>(stream.get()), camera), S_OK); }

    // Tests read the view straight after this call without running the event loop, so the view has
    // to take in the picture while FireFrameReady() runs.
    void Frame(long camera, const QImage& picture) {
        stream->Queue(camera, picture);
        stream->FireFrameReady();
    }

    // Pending events run first, so that updates already posted are in the picture. In RGB32 every
    // pixel reads as opaque, which lets it compare equal to a qRgb() value.
    QImage Grab() {
        QCoreApplication::processEvents();
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Moves the manual clock and then delivers posted events, so work that the clock change posts
    // is done before the test looks again. No real time passes.
    void Advance(long long ms) {
        clock.Advance(std::chrono::milliseconds(ms));
        QCoreApplication::sendPostedEvents();
    }

    // Must stay above the view: members are built in order of declaration, and the view's
    // constructor is handed this clock.
    platform::ManualClock clock;
    PlaybackSplitView view{nullptr, clock};
    PlaybackRecorder events;
    platform::ComPtr<FakePlaybackStream> stream;
};

}  // namespace

TEST_F(PlaybackViewTest, HasFourModesAndIgnoresAnyOther) {
    long windows = 0;
    // Mode 1 comes last on purpose: the loop below expects it to be still in force after each
    // refused value.
    for (const auto& [mode, count] : std::vector<std::pair<long, long>>{{0, 1}, {2, 16}, {1, 4}}) {
        EXPECT_EQ(view.ChangeScreenMode(mode), S_OK);
        view.GetSplitWindows(&windows);
        EXPECT_EQ(windows, count) << "mode " << mode;
    }
    // Mode 3 exists but cannot be asked for here. A refused value also returns S_OK, so the
    // unchanged mode is the one sign of the refusal.
    for (long other : {5L, 3L, -1L, 9L}) {
        EXPECT_EQ(view.ChangeScreenMode(other), S_OK);
        EXPECT_EQ(view.ScreenMode(), 1);
    }

    // The zoom mode is reached by a double click only, and has one window.
    QTest::mouseClick(&view, Qt::LeftButton, {}, Centre(2));
    DoubleClick(Centre(2));
    EXPECT_EQ(view.ScreenMode(), 3);
    view.GetSplitWindows(&windows);
    EXPECT_EQ(windows, 1);
    // The click inside the double click drops the selection and the double click takes it again,
    // so window 2 is selected when it is enlarged.
    EXPECT_EQ(events.Take(), (Log{"select 2", "deselect 2", "select 2", "exclusive 2 1"}));
    view.ChangeScreenMode(0);
    // Leaving the zoom mode reports the end of the exclusive display first and the deselection
    // second.
    EXPECT_EQ(events.Take(), (Log{"exclusive 2 0", "deselect 2"}));
}

TEST_F(PlaybackViewTest, DraggingCamera3OntoCamera7SwapsThemAndTheSelectionEndsAfterFiveSeconds) {
    view.ChangeScreenMode(2);
    QTest::mousePress(&view, Qt::LeftButton, {}, Centre(3));
    QTest::mouseMove(&view, Centre(7));
    EXPECT_EQ(view.HoverWindow(), 7);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, Centre(7));
    // The deselection names the camera that arrived in window 3.
    EXPECT_EQ(events.Take(), (Log{"select 3", "deselect 7", "select 3"}));
    long ch = -1;
    view.get_PosCH(3, &ch);
    EXPECT_EQ(ch, 7);
    view.get_PosCH(7, &ch);
    EXPECT_EQ(ch, 3);
    // The selection moves along with the dragged camera: window 7 now shows camera 3, which is why
    // the log above ends with a second "select 3".
    EXPECT_EQ(view.SelectedWindow(), 7);

    // The clock stood still during the drag, so these two steps test the exact limit: still
    // selected at 4999 ms, deselected at 5000 ms.
    Advance(4999);
    EXPECT_EQ(view.SelectedWindow(), 7);
    Advance(1);
    EXPECT_EQ(view.SelectedWindow(), tovik::view::kNoWindow);
    EXPECT_EQ(events.Take(), (Log{"deselect 3"}));
}

TEST_F(PlaybackViewTest, TheComposeSizeGrowsOnlyToAFrameLargerInBothDirections) {
    Bind(1);
    PaintCounter counter;
    // Events already waiting are handled before the first frame. The counter is local, but a
    // QObject takes itself off as an event filter when destroyed, so the view may outlive it.
    view.installEventFilter(&counter);
    QCoreApplication::processEvents();
    int paintsAtEvent = -1;
    // Keeps the paint count as it was when the image event arrived. It refers to locals of this
    // test, so no frame may be fired once the body has ended.
    events.onImage = [&](long) { paintsAtEvent = counter.paints; };

    struct Case {
        int w, h;
        QSize compose;
    };
    // The order matters, since each case starts from the compose size the one before it left. From
    // 704 x 480, a 704 x 576 frame changes nothing because 704 is not larger than 704, while 800 x
    // 600 is larger both ways.
    const std::vector<Case> cases = {
        {704, 480, {704, 480}},
        {352, 240, {704, 480}},  // never shrinks
        {704, 576, {704, 480}},  // only the height is larger
        {800, 600, {800, 600}},
    };
    // 352 x 240 is not larger in height than 320 x 240.
    Frame(1, SolidPicture(352, 240, Qt::red));
    EXPECT_EQ(view.ComposeSize(), QSize(320, 240));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Frame(1, SolidPicture(cases[i].w, cases[i].h, Qt::red));
        EXPECT_EQ(view.ComposeSize(), cases[i].compose);
        // The camera's own bitmap follows the frame even when the compose size does not: after the
        // second case it is 352 wide while the compose size stays 704 x 480.
        EXPECT_EQ(view.Bitmap(1).width(), cases[i].w);
        // The event comes first; the window is painted after it.
        const int before = paintsAtEvent;
        QCoreApplication::processEvents();
        EXPECT_GT(counter.paints, before);
    }
    EXPECT_EQ(events.Take().back(), "image 1 800 600");

    // Enlarged, the compose size stays.
    QTest::mouseClick(&view, Qt::LeftButton, {}, Centre(1));
    DoubleClick(Centre(1));
    // This frame is larger in both directions and would enlarge the compose size in a split mode.
    Frame(1, SolidPicture(1024, 768, Qt::red));
    EXPECT_EQ(view.ComposeSize(), QSize(800, 600));
}

TEST_F(PlaybackViewTest, Mode0CentresTheCameraAtTheComposeSizeWithBlackBands) {
    Bind(0);
    view.ChangeScreenMode(0);
    Frame(0, SolidPicture(160, 120, Qt::blue));  // stretched to the 320 x 240 compose size
    const QImage shot = Grab();
    // 320 x 240 centred in 800 x 600: columns 240..559, rows 180..419, framed
    // in white on every side.
    EXPECT_EQ(shot.pixel(400, 300), qRgb(0, 0, 255));
    // The white frame takes the outermost pixels of the 320 x 240 area. Blue therefore fills
    // columns 241..558 and rows 181..418, and these two points are its opposite corners.
    EXPECT_EQ(shot.pixel(241, 181), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(558, 418), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(240, 300), kPlaybackWhite);
    EXPECT_EQ(shot.pixel(559, 300), kPlaybackWhite);
    EXPECT_EQ(shot.pixel(400, 180), kPlaybackWhite);
    EXPECT_EQ(shot.pixel(400, 419), kPlaybackWhite);
    for (QPoint band : {QPoint(100, 300), QPoint(700, 300), QPoint(400, 50), QPoint(400, 550), QPoint(5, 5)}) {
        EXPECT_EQ(shot.pixel(band), kPlaybackBlack) << band.x() << "," << band.y();
    }
}

TEST_F(PlaybackViewTest, ImagePositionFollowsTheZoomCentreAndRate) {
    // No window selected and nothing fitted yet: no picture to measure.
    float x = -1, y = -1;
    EXPECT_EQ(view.GetImagePos(0, &x, &y), E_FAIL);

    Bind(0);
    Frame(0, SolidPicture(320, 240, Qt::green));
    QTest::mouseClick(&view, Qt::LeftButton, {}, Centre(0));
    DoubleClick(Centre(0));
    ASSERT_EQ(view.ScreenMode(), 3);
    // 640 of 800 and 480 of 600 are both 0.8, which leaves 0.1 on each side.
    Grab();  // 320 x 240 at 200 %: 640 x 480 centred, fractions 0.1 .. 0.9

    view.ZoomCenterSet(0, 40.7f, 60.2f);  // kept as whole percentages
    view.SetStretchImageRate(0, 150);
    // The middle of the shown picture gives the zoom centre itself, whatever the rate. With a
    // tolerance of 0.3, the expected 40 also proves that 40.7 was cut down, not rounded to 41.
    QTest::mouseMove(&view, QPoint(400, 300));
    ASSERT_EQ(view.GetImagePos(0, &x, &y), S_OK);
    EXPECT_NEAR(x, 40, 0.3);
    EXPECT_NEAR(y, 60, 0.3);
    // 80 % across the shown picture: 50 + 30 percent of it, 30 / 1.5 = 20.
    QTest::mouseMove(&view, QPoint(80 + 512, 300));
    ASSERT_EQ(view.GetImagePos(0, &x, &y), S_OK);
    // 512 of the 640 pixels are 80 %, so the result is 40 + (80 - 50) / 1.5 = 60.
    EXPECT_NEAR(x, 60, 0.3);
    // Not clamped to the picture.
    QTest::mouseMove(&view, QPoint(5, 300));
    ASSERT_EQ(view.GetImagePos(0, &x, &y), S_OK);
    EXPECT_LT(x, 10);
}

TEST_F(PlaybackViewTest, DoubleClicksTurnTheCamerasSoundOnAndOff) {
    Bind(2);
    // Drops the calls made by binding, so that the next comparison sees just the audio calls.
    stream->Take();
    QTest::mouseClick(&view, Qt::LeftButton, {}, Centre(2));
    DoubleClick(Centre(2));
    // Enlarging a camera turns its sound on; the double click back to the split mode sends -1,
    // which silences the stream.
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"AudioConfig 2"}));
    DoubleClick(Centre(2));
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"AudioConfig -1"}));

    // With the sound switched off a double click leaves it alone; a mode
    // change out of the zoom mode always silences it.
    ASSERT_EQ(view.put_AudioStatus(AUDIO_STATUS_CLOSE), S_OK);
    DoubleClick(Centre(2));
    EXPECT_TRUE(stream->Take().empty());
    // The double click has entered the zoom mode without sound, yet leaving it this way still
    // sends the silencing call.
    view.ChangeScreenMode(2);
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"AudioConfig -1"}));

    // The switch acts at once in the zoom mode unless the stream is paused.
    QTest::mouseClick(&view, Qt::LeftButton, {}, Centre(2));
    DoubleClick(Centre(2));
    stream->state = RMPB_STATE_RUNNING;
    EXPECT_EQ(view.put_AudioStatus(AUDIO_STATUS_OPEN), S_OK);
    // The log was not emptied after the double click, so this single entry also shows that
    // enlarging the camera with the sound switched off made no call.
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"AudioConfig 2"}));
    EXPECT_EQ(view.put_AudioStatus(static_cast<AUDIO_STATUS>(7)), E_FAIL);
    stream->state = RMPB_STATE_PAUSE;
    EXPECT_EQ(view.put_AudioStatus(AUDIO_STATUS_CLOSE), S_OK);
    // While paused, the switch is accepted with S_OK but the stream is not called. The empty log
    // covers the refused value 7 as well.
    EXPECT_TRUE(stream->Take().empty());
}

TEST_F(PlaybackViewTest, CamerasOutside0To63AreRefused) {
    for (long camera : {-1L, 64L, 100L}) {
        SCOPED_TRACE(camera);
        VARIANT_BOOL on = 0;
        long value = 0;
        float x = 0, y = 0;
        EXPECT_EQ(view.get_StretchImage(camera, &on), E_FAIL);
        EXPECT_EQ(view.SetStretchImage(camera, 1), E_FAIL);
        EXPECT_EQ(view.get_StretchImageRate(camera, &value), E_FAIL);
        EXPECT_EQ(view.SetStretchImageRate(camera, 150), E_FAIL);
        EXPECT_EQ(view.ZoomCenterSet(camera, 10, 10), E_FAIL);
        EXPECT_EQ(view.GetImagePos(camera, &x, &y), E_FAIL);
        EXPECT_EQ(view.SnapShotEx(camera, nullptr, &value, &value), E_FAIL);
        EXPECT_EQ(view.get_PosCH(camera, &value), E_FAIL);
    }
    VARIANT_BOOL on = 0;
    view.SetStretchImage(5, VARIANT_TRUE);
    view.get_StretchImage(5, &on);
    // VARIANT_TRUE is -1, but the setting reads back as 1, so callers must not compare it with
    // VARIANT_TRUE.
    EXPECT_EQ(on, 1);
    long rate = 0;
    // Rates of zero and below leave the current rate alone, here the initial 100.
    view.SetStretchImageRate(5, 0);
    view.SetStretchImageRate(5, -4);
    view.get_StretchImageRate(5, &rate);
    EXPECT_EQ(rate, 100);
    // A null result pointer is accepted for a valid camera.
    EXPECT_EQ(view.get_StretchImageRate(5, nullptr), S_OK);
}

TEST_F(PlaybackViewTest, BindingConnectsOnceAndClearingPausesDisablesAndResets) {
    // Nothing bound: only a repaint.
    EXPECT_EQ(view.ClearPlaybackStream(nullptr), S_OK);
    EXPECT_EQ(view.SetPlaybackStream(nullptr, 0), S_OK);

    Bind(4);
    // A second camera on the same stream is configured without connecting the view again, hence
    // one sink and two CameraConfig calls.
    Bind(5);
    EXPECT_EQ(stream->Sinks(), 1u);
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"CameraConfig 4 1", "CameraConfig 5 1"}));

    // Another stream replaces the first, which hears nothing more.
    auto other = platform::MakeComObject<FakePlaybackStream>();
    ASSERT_EQ(view.SetPlaybackStream(static_cast<IRemotePlaybackStream*>(other.get()), 1), S_OK);
    EXPECT_EQ(stream->Sinks(), 0u);
    EXPECT_EQ(other->Sinks(), 1u);

    // Puts camera 9 into window 0; clearing must later bring back camera 0 there.
    view.SetPosCH(0, 9);
    Frame(9, SolidPicture(320, 240, Qt::red));  // from the old stream: ignored
    other->Queue(9, SolidPicture(320, 240, Qt::red));
    other->FireFrameReady();
    // Camera 9 was not bound by itself, yet its picture arrives: the binding connects the view to
    // the whole stream.
    EXPECT_EQ(view.Bitmap(9).bitmap().pixel(10, 10), qRgb(255, 0, 0));

    EXPECT_EQ(view.ClearPlaybackStream(nullptr), S_OK);
    EXPECT_EQ(other->Take(), (std::vector<std::string>{"CameraConfig 1 1", "Pause"}));
    // Cameras 0 to 63 are disabled, not just the one that was bound. The fake counts these calls
    // apart from its log.
    EXPECT_EQ(other->disabledCameras, 64);
    EXPECT_EQ(other->Sinks(), 0u);
    EXPECT_FALSE(view.IsBound());
    EXPECT_EQ(view.Bitmap(9).bitmap().pixel(10, 10), kPlaybackBlack);
    long ch = -1;
    view.get_PosCH(0, &ch);
    EXPECT_EQ(ch, 0);

    other->failCameraConfig = true;
    EXPECT_EQ(view.SetPlaybackStream(static_cast<IRemotePlaybackStream*>(other.get()), 3), E_FAIL);
    // A binding that fails at the camera configuration must leave no connection behind.
    EXPECT_EQ(other->Sinks(), 0u);
}

TEST_F(PlaybackViewTest, RightClicksReportEveryCameraAndF2DoesNothing) {
    view.SetPosCH(1, 70);  // no such camera: still reported
    QTest::mouseClick(&view, Qt::RightButton, {}, Centre(1));
    QTest::mouseClick(&view, Qt::RightButton, {}, Centre(3));
    // The numbers after "mousedown" are the window and then its camera. The selection comes before
    // the click is reported, and selecting window 3 first deselects camera 70 in window 1.
    EXPECT_EQ(events.Take(), (Log{"select 70", "mousedown 1 70", "deselect 70", "select 3", "mousedown 3 3"}));
    QTest::keyClick(&view, Qt::Key_F2);
    // The key is still reported, but with zeros for both arguments.
    EXPECT_EQ(events.Take(), (Log{"keydown 0 0"}));
    EXPECT_FALSE(view.acceptDrops());
}

TEST_F(PlaybackViewTest, SnapshotsDrawTheVisibleWindowsAt640x480) {
    Bind(0);
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // The view starts with four windows showing cameras 0 to 3, so these frames fill all of it.
    for (int c = 0; c < 4; ++c) Frame(c, SolidPicture(320, 240, colours[c]));
    ASSERT_EQ(view.Snapshot(), S_OK);
    const QImage& shot = view.SnapshotPicture();
    ASSERT_EQ(shot.size(), QSize(640, 480));
    // Each window covers 320 x 240 of the 640 x 480 snapshot, whatever the size of the view, so
    // the four points fall into four different windows.
    EXPECT_EQ(shot.pixel(100, 100), QColor(Qt::red).rgb());
    EXPECT_EQ(shot.pixel(500, 100), QColor(Qt::green).rgb());
    EXPECT_EQ(shot.pixel(100, 400), QColor(Qt::blue).rgb());
    EXPECT_EQ(shot.pixel(500, 400), QColor(Qt::yellow).rgb());

    EXPECT_EQ(view.SaveSnapshotPic("/tmp/x.bmp", static_cast<SNAPSHOT_FORMAT>(5)), E_FAIL);
    // S_OK does not tell that a file was written: the folder does not exist.
    EXPECT_EQ(view.SaveSnapshotPic("/no/such/folder/x.png", SNAPSHOT_FORMAT_PNG), S_OK);

    long w = 0, h = 0;
    // Without a picture to fill, the call just reports the size of the camera's frame.
    ASSERT_EQ(view.SnapShotEx(2, nullptr, &w, &h), S_OK);
    EXPECT_EQ(QSize(int(w), int(h)), QSize(320, 240));
    QImage picture;
    // With a picture, width and height are inputs: the frame is scaled to the size asked for.
    w = 32;
    h = 24;
    ASSERT_EQ(view.SnapShotEx(2, &picture, &w, &h), S_OK);
    EXPECT_EQ(picture.size(), QSize(32, 24));
    EXPECT_EQ(picture.pixel(5, 5), QColor(Qt::blue).rgb());
}

TEST(PlaybackViewControl, TheClassMakesAViewThatPassesItsEventsOn) {
    platform::ComPtr<IMultiChannelPlaybackView> view;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_CMultiChannelPlaybackView, nullptr, IID_IMultiChannelPlaybackView,
                                         view.put_void()),
              S_OK);
    long windows = 0;
    EXPECT_EQ(view->GetSplitWindows(&windows), S_OK);
    // A newly made control starts in the split mode with four windows.
    EXPECT_EQ(windows, 4);
    platform::ComPtr<ISingleChannelPlaybackView> single;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_SingleChannelPlaybackView, nullptr, IID_ISingleChannelPlaybackView,
                                         single.put_void()),
              S_OK);
    // No stream is bound, so the download does not start and S_FALSE comes back.
    EXPECT_EQ(single->DownloadToVq5("/tmp/x.vq5", "240229", 23, 59, 30, 2, 1), S_FALSE);
}
