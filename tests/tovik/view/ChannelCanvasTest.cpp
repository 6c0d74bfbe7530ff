/*
 * Checks one camera window from the picture coming in to the pixels going out. A canvas takes
 * pictures, camera states and analytics records, and each is filtered by the window's state or by
 * its own validity; the drawing calls then compose the result into a target image. Most tests
 * build a canvas, compose it over a known background and look at single pixels or count pixels of
 * one colour, so fonts need not match exactly. The last test covers the separate offscreen bitmap,
 * which follows the same size and zoom rules.
 */
#include "tovik/view/CChannelCanvas.h"
#include "tovik/view/COffscreenBitmap.h"
#include "tovik/live/store/CameraImage.h"

#include "ViewTestImages.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace viewtest;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kOsdGreen(100, 255, 100);

// Gives a window that is already showing the picture. It has to be set waiting first, because a
// stopped window refuses pictures; the copy then moves it to playing.
CChannelCanvas PlayingCanvas(const QImage& picture, int eventFlags = 0, int featureFlags = 0, int record = 0) {
    CChannelCanvas c;
    c.SetChannelStatus(STATUS_WAIT);
    const DEVICE_IMAGE v = MakeDeviceImage(picture, eventFlags, featureFlags, record);
    EXPECT_TRUE(c.CopyImageToChannel(v));
    return c;
}

// One window composed into a W x H target the way a view does it.
QImage Compose(const CChannelCanvas& c, int W, int H, bool osd, bool frame, uint32_t tick = 0,
               QColor background = Qt::black) {
    QImage target(W, H, QImage::Format_RGB32);
    // The fill shows through wherever nothing is drawn, which lets a test tell an untouched area
    // from a black one.
    target.fill(background);
    QPainter p(&target);
    // The picture goes first and the overlays on top; in the other order the picture would cover
    // the marks.
    c.DrawChannel(p, W, H, osd);
    c.DrawOverlays(p, W, H, osd, frame, tick);
    // Painting must end before the image is handed back, as the painter is still alive at the
    // return.
    p.end();
    return target;
}

}  // namespace

TEST(ChannelCanvas, PicturesReachOnlyWaitingOrPlayingWindows) {
    CChannelCanvas c;
    // A new window is stopped, 320 x 240, with its camera disabled; later tests rely on these
    // starting values.
    EXPECT_EQ(c.windowState, STATUS_STOP);
    EXPECT_EQ(c.Width(), 320);
    EXPECT_EQ(c.cameraStatus, CAMERA_STATUS_DISABLE);

    // A stopped window takes the picture's size but not its pixels.
    const QImage picture = SolidPicture(704, 480, kBlue);
    // The result says whether the pixels were taken. The size still changes, so the bitmap is
    // black at 704 x 480 and the time stays 0.
    EXPECT_FALSE(c.CopyImageToChannel(MakeDeviceImage(picture, 1, 2, 3, 1234.9)));
    EXPECT_EQ(c.Width(), 704);
    EXPECT_EQ(c.Height(), 480);
    EXPECT_EQ(c.bitmap.pixel(350, 240), qRgb(0, 0, 0));
    EXPECT_EQ(c.pictureTime, 0u);

    // The return value tells whether the status changed, so setting it twice gives true and then
    // false.
    EXPECT_TRUE(c.SetChannelStatus(STATUS_WAIT));
    EXPECT_FALSE(c.SetChannelStatus(STATUS_WAIT));
    EXPECT_TRUE(c.CopyImageToChannel(MakeDeviceImage(picture, 1, 2, 3, 1234.9)));
    EXPECT_EQ(c.windowState, STATUS_PLAY);
    EXPECT_EQ(c.bitmap.pixel(350, 240), kBlue.rgb());
    // The fraction of the time is cut off, not rounded: 1234.9 becomes 1234.
    EXPECT_EQ(c.pictureTime, 1234u);
    EXPECT_EQ(c.eventFlags, 1);
    EXPECT_EQ(c.featureFlags, 2);
    EXPECT_EQ(c.recordStatus, 3);

    // A picture a stream lent shares its record's pixels: the live path
    // keeps a reference instead of copying it, and the caller's later writes
    // (which detach) do not reach the window.
    CAMERA_IMAGE record;
    record.picture = SolidPicture(704, 480, kRed);
    DEVICE_IMAGE lent = MakeDeviceImage(record.picture);
    // Source names the record that lent the pixels, which is what allows the canvas to keep a
    // reference.
    lent.Source = &record;
    EXPECT_TRUE(c.CopyImageToChannel(lent));
    // Equal addresses prove that nothing was copied. constBits is needed for this, because bits
    // would detach a shared image and change the address.
    EXPECT_EQ(c.bitmap.constBits(), record.picture.constBits());
    record.picture.fill(kYellow);
    EXPECT_EQ(c.bitmap.pixel(0, 0), kRed.rgb());

    // Any other picture is its caller's, who may free it once the call has
    // returned: the window has its own copy.
    {
        std::vector<uchar> pixels(704 * 480 * 4);
        // This QImage only wraps the vector's memory, so a mere reference kept by the canvas would
        // see later writes to it and dangle after the block.
        QImage borrowed(pixels.data(), 704, 480, 704 * 4, QImage::Format_RGB32);
        borrowed.fill(kBlue);
        DEVICE_IMAGE other = MakeDeviceImage(borrowed);
        // A set Source is not enough to share; the pixels must really be those of the record.
        other.Source = &record;  // a record whose pixels are not these
        EXPECT_TRUE(c.CopyImageToChannel(other));
        // Turns the caller's memory white, so a window still reading it would fail the two checks
        // below.
        std::fill(pixels.begin(), pixels.end(), uchar(0xFF));
    }
    EXPECT_EQ(c.bitmap.pixel(0, 0), kBlue.rgb());
    EXPECT_EQ(c.bitmap.pixel(703, 479), kBlue.rgb());

    // 24-bit pictures are converted on the way in.
    EXPECT_TRUE(c.CopyImageToChannel(MakeDeviceImage(SolidPicture(704, 480, kYellow).convertToFormat(QImage::Format_RGB888))));
    EXPECT_EQ(c.bitmap.pixel(703, 479), kYellow.rgb());
}

