/*
 * Checks the pixel geometry behind the analytics drawings: classifying a line by its slope,
 * keeping labels and triangles inside a target, and placing direction arrows beside a line. The
 * arrow tests hand tables of lines and expected triangles to one shared runner, which compares
 * point by point, so the order of the three points counts. Expected values are exact integers, so
 * a change in rounding shows up here. Each line kind is tried with room on both sides and then
 * close to an edge, where arrows have to move.
 */
#include "tovik/view/AnalyticsGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovik::view;

TEST(AnalyticsGeometry, ClassifyLineByItsSlope) {
    struct Case {
        int x1, y1, x2, y2;
        bool ok;
        LineKind kind;
    };
    // A line is steep when its ends are at most 15 apart in x, flat when they are at most 15 apart
    // in y, and slanted otherwise. A negative coordinate makes the call fail; the kind in those
    // rows is a filler.
    const std::vector<Case> cases = {
        {100, 10, 100, 100, true, LineKind::Steep},
        {100, 10, 115, 100, true, LineKind::Steep},    // 15 apart still counts as steep
        {10, 100, 200, 115, true, LineKind::Flat},
        {10, 100, 200, 116, true, LineKind::Slanted},
        {100, 100, 116, 116, true, LineKind::Slanted},
        {-1, 10, 100, 100, false, LineKind::Steep},
        {10, 10, 100, -3, false, LineKind::Steep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        LineKind kind = LineKind::Steep;
        EXPECT_EQ(ClassifyLine(c.x1, c.y1, c.x2, c.y2, &kind), c.ok);
        // The kind is compared just for accepted lines, so nothing is demanded of the output after
        // a failure.
        if (c.ok) {
            EXPECT_EQ(kind, c.kind);
        }
    }
}

TEST(AnalyticsGeometry, TriangleInsideAndClampLabelBounds) {
    // The far bounds are inclusive: a point at (320, 240) still counts as inside 320 x 240, and
    // 321 does not.
    EXPECT_TRUE(TriangleInside({{{0, 0}, {320, 240}, {10, 10}}}, 320, 240));
    EXPECT_FALSE(TriangleInside({{{0, 0}, {321, 240}, {10, 10}}}, 320, 240));
    EXPECT_FALSE(TriangleInside({{{0, -1}, {20, 20}, {10, 10}}}, 320, 240));
    // The bounds are the target's pixel size, whatever space the points are in.
    EXPECT_TRUE(TriangleInside({{{600, 400}, {610, 410}, {620, 420}}}, 704, 480));

    struct Case {
        int limit, value, size, expected;
    };
    // A label may touch the limit: 290 + 30 = 320 stays where it is. One that would pass it, 300 +
    // 30 = 330, moves to 320 - 30 - 5 = 285, and a negative position becomes 0.
    for (const Case& c : std::vector<Case>{{320, -5, 10, 0},
                                           {320, 100, 30, 100},
                                           {320, 290, 30, 290},
                                           {320, 300, 30, 285},   // moved left to limit - size - 5
                                           {320, 330, 10, 305}}) {
        EXPECT_EQ(ClampLabel(c.limit, c.value, c.size), c.expected)
            << c.limit << " " << c.value << " " << c.size;
    }
}

namespace {

// One call of MakeDirectionArrows with the triangles it must yield; W and H are the size of the
// target the arrows have to fit into.
struct ArrowCase {
    const char* name;
    LineKind kind;
    int ori;
    int x1, y1, x2, y2;
    int W, H;
    std::vector<Triangle> expected;
};

// The ASSERT macros return from this helper, so the first case that fails to produce its arrows
// ends the table, while a wrong point is reported and the loop goes on.
void RunArrowCases(const std::vector<ArrowCase>& cases) {
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        DirectionArrows arrows;
        ASSERT_TRUE(MakeDirectionArrows(c.kind, c.ori, c.x1, c.y1, c.x2, c.y2, c.W, c.H, &arrows));
        // Must come before the loop, because the loop indexes the expected list by the actual
        // count.
        ASSERT_EQ(arrows.count, static_cast<int>(c.expected.size()));
        for (int i = 0; i < arrows.count; ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(arrows.arrows[i][k], c.expected[i][k]) << "arrow " << i << " point " << k;
            }
        }
    }
}

}  // namespace

TEST(AnalyticsGeometry, SteepLineArrows) {
    const LineKind K = LineKind::Steep;
    // For the line at x 100 the middle is y 55. The negative arrow has its tip 24 to the left (76)
    // and its base 8 to the left (92), 7 up and down. At x 10 the tip would be at -14, so the
    // arrow moves to the other side and still points left: tip 10 + 8 = 18, base 10 + 24 = 34.
    // When one arrow of a two-way pair does not fit, both go to the free side, 12 above and below
    // the middle, with a half width of 8.
    RunArrowCases({
        {"negative", K, 0, 100, 10, 100, 100, 320, 240, {{{{76, 55}, {92, 62}, {92, 48}}}}},
        {"positive", K, 1, 100, 10, 100, 100, 320, 240, {{{{124, 55}, {108, 62}, {108, 48}}}}},
        {"negative at the left edge falls back", K, 0, 10, 10, 10, 100, 320, 240,
         {{{{18, 55}, {34, 62}, {34, 48}}}}},
        {"positive at the right edge falls back", K, 1, 310, 10, 310, 100, 320, 240,
         {{{{302, 55}, {286, 62}, {286, 48}}}}},
        {"two-way", K, 2, 100, 10, 100, 100, 320, 240,
         {{{{76, 55}, {92, 62}, {92, 48}}}, {{{124, 55}, {108, 62}, {108, 48}}}}},
        {"two-way, first does not fit", K, 2, 10, 10, 10, 100, 320, 240,
         {{{{18, 43}, {34, 51}, {34, 35}}}, {{{34, 67}, {18, 75}, {18, 59}}}}},
        {"two-way, second does not fit", K, 2, 310, 10, 310, 100, 320, 240,
         {{{{286, 43}, {302, 51}, {302, 35}}}, {{{302, 67}, {286, 75}, {286, 59}}}}},
    });
}

