/*
 * Checks the arithmetic of digital zoom without any widget. A geometry object holds the picture
 * size, the rate and the zoom rectangle, and the tests change it through rates, centres, drags and
 * resizes, then read the rectangle back in pixels. Centres are percentages of the picture, so they
 * are independent of its size. The free functions tested at the end turn press and release times,
 * list positions and pointer percentages into zoom steps and pans.
 */
#include <gtest/gtest.h>

#include "qenodvr-client/libqenodvr/ZoomGeometry.h"

using qenodvr::ZoomGeometry;
namespace dz = qenodvr::digital_zoom;

namespace {

// A 320 x 240 picture with a 65 x 65 rectangle at 16, 16, which stays that size until the first
// accepted rate.
ZoomGeometry Overview() { return ZoomGeometry(320, 240, 16, 16, 65, 65); }

}  // namespace

TEST(ZoomGeometry, RatesSizeTheRectangleAndCentreIt) {
    struct Case {
        int rate;
        int width, height, left, top;
    } cases[] = {
        {240, 133, 100, 94, 70},   // 320/2.4 truncated
        {1600, 20, 15, 150, 113},  // smallest
        {200, 160, 120, 80, 60},   //
        {125, 256, 192, 32, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ZoomGeometry g = Overview();
        ASSERT_TRUE(g.SetRate(c.rate));
        EXPECT_EQ(g.Width(), c.width);
        EXPECT_EQ(g.Height(), c.height);
        EXPECT_EQ(g.Left(), c.left);
        EXPECT_EQ(g.Top(), c.top);
    }

    ZoomGeometry whole = Overview();
    // A new geometry already stands at 100 and refuses that rate, so another one has to be set
    // before 100 can be accepted.
    ASSERT_TRUE(whole.SetRate(200));
    ASSERT_TRUE(whole.SetRate(100));
    EXPECT_EQ(whole.Width(), 320);
    EXPECT_EQ(whole.Height(), 240);
    whole.MoveRect(50, 50);
    EXPECT_EQ(whole.Left(), 0) << "the whole picture cannot move";
    EXPECT_EQ(whole.Top(), 0);
}

TEST(ZoomGeometry, OtherRatesAndTheCurrentOneChangeNothing) {
    ZoomGeometry g = Overview();
    // 100 is refused as the current rate; the others are not accepted rates, even 400 and 500,
    // which lie between accepted ones.
    for (int rate : {100, 400, 500, 0, -200, 1700}) {
        EXPECT_FALSE(g.SetRate(rate)) << rate;
    }
    EXPECT_EQ(g.Width(), 65) << "the designed size stays until a rate applies";
    ASSERT_TRUE(g.SetRate(450));
    const int width = g.Width();
    EXPECT_FALSE(g.SetRate(450));
    EXPECT_EQ(g.Width(), width);
}

TEST(ZoomGeometry, TheStoredCentreStaysWhileTheRectangleStopsAtTheEdge) {
    ZoomGeometry g = Overview();
    ASSERT_TRUE(g.SetRate(200));
    // The asked centre is the corner, but half of the 160 pixel width is 80, or 25% of 320, which
    // is the nearest the real centre can come. The asked value is kept separately, so a later rate
    // can use it.
    g.SetCenter(0, 0);
    EXPECT_EQ(g.Left(), 0);
    EXPECT_EQ(g.Top(), 0);
    float x = -1, y = -1;
    g.GetCenter(&x, &y);
    EXPECT_FLOAT_EQ(x, 25.0f);
    EXPECT_FLOAT_EQ(y, 25.0f);
    EXPECT_FLOAT_EQ(g.StoredCenterX(), 0.0f);
    EXPECT_FLOAT_EQ(g.StoredCenterY(), 0.0f);

    // A smaller rectangle moves closer to the asked point.
    ASSERT_TRUE(g.SetRate(1600));
    EXPECT_EQ(g.Left(), 0);
    // Either output may be null when one axis is enough. Half of the 20 pixel width is 10 pixels,
    // or 3.125%.
    g.GetCenter(&x, nullptr);
    EXPECT_FLOAT_EQ(x, 10.0f / 320 * 100);
}

TEST(ZoomGeometry, DragsShiftByThePointersTravelAndStopFlushWithEachEdge) {
    ZoomGeometry g = Overview();
    ASSERT_TRUE(g.SetRate(200));  // 160 x 120 at 80, 60
    EXPECT_FALSE(g.Move(5, 5)) << "no drag without a press";
    g.Press(10, 10);
    // The pointer travelled 20 and 5 from the press, so 80, 60 becomes 100, 65.
    ASSERT_TRUE(g.Move(30, 15));
    EXPECT_EQ(g.Left(), 100);
    EXPECT_EQ(g.Top(), 65);
    // Positions are relative to the rectangle, which moved with the pointer.
    ASSERT_TRUE(g.Move(10 + 1000, 10 + 1000));
    EXPECT_EQ(g.Left(), 160);
    EXPECT_EQ(g.Top(), 120);
    float x = 0, y = 0;
    g.GetCenter(&x, &y);
    EXPECT_FLOAT_EQ(g.StoredCenterX(), x) << "a drag stores where the rectangle stands";
    EXPECT_FLOAT_EQ(g.StoredCenterY(), y);
    ASSERT_TRUE(g.Move(10 - 1000, 10 - 1000));
    EXPECT_EQ(g.Left(), 0);
    EXPECT_EQ(g.Top(), 0);
    g.Release();
    EXPECT_FALSE(g.Move(50, 50));
}

TEST(ZoomGeometry, AResizeKeepsThePlaceAndTheRate) {
    ZoomGeometry g = Overview();
    ASSERT_TRUE(g.SetRate(200));
    g.MoveRect(150, 100);
    g.Resize(640, 480);
    EXPECT_EQ(g.Width(), 320);
    EXPECT_EQ(g.Height(), 240);
    EXPECT_EQ(g.Left(), 150);
    EXPECT_EQ(g.Top(), 100);
    // At rate 200 the rectangle is now 100 x 50, so the old left edge of 150 is pulled back to 200
    // - 100 = 100 and the top from 100 to 50.
    g.Resize(200, 100);
    EXPECT_EQ(g.Left(), 100) << "kept inside the smaller picture";
    EXPECT_EQ(g.Top(), 50);
}

TEST(DigitalZoomSteps, ClicksStepAndDragsPanByTheTimeHeld) {
    struct Case {
        std::uint32_t press, release;
        dz::ReleaseAction action;
    } cases[] = {
        {1000, 1399, dz::ReleaseAction::kStep},
        {1000, 1400, dz::ReleaseAction::kNone},
        {1000, 1401, dz::ReleaseAction::kPan},
        {0, 100, dz::ReleaseAction::kNone},                // no press yet
        {0xFFFFFF00u, 0x00000010u, dz::ReleaseAction::kStep},  // the tick count wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release - c.press);
        EXPECT_EQ(dz::ActionAtRelease(c.press, c.release), c.action);
    }
    EXPECT_TRUE(dz::StepStillDue(1000, 1599));
    EXPECT_FALSE(dz::StepStillDue(1000, 1600));
    EXPECT_FALSE(dz::StepStillDue(0, 10));
}

TEST(DigitalZoomSteps, NoStepPastEitherEndOfTheList) {
    EXPECT_EQ(dz::StepItem(0, true), 1);
    EXPECT_EQ(dz::StepItem(5, false), 4);
    EXPECT_EQ(dz::StepItem(15, true), std::nullopt) << "1600% is the last";
    EXPECT_EQ(dz::StepItem(0, false), std::nullopt) << "100% is the first";
    EXPECT_EQ(dz::RateFromText("1600%"), 1600);
    EXPECT_EQ(dz::RateFromText(dz::kRateItems[5]), 250);
    // Text without digits gives 0, which SetRate refuses.
    EXPECT_EQ(dz::RateFromText("%"), 0);
}

TEST(DigitalZoomSteps, ADragMovesTheCentreAwayFromTheReleaseClampedToThePicture) {
    struct Case {
        float press, release, centre;
    } cases[] = {
        {50, 40, 60},    // ended left of the press: the centre goes right
        {50, 60.4f, 40}, // distance rounded
        {50, 50, 50},
        {90, 60, 100},   // past the edge
        {10, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.press << " -> " << c.release);
        EXPECT_FLOAT_EQ(dz::PanAxis(c.press, c.release), c.centre);
    }
}
