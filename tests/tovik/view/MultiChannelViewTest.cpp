/*
 * Drives a shown MultiChannelView with synthetic mouse, wheel, key and drag events as well as
 * direct calls, then checks the events it reports, its getters and the pixels it paints. The
 * fixture fixes the size at 800 x 600, gives the view a manual clock and attaches a recorder that
 * turns callbacks into text, so one log comparison covers content and order. Reading the log
 * empties it, so a comparison sees just what happened since the last one. Timed behaviour is
 * stepped to the exact millisecond by moving the clock. A closing test checks the text form of
 * camera references without a view.
 */
#include "tovik/view/MultiChannelView.h"

#include "tovik/view/CameraMime.h"

#include "ViewTestImages.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace viewtest;
using tovik::view::MultiChannelView;

namespace {

const QColor kViewBlue(0, 0, 255);
const QRgb kViewWhite = qRgb(255, 255, 255);
const QRgb kViewBlack = qRgb(0, 0, 0);

// Writes an event as its name and arguments, for example "select 2" or "exclusive 3 1". The
// numbers are channels except where a signature says otherwise, so after a swap they differ from
// window numbers.
struct ViewRecorder : tovik::view::MultiChannelViewEvents {
    std::vector<std::string> log;
    void Add(const std::string& name, long a) { log.push_back(name + " " + std::to_string(a)); }
    void Add(const std::string& name, long a, long b) {
        log.push_back(name + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnSelectChannel(long ch) override { Add("select", ch); }
    void OnDeselectChannel(long ch) override { Add("deselect", ch); }
    void OnExclusive(long ch, long mode) override { Add("exclusive", ch, mode); }
    void OnKeyUp(long w, long l) override { Add("keyup", w, l); }
    void OnKeyDown(long w, long l) override { Add("keydown", w, l); }
    void OnMouseDown(long pos, long ch) override { Add("mousedown", pos, ch); }
    void OnDeselectMotion2Zoom(long s, long d) override { Add("m2z", s, d); }
    // Hands over the lines and leaves an empty log behind, so tests also call it just to drop
    // events they don't care about.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

class MultiChannelViewTest : public ::testing::Test {
protected:
    // The sink is attached last, so nothing reported while the window is being shown can reach a
    // test's log. If the window is not exposed, the fatal assertion ends the set-up and the test
    // body is skipped.
    void SetUp() override {
        view.resize(800, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetEventSink(&events);
    }

    // Follows the current layout, so work it out after a mode change or resize, not before.
    QPoint Centre(int pos) const { return view.CellRect(pos).center(); }

    void Click(int pos) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, Centre(pos));
    }

    // Sends the sequence Qt uses for a double click: press, release, double click, release. The
    // first press acts as an ordinary click, so in the split modes it selects the window and
    // leaves its own lines in the log before the double click is handled.
    void DoubleClick(QPoint at) {
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(&view, &dbl);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    }

    // The delta is in Qt's angle units, where 120 is one notch. In the zoom mode a positive delta
    // steps the zoom down and a negative one steps it up.
    void Wheel(QPoint at, int delta) {
        QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }

    // The modifier matters: the view tells the keypad's plus and minus from the same keys on the
    // main keyboard.
    void Keypad(Qt::Key key) { QTest::keyClick(&view, key, Qt::KeypadModifier); }

    // Opens the channel and gives it a normal camera state before the picture goes in. A failed
    // assertion here ends just this helper; the calling test carries on.
    void Play(long ch, const QImage& picture) {
        view.SetCHStatus(ch, STATUS_WAIT);
        view.ChannelCameraSet(ch, CAMERA_STATUS_NORMAL, 0);
        const DEVICE_IMAGE v = MakeDeviceImage(picture);
        ASSERT_EQ(view.SetImage(ch, &v), S_OK);
    }

    QImage Grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Moves the view's clock and lets its timers run.
    void Advance(long long ms) {
        clock.Advance(std::chrono::milliseconds(ms));
        // Anything posted to Qt objects while the clock moved is delivered here, so callers can
        // check the result straight away.
        QCoreApplication::sendPostedEvents();
    }

    // Must stay declared before the view: members are built in this order, the view's initializer
    // takes the clock, and the clock then outlives the view.
    platform::ManualClock clock;
    MultiChannelView view{nullptr, clock};
    ViewRecorder events;
};

}  // namespace

// The log shows the order inside the release. The press selects window 2 and reports channel 2. On
// release the swap comes first, so leaving window 2 reports its new channel 5, and selecting
// window 5 reports channel 2, which has moved there. Reselecting before swapping would give
// "deselect 2", "select 5" instead.
TEST_F(MultiChannelViewTest, DraggingWindow2OntoWindow5SwapsTheirChannels) {
    view.ChangeScreenMode(7);
    QTest::mousePress(&view, Qt::LeftButton, {}, Centre(2));
    EXPECT_EQ(view.SelectedWindow(), 2);
    EXPECT_TRUE(view.IsTracking());
    QTest::mouseMove(&view, Centre(5));
    EXPECT_EQ(view.HoverWindow(), 5);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, Centre(5));

