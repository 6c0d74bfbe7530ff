#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "dorvex/image-op/LineGeometry.h"
#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_analysis.h"
#include "dorvex/image-op/iop_picture.h"

#include <string>
#include <vector>

using namespace velmora::test;

namespace {

Picture Into(filter_t* f, const iop_yuv420_t* src) {
    Picture out(iop_yuv420_create(src->width, src->height));
    f->run(f, const_cast<iop_yuv420_t*>(src), out.get());
    return out;
}

int SlotInt(const iop_yuv420_t* p, int slot) {
    return p->slot_data[slot] ? *static_cast<const int*>(p->slot_data[slot]) : -1;
}

std::vector<iop_box_t> Boxes(const iop_box_list_t* list) {
    return list ? std::vector<iop_box_t>(list->items, list->items + list->count) : std::vector<iop_box_t>{};
}

bool InRect(int x, int y, int x0, int y0, int w, int h) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; }

}  // namespace

TEST(BorderingBox, FindsRegionsInScanOrderWithinTheSizeRange) {
    // A lone pixel, two squares and an L-shape whose box starts left of its
    // first byte: regions come in the scan order of their first byte.
    auto picture = [](int x, int y) {
        return InRect(x, y, 20, 4, 5, 5) || InRect(x, y, 2, 10, 3, 3) || (x == 40 && y == 1) ||
                       InRect(x, y, 50, 6, 2, 8) || InRect(x, y, 45, 13, 5, 1)
                   ? 255
                   : 0;
    };
    Picture p = MakePicture(64, 32, picture);
    const iop_size_t min{1, 1}, max{60, 30};
    iop_box_t items[8];
    iop_box_list_t list{99, items, 8};
    filter_bordering_box(&list, p.get(), &min, &max);
    const std::vector<iop_box_t> found = Boxes(&list);
    ASSERT_EQ(found.size(), 3u);  // the lone pixel is not above the minimum
    EXPECT_EQ(found[0].x, 20);
    EXPECT_EQ(found[0].y, 4);
    EXPECT_EQ(found[0].width, 5);
    EXPECT_EQ(found[1].x, 45);
    EXPECT_EQ(found[1].y, 6);
    EXPECT_EQ(found[1].width, 7);
    EXPECT_EQ(found[1].height, 8);
    EXPECT_EQ(found[2].x, 2);
    EXPECT_EQ(found[2].y, 10);

    // A full list stops the search; a maximum reached in both sides drops
    // the region.
    iop_box_list_t one{0, items, 1};
    filter_bordering_box(&one, p.get(), &min, &max);
    EXPECT_EQ(one.count, 1);
    const iop_size_t small{5, 5};
    filter_bordering_box(&list, p.get(), &min, &small);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0].x, 2);

    testing::internal::CaptureStderr();
    filter_bordering_box(&list, p.get(), &max, &min);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Pointer or Variable Range Error"), std::string::npos);
}

TEST(BorderingBox, StopsAfter254Regions) {
    // 300 separate two-pixel dashes.
    Picture p = MakePicture(640, 64, [](int x, int y) { return y % 4 == 0 && x % 4 < 2 && y < 8 ? 9 : 0; });
    const iop_size_t min{1, 0}, max{600, 60};
    std::vector<iop_box_t> items(400);
    iop_box_list_t list{0, items.data(), 400};
    filter_bordering_box(&list, p.get(), &min, &max);
    EXPECT_EQ(list.count, 254);
}

TEST(BorderingBox, FilterKeepsTheBoxesWithItsDestination) {
    const iop_size_t min{1, 1}, max{60, 30};
    EXPECT_EQ(filter_bordering_box_create(&min, &max, 0), nullptr);
    EXPECT_EQ(filter_bordering_box_create(&max, &min, 4), nullptr);
    filter_t* f = filter_bordering_box_create(&min, &max, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "Bordering Box");
    Picture src = MakePicture(64, 32, [](int x, int y) { return InRect(x, y, 8, 8, 4, 4) ? 1 : 0; });
    Picture out = Into(f, src.get());
    EXPECT_TRUE(SamePlanes(out.get(), src.get()));
    const auto boxes = Boxes(static_cast<iop_box_list_t*>(out->slot_data[IOP_SLOT_BOX_LIST]));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].width, 4);
    filter_bordering_box_destroy(f);
}