TEST(ChannelCanvas, RecordsThatDoNotMatchTheirPixelsAreIgnored) {
    // The blue picture is what must still be there after each bad record.
    CChannelCanvas c = PlayingCanvas(SolidPicture(352, 240, kBlue));
    struct Case {
        const char* name;
        DEVICE_IMAGE image;
    };
    DEVICE_IMAGE wrongSize = MakeDeviceImage(SolidPicture(352, 240, kRed));
    // The record claims 704 columns while its pixels have 352, so reading by the claimed size
    // would run past the data.
    wrongSize.Width = 704;
    DEVICE_IMAGE noPixels = MakeDeviceImage(QImage());
    noPixels.Width = 352;
    noPixels.Height = 240;
    DEVICE_IMAGE huge = MakeDeviceImage(SolidPicture(8, 8, kRed));
    huge.Width = 100000;
    DEVICE_IMAGE negative = MakeDeviceImage(SolidPicture(8, 8, kRed));
    negative.Height = -8;
    for (const Case& k : std::vector<Case>{{"size differs from the pixels", wrongSize},
                                           {"no pixels", noPixels},
                                           {"too large", huge},
                                           {"negative size", negative}}) {
        SCOPED_TRACE(k.name);
        // A bad record leaves both size and pixels alone, unlike a good picture sent to a stopped
        // window, which still changes the size.
        EXPECT_FALSE(c.CopyImageToChannel(k.image));
        EXPECT_EQ(c.Width(), 352);
        EXPECT_EQ(c.bitmap.pixel(10, 10), kBlue.rgb());
    }
    // A time that is no number is kept as 0.
    DEVICE_IMAGE nan = MakeDeviceImage(SolidPicture(352, 240, kRed), 0, 0, 0, std::numeric_limits<double>::quiet_NaN());
    // The picture itself is accepted. Converting NaN to an integer is undefined in C++, so it has
    // to be caught before the cast.
    EXPECT_TRUE(c.CopyImageToChannel(nan));
    EXPECT_EQ(c.pictureTime, 0u);
}

