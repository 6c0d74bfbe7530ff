/*
 * Checks the layout arithmetic of the split views as plain functions, without a widget.
 * BuildScreenLayout() writes each window's rectangle as fractions of the control, and
 * HitTestWindow() and PlaceCell() turn these fractions into window numbers and pixels.
 * FitPicture() yields the same kind of rectangle for a zoomed picture, while the zoom source
 * functions choose the part of a frame to show. LayoutRect lists top, left, right, bottom, but
 * PixelRect lists x, y, width, height, so the tables must not be copied from one form to the
 * other.
 */
#include "tovik/view/ScreenLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovik::view;

namespace {

// Small enough to tell 0.6666667 from 0.66668, which both occur in mode 2 and differ by about
// 0.000013.
constexpr double kEps = 1e-6;

void ExpectRect(const LayoutRect& r, double top, double left, double right, double bottom) {
    EXPECT_NEAR(r.top, top, kEps);
    EXPECT_NEAR(r.left, left, kEps);
    EXPECT_NEAR(r.right, right, kEps);
    EXPECT_NEAR(r.bottom, bottom, kEps);
}

}  // namespace

TEST(ScreenLayout, WindowCountsAndResolutionClassesOfEveryMode) {
    struct Case {
        int mode;
        int windows;
        std::vector<int> resolution;  // per window; positions beyond stay 1
    };
    // An empty list means that the mode fills in no rectangle. Mode 9 still counts one window, so
    // a window count alone does not promise a layout.
    const std::vector<Case> cases = {
        {0, 1, {4}},
        {1, 4, {2, 2, 2, 2}},
        {2, 6, {2, 1, 1, 1, 1, 1}},
        {3, 8, {2, 0, 0, 0, 0, 0, 0, 0}},
        {4, 9, std::vector<int>(9, 1)},
        {5, 10, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {6, 13, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {7, 16, std::vector<int>(16, 0)},
        {8, 13, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {9, 1, {}},
        {10, 25, std::vector<int>(25, 0)},
        {11, 36, std::vector<int>(36, 0)},
        {12, 64, std::vector<int>(64, 0)},
        {13, 16, std::vector<int>(16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        EXPECT_EQ(SplitWindows(c.mode), c.windows);
        ScreenLayout layout;
        layout.rect.fill({0.5, 0.5, 0.5, 0.5});  // stale values must be cleared
        BuildScreenLayout(c.mode, layout);
        // Goes through all positions, not just those in use, because a layout object may be reused
        // after a mode with more windows.
        for (int pos = 0; pos < kWindowCount; ++pos) {
            const int expected = pos < static_cast<int>(c.resolution.size()) ? c.resolution[pos] : 1;
            EXPECT_EQ(layout.resolution[pos], expected) << "position " << pos;
            const LayoutRect& r = layout.rect[pos];
            const bool laidOut = pos < static_cast<int>(c.resolution.size());
            if (laidOut) {
                EXPECT_LT(r.left, r.right) << "position " << pos;
            } else {
                ExpectRect(r, 0, 0, 0, 0);
            }
        }
        // The entry set aside for the zoomed picture is left empty by every split mode.
        ExpectRect(layout.rect[kZoomEntry], 0, 0, 0, 0);
    }
    // Modes outside 0..13 have no windows, so a loop over the count does nothing.
    EXPECT_EQ(SplitWindows(-1), 0);
    EXPECT_EQ(SplitWindows(14), 0);
}

TEST(ScreenLayout, RectanglesOfTheIrregularModes) {
    struct Case {
        int mode;
        int pos;
        LayoutRect rect;  // top, left, right, bottom
    };
    // Mode 2 steps by 0.33334: 2 x 0.33334 = 0.66668 and 3 x 0.33334 = 1.00002, so its last column
    // and row end slightly past the control. Its large window ends at 0.6666667 instead.
    std::vector<Case> cases = {
        {2, 0, {0, 0, 0.6666667, 0.6666667}},
        {2, 1, {0, 0.66668, 1.00002, 0.33334}},
        {2, 5, {0.66668, 0.66668, 1.00002, 1.00002}},
        {3, 0, {0, 0, 0.75, 0.75}},
        {3, 3, {0.5, 0.75, 1.0, 0.75}},
        {3, 4, {0.75, 0, 0.25, 1.0}},
        {5, 0, {0, 0, 0.5, 0.5}},
        {5, 1, {0, 0.5, 1.0, 0.5}},
        {6, 1, {0, 0.5, 0.75, 0.25}},
        {6, 5, {0.5, 0, 0.25, 0.75}},
        {8, 0, {0.25, 0.25, 0.75, 0.75}},
        {8, 5, {0.25, 0, 0.25, 0.5}},
        {8, 6, {0.25, 0.75, 1.0, 0.5}},
        {8, 12, {0.75, 0.75, 1.0, 1.0}},
        {12, 63, {0.875, 0.875, 1.0, 1.0}},
    };
    // Mode 5: windows 2..5 are row 3 of the 4 x 4 grid, 6..9 row 4.
    for (int i = 0; i < 4; ++i) {
        // For i = 1 this is window 3 with columns 0.25 to 0.5 and rows 0.5 to 0.75; the next line
        // puts window 7 right below it.
        cases.push_back({5, 2 + i, {0.5, 0.25 * i, 0.25 * (i + 1), 0.75}});
        cases.push_back({5, 6 + i, {0.75, 0.25 * i, 0.25 * (i + 1), 1.0}});
    }
    // One object serves all cases, so each build has to overwrite what the previous mode left.
    ScreenLayout l;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " window " << c.pos);
        BuildScreenLayout(c.mode, l);
        ExpectRect(l.rect[c.pos], c.rect.top, c.rect.left, c.rect.right, c.rect.bottom);
    }
}

TEST(ScreenLayout, HitTestGivesSharedEdgesToTheLowerWindow) {
    ScreenLayout l;
    BuildScreenLayout(1, l);
    // An 800 x 600 control: the hit test works on 801 x 601.
    const int w = 801, h = 601;
    // Half of 801 is 400.5, so column 400 still belongs to the left window and 401 to the right
    // one. Rows work the same way: half of 601 is 300.5, which splits 300 from 301.
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 400, 10), 0);   // the edge between 0 and 1
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 401, 10), 1);
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 10, 300), 0);   // the edge between 0 and 2
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 10, 301), 2);
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 400, 300), 0);  // the corner of all four
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 799, 599), 3);
    // A point outside every window gives -1, on either side of the control.
    EXPECT_EQ(HitTestWindow(l, 4, w, h, 900, 10), -1);
    EXPECT_EQ(HitTestWindow(l, 4, w, h, -1, 10), -1);
    // Only the first `count` windows take part (the zoom mode counts one).
    EXPECT_EQ(HitTestWindow(l, 1, w, h, 401, 10), -1);
}