    EXPECT_EQ(events.Take(), (Log{"select 2", "deselect 5", "select 2"}));
    long ch = -1;
    view.get_PosCH(2, &ch);
    EXPECT_EQ(ch, 5);
    view.get_PosCH(5, &ch);
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(view.SelectedWindow(), 5);
    EXPECT_FALSE(view.IsTracking());
    // The selection that the drop left on window 5 times out like one made by a click, and names
    // the channel shown there now.
    Advance(5000);
    EXPECT_EQ(events.Take(), (Log{"deselect 2"}));
}

TEST_F(MultiChannelViewTest, SelectionEndsAfterFiveSecondsWithoutInput) {
    Click(1);
    EXPECT_EQ(events.Take(), (Log{"select 1"}));
    // Checks both sides of the limit: still selected at 4999 ms, gone at 5000 ms.
    Advance(4999);
    EXPECT_EQ(view.SelectedWindow(), 1);
    Advance(1);
    EXPECT_EQ(view.SelectedWindow(), tovik::view::kNoWindow);
    EXPECT_EQ(events.Take(), (Log{"deselect 1"}));
    // The timeout works once; a further minute without a selection must not report a second
    // deselect.
    Advance(60000);
    EXPECT_TRUE(events.Take().empty());

    // A click exactly on the edge between windows 0 and 1 selects window 0.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 10));
    // Window 0's last painted column is x = 399, so x = 400 lies on the shared border, where the
    // lower window number wins.
    EXPECT_EQ(view.SelectedWindow(), 0);
}

// Enters the zoom mode (screen mode 9) from the four windows and leaves it again. The second value
// of "exclusive" is 1 on entering and 0 on leaving, the first is the enlarged channel. The
// selected window survives the round trip.
TEST_F(MultiChannelViewTest, DoubleClickEntersAndLeavesTheZoomMode) {
    Click(3);
    events.Take();
    DoubleClick(Centre(3));
    // The first click of the pair re-selects; the double click zooms.
    EXPECT_EQ(events.Take(), (Log{"deselect 3", "select 3", "exclusive 3 1"}));
    EXPECT_EQ(view.ScreenMode(), 9);
    EXPECT_TRUE(view.Canvas(0).analytics);
    long windows = 0;
    view.GetSplitWindows(&windows);
    EXPECT_EQ(windows, 1);
    CAMERA_RESOLUTION res = CAMERA_RESOLUTION_OVGA;
    view.GetChannelResolution(3, &res);
    // The enlarged channel is raised to the XGA class while the channels that are not shown keep
    // the class of their window in the split mode.
    EXPECT_EQ(res, CAMERA_RESOLUTION_XGA);
    view.GetChannelResolution(2, &res);
    EXPECT_EQ(res, CAMERA_RESOLUTION_2SIF);

    // Only the previous mode's first window is hit now.
    QTest::mouseClick(&view, Qt::RightButton, {}, Centre(0));
    QTest::mouseClick(&view, Qt::RightButton, {}, Centre(3));
    // A hit reports window and channel, a miss reports -1 for both. The hit names channel 0, that
    // of the first window, although channel 3 is the one enlarged.
    EXPECT_EQ(events.Take(), (Log{"mousedown 0 0", "mousedown -1 -1"}));

    // Neither the release after the double click nor clicks swap anything.
    long ch = -1;
    view.get_PosCH(3, &ch);
    EXPECT_EQ(ch, 3);

    DoubleClick(Centre(0));
    // In the zoom mode the first press of the pair selects nothing, so the log holds the leaving
    // event alone.
    EXPECT_EQ(events.Take(), (Log{"exclusive 3 0"}));
    EXPECT_EQ(view.ScreenMode(), 1);
    EXPECT_FALSE(view.Canvas(0).analytics);
    EXPECT_EQ(view.SelectedWindow(), 3);

    // Without a selected window a double click changes nothing.
    Advance(5000);
    EXPECT_EQ(events.Take(), (Log{"deselect 3"}));
    // Built by hand because the helper's first press would select the window under the cursor, and
    // this case needs none selected.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(500, 400), QPointF(500, 400), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The point lies outside the 800 x 600 view, so the press hits no window and selects nothing.
    // The double click at (500, 400) is over window 3 and must still be ignored.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(900, 900));
    QApplication::sendEvent(&view, &dbl);
    EXPECT_EQ(view.ScreenMode(), 1);
}

TEST_F(MultiChannelViewTest, ChangingTheModeLeavesTheZoomModeFirst) {
    Click(2);
    DoubleClick(Centre(2));
    events.Take();
    view.ChangeScreenMode(7);
    // The order matters to a container: it hears that the enlarged view has ended before the
    // selection that belonged to it is dropped.
    EXPECT_EQ(events.Take(), (Log{"exclusive 2 0", "deselect 2"}));
    EXPECT_EQ(view.ScreenMode(), 7);

    // Entered by a mode change, the zoom mode has nothing to show.
    view.ChangeScreenMode(9);
    EXPECT_EQ(view.SelectedWindow(), tovik::view::kNoWindow);
    view.ChangeScreenMode(4);
    // No channel was enlarged, so leaving reports -1 in its place.
    EXPECT_EQ(events.Take(), (Log{"exclusive -1 0"}));

    view.ChangeScreenMode(14);
    view.ChangeScreenMode(-1);
    // Mode numbers outside the range are ignored rather than clamped, so the last valid mode
    // stays.
    EXPECT_EQ(view.ScreenMode(), 4);
}

// Left by a double click, the zoom mode that a mode change entered gives the
// restored mode its own layout back, not the zoom mode's 640 x 480 fit.
TEST_F(MultiChannelViewTest, LeavingAZoomModeEnteredByAModeChangeRestoresTheLayout) {
    view.resize(1000, 900);
    view.ChangeScreenMode(9);
    // The middle of the 1000 x 900 view. With no window selected the double click can still leave
    // the zoom mode, though it could not have entered it.
    DoubleClick(QPoint(500, 450));
    // The view started in mode 1, but after a mode change into the zoom mode, leaving lands in
    // mode 0. That is why mode 0's freshly built layout is the reference below.
    ASSERT_EQ(view.ScreenMode(), 0);
    tovik::view::ScreenLayout expected;
    tovik::view::BuildScreenLayout(0, expected);
    // The bound is inclusive because a layout holds one rectangle more than there are windows, and
    // that last one must be restored too.
    for (int i = 0; i <= tovik::view::kWindowCount; ++i) {
        SCOPED_TRACE(i);
        const auto& got = view.Layout().rect[static_cast<std::size_t>(i)];
        const auto& want = expected.rect[static_cast<std::size_t>(i)];
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
    }
}

TEST_F(MultiChannelViewTest, KeypadAndWheelStepTheZoomUntilThePictureFills) {
    view.resize(1000, 900);
    Click(0);
    DoubleClick(Centre(0));
    ASSERT_EQ(view.ScreenMode(), 9);
    // Index 6 is the starting step with factor 2.0. Two steps up give index 8 with factor 2.5, so
    // the picture is 2.5 x 320 = 800 pixels wide. That is less than the view's 1000, so it isn't
    // full yet.
    EXPECT_EQ(view.ZoomIndex(), 6);
    Keypad(Qt::Key_Plus);
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(view.ZoomIndex(), 8);
    EXPECT_FALSE(view.IsZoomFull());
    EXPECT_TRUE(view.IsZoomLabelVisible());

    // 600 pixels wide: 2.5 x 320 reaches the width, so the picture is full
    // and zooming in stops.
    view.resize(600, 900);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(view.IsZoomFull());
    EXPECT_FALSE(view.IsOsdOn());
    // Both ways of zooming in are tried against the full picture, and neither may move the index
    // past 8.
    Keypad(Qt::Key_Plus);
    Wheel(QPoint(300, 300), -120);
    EXPECT_EQ(view.ZoomIndex(), 8);

    // Being full blocks only the way in; zooming out still works.
    Wheel(QPoint(300, 300), 120);
    EXPECT_EQ(view.ZoomIndex(), 7);
    // Ten steps down from index 7 are more than there are, so this also shows that the index stops
    // at 0.
    for (int i = 0; i < 10; ++i) Keypad(Qt::Key_Minus);
    EXPECT_EQ(view.ZoomIndex(), 0);
    EXPECT_FALSE(view.IsZoomFull());
    // The main keyboard's minus is not a zoom key.
    QTest::keyClick(&view, Qt::Key_Plus);
    // A plus from the keypad would have raised the index to 1 here, so 0 shows that the key was
    // ignored.
    EXPECT_EQ(view.ZoomIndex(), 0);

    // The clock has stood still during all the zoom steps, so the label's 1500 ms run out exactly
    // on the next millisecond.
    Advance(1499);
    EXPECT_TRUE(view.IsZoomLabelVisible());
    Advance(1);
    EXPECT_FALSE(view.IsZoomLabelVisible());
    // No key events are reported in the zoom mode, only releases.
    const Log log = events.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "keydown 0 0"), 0);
    EXPECT_GT(std::count(log.begin(), log.end(), "keyup 0 0"), 0);
}