TEST(LocalBinaryPattern, CodesEachPixelAgainstSixNeighbours) {
    struct Case {
        const char* name;
        int centre, around;
        int code;
    } cases[] = {
        {"neighbours 3 below", 100, 97, 63},
        {"neighbours 4 below", 100, 96, 0},
        {"brighter neighbours", 100, 180, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = MakePicture(16, 16, [&](int x, int y) { return x == 8 && y == 8 ? c.centre : c.around; });
        EXPECT_EQ(iop_local_binary_pattern(p->data, 16, 16, 8, 8), c.code);
        filter_t* f = filter_local_binary_pattern_create();
        Picture codes = Into(f, p.get());
        EXPECT_EQ(Luma(codes.get(), 8, 8), c.code);
        filter_local_binary_pattern_destroy(f);
    }
    // Neighbour i is bit i: only (x+2, y) below the centre leaves bit 2 clear.
    Picture p = MakePicture(16, 16, [](int x, int y) { return x == 10 && y == 8 ? 50 : 100; });
    EXPECT_EQ(iop_local_binary_pattern(p->data, 16, 16, 8, 8), 63 & ~(1 << 2));
    // At the corner the neighbours are clamped to the plane.
    EXPECT_EQ(iop_local_binary_pattern(p->data, 16, 16, 0, 0), 63);
    EXPECT_EQ(iop_local_binary_pattern(p->data, 16, 16, 16, 0), 255);
    EXPECT_EQ(iop_local_binary_pattern(p->data, 16, 16, 0, -1), 255);

    // The whole-plane codes agree with the single-pixel ones everywhere.
    Picture noisy = MakePicture(32, 20, [](int x, int y) { return (x * 37 + y * 91 + x * y) % 256; });
    filter_t* f = filter_local_binary_pattern_create();
    Picture codes = Into(f, noisy.get());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(Luma(codes.get(), x, y), iop_local_binary_pattern(noisy->data, 32, 20, x, y)) << x << "," << y;
    filter_local_binary_pattern_destroy(f);
}

TEST(SceneChange, ReportsAChangeAboveTheSensitivitysShare) {
    // The reference is flat (every code 63). The source's first k rows climb
    // by 4 per column (starting again every 32 columns), which changes the
    // code of every pixel there but the first of each climb; the rows below
    // stay flat and keep theirs. So the changed share is k rows times 15/16
    // (16 wide) or 62/64 (64 wide) of the picture.
    struct Case {
        int sensitivity;
        int w, h, rows;
        int changed;
    } cases[] = {
        {100, 16, 60, 16, 0},  // exactly 25 %
        {100, 16, 60, 17, 1},  // 26.6 %
        {100, 16, 60, 0, 0},   {60, 64, 100, 67, 0},  // 64.9 %
        {60, 64, 100, 68, 1},                          // 65.9 %
        {80, 64, 100, 46, 0},  {80, 64, 100, 47, 1},  // 45 % needed
        {0, 64, 100, 98, 0},   {0, 64, 100, 99, 1},   // 95 % needed
        {-5, 64, 100, 67, 0},  {-5, 64, 100, 68, 1},  // outside 0..100 is 65 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sensitivity) + " with " + std::to_string(c.rows) + " rows");
        Picture reference = MakePicture(c.w, c.h, [](int, int) { return 100; });
        filter_t* f = filter_scene_change_create(reference.get(), c.sensitivity);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, "Scene Change");
        Picture src = MakePicture(c.w, c.h, [&](int x, int y) { return y < c.rows ? 100 + 4 * (x % 32) : 100; });
        Picture out = Into(f, src.get());
        EXPECT_EQ(SlotInt(out.get(), IOP_SLOT_SCENE_CHANGE), c.changed);
        EXPECT_TRUE(SamePlanes(out.get(), src.get()));
        filter_scene_change_destroy(f);
    }
    EXPECT_EQ(filter_scene_change_create(nullptr, 50), nullptr);
}