TEST(ChannelCanvas, DigitalZoomStretchesTheSourceRectangle) {
    CChannelCanvas c;
    c.SetChannelStatus(STATUS_WAIT);
    c.zoom = true;
    // The rate is a percentage: 200 shows 704 * 100 / 200 = 352 columns and 240 rows, taken from
    // the middle at ((704 - 352) / 2, (480 - 240) / 2) = (176, 120).
    c.zoomRate = 200;
    // Each pixel's colour encodes its position, so an output pixel tells which source pixel it
    // came from.
    const QImage picture = PositionPicture(704, 480);
    ASSERT_TRUE(c.CopyImageToChannel(MakeDeviceImage(picture)));
    // 352 x 240 from (176, 120), doubled over the whole bitmap.
    EXPECT_EQ(c.bitmap.pixel(0, 0), PositionColor(176, 120));
    // The last column reads 176 + 703 / 2 = 527 and the last row 120 + 479 / 2 = 359, both with
    // integer division.
    EXPECT_EQ(c.bitmap.pixel(703, 479), PositionColor(527, 359));
    EXPECT_EQ(c.bitmap.pixel(352, 240), PositionColor(352, 240));

    // Zoomed pictures go into a bitmap of the window's own, reused while
    // the size stays.
    const uchar* bits = c.bitmap.constBits();
    // The position is a percentage of the free distance: 100 puts the rectangle at the right end,
    // 704 - 352 = 352, and 0 puts it at the top.
    c.zoomX = 100;
    c.zoomY = 0;
    ASSERT_TRUE(c.CopyImageToChannel(MakeDeviceImage(picture)));
    EXPECT_EQ(c.bitmap.pixel(0, 0), PositionColor(352, 0));
    // The same address means the bitmap was reused and not allocated again for the second picture.
    EXPECT_EQ(c.bitmap.constBits(), bits);
    EXPECT_EQ(picture.pixel(0, 0), PositionColor(0, 0));

    // Turning the zoom on after a shared picture never writes into it.
    CChannelCanvas shared;
    shared.SetChannelStatus(STATUS_WAIT);
    ASSERT_TRUE(shared.CopyImageToChannel(MakeDeviceImage(picture)));
    shared.zoom = true;
    shared.zoomRate = 400;
    ASSERT_TRUE(shared.CopyImageToChannel(MakeDeviceImage(picture)));
    EXPECT_NE(shared.bitmap.constBits(), picture.constBits());
    EXPECT_EQ(picture.pixel(0, 0), PositionColor(0, 0));
}

TEST(ChannelCanvas, AWindowWaitingAgainShowsTroubleItAlreadyKnew) {
    CChannelCanvas c;
    c.SetChannelStatus(STATUS_WAIT);
    // A camera in trouble will send no picture, so its status alone takes the window from waiting
    // to playing.
    EXPECT_TRUE(c.SetCameraStatus(CAMERA_STATUS_NOSIGNAL, 0));
    EXPECT_EQ(c.windowState, STATUS_PLAY);
    // Waiting again (the camera reconnected) with the same state: "No
    // Signal" shows at once instead of "Waiting ...".
    EXPECT_TRUE(c.SetChannelStatus(STATUS_WAIT));
    // The camera status is the same as before, yet the call returns true, because the window state
    // changes and the window must be repainted.
    EXPECT_TRUE(c.SetCameraStatus(CAMERA_STATUS_NOSIGNAL, 0));
    EXPECT_EQ(c.windowState, STATUS_PLAY);
    const QImage shown = Compose(c, 320, 240, true, true);
    EXPECT_GT(CountPixels(shown, shown.rect(), Is(kWhite)), 20);
    EXPECT_FALSE(c.SetCameraStatus(CAMERA_STATUS_NOSIGNAL, 0)) << "playing and unchanged: nothing to repaint";
}

