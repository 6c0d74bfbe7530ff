// The digital-zoom overview and the motion area editor as widgets.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include "DvrServer.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "support/WaitFor.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"

namespace {

// The two fills meet at width / 2, and the second takes width - width / 2, so an odd width leaves
// no gap. That matters because a new QImage holds uninitialised pixels. At width 704 the blue
// starts at column 352.
QImage Halves(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter p(&picture);
    p.fillRect(0, 0, width / 2, height, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return picture;
}

// Saves a grab of the widget when the screenshot script asks for one.
void SaveShot(QWidget& widget, const char* name) {
    // An unset or empty variable returns here, so an ordinary test run writes nothing to disk.
    const QByteArray folder = qgetenv("SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    // Saving does not create missing folders, so the path is made first. The image format follows
    // from the suffix in name.
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

}  // namespace

TEST(DigitalZoomFrame, LargePicturesShrinkWithoutBlendingSmallOnesGoTopLeft) {
    TFRAME_DigitalZoom frame;
    frame.show();
    frame.DrawImage(Halves(704, 480));
    const QImage& shown = frame.Picture();
    ASSERT_EQ(shown.size(), QSize(320, 240));
    // Column 160 maps back to 160 * 704 / 320 = 352, the first blue source column, and 159 maps to
    // about 349.8, still red. Pure colours on both sides show that the edge was not smoothed.
    EXPECT_EQ(shown.pixel(159, 100), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(160, 100), qRgb(0, 0, 255));

    // Lines of one pixel: every drawn pixel is one of the two colours.
    QImage lines(704, 480, QImage::Format_RGB32);
    // The colour depends on x + y, so direct neighbours differ across and down, and averaging them
    // would give a grey that matches neither colour below.
    for (int x = 0; x < 704; ++x) {
        for (int y = 0; y < 480; ++y) lines.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    frame.DrawImage(lines);
    for (int x = 0; x < 320; x += 7) {
        const QRgb p = frame.Picture().pixel(x, 77);
        EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x;
    }

    QImage small(176, 120, QImage::Format_RGB32);
    small.fill(Qt::green);
    // Puts known colours back over the line pattern, so that the pixels outside the small picture
    // can be told apart afterwards.
    frame.DrawImage(Halves(704, 480));
    frame.DrawImage(small);
    // This is the last pixel of the 176 x 120 picture, so it was copied at its own size. The next
    // two points lie outside it, one in each half of the earlier picture.
    EXPECT_EQ(frame.Picture().pixel(175, 119), qRgb(0, 255, 0));
    EXPECT_EQ(frame.Picture().pixel(150, 130), qRgb(255, 0, 0)) << "the rest keeps what was there";
    EXPECT_EQ(frame.Picture().pixel(200, 200), qRgb(0, 0, 255));
}

TEST(DigitalZoomFrame, TheRectangleIsDraggedByTheMouseAndOutlinedInRed) {
    TFRAME_DigitalZoom frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.Geometry().Width(), 320) << "the first resize applies the rate";
    ASSERT_TRUE(frame.SetZoomRate(200));
    // A rate of 200 halves both sides of the 320 x 240 view to 160 x 120, centred at (320 - 160) /
    // 2 = 80 and (240 - 120) / 2 = 60.
    EXPECT_EQ(frame.Shape1->geometry(), QRect(80, 60, 160, 120));

    QImage white(320, 240, QImage::Format_RGB32);
    white.fill(Qt::white);
    frame.DrawImage(white);
    const QImage painted = frame.Image1->grab().toImage();
    EXPECT_EQ(painted.pixel(81, 100), qRgb(255, 0, 0)) << "the outline";
    // The tooltip colour depends on the platform's palette, so it is read at run time rather than
    // written as a constant.
    const QColor fill = QToolTip::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(QColor(painted.pixel(150, 100)).rgb(), fill.rgb()) << "the fill masks the picture";
    EXPECT_EQ(painted.pixel(10, 10), qRgb(255, 255, 255));

    // Mouse positions are relative to Shape1. Going from (10, 10) to (40, 25) shifts the rectangle
    // by (30, 15), from (80, 60) to (110, 75).
    QTest::mousePress(frame.Shape1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(frame.m_Dragging);
    QTest::mouseMove(frame.Shape1, QPoint(40, 25));
    EXPECT_EQ(frame.Shape1->pos(), QPoint(110, 75));
    QTest::mouseRelease(frame.Shape1, Qt::LeftButton, {}, QPoint(40, 25));
    EXPECT_FALSE(frame.m_Dragging);
    float x = 0, y = 0;
    frame.GetZoomCenter(&x, &y);
    // The centre is given in percent of the view: 110 + 160 / 2 = 190 of 320 is 59.375, and 75 +
    // 120 / 2 = 135 of 240 is 56.25.
    EXPECT_FLOAT_EQ(x, 190.0f / 320 * 100);
    EXPECT_FLOAT_EQ(y, 135.0f / 240 * 100);

    // An owner that follows the drag takes over the move.
    int followed = 0;
    frame.OnShape1MouseMove = [&](QObject*, Qt::KeyboardModifiers, int mx, int my) {
        if (!frame.m_Dragging) return;
        frame.Shape1MouseMove(mx, my);
        ++followed;
    };
    QTest::mouseMove(frame.Shape1, QPoint(5, 5));
    EXPECT_EQ(followed, 0) << "no drag";
    frame.Shape1MouseDown(0, 0);
    // Unclamped, this would put the rectangle at (110 - 500, 75 - 500).
    frame.Shape1MouseMove(-500, -500);
    EXPECT_EQ(frame.Shape1->pos(), QPoint(0, 0)) << "flush with the edges";
}

TEST(MotionSetupFrame, PaintsMarksOverThePictureByDrag) {
    TFMotionSetup frame;
    QImage picture(352, 240, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 40));
    frame.SetPreviewImage(picture);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.SetDrawMode(true);
    QTest::mousePress(frame.IMAGE_PreviewWindow, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(frame.IMAGE_PreviewWindow, QPoint(20, 10));
    // Ten hex digits make one row of 40 cells, the high bit leftmost, and a cell is 8 x 8 pixels.
    // The drag spans columns 0 to 2 and rows 0 to 1, so both rows start with binary 1110, or E.
    EXPECT_EQ(frame.GetMaskText().substr(0, 20), "E000000000E000000000");
    // Moving back shrinks the area to the starting cell: a drag marks the rectangle between press
    // and pointer, not the trail of the mouse.
    QTest::mouseMove(frame.IMAGE_PreviewWindow, QPoint(5, 5));
    EXPECT_EQ(frame.GetMaskText().substr(0, 20), "80000000000000000000");
    QTest::mouseMove(frame.IMAGE_PreviewWindow, QPoint(100, 60));
    QTest::mouseRelease(frame.IMAGE_PreviewWindow, Qt::LeftButton, {}, QPoint(100, 60));

    // A right press paints nothing.
    const std::string before = frame.GetMaskText();
    // These cells are still unmarked, so any painting here would change the mask text.
    QTest::mousePress(frame.IMAGE_PreviewWindow, Qt::RightButton, {}, QPoint(300, 200));
    QTest::mouseMove(frame.IMAGE_PreviewWindow, QPoint(310, 230));
    QTest::mouseRelease(frame.IMAGE_PreviewWindow, Qt::RightButton, {}, QPoint(310, 230));
    EXPECT_EQ(frame.GetMaskText(), before);

    const QImage& canvas = frame.Canvas();
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0)) << "an X in a marked cell";
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(2, 5), qRgb(40, 90, 40)) << "the picture between the lines";
    EXPECT_EQ(canvas.pixel(300, 200), qRgb(40, 90, 40));
}

TEST(MotionSetupFrame, RestrictedUseShowsTheAllowedCellsInYellow) {
    TFMotionSetup frame;
    std::string left;
    // Five F digits allow the left 20 of 40 columns, pixels 0 to 159, in each of the 30 rows.
    for (int r = 0; r < 30; ++r) left += "FFFFF00000";
    frame.SetAllowedMaskText(left);
    frame.SetMaskText("80" + std::string(298, '0'));
    frame.show();
    EXPECT_EQ(frame.Canvas().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(frame.Canvas().pixel(8, 8), qRgb(255, 255, 0)) << "allowed, not marked";
    EXPECT_EQ(frame.Canvas().pixel(200, 8), qRgb(0, 0, 0)) << "outside the allowed area";
    // The mask text takes in the cells outside the allowed area too; the restriction shows only in
    // the drawing.
    frame.SetAll(true);
    EXPECT_EQ(frame.Canvas().pixel(200, 8), qRgb(0, 0, 0)) << "marked, but not drawn";
    EXPECT_EQ(frame.GetMaskText(), std::string(300, 'F'));
}

// The remote setup screens feed the editor from the snapshot frame: the
// camera's still pictures behind the area painted over them.
TEST(MotionSetupFrame, FollowsTheSnapshotFramesPicturesOfTheCamera) {
    dvrsim::DeviceState state;
    state.channels = 4;
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());
    platform::ManualClock clock;
    TFRAME_DvrSnapshot snapshots(nullptr, clock);
    snapshots.SelfPaint = false;
    TFMotionSetup editor;
    int pictures = 0;
    snapshots.OnReceiveImage = [&](QObject*, const QImage& picture) {
        editor.SetPreviewImage(picture);
        ++pictures;
    };
    // Both handlers are in place before the server and channel are set, so nothing those calls set
    // off can be missed.
    snapshots.OnLoad = [&](QObject*, int) { snapshots.Start(); };
    snapshots.SetServer("127.0.0.1", dvr.Port(), "admin", "admin");
    snapshots.SetChannel(1);
    editor.SetDrawMode(true);
    editor.SetMaskText(std::string(100, '0') + std::string(40, 'F') + std::string(160, '0'));
    editor.show();
    // Steps the manual clock by one interval; WaitFor then gives the picture real time to arrive
    // from the simulated recorder.
    clock.Advance(std::chrono::milliseconds(snapshots.Interval()));
    ASSERT_TRUE(velmora::test::WaitFor([&] { return pictures == 1; }));

    // The picture shows between the marks: not the black of no picture.
    int lit = 0;
    for (int x = 0; x < 320; x += 5) {
        for (int y = 130; y < 240; y += 5) lit += editor.Canvas().pixel(x, y) != qRgb(0, 0, 0);
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(editor.Canvas().pixel(0, 80), qRgb(255, 0, 0)) << "the marked rows' X";
    SaveShot(editor, "motion-editor.png");
}