TEST(SceneChange, ScalesTheSourceToTheReferencesSize) {
    Picture reference = MakePicture(32, 24, [](int, int) { return 100; });
    filter_t* f = filter_scene_change_create(reference.get(), 100);
    Picture same = MakePicture(64, 48, [](int, int) { return 100; });
    EXPECT_EQ(SlotInt(Into(f, same.get()).get(), IOP_SLOT_SCENE_CHANGE), 0);
    Picture busy = MakePicture(64, 48, [](int x, int y) { return (x * 53 + y * 97) % 256; });
    Picture out = Into(f, busy.get());
    EXPECT_EQ(SlotInt(out.get(), IOP_SLOT_SCENE_CHANGE), 1);
    EXPECT_EQ(out->width, 64);
    filter_scene_change_destroy(f);
}

TEST(LineCrossing, SidesAndTouchingFollowTheLinesGeometry) {
    // Line A from (0, 0) to (0, 5): side = 5 * px.
    const iop_line_t down{0, 0, 0, 5, 0};
    struct Case {
        const char* name;
        iop_point_t before, after;
        bool crossed;
    } cases[] = {
        {"from s = 0 to s = -5", {0, 3}, {-1, 3}, true},
        {"from s = 5 to s = 0", {1, 3}, {0, 3}, false},
        {"staying positive", {1, 3}, {2, 3}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dorvex::iop::LineSide(down, c.after), c.after.x * 5) << c.name;
        EXPECT_EQ(dorvex::iop::MovedAcross(down, c.before, c.after), c.crossed) << c.name;
    }
    const iop_line_t up{0, 0, 0, 10, 1};
    EXPECT_TRUE(dorvex::iop::MovedAcross(up, {0, 5}, {1, 5}));
    EXPECT_FALSE(dorvex::iop::MovedAcross(up, {1, 5}, {2, 5}));

    const iop_box_t box{10, 10, 10, 10};
    EXPECT_TRUE(dorvex::iop::LineTouchesBox({20, 20, 40, 40, 0}, box));   // an end on the corner
    EXPECT_TRUE(dorvex::iop::LineTouchesBox({0, 15, 40, 15, 0}, box));    // straight through
    EXPECT_FALSE(dorvex::iop::LineTouchesBox({0, 10, 40, 10, 0}, box));   // along an edge
    EXPECT_FALSE(dorvex::iop::LineTouchesBox({0, 0, 40, 5, 0}, box));     // passes by
    EXPECT_FALSE(dorvex::iop::LineTouchesBox({0, 20, 10, 30, 0}, box));   // touches a corner only
}

TEST(LineCrossing, CountsAnObjectThatCrossesAThenB) {
    // A bright square moves across a dark 160 x 120 scene, 8 pixels a frame;
    // line A stands at x = 50, line B at x = 100, both crossed left to right
    // (direction 1).
    const iop_line_t a{50, 5, 50, 115, 1};
    const iop_line_t b{100, 5, 100, 115, 1};
    Picture background = MakePicture(160, 120, [](int, int) { return 16; });
    EXPECT_EQ(filter_line_crossing_create(background.get(), &a, nullptr), nullptr);
    const iop_line_t outside{50, 5, 160, 115, 1};
    EXPECT_EQ(filter_line_crossing_create(background.get(), &outside, &b), nullptr);
    const iop_line_t sideways{50, 5, 50, 115, 2};
    EXPECT_EQ(filter_line_crossing_create(background.get(), &sideways, &b), nullptr);

    auto run = [&](int start, int step) {
        filter_t* f = filter_line_crossing_create(background.get(), &a, &b);
        EXPECT_STREQ(f->name, "Line Crossing");
        std::vector<int> frames;
        for (int i = 0; i < 20; ++i) {
            const int left = start + step * i;
            Picture frame =
                MakePicture(160, 120, [&](int x, int y) { return InRect(x, y, left, 40, 30, 30) ? 235 : 16; });
            Picture out = Into(f, frame.get());
            if (SlotInt(out.get(), IOP_SLOT_LINE_CROSSING) == 1) frames.push_back(i);
        }
        filter_line_crossing_destroy(f);
        return frames;
    };
    const std::vector<int> rightwards = run(10, 8);
    ASSERT_EQ(rightwards.size(), 1u);
    // The square's middle passes x = 100 at frame 9; the box also takes in
    // the blocks the square has just left, whose background still learns,
    // so its centre trails a few frames behind.
    EXPECT_GE(rightwards[0], 9);
    EXPECT_LE(rightwards[0], 14);
    EXPECT_TRUE(run(130, -8).empty());  // the wrong way round
}