TEST(ChannelCanvas, CameraStatusAndStopRules) {
    CChannelCanvas c;
    c.SetChannelStatus(STATUS_WAIT);
    // Counts as a change because a new canvas starts with its camera disabled.
    EXPECT_TRUE(c.SetCameraStatus(CAMERA_STATUS_NORMAL, 0));
    EXPECT_EQ(c.windowState, STATUS_WAIT);  // a normal camera keeps waiting for its picture
    EXPECT_FALSE(c.SetCameraStatus(CAMERA_STATUS_NORMAL, 0));
    // The second argument is compared too: the status is the same, but going from 0 to 1 is
    // reported as a change.
    EXPECT_TRUE(c.SetCameraStatus(CAMERA_STATUS_NORMAL, 1));
    EXPECT_TRUE(c.SetCameraStatus(CAMERA_STATUS_CONNECTION, 1));
    EXPECT_EQ(c.windowState, STATUS_PLAY);

    // "Connecting..." in red replaces "Waiting ..." at once.
    const QImage shown = Compose(c, 320, 240, true, true);
    EXPECT_GT(CountPixels(shown, shown.rect(), Is(kRed)), 20);

    // Stopping blanks the window and forgets what the camera reported.
    ASSERT_TRUE(c.CopyImageToChannel(MakeDeviceImage(SolidPicture(320, 240, kBlue), CAMERA_EVENT_FLAG_MOTION)));
    FLOW_COUNTING_INFO flow{};
    flow.Camera = 3;
    flow.Count = 1;
    c.StoreFlowCounting(flow);
    LINE_CROSSING_INFO line{};
    line.Camera = 3;
    line.duration = 9;
    c.StoreLineCrossing(line, 10);
    EXPECT_TRUE(c.SetChannelStatus(STATUS_STOP));
    // The status goes to normal, not back to the disabled state of a new canvas.
    EXPECT_EQ(c.cameraStatus, CAMERA_STATUS_NORMAL);
    EXPECT_EQ(c.eventFlags, 0);
    EXPECT_EQ(c.flowCounting.Count, 0);
    EXPECT_EQ(c.lineCrossing.duration, 0);
    EXPECT_EQ(c.Width(), 320);
    // The bitmap keeps its size and each of its pixels turns black.
    EXPECT_EQ(CountPixels(c.bitmap, c.bitmap.rect(), Is(Qt::black)), 320 * 240);
}

TEST(ChannelCanvas, StatusTextsAndUnknownStatuses) {
    struct Case {
        const char* name;
        int32_t state;
        int32_t status;
        QColor text;
    };
    const QColor gray(115, 113, 115);
    for (const Case& k : std::vector<Case>{{"stop", STATUS_STOP, CAMERA_STATUS_NORMAL, gray},
                                           {"waiting", STATUS_WAIT, CAMERA_STATUS_NORMAL, gray},
                                           {"no signal", STATUS_PLAY, CAMERA_STATUS_NOSIGNAL, kWhite},
                                           {"disabled", STATUS_PLAY, CAMERA_STATUS_DISABLE, gray},
                                           {"authentication", STATUS_PLAY, CAMERA_STATUS_AUTHENTICATE_FAIL, kRed},
                                           {"resolution", STATUS_PLAY, CAMERA_STATUS_RESOLUTION_FAIL, kRed}}) {
        SCOPED_TRACE(k.name);
        CChannelCanvas c;
        // The states are set directly, without the rules of the setters, so each combination can
        // be drawn on its own.
        c.windowState = k.state;
        c.cameraStatus = k.status;
        const QImage shown = Compose(c, 320, 240, true, true, 0, kBlue);
        EXPECT_EQ(CountPixels(shown, shown.rect(), Is(kBlue)), 0);  // the black fill covers all
        // Smoothed glyph edges take mixed colours, so the check asks for a minimum of pure text
        // pixels and not an exact number.
        EXPECT_GT(CountPixels(shown, shown.rect(), Is(k.text)), 20);
    }

    // A failure without text is the black fill alone.
    CChannelCanvas failed;
    failed.windowState = STATUS_PLAY;
    failed.cameraStatus = CAMERA_STATUS_FAILED;
    QImage shown = Compose(failed, 320, 240, true, true, 0, kBlue);
    EXPECT_EQ(CountPixels(shown, shown.rect(), Is(Qt::black)), 320 * 240);

    // A status the view does not know leaves the target and still names the
    // camera.
    CChannelCanvas odd;
    odd.windowState = STATUS_PLAY;
    // With an unknown status neither the picture nor the black fill is drawn, so the blue
    // background stays below the name.
    odd.cameraStatus = 8;
    odd.featureFlags = IMAGE_SHOW_CAMERA_NAME;
    odd.cameraName = "Gate";
    shown = Compose(odd, 320, 240, true, true, 0, kBlue);
    EXPECT_GT(CountPixels(shown, QRect(0, 0, 100, 30), Is(kOsdGreen)), 10);
    // The area starts at y 40, clear of the name at the top, and each of its pixels must still be
    // blue.
    EXPECT_EQ(CountPixels(shown, QRect(0, 40, 320, 200), Is(kBlue)), 320 * 200);
}