// F2 toggles the OSD and F3 the frames, while A has no function. All three are reported alike,
// with zeros instead of key codes, so a container can't tell from the event which key it was.
TEST_F(MultiChannelViewTest, KeysOutsideTheZoomModeToggleSwitchesAndReportZeros) {
    QTest::keyClick(&view, Qt::Key_F2);
    QTest::keyClick(&view, Qt::Key_F3);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_FALSE(view.IsOsdOn());
    EXPECT_FALSE(view.AreFramesOn());
    EXPECT_EQ(events.Take(),
              (Log{"keydown 0 0", "keyup 0 0", "keydown 0 0", "keyup 0 0", "keydown 0 0", "keyup 0 0"}));
    // Index 6 is the starting step; outside the zoom mode neither keypad nor wheel may change it,
    // or the next enlarged picture would open at another size.
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(view.ZoomIndex(), 6);
    Wheel(QPoint(10, 10), 120);
    EXPECT_EQ(view.ZoomIndex(), 6);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(view.IsOsdOn());
}

// The first two arguments identify the pair and come back in the event; the third is a time in
// seconds, so 10 fires at 10000 ms and not at 9999.
TEST_F(MultiChannelViewTest, MotionToZoomTimersFireOnceAndHonourLocks) {
    EXPECT_EQ(view.SetMotion2Zoom(2, 5, 10), S_OK);
    Advance(9999);
    EXPECT_TRUE(events.Take().empty());
    Advance(1);
    EXPECT_EQ(events.Take(), (Log{"m2z 2 5"}));
    Advance(100000);
    EXPECT_TRUE(events.Take().empty());

    // Restarting replaces the running timer.
    view.SetMotion2Zoom(0, 0, 10);
    Advance(8000);
    view.SetMotion2Zoom(0, 0, 10);
    // Now 16000 ms after the first start, which would have fired at 10000. The restart at 8000
    // moved the end to 18000, reached by the last 2000 ms.
    Advance(8000);
    EXPECT_TRUE(events.Take().empty());
    Advance(2000);
    EXPECT_EQ(events.Take(), (Log{"m2z 0 0"}));

    // A lock holds the camera for a day; unlocking ends it at once.
    view.SetMotion2Zoom(1, 3, 10);
    // The third argument is a slot from 0 to 63, which remembers the first number of the pair
    // until the unlock. The lock also replaces the 10 second timer started above, so an hour
    // passes without an event.
    EXPECT_EQ(view.SetMotion2ZoomLock(1, 3, 7), S_OK);
    long locked = 0;
    view.GetMotion2ZoomLockPosCH(7, &locked);
    EXPECT_EQ(locked, 1);
    Advance(3600 * 1000);
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(view.SetMotion2ZoomUnlock(1, 3, 7), S_OK);
    // The event is reported during the unlock call itself, with no time passing.
    EXPECT_EQ(events.Take(), (Log{"m2z 1 3"}));
    view.GetMotion2ZoomLockPosCH(7, &locked);
    EXPECT_EQ(locked, 0);
    // A day later nothing more comes, so the unlock has also stopped the lock's own timer.
    Advance(86400 * 1000);
    EXPECT_TRUE(events.Take().empty());

    // A lock needs no earlier SetMotion2Zoom, and one that is never released ends by itself with
    // the usual event after a day.
    view.SetMotion2ZoomLock(4, 4, 1);
    Advance(86400 * 1000);
    EXPECT_EQ(events.Take(), (Log{"m2z 4 4"}));

    EXPECT_EQ(view.SetMotion2ZoomLock(1, 3, 64), E_FAIL);
    EXPECT_EQ(view.GetMotion2ZoomLockPosCH(-1, &locked), E_FAIL);
    // Pairs whose timer number would not give them back are refused.
    EXPECT_EQ(view.SetMotion2Zoom(1, 999, 10), E_INVALIDARG);
    EXPECT_EQ(view.SetMotion2Zoom(-1, 0, 10), E_INVALIDARG);
    EXPECT_EQ(view.SetMotion2Zoom(0, -1, 10), E_INVALIDARG);
}