TEST(AnalyticsGeometry, FlatLineArrows) {
    const LineKind K = LineKind::Flat;
    // The same rules turned by 90 degrees: negative lies below the line and positive above it. For
    // y 100 the middle is x 105, so the negative tip is at 100 + 24 = 124. A pair sharing one side
    // is shifted by 11 with a half width of 7, unlike the 12 and 8 of steep lines.
    RunArrowCases({
        {"negative", K, 0, 10, 100, 200, 100, 320, 240, {{{{105, 124}, {112, 108}, {98, 108}}}}},
        {"positive", K, 1, 10, 100, 200, 100, 320, 240, {{{{105, 76}, {112, 92}, {98, 92}}}}},
        {"negative at the bottom falls back", K, 0, 10, 230, 200, 230, 320, 240,
         {{{{105, 222}, {112, 206}, {98, 206}}}}},
        {"positive at the top falls back", K, 1, 10, 10, 200, 10, 320, 240, {{{{105, 18}, {112, 34}, {98, 34}}}}},
        {"two-way, first does not fit", K, 2, 10, 230, 200, 230, 320, 240,
         {{{{94, 222}, {87, 206}, {101, 206}}}, {{{116, 206}, {109, 222}, {123, 222}}}}},
        {"two-way, second does not fit", K, 2, 10, 10, 200, 10, 320, 240,
         {{{{94, 34}, {87, 18}, {101, 18}}}, {{{116, 18}, {109, 34}, {123, 34}}}}},
    });
}

TEST(AnalyticsGeometry, SlantedLineArrows) {
    // (100,100)-(200,200): a8 5, a24 16, a7 4, a11 7 around M (150,150).
    const LineKind K = LineKind::Slanted;
    // The lengths 8, 24, 7 and 11 are scaled by the slope and truncated: 24 * 0.707 = 16.97 gives
    // 16. The negative tip is then (150 - 16, 150 + 16) = (134, 166), with base corners 4 to each
    // side of (145, 155). With a height of 160 that tip is too low, so tip and base swap roles
    // across the line. On the shallow line M is (70, 65), and the tip lies 10 right and 20 up, at
    // (80, 45).
    RunArrowCases({
        {"negative", K, 0, 100, 100, 200, 200, 320, 240, {{{{134, 166}, {149, 159}, {141, 151}}}}},
        {"positive", K, 1, 100, 100, 200, 200, 320, 240, {{{{166, 134}, {159, 149}, {151, 141}}}}},
        {"negative falls back when too low", K, 0, 100, 100, 200, 200, 320, 160,
         {{{{155, 145}, {170, 138}, {162, 130}}}}},
        {"positive falls back when too wide", K, 1, 100, 100, 200, 200, 160, 240,
         {{{{145, 155}, {138, 170}, {130, 162}}}}},
        {"two-way, first does not fit", K, 2, 100, 100, 200, 200, 320, 160,
         {{{{148, 138}, {163, 131}, {155, 123}}}, {{{173, 141}, {166, 156}, {158, 148}}}}},
        {"two-way, second does not fit", K, 2, 100, 100, 200, 200, 160, 240,
         {{{{127, 159}, {142, 152}, {134, 144}}}, {{{152, 162}, {145, 177}, {137, 169}}}}},
        // A shallower slope: (20,40)-(120,90) gives a8 3, a24 10, a7 6.
        {"positive on a shallow line", K, 1, 20, 40, 120, 90, 320, 240, {{{{80, 45}, {79, 62}, {67, 56}}}}},
    });
}

TEST(AnalyticsGeometry, ArrowsThatFitNowhereOrHaveNoOrientationFail) {
    // One result object serves all the calls, since only the return value is looked at.
    DirectionArrows arrows;
    // A target too narrow for either side of a steep line.
    EXPECT_FALSE(MakeDirectionArrows(LineKind::Steep, 0, 10, 10, 10, 100, 20, 240, &arrows));
    // At x 10 in a width of 20 neither side has room: the left tip would be at -14 and the right
    // base at 34. The two-way form fails as a whole.
    EXPECT_FALSE(MakeDirectionArrows(LineKind::Steep, 2, 10, 10, 10, 100, 20, 240, &arrows));
    // This line has room on both sides, so it is the orientation 3 that is refused; -1 is refused
    // in the same way below.
    EXPECT_FALSE(MakeDirectionArrows(LineKind::Steep, 3, 100, 10, 100, 100, 320, 240, &arrows));
    EXPECT_FALSE(MakeDirectionArrows(LineKind::Flat, -1, 10, 100, 200, 100, 320, 240, &arrows));
    // Coordinates far outside any picture.
    EXPECT_FALSE(MakeDirectionArrows(LineKind::Slanted, 0, 0, 0, 2000000000, 2000000000, 320, 240, &arrows));
}