TEST(ScreenLayout, FitPictureCentresWhatIsSmallerAndFillsTheRest) {
    struct Case {
        const char* name;
        double a, b, c, d;
        bool full;
        LayoutRect expected;
    };
    // The numbers are the control's width and height, then the picture's. Each direction is
    // handled alone: a width of 400 in 800 leaves (800 - 400) / 2 = 200 pixels, or 0.25, on both
    // sides, while a height of 700 in 600 fills from 0 to 1. The last flag fills both directions
    // whatever the picture's size.
    const std::vector<Case> cases = {
        {"smaller both ways", 800, 600, 640, 480, false, {0.1, 0.1, 0.9, 0.9}},
        {"narrower only", 800, 600, 400, 700, false, {0, 0.25, 0.75, 1}},
        {"lower only", 800, 600, 900, 300, false, {0.25, 0, 1, 0.75}},
        {"larger both ways", 800, 600, 880, 600, false, {0, 0, 1, 1}},
        {"full index", 800, 600, 320, 240, true, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRect(FitPicture(c.a, c.b, c.c, c.d, c.full), c.expected.top, c.expected.left, c.expected.right,
                   c.expected.bottom);
    }
}

TEST(ScreenLayout, ZoomLevelsLabelsAndFullFlag) {
    const char* labels[] = {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "225%", "250%", "FULL"};
    // The last level is labelled FULL but still has a factor, 2.0.
    const double factors[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.0};
    for (int i = 0; i < kZoomLevelCount; ++i) {
        EXPECT_STREQ(ZoomLabel(i, false), labels[i]);
        EXPECT_DOUBLE_EQ(ZoomFactor(i), factors[i]);
        EXPECT_STREQ(ZoomLabel(i, true), "FULL");
    }
    // One direction is enough: 2.5 x 240 = 600 is far below 2000, but 800 covers the width of 600.
    EXPECT_TRUE(ZoomFillsControl(8, 600, 2000));    // 2.5 x 320 >= 600
    EXPECT_FALSE(ZoomFillsControl(2, 600, 2000));
    EXPECT_TRUE(ZoomFillsControl(2, 2000, 240));    // 1.0 x 240 >= 240
    // At 50 % the picture is 160 x 120, one pixel short both ways.
    EXPECT_FALSE(ZoomFillsControl(0, 161, 121));
}

TEST(ScreenLayout, DigitalZoomSourceRectangles) {
    struct Case {
        const char* name;
        int rate;
        float cx, cy;
        PixelRect expected;
    };
    // The source size is the frame divided by the rate, placed around the centre and then pushed
    // back inside. At 400 % it is 176 x 120; a centre of 25 % and 75 % is the point (176, 360), so
    // it starts at (88, 300). At 200 % with centre 100 % it would start at 528, and is pulled back
    // to 704 - 352 = 352.
    const std::vector<Case> cases = {
        {"centre", 200, 50, 50, {176, 120, 352, 240}},
        {"top-left corner", 200, 0, 0, {0, 0, 352, 240}},
        {"bottom-right corner", 200, 100, 100, {352, 240, 352, 240}},
        {"far outside is pulled back", 200, 400, 400, {352, 240, 352, 240}},
        {"no zoom", 100, 50, 50, {0, 0, 704, 480}},
        {"rate 400", 400, 25, 75, {88, 300, 176, 120}},
        // A rate below 100 cannot show more than the picture has.
        {"rate below 100", 50, 50, 50, {0, 0, 704, 480}},
        {"huge rate keeps one pixel", 100000000, 50, 50, {352, 240, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanvasZoomSource(704, 480, c.rate, c.cx, c.cy), c.expected);
        // Both functions must choose the same part of the frame, though this one takes the centre
        // as whole percentages.
        EXPECT_EQ(OffscreenZoomSource(704, 480, c.rate, static_cast<int>(c.cx), static_cast<int>(c.cy)),
                  c.expected);
    }
}

TEST(ScreenLayout, CellPlacementLeavesRoomForSeparators) {
    ScreenLayout l;
    BuildScreenLayout(1, l);
    // An 800 x 600 control, window 0 of mode 1: the picture starts one pixel
    // in from the control's edges and stops one pixel before its own.
    CellPlacement c0 = PlaceCell(l.rect[0], 800, 600, false);
    EXPECT_EQ(c0.L, 0);
    EXPECT_EQ(c0.R, 400);
    EXPECT_EQ(c0.B, 300);
    // Columns 1..398 hold the picture: column 0 is the control's left line and 399 the separator,
    // since the next window starts at 400.
    EXPECT_EQ(c0.picture, (PixelRect{1, 1, 398, 298}));
    EXPECT_TRUE(c0.topLine);
    EXPECT_TRUE(c0.leftLine);

    CellPlacement c3 = PlaceCell(l.rect[3], 800, 600, false);
    // This window touches neither the top nor the left edge of the control. Its picture starts
    // right at 400 and 300, because the separators there belong to its neighbours.
    EXPECT_EQ(c3.picture, (PixelRect{400, 300, 399, 299}));
    EXPECT_FALSE(c3.topLine);
    EXPECT_FALSE(c3.leftLine);

    // The zoomed picture is framed on all four sides.
    CellPlacement z = PlaceCell(FitPicture(800, 600, 640, 480, false), 800, 600, true);
    EXPECT_EQ(z.L, 80);
    EXPECT_EQ(z.T, 60);
    EXPECT_EQ(z.R, 720);
    EXPECT_EQ(z.B, 540);
    // The area spans columns 80..719, and one pixel on each side goes to the frame: 640 - 2 = 638,
    // and 480 - 2 = 478.
    EXPECT_EQ(z.picture, (PixelRect{81, 61, 638, 478}));
    EXPECT_TRUE(z.topLine);
    EXPECT_TRUE(z.leftLine);
}

TEST(ScreenLayout, ImagePositionAppliesRateAndCentre) {
    const LayoutRect shown{0.1, 0.1, 0.9, 0.9};
    float x = -1, y = -1;
    // 801 x 601 hit area: the picture spans x 80..720, y 60..540.
    ImagePosition(shown, 801, 601, 400, 300, 100, 50, 50, &x, &y);
    EXPECT_NEAR(x, 50.0, 0.01);
    EXPECT_NEAR(y, 50.0, 0.01);
    ImagePosition(shown, 801, 601, 80, 60, 100, 50, 50, &x, &y);
    EXPECT_NEAR(x, 0.0, 0.01);
    EXPECT_NEAR(y, 0.0, 0.01);
    // Zoomed 200 % around (30, 70): the left edge shows 25 % of the width
    // left of the centre.
    ImagePosition(shown, 801, 601, 80, 540, 200, 30, 70, &x, &y);
    // The left edge is 50 % from the middle, which the rate halves to 25: 30 - 25 = 5. The bottom
    // edge gives 70 + 25 = 95 in the same way.
    EXPECT_NEAR(x, 5.0, 0.01);
    EXPECT_NEAR(y, 95.0, 0.01);
    // Outside the picture the result is clamped.
    ImagePosition(shown, 801, 601, 0, 600, 100, 50, 50, &x, &y);
    // Exact comparison works here because a clamped result is the limit itself.
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 100.0f);
}