// Channels and windows run from 0 to 63, so -1 and 64 are the nearest bad values. The other
// arguments are valid, which leaves the index as the reason for each failure.
TEST_F(MultiChannelViewTest, OutOfRangeArgumentsFailWithoutChangingState) {
    LINE_CROSSING_INFO lc{};
    MISSING_OBJECT_INFO mo{};
    UNATTENDED_OBJECT_INFO uo{};
    FLOW_COUNTING_INFO fc{};
    long l = 0;
    CAMERA_RESOLUTION r = CAMERA_RESOLUTION_OVGA;
    VARIANT_BOOL b = 0;
    float x = 0, y = 0;
    double d = 0;
    QImage img;
    const DEVICE_IMAGE picture = MakeDeviceImage(SolidPicture(8, 8, kViewBlue));
    for (long bad : {-1L, 64L, 1000L}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(view.SetCHStatus(bad, STATUS_WAIT), E_FAIL);
        EXPECT_EQ(view.ChannelCameraSet(bad, 0, 0), E_FAIL);
        EXPECT_EQ(view.SetLineCrossing(bad, lc), E_FAIL);
        EXPECT_EQ(view.SetMissingObj(bad, mo), E_FAIL);
        EXPECT_EQ(view.SetUnattendedObj(bad, uo), E_FAIL);
        EXPECT_EQ(view.SetFlowCounting(bad, fc), E_FAIL);
        EXPECT_EQ(view.GetChannelResolution(bad, &r), E_FAIL);
        EXPECT_EQ(view.get_StretchImage(bad, &b), E_FAIL);
        EXPECT_EQ(view.SetStretchImage(bad, 1), E_FAIL);
        EXPECT_EQ(view.get_StretchImageRate(bad, &l), E_FAIL);
        EXPECT_EQ(view.SetStretchImageRate(bad, 200), E_FAIL);
        EXPECT_EQ(view.ZoomCenterSet(bad, 1, 1), E_FAIL);
        EXPECT_EQ(view.SetImage(bad, &picture), E_FAIL);
        EXPECT_EQ(view.ChannelOsdSet(bad, "x", 0, 0), E_FAIL);
        EXPECT_EQ(view.get_PosCH(bad, &l), E_FAIL);
        EXPECT_EQ(view.SnapShotEx(bad, &d, &d, &d, &d, &img), E_FAIL);
        EXPECT_EQ(view.GetImagePos(bad, &x, &y), E_FAIL);
        EXPECT_EQ(view.SetPosCH(bad, 3), E_FAIL);
        // Unlike the calls above, a swap with a bad window reports success. It still changes
        // nothing, as the check of window 3 after the loop shows.
        EXPECT_EQ(view.SwapWindow(bad, 3), S_OK);
    }
    long ch = -1;
    view.get_PosCH(3, &ch);
    EXPECT_EQ(ch, 3);
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter p(&target);
    EXPECT_EQ(view.SnapshotFullView(nullptr, 10, 10), E_INVALIDARG);
    EXPECT_EQ(view.SnapshotFullView(&p, 0, 10), E_INVALIDARG);
    EXPECT_EQ(view.SnapshotFullView(&p, 10, 0), E_INVALIDARG);
    EXPECT_EQ(view.SetImage(0, nullptr), E_POINTER);
    // A copy of a valid image whose width no longer agrees with the rest of its 8 x 8 description.
    // It is refused as an invalid argument, while a null image gives the separate pointer error.
    DEVICE_IMAGE broken = picture;
    broken.Width = 9;
    EXPECT_EQ(view.SetImage(0, &broken), E_INVALIDARG);
}