TEST(ChannelCanvas, EventMarksFollowFlagsMarkAndSwitches) {
    // Bands of the marks on a 320 x 240 target: "Motion" from y 24, "Masking"
    // from y 48, each 24 pixels high.
    const QRect motionBand(0, 24, 120, 24);
    const QRect maskBand(0, 48, 120, 24);
    struct Case {
        const char* name;
        int flags;
        int mark;
        bool osd;
        bool frame;
        bool motionText;
        bool maskText;
        bool framed;
    };
    // "Motion" needs its flag, the mark and the OSD; "Masking" needs only its flag and shows even
    // with the OSD off. The frame follows the frame switch and appears for masking or for marked
    // motion, whatever the OSD setting.
    const std::vector<Case> cases = {
        {"motion flag and mark", CAMERA_EVENT_FLAG_MOTION, 1, true, true, true, false, true},
        {"motion flag without mark", CAMERA_EVENT_FLAG_MOTION, 0, true, true, false, false, false},
        {"mark without motion flag", 0, 1, true, true, false, false, false},
        {"motion with the OSD off", CAMERA_EVENT_FLAG_MOTION, 1, false, true, false, false, true},
        {"motion with frames off", CAMERA_EVENT_FLAG_MOTION, 1, true, false, true, false, false},
        {"masking with the OSD off", CAMERA_EVENT_FLAG_MASK, 0, false, true, false, true, true},
        {"masking with frames off", CAMERA_EVENT_FLAG_MASK, 0, false, false, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CChannelCanvas c = PlayingCanvas(SolidPicture(320, 240, kBlue), k.flags);
        // The mark belongs to the window, while the flags came with the picture; motion shows only
        // when both are set.
        c.motionMark = k.mark;
        c.cameraStatus = CAMERA_STATUS_NORMAL;
        c.borderColor = 0x0000FF00;  // green frame
        const QImage shown = Compose(c, 320, 240, k.osd, k.frame);
        // Comparing the count with the expected boolean checks both ways: the text must be there
        // when true and absent when false.
        EXPECT_EQ(CountPixels(shown, motionBand, Is(kRed)) > 10, k.motionText);
        EXPECT_EQ(CountPixels(shown, maskBand, Is(kWhite)) > 10, k.maskText);
        // (2, 120) lies on the left edge below both text bands, so only the frame can colour it.
        EXPECT_EQ(shown.pixel(2, 120) == QColor(0, 255, 0).rgb(), k.framed);
    }
}

TEST(ChannelCanvas, RecordingDotSitsInTheTopRightBox) {
    struct Case {
        int status;
        QColor dot;
    };
    for (const Case& k : std::vector<Case>{{CAMERA_RECORD_NO_RECORD, QColor(128, 128, 128)},
                                           {CAMERA_RECORD_FULL_RECORD, QColor(255, 128, 64)},
                                           {CAMERA_RECORD_EVENT_NO_RECORD, QColor(0, 255, 0)},
                                           {CAMERA_RECORD_EVENT_RECORD, QColor(255, 0, 0)}}) {
        SCOPED_TRACE(k.status);
        CChannelCanvas c = PlayingCanvas(SolidPicture(320, 240, kBlue), 0, 0, k.status);
        c.cameraStatus = CAMERA_STATUS_NORMAL;
        const QImage shown = Compose(c, 320, 240, true, true);
        // s = 1, r = 5: the box x 293..315, y 5..27.
        EXPECT_EQ(shown.pixel(304, 16), k.dot.rgb());
        for (const QPoint outside : {QPoint(291, 16), QPoint(317, 16), QPoint(304, 3), QPoint(304, 29)}) {
            EXPECT_EQ(shown.pixel(outside), kBlue.rgb()) << outside.x() << "," << outside.y();
        }
        // With the OSD off the dot goes too, so all 900 pixels of the corner keep the picture's
        // colour.
        EXPECT_EQ(CountPixels(Compose(c, 320, 240, false, true), QRect(290, 0, 30, 30), Is(kBlue)), 30 * 30);
    }
    // No dot for a camera without recording support or an unknown value.
    for (int status : {0, 5}) {
        CChannelCanvas c = PlayingCanvas(SolidPicture(320, 240, kBlue), 0, 0, status);
        c.cameraStatus = CAMERA_STATUS_NORMAL;
        EXPECT_EQ(CountPixels(Compose(c, 320, 240, true, true), QRect(290, 0, 30, 30), Is(kBlue)), 30 * 30);
    }
}

TEST(ChannelCanvas, TimeStampAndNameFollowTheirFlagsAndTheOsd) {
    CChannelCanvas c = PlayingCanvas(SolidPicture(704, 480, kBlue), 0,
                                     IMAGE_DRAW_TIME | IMAGE_SHOW_CAMERA_NAME | IMAGE_FEATURE_LOCAL_TIMESTAMP);
    c.cameraStatus = CAMERA_STATUS_NORMAL;
    c.cameraName = "Lobby";
    // The stamp is looked for at the lower right and the name at the upper left. Counting the OSD
    // colour keeps the test independent of the time zone and font.
    const QRect stampArea(400, 400, 304, 80);
    const QRect nameArea(0, 0, 200, 60);
    QImage shown = Compose(c, 704, 480, true, true);
    EXPECT_GT(CountPixels(shown, stampArea, Is(kOsdGreen)), 20);
    EXPECT_GT(CountPixels(shown, nameArea, Is(kOsdGreen)), 20);
    shown = Compose(c, 704, 480, false, true);
    // Turning the OSD off hides both texts although their flags are still set.
    EXPECT_EQ(CountPixels(shown, shown.rect(), Is(kOsdGreen)), 0);
    // The flags are read at drawing time, so clearing them works without a new picture.
    c.featureFlags = 0;
    shown = Compose(c, 704, 480, true, true);
    EXPECT_EQ(CountPixels(shown, shown.rect(), Is(kOsdGreen)), 0);
}

TEST(ChannelCanvas, AnalyticsDrawingsAndLineCrossingExpiry) {
    CChannelCanvas c = PlayingCanvas(SolidPicture(320, 240, kBlue));
    c.cameraStatus = CAMERA_STATUS_NORMAL;
    FLOW_COUNTING_INFO flow{};
    flow.Camera = 0;
    flow.Count = 1;
    // This is the vertical line of the geometry tests, x 100 from y 10 to 100. Picture and target
    // are both 320 x 240, so the tips land unscaled at (76, 55) and (124, 55).
    flow.ref_line[0] = {ORI_TWO_WAY, 100, 10, 100, 100, 0, 0, 0, -1, -1};
    c.StoreFlowCounting(flow);

    // Nothing while the analytics switch is off.
    QImage shown = Compose(c, 320, 240, true, true);
    EXPECT_EQ(shown.pixel(76, 55), kBlue.rgb());
    c.analytics = true;
    shown = Compose(c, 320, 240, true, true);
    EXPECT_EQ(shown.pixel(76, 55), kRed.rgb());     // the negative arrow's tip
    EXPECT_EQ(shown.pixel(124, 55), kYellow.rgb());  // the positive arrow's tip
    EXPECT_EQ(shown.pixel(100, 50), qRgb(0, 0, 0));  // the line in its own colour

    flow.ref_line[0].ori = ORI_POSITIVE;
    c.StoreFlowCounting(flow);
    shown = Compose(c, 320, 240, true, true);
    // The new record replaces the old one, so the negative arrow is gone and the positive one
    // stays.
    EXPECT_EQ(shown.pixel(76, 55), kBlue.rgb());
    EXPECT_EQ(shown.pixel(124, 55), kYellow.rgb());

    // Records of no camera are ignored.
    flow.Camera = 64;
    // Camera 64 is just past the last valid index, so this orientation must not reach the stored
    // record.
    flow.ref_line[0].ori = ORI_NEGATIVE;
    c.StoreFlowCounting(flow);
    EXPECT_EQ(c.flowCounting.ref_line[0].ori, ORI_POSITIVE);

    // Clears the flow lines so that their arrows cannot be mistaken for those of the line
    // crossing.
    c.flowCounting = {};
    LINE_CROSSING_INFO line{};
    line.Camera = 0;
    // The duration is in seconds, while ticks are milliseconds: 5 means the line is shown up to
    // and including 5000 ticks.
    line.duration = 5;
    line.start_line_ori = ORI_TWO_WAY;
    line.start_line_start_x = 200;
    line.start_line_start_y = 10;
    line.start_line_end_x = 200;
    line.start_line_end_y = 100;
    // The finish line is flat at y 200 with its middle at x (10 + 300) / 2 = 155, so the negative
    // tip is at (155, 224).
    line.finish_line_ori = ORI_NEGATIVE;
    line.finish_line_start_x = 10;
    line.finish_line_start_y = 200;
    line.finish_line_end_x = 300;
    line.finish_line_end_y = 200;
    const uint32_t stored = 0xFFFFF000;  // the tick count wraps while the line shows
    c.StoreLineCrossing(line, stored);
    // 0xFFFFF000 is 4096 below the wrap, so adding 5000 gives 904. The unsigned difference of the
    // two is still 5000, whereas comparing the tick values directly would go wrong here.
    shown = Compose(c, 320, 240, true, true, stored + 5000);
    // The start line is at x 200, so the first tip is at 200 - 24 = 176 and a second one would be
    // at 224. The colour follows the line here, yellow for start and red for finish, and not the
    // direction as in flow counting.
    EXPECT_EQ(shown.pixel(176, 55), kYellow.rgb());  // only the first arrow of a two-way line
    EXPECT_EQ(shown.pixel(224, 55), kBlue.rgb());
    EXPECT_EQ(shown.pixel(155, 224), kRed.rgb());    // the finish line's arrow
    // One tick later both lines are gone, with no call needed to remove them.
    shown = Compose(c, 320, 240, true, true, stored + 5001);
    EXPECT_EQ(shown.pixel(176, 55), kBlue.rgb());
    EXPECT_EQ(shown.pixel(155, 224), kBlue.rgb());

    MISSING_OBJECT_INFO missing{};
    missing.Camera = 0;
    missing.Count = 100;  // more than the record holds: capped
    missing.object[0] = {20, 20, 40, 40};
    c.StoreMissingObjects(missing);
    // The cap protects later loops over the record, whose array holds 8 objects.
    EXPECT_EQ(c.missingObjects.Count, 8);
    shown = Compose(c, 320, 240, true, true, stored + 9000);
    // The outline has two colours: its top row at y 20 is red and the row beneath it yellow.
    EXPECT_EQ(shown.pixel(40, 20), kRed.rgb());
    EXPECT_EQ(shown.pixel(40, 21), kYellow.rgb());
}

TEST(OffscreenBitmap, FollowsThePictureSizeAndBlitsWholeOverWhole) {
    COffscreenBitmap b;
    EXPECT_EQ(b.width(), 320);
    EXPECT_EQ(b.height(), 240);

    const QImage big = PositionPicture(704, 480);
    b.CopyFrom(MakeDeviceImage(big));
    EXPECT_EQ(b.width(), 704);
    EXPECT_EQ(b.height(), 480);
    EXPECT_EQ(b.bitmap().pixel(703, 479), PositionColor(703, 479));

    // Kept to show that a picture of the same size is copied into the existing memory.
    const uchar* bits = b.bitmap().constBits();
    b.CopyFrom(MakeDeviceImage(PositionPicture(704, 480)));
    EXPECT_EQ(b.bitmap().constBits(), bits);  // same size: no new bitmap

    b.CopyFrom(MakeDeviceImage(PositionPicture(352, 240)));
    EXPECT_EQ(b.width(), 352);  // it shrinks too
    EXPECT_EQ(b.height(), 240);
    b.CopyFrom(MakeDeviceImage(PositionPicture(352, 288)));
    EXPECT_EQ(b.height(), 288);  // one dimension is enough

    // The target is exactly half of 352 x 288, so pixel (175, 143) must come from (350, 286).
    QImage target(176, 144, QImage::Format_RGB32);
    target.fill(Qt::white);
    b.BlitTo(target);
    EXPECT_EQ(target.pixel(0, 0), PositionColor(0, 0));
    EXPECT_EQ(target.pixel(175, 143), PositionColor(350, 286));
    // This image is left unfilled on purpose of the check: a full blit of equal size has to write
    // its last pixel as well.
    QImage same(352, 288, QImage::Format_RGB32);
    b.BlitTo(same);
    EXPECT_EQ(same.pixel(351, 287), PositionColor(351, 287));

    b.zoom = true;
    b.zoomRate = 200;
    b.CopyFrom(MakeDeviceImage(big));
    // The same centred zoom as in the canvas: half the width and height, starting at (176, 120).
    EXPECT_EQ(b.bitmap().pixel(0, 0), PositionColor(176, 120));
}