TEST_F(MultiChannelViewTest, PropertiesAndResolutionClasses) {
    VARIANT_BOOL on = 0;
    view.SetStretchImage(4, VARIANT_TRUE);
    view.get_StretchImage(4, &on);
    // VARIANT_TRUE is -1 in COM, but the getter returns 1, so callers should test for nonzero and
    // not compare with VARIANT_TRUE.
    EXPECT_EQ(on, 1);
    long rate = 0;
    // A rate must be positive: zero and negative values are dropped and the initial 100 stays.
    view.SetStretchImageRate(4, 0);
    view.SetStretchImageRate(4, -5);
    view.get_StretchImageRate(4, &rate);
    EXPECT_EQ(rate, 100);
    view.SetStretchImageRate(4, 250);
    view.get_StretchImageRate(4, &rate);
    EXPECT_EQ(rate, 250);
    EXPECT_EQ(view.get_StretchImageRate(4, nullptr), S_OK);
    // A negative coordinate leaves the centre at 50 percent. There is no matching upper limit, so
    // 130 is stored as it is.
    view.ZoomCenterSet(4, -1, 30);
    EXPECT_FLOAT_EQ(view.Canvas(4).zoomX, 50);
    view.ZoomCenterSet(4, 130, 30);
    EXPECT_FLOAT_EQ(view.Canvas(4).zoomX, 130);
    EXPECT_FLOAT_EQ(view.Canvas(4).zoomY, 30);

    CAMERA_RESOLUTION res = CAMERA_RESOLUTION_OVGA;
    // The class belongs to the window a channel is shown in, not to the camera: channel 3 goes
    // from 2 to 0 when the mode changes, and mode 0 gives channels 0 and 1 different classes.
    view.GetChannelResolution(3, &res);
    EXPECT_EQ(res, 2);
    view.ChangeScreenMode(7);
    view.GetChannelResolution(3, &res);
    EXPECT_EQ(res, 0);
    view.ChangeScreenMode(0);
    view.GetChannelResolution(1, &res);
    EXPECT_EQ(res, 1);
    view.GetChannelResolution(0, &res);
    EXPECT_EQ(res, 4);

    // The switch applies to the canvases as a whole, so the last one is checked for on and the
    // first for off.
    view.SetIntelligentInvalid(VARIANT_TRUE);
    EXPECT_TRUE(view.Canvas(63).analytics);
    view.SetIntelligentInvalid(VARIANT_FALSE);
    EXPECT_FALSE(view.Canvas(0).analytics);

    view.ChannelOsdSet(5, "Dock", 3, 0x00FF00);
    EXPECT_EQ(view.Canvas(5).cameraName, "Dock");
    EXPECT_EQ(view.Canvas(5).osdFlags, 3);
    view.ChannelCameraSet(5, CAMERA_STATUS_NOSIGNAL, 1);
    EXPECT_EQ(view.Canvas(5).cameraStatus, CAMERA_STATUS_NOSIGNAL);
}

TEST_F(MultiChannelViewTest, PositionMapSwapsAndSelections) {
    view.ChangeScreenMode(7);
    long ch = -1;
    // Putting channel 9 into window 2 swaps with the window that showed it.
    view.SetPosCH(2, 9);
    view.get_PosCH(9, &ch);
    EXPECT_EQ(ch, 2);
    // A channel shown nowhere replaces the window's channel.
    view.SetPosCH(2, 70);
    view.get_PosCH(2, &ch);
    EXPECT_EQ(ch, 70);
    view.SwapWindow(2, 9);
    view.get_PosCH(9, &ch);
    EXPECT_EQ(ch, 70);
    EXPECT_TRUE(events.Take().empty());

    // Position 99 is the window under the cursor.
    QTest::mouseMove(&view, Centre(6));
    // Window 6 showed channel 6, so it trades with window 1. Unlike an explicit position, 99 also
    // selects the window and reports the channel that has just arrived.
    view.SetPosCH(99, 1);
    view.get_PosCH(6, &ch);
    EXPECT_EQ(ch, 1);
    view.get_PosCH(1, &ch);
    EXPECT_EQ(ch, 6);
    EXPECT_EQ(events.Take(), (Log{"select 1"}));
    EXPECT_EQ(view.SelectedWindow(), 6);

    // The container selects without events, and only opened windows; the
    // selection still times out.
    view.PosSelectCH(4);
    EXPECT_EQ(view.SelectedWindow(), 4);
    EXPECT_TRUE(events.Take().empty());
    Advance(5000);
    EXPECT_EQ(events.Take(), (Log{"deselect 4"}));
    view.PosSelectCH(4);
    view.SetCHStatus(5, STATUS_NOTINIT);
    // Channel 5 is not initialised, so the request is ignored and window 4 stays selected.
    view.PosSelectCH(5);
    EXPECT_EQ(view.SelectedWindow(), 4);
    // Clearing the selection with -1 is reported, although selecting through the same call is
    // silent.
    view.PosSelectCH(-1);
    EXPECT_EQ(view.SelectedWindow(), tovik::view::kNoWindow);
    EXPECT_EQ(events.Take(), (Log{"deselect 4"}));

    long pos = 0;
    QTest::mouseMove(&view, Centre(3));
    view.GetMousePosCH(&pos, &ch);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(ch, 3);
}

// The selection comes before the mouse event, so a container already knows the selected channel
// when it opens a menu, for instance. A window whose channel is not initialised is still selected,
// but its mouse event is left out.
TEST_F(MultiChannelViewTest, RightButtonSelectsAndReportsOpenedWindows) {
    QTest::mouseClick(&view, Qt::RightButton, {}, Centre(2));
    EXPECT_EQ(events.Take(), (Log{"select 2", "mousedown 2 2"}));
    view.SetCHStatus(1, STATUS_NOTINIT);
    QTest::mouseClick(&view, Qt::RightButton, {}, Centre(1));
    EXPECT_EQ(events.Take(), (Log{"deselect 2", "select 1"}));
    Advance(5000);
    EXPECT_EQ(events.Take(), (Log{"deselect 1"}));
}

// The exception must be stopped inside the view, since Qt does not support exceptions thrown
// through its event delivery. The second click shows that the sink is still called afterwards and
// that the selection has moved on regardless.
TEST_F(MultiChannelViewTest, AFailingSinkLeavesTheViewWorking) {
    struct Throwing : tovik::view::MultiChannelViewEvents {
        int calls = 0;
        void OnSelectChannel(long) override {
            ++calls;
            throw std::runtime_error("sink failed");
        }
    } throwing;
    view.SetEventSink(&throwing);
    Click(1);
    Click(2);
    EXPECT_EQ(throwing.calls, 2);
    EXPECT_EQ(view.SelectedWindow(), 2);
}

TEST_F(MultiChannelViewTest, SnapshotsRenderPicturesWithoutFrames) {
    Play(1, SolidPicture(352, 240, kViewBlue));
    Click(1);  // selected: the screen shows a red frame, snapshots do not
    double l = 0, r = 0, t = 0, b = 0;
    QImage shot;
    ASSERT_EQ(view.SnapShotEx(1, &l, &r, &t, &b, &shot), S_OK);
    // The edges are fractions of the whole view: window 1 is the top right quarter, so it spans
    // 0.5 to 1 across and 0 to 0.5 down. The image itself has the picture's size of 352 x 240, not
    // the window's 400 x 300.
    EXPECT_DOUBLE_EQ(l, 0.5);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(t, 0.0);
    EXPECT_DOUBLE_EQ(b, 0.5);
    ASSERT_EQ(shot.size(), QSize(352, 240));
    EXPECT_EQ(shot.pixel(2, 2), kViewBlue.rgb());

    // The caller's copy survives the next snapshot.
    Play(2, SolidPicture(352, 240, Qt::green));
    QImage other;
    view.SnapShotEx(2, &l, &r, &t, &b, &other);
    EXPECT_EQ(shot.pixel(2, 2), kViewBlue.rgb());

    QImage full(400, 300, QImage::Format_RGB32);
    // Starts white so that the black pixel checked at the end proves that the empty window was
    // painted and not just skipped.
    full.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&full);
        ASSERT_EQ(view.SnapshotFullView(&p, 400, 300), S_OK);
    }
    // At 400 x 300 a window measures 200 x 150, so this is the middle of window 1, and (100, 225)
    // is the middle of window 2.
    EXPECT_EQ(full.pixel(300, 75), kViewBlue.rgb());
    EXPECT_EQ(full.pixel(100, 225), QColor(Qt::green).rgb());
    EXPECT_EQ(full.pixel(1, 1), kViewBlack);  // window 0 stopped: black with its text
}

// Neighbours share one line: window 0 paints its right line at x = 399 and window 3, which starts
// at x = 400, paints none on its left. Drawing both would double the line in the middle.
TEST_F(MultiChannelViewTest, SeparatorsOfTheFourWindows) {
    // Window 0 touches the top and left edges: lines on all four sides.
    // Window 3: right and bottom lines only.
    ExpectProbes(Grab(), {{0, 150, kViewWhite, "window 0, left line"},
                          {150, 0, kViewWhite, "window 0, top line"},
                          {399, 150, kViewWhite, "window 0, right line"},
                          {150, 299, kViewWhite, "window 0, bottom line"},
                          {1, 1, kViewBlack, "window 0, inside"},
                          {799, 450, kViewWhite, "window 3, right line"},
                          {600, 599, kViewWhite, "window 3, bottom line"},
                          {400, 450, kViewBlack, "window 3, no left line"},
                          {600, 300, kViewBlack, "window 3, no top line"}});
}

// The probes follow from centring: (800 - 640) / 2 = 80 puts the side lines at x = 80 and 80 + 639
// = 719, and (600 - 480) / 2 = 60 puts the others at y = 60 and 539.
TEST_F(MultiChannelViewTest, ZoomModeFramesThePictureWithBlackBands) {
    Play(0, SolidPicture(320, 240, kViewBlue));
    Click(0);
    DoubleClick(Centre(0));
    ASSERT_EQ(view.ScreenMode(), 9);
    // Factor 2.0: 640 x 480 centred in 800 x 600.
    ExpectProbes(Grab(), {{40, 300, kViewBlack, "left band"},
                          {400, 30, kViewBlack, "top band"},
                          {760, 300, kViewBlack, "right band"},
                          {400, 570, kViewBlack, "bottom band"},
                          {80, 300, kViewWhite, "left line"},
                          {719, 300, kViewWhite, "right line"},
                          {400, 60, kViewWhite, "top line"},
                          {400, 539, kViewWhite, "bottom line"},
                          {100, 300, kViewBlue.rgb(), "picture"},
                          {700, 520, kViewBlue.rgb(), "picture"}});

    // The point under the cursor, in percent of the picture.
    float x = 0, y = 0;
    QTest::mouseMove(&view, QPoint(400, 300));
    view.GetImagePos(0, &x, &y);
    EXPECT_NEAR(x, 50, 0.5);
    EXPECT_NEAR(y, 50, 0.5);
    // The bands are taken off first: (240 - 80) / 640 and (180 - 60) / 480 both give 25 percent.
    // The tolerance allows for pixel rounding.
    QTest::mouseMove(&view, QPoint(240, 180));
    view.GetImagePos(0, &x, &y);
    EXPECT_NEAR(x, 25, 0.5);
    EXPECT_NEAR(y, 25, 0.5);

    // 2.5 x 320 reaches the width: the picture fills the control and
    // zooming in stops there.
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(view.ZoomIndex(), 7);
    EXPECT_FALSE(view.IsZoomFull());
    Keypad(Qt::Key_Plus);
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(view.ZoomIndex(), 8);
    EXPECT_TRUE(view.IsZoomFull());
    ExpectProbes(Grab(), {{40, 300, kViewBlue.rgb(), "picture over the former band"}, {0, 300, kViewWhite, "left line"}});
}

// Red marks the selected window and yellow the one under a drag. Both channels play the same blue
// picture, so the swap on release can't change a probe's colour and only the frames make a
// difference.
TEST_F(MultiChannelViewTest, SelectionAndHoverFrames) {
    Play(1, SolidPicture(320, 240, kViewBlue));
    Play(3, SolidPicture(320, 240, kViewBlue));
    QTest::mousePress(&view, Qt::LeftButton, {}, Centre(1));
    QTest::mouseMove(&view, Centre(3));
    ExpectProbes(Grab(), {{403, 150, qRgb(255, 0, 0), "window 1 selected"},
                          {402, 450, qRgb(255, 255, 0), "window 3 under the drag"},
                          {420, 450, kViewBlue.rgb(), "window 3 inside its frame"}});
    QTest::mouseRelease(&view, Qt::LeftButton, {}, Centre(3));
    ExpectProbes(Grab(), {{402, 450, qRgb(255, 0, 0), "window 3 selected"},
                          {403, 150, kViewBlue.rgb(), "window 1 without frame"}});
}

TEST_F(MultiChannelViewTest, ChangesRepaintOnlyTheirWindow) {
    view.ChangeScreenMode(7);
    Play(6, SolidPicture(320, 240, kViewBlue));
    // Flushes the repaints left over from the mode change and the first picture, which would
    // otherwise count towards the first case.
    QApplication::processEvents();

    // Collects the regions of the paint events that reach the view. The filter returns false, so
    // the view still handles each event.
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    };
    const DEVICE_IMAGE next = MakeDeviceImage(SolidPicture(320, 240, Qt::green));
    struct Case {
        const char* what;
        std::function<void()> change;
        QRegion painted;
    };
    // The cases build on each other, so their order matters. The camera state starts as normal
    // with mark 0, which makes the second case a repeat; the third sets the mark, and the fourth
    // keeps it and changes the status alone.
    const Case cases[] = {
        {"a new picture", [&] { view.SetImage(6, &next); }, QRegion(view.CellRect(6))},
        {"an unchanged camera state", [&] { view.ChannelCameraSet(6, CAMERA_STATUS_NORMAL, 0); }, QRegion()},
        {"a new motion mark", [&] { view.ChannelCameraSet(6, CAMERA_STATUS_NORMAL, 1); }, QRegion(view.CellRect(6))},
        {"a new camera status", [&] { view.ChannelCameraSet(6, CAMERA_STATUS_NOSIGNAL, 1); },
         QRegion(view.CellRect(6))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintSpy spy;
        view.installEventFilter(&spy);
        c.change();
        QApplication::processEvents();
        view.removeEventFilter(&spy);
        // An exact comparison: painting beyond the window fails, and the empty region demands no
        // paint event at all.
        EXPECT_EQ(spy.painted, c.painted);
    }
}

TEST_F(MultiChannelViewTest, DroppedCamerasGoToTheContainer) {
    using namespace tovik::view;
    std::unique_ptr<QMimeData> camera(MakeCameraMimeData({3, 12}));
    QMimeData other;
    other.setText("not a camera");
    // -2 means that no drop has arrived; -1 would not do, as the view uses it for "no window".
    long dropPos = -2, dropCh = -2;
    CameraRef dropped;
    // Asks for the position while the drop is being delivered, so the view must have updated its
    // hover window before it emits the signal.
    QObject::connect(&view, &MultiChannelView::dropReceived, [&](const QMimeData* data) {
        view.GetMousePosCH(&dropPos, &dropCh);
        ReadCameraRef(data, &dropped);
    });
    // Sends an enter and then a move at the same point, and returns the answer to the move.
    auto drag = [&](const QMimeData* data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        return move.isAccepted();
    };

    // Drag mode off: the view refuses.
    EXPECT_FALSE(drag(camera.get(), Centre(2)));
    view.DragMode(1);
    EXPECT_FALSE(drag(&other, Centre(2)));
    EXPECT_TRUE(drag(camera.get(), Centre(2)));
    EXPECT_EQ(view.HoverWindow(), 2);
    EXPECT_TRUE(view.IsTracking());
    QDropEvent drop(QPointF(Centre(2)), Qt::CopyAction, camera.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view.IsTracking());
    EXPECT_EQ(dropPos, 2);
    EXPECT_EQ(dropCh, 2);
    EXPECT_EQ(dropped, (CameraRef{3, 12}));

    // The container judges where a drag comes from before the view takes it.
    std::vector<const QMimeData*> asked;
    bool allow = false;
    view.SetDragJudge([&](const QDropEvent& e) {
        asked.push_back(e.mimeData());
        return allow;
    });
    EXPECT_FALSE(drag(camera.get(), Centre(5)));
    // Sent even though the drag was refused, to show that the view puts the drop itself to the
    // judge and does not rely on the earlier answer.
    QDropEvent refused(QPointF(Centre(5)), Qt::CopyAction, camera.get(), Qt::LeftButton, Qt::NoModifier);
    dropPos = -2;
    QApplication::sendEvent(&view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(dropPos, -2) << "a refused drop never reaches the container";
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), camera.get());
    allow = true;
    EXPECT_TRUE(drag(camera.get(), Centre(5)));
}

TEST_F(MultiChannelViewTest, AChannelsPictureSizeIsItsWindowsOrItsOwnWhenEnlarged) {
    view.ChangeScreenMode(1);
    view.SetPosCH(0, 5);
    const QRect cell = view.CellRect(0);
    const QSize shown = view.ChannelPictureSize(5);
    // The width may fall up to 3 pixels short of the cell's but never exceeds it, as room for the
    // window's lines.
    EXPECT_GT(shown.width(), cell.width() - 4);
    EXPECT_LE(shown.width(), cell.width());
    EXPECT_LE(shown.height(), cell.height());
    EXPECT_EQ(view.ChannelPictureSize(20), QSize(0, 0)) << "not in the four windows";
    EXPECT_EQ(view.ChannelPictureSize(64), QSize(0, 0));

    view.SetCHStatus(5, STATUS_WAIT);
    Click(0);
    DoubleClick(Centre(0));
    ASSERT_EQ(view.ScreenMode(), 9);
    // (-1, -1) asks for the picture's own size, while (0, 0) means the channel isn't shown.
    // Channel 1 had a window until now and gets (0, 0) as long as another channel is enlarged.
    EXPECT_EQ(view.ChannelPictureSize(5), QSize(-1, -1)) << "enlarged: the picture's own size";
    EXPECT_EQ(view.ChannelPictureSize(1), QSize(0, 0));
}

TEST(CameraMime, EncodesAndDecodesOnlyValidReferences) {
    using namespace tovik::view;
    CameraRef ref;
    EXPECT_TRUE(DecodeCameraRef(EncodeCameraRef({0, 63}), &ref));
    EXPECT_EQ(ref, (CameraRef{0, 63}));
    // The accepted form is strict: two plain decimal numbers from 0 to 63 with a single space
    // between them. The list breaks one rule after another: too few or too many numbers, out of
    // range, a sign, a leading zero, letters, extra spaces, and a value too large for 32 bits.
    for (const char* bad : {"", "1", "1 2 3", "64 0", "0 64", "-1 2", "01 2", "a b", "1  2", " 1 2", "999999999999 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeCameraRef(QByteArray(bad), &ref));
    }
    std::unique_ptr<QMimeData> data(MakeCameraMimeData({7, 8}));
    EXPECT_TRUE(HasCameraRef(data.get()));
    EXPECT_TRUE(ReadCameraRef(data.get(), &ref));
    EXPECT_EQ(ref, (CameraRef{7, 8}));
    // Null is a valid question with the answer no, so callers need no check of their own.
    EXPECT_FALSE(HasCameraRef(nullptr));
}
