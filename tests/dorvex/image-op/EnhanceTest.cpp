/*
 * Feeds small synthetic pictures to the noise, histogram, colour, sharpening and resize filters
 * and compares chosen pixels with values worked out by hand. Apart from the AD1 case, which calls
 * iop_resize itself, the tests create a filter, call its run pointer directly instead of going
 * through a filter list, and destroy it with the matching function. In-place filters get a null
 * destination and change the picture they are given; the others write into a new picture from
 * Into. Noise reduction remembers the frame before, so an earlier frame has to go through the same
 * filter first.
 */
#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_enhance.h"
#include "dorvex/image-op/filter_resize.h"
#include "dorvex/image-op/iop_picture.h"

#include <algorithm>
#include <string>
#include <tuple>

using namespace velmora::test;

namespace {

// The caller names the output size because nothing here asks the filter for it; w and h must match
// what f writes. The cast is needed since run takes a non-const source.
Picture Into(filter_t* f, const iop_yuv420_t* src, int w, int h) {
    Picture out(iop_yuv420_create(w, h));
    f->run(f, const_cast<iop_yuv420_t*>(src), out.get());
    return out;
}

}  // namespace

// Mode 0 blends as (3 * previous + current + 2) / 4, so 100 and 104 give 406 / 4 = 101; mode 1
// repeats the previous value. Both apply just when the difference is below the threshold: 5
// against a threshold of 5 passes through.
TEST(NoiseReducing, HoldsOrBlendsStillPixelsAgainstThePreviousFrame) {
    struct Case {
        const char* name;
        int mode;
        int previous, current, threshold;
        int expected;
    } cases[] = {
        {"blend", 0, 100, 104, 5, 101},
        {"hold", 1, 100, 104, 5, 100},
        {"difference at the threshold passes", 0, 100, 105, 5, 105},
        {"blend downwards", 0, 100, 97, 5, (300 + 97 + 2) / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const filter_noise_reducing_param_t param{10, -1, -1, c.threshold, c.threshold, c.threshold, c.mode};
        // A new filter for each case, because the remembered frame of one case would otherwise be
        // the comparison for the next.
        filter_t* f = filter_noise_reducing_create(&param);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, "dynamic noise reducing");
        Picture before = MakePicture(32, 16, [&](int, int) { return c.previous; });
        Picture now = MakePicture(32, 16, [&](int, int) { return c.current; }, [&](int, int) { return c.current; });
        // The first frame of a stream has nothing to compare with.
        Picture first = Into(f, before.get(), 32, 16);
        EXPECT_TRUE(SamePlanes(first.get(), before.get()));
        // The second run on the same filter is the one that has a previous frame to compare with.
        Picture out = Into(f, now.get(), 32, 16);
        EXPECT_EQ(Luma(out.get(), 9, 9), c.expected);
        filter_noise_reducing_destroy(f);
    }
    // A negative luma strength is refused at creation with null, unlike the -1 in the other
    // fields, which asks for a derived value.
    const filter_noise_reducing_param_t negative{-1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(filter_noise_reducing_create(&negative), nullptr);
}

// Mode 1 holds still pixels, so a pixel under its derived threshold shows exactly the old 100 and
// one at the threshold shows the new value.
TEST(NoiseReducing, DerivesMissingThresholdsAndPassesOtherWidthsUnchanged) {
    // Luma strength 12: tY = 7; chroma 12 * 3/4 = 9 gives tU = tV = 5.
    const filter_noise_reducing_param_t param{12, -1, -1, -1, -1, -1, 1};
    filter_t* f = filter_noise_reducing_create(&param);
    Picture a = MakePicture(32, 16, [](int, int) { return 100; }, [](int, int) { return 100; });
    Picture b = MakePicture(32, 16, [](int, int) { return 106; }, [](int, int) { return 105; });
    // The result is dropped; this run is there to give the filter its previous frame.
    Into(f, a.get(), 32, 16);
    Picture out = Into(f, b.get(), 32, 16);
    EXPECT_EQ(Luma(out.get(), 0, 0), 100);  // 6 < 7
    EXPECT_EQ(U(out.get(), 0, 0), 105);     // 5 is not below 5
    filter_noise_reducing_destroy(f);

    // 36 pixels wide is no multiple of 8: the picture passes as it is.
    f = filter_noise_reducing_create(&param);
    Picture wide = MakePicture(36, 16, [](int x, int) { return x * 3; });
    Into(f, wide.get(), 36, 16);
    // Each luma value differs by 1 from the frame before, far below the derived threshold of 7.
    // Had the filter worked on this width, it would have returned the old values, so equality with
    // the new picture proves the pass-through.
    Picture later = MakePicture(36, 16, [](int x, int) { return x * 3 + 1; });
    Picture out2 = Into(f, later.get(), 36, 16);
    EXPECT_TRUE(SamePlanes(out2.get(), later.get()));
    filter_noise_reducing_destroy(f);
}

// Each expected sum is two terms truncated on their own. For level 10 at strength 128, 127 * 10 /
// 255 = 4 and 128 * 127 / 255 = 63 make 67, while one common division would give 68.
TEST(HistogramEqualization, SpreadsLumaAndLeavesBlackAndChroma) {
    // Four luma levels, a quarter of the picture each.
    auto quarters = [](int x, int) { return x < 8 ? 0 : x < 16 ? 10 : x < 24 ? 20 : 30; };
    struct Case {
        int strength, range;
        int level10, level20, level30;
    } cases[] = {
        {0, 255, 10, 20, 30},  // strength 0 leaves the picture
        // Full equalisation: cumulative shares 2/4, 3/4, 4/4 of 255.
        {255, 255, 127, 191, 255},
        // Half way: (255 - 128) * i / 255 + 128 * map / 255.
        {128, 255, 4 + 63, 9 + 95, 14 + 128},
    };
    for (const auto& c : cases) {
        const filter_histogram_equalization_param_t param{c.strength, c.range};
        filter_t* f = filter_histogram_equalization_create(&param);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->in_place, 1);
        Picture p = MakePicture(32, 16, quarters, [](int, int) { return 90; });
        f->run(f, p.get(), nullptr);
        // Level 0 holds a quarter of the pixels, so its cumulative share would map it to 63; black
        // is exempt and stays 0.
        EXPECT_EQ(Luma(p.get(), 0, 0), 0);
        EXPECT_EQ(Luma(p.get(), 8, 0), c.level10);
        EXPECT_EQ(Luma(p.get(), 16, 0), c.level20);
        EXPECT_EQ(Luma(p.get(), 24, 0), c.level30);
        EXPECT_EQ(U(p.get(), 4, 4), 90);
        filter_histogram_equalization_destroy(f);
    }
}

// Each case changes one setting from the all-zero parameters, so a wrong result points to that
// setting. Luma and chroma get the same input value, which shows where their tables differ: the
// upper studio limit is 235 for luma but 240 for chroma.
TEST(ColorAdjustment, BuildsItsTablesFromTheSettings) {
    // Over 16 x 16 luma pixels this gives every value from 0 to 255 once; the 8 x 8 chroma planes
    // see a subset reaching 119.
    auto ramp = [](int x, int y) { return (x + 16 * y) % 256; };
    filter_color_adjustment_param_t neutral{};
    struct Case {
        const char* name;
        filter_color_adjustment_param_t param;
        int in;
        int luma;
        int chroma;
    } cases[] = {
        {"all zero keeps the picture", neutral, 77, 77, 77},
        {"brightness", [] { auto p = filter_color_adjustment_param_t{}; p.y_brightness = 20; return p; }(), 77, 97, 77},
        {"u offset", [] { auto p = filter_color_adjustment_param_t{}; p.u_offset = -7; return p; }(), 77, 77, 70},
        {"studio clamp", [] { auto p = filter_color_adjustment_param_t{}; p.studio_clamp = 1; return p; }(), 3, 16, 16},
        {"studio clamp top", [] { auto p = filter_color_adjustment_param_t{}; p.studio_clamp = 1; return p; }(), 250,
         235, 240},
        // Studio to full range: ((610472 * 16 - 9767552) / 65536 + 4) / 8 = 0.
        {"expand studio range", [] { auto p = filter_color_adjustment_param_t{}; p.range_mode = 1; return p; }(), 16,
         0, ((1057608 * 16 - 135373824) / 116129 + 1028) / 8},
    };
    // In the studio range case the chroma input 16 gives (16921728 - 135373824) / 116129 = -1020
    // after truncation towards zero, then (-1020 + 1028) / 8 = 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filter_t* f = filter_color_adjustment_create(&c.param);
        ASSERT_NE(f, nullptr);
        Picture p = MakePicture(16, 16, [&](int, int) { return c.in; }, [&](int, int) { return c.in; });
        f->run(f, p.get(), nullptr);
        EXPECT_EQ(Luma(p.get(), 3, 3), c.luma);
        EXPECT_EQ(U(p.get(), 3, 3), c.chroma);
        filter_color_adjustment_destroy(f);
    }
    // Identity on every level.
    filter_t* f = filter_color_adjustment_create(&neutral);
    Picture p = MakePicture(16, 16, ramp, ramp, ramp);
    Picture copy = MakePicture(16, 16, ramp, ramp, ramp);
    f->run(f, p.get(), nullptr);
    EXPECT_TRUE(SamePlanes(p.get(), copy.get()));
    filter_color_adjustment_destroy(f);
}

TEST(ColorAdjustment, AutoLevelsStretchesLumaAndAutoColourCentresChroma) {
    filter_color_adjustment_param_t param{};
    param.auto_levels = 1;
    param.auto_color = 1;
    filter_t* f = filter_color_adjustment_create(&param);
    // Luma from 60 to 160 in equal shares; chroma means 100 and 150.
    Picture p = MakePicture(
        64, 16, [](int x, int) { return x < 32 ? 60 : 160; }, [](int, int) { return 100; },
        [](int, int) { return 150; });
    // Every chroma sample equals its plane's mean, so moving the mean to the centre puts each
    // sample at 127. The luma ends go to about 16 and 236, with one level of slack at the top for
    // rounding.
    f->run(f, p.get(), nullptr);
    EXPECT_EQ(Luma(p.get(), 0, 0), 16);
    EXPECT_NEAR(Luma(p.get(), 40, 0), 236, 1);
    EXPECT_EQ(U(p.get(), 0, 0), 127);
    EXPECT_EQ(V(p.get(), 0, 0), 127);
    filter_color_adjustment_destroy(f);
}

// The result is (16 * centre - sum of the eight neighbours + 4) >> 3, limited to a byte. In a flat
// field of 123 that is (1968 - 984 + 4) >> 3 = 123, so nothing changes.
TEST(Sharpen, RaisesEdgesAndLeavesFlatAreasBorderAndChroma) {
    filter_t* f = filter_sharpen_create();
    EXPECT_STREQ(f->name, "sharpen");
    Picture flat = MakePicture(32, 16, [](int, int) { return 123; }, [](int x, int) { return x; });
    f->run(f, flat.get(), nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(Luma(flat.get(), x, y), 123);

    // One bright pixel in a flat field: 2 * 200 - (8 * 100) / 8 = 300 at the
    // centre (limited to 255), 100 - 100/8 around it, rounded.
    auto spot = [](int x, int y) { return x == 5 && y == 5 ? 200 : 100; };
    Picture p = MakePicture(32, 16, spot, [](int x, int y) { return x + y; });
    f->run(f, p.get(), nullptr);
    EXPECT_EQ(Luma(p.get(), 5, 5), 255);
    EXPECT_EQ(Luma(p.get(), 4, 5), (16 * 100 - (7 * 100 + 200) + 4) >> 3);
    // A diagonal neighbour weighs as much as a straight one. The filter works in place, yet it
    // must read the unsharpened 200 at (5, 5): with the raised 255 there, this pixel would be
    // (1600 - 955 + 4) >> 3 = 81.
    EXPECT_EQ(Luma(p.get(), 6, 6), 88);
    // A spot on the border is not sharpened; the chroma stays.
    Picture edge = MakePicture(32, 16, [](int x, int y) { return x == 0 && y == 3 ? 200 : 100; });
    f->run(f, edge.get(), nullptr);
    EXPECT_EQ(Luma(edge.get(), 0, 3), 200);
    // Border pixels are not rewritten but still count as neighbours, so the spot at (0, 3) darkens
    // the pixel next to it.
    EXPECT_EQ(Luma(edge.get(), 1, 3), 88);
    EXPECT_EQ(U(p.get(), 7, 2), 9);
    filter_sharpen_destroy(f);
}

TEST(Resize, CopiesScalesAndReducesAsItsKindSays) {
    auto checker = [](int x, int y) { return (x + y) % 2 ? 200 : 10; };
    // Nearest to twice the size: every source pixel becomes a 2 x 2 block.
    filter_t* nearest = filter_resize_create(64, 32, IOP_RESIZE_NEAREST);
    ASSERT_NE(nearest, nullptr);
    EXPECT_STREQ(nearest->name, "Resize");
    int w = 0, h = 0;
    Picture src = MakePicture(32, 16, checker, checker, checker);
    nearest->dst_size_get(nearest, src.get(), &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    Picture big = Into(nearest, src.get(), 64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(Luma(big.get(), x, y), checker(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(U(big.get(), 5, 3), checker(2, 1));
    filter_resize_destroy(nearest);

    // Area reduction by two averages each 2 x 2 block (rounded).
    auto ramp = [](int x, int y) { return x * 5 + y * 3; };
    filter_t* area = filter_resize_create(16, 16, IOP_RESIZE_SUPERSAMPLE);
    // The temporary source picture lives until the end of this statement, which covers the whole
    // run.
    Picture halved = Into(area, MakePicture(32, 32, ramp).get(), 16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // With v at the block's top left corner the four pixels are v, v + 5, v + 3 and v + 8,
            // so the average is exactly v + 4; the first block gives 16 / 4 = 4. The largest ramp
            // value is 248, which fits a byte.
            const int sum = ramp(2 * x, 2 * y) + ramp(2 * x + 1, 2 * y) + ramp(2 * x, 2 * y + 1) +
                            ramp(2 * x + 1, 2 * y + 1);
            ASSERT_EQ(Luma(halved.get(), x, y), (sum + 2) / 4) << x << "," << y;
        }
    }
    filter_resize_destroy(area);

    // The target size copies, slots included.
    filter_t* same = filter_resize_create(32, 16, IOP_RESIZE_LANCZOS);
    *iop_yuv420_int_slot(src.get(), IOP_SLOT_SCENE_CHANGE) = 1;
    // Source and target are both 32 x 16, so the requested kind has no effect on the pixels.
    Picture copy = Into(same, src.get(), 32, 16);
    EXPECT_TRUE(SamePlanes(copy.get(), src.get()));
    EXPECT_NE(copy->slot_data[IOP_SLOT_SCENE_CHANGE], nullptr);
    filter_resize_destroy(same);

    // A zero width, a zero height and the kinds 0 and 6 are all refused at creation.
    for (auto [cw, ch, kind] : {std::tuple{0, 16, 1}, {16, 0, 1}, {16, 16, 0}, {16, 16, 6}}) {
        EXPECT_EQ(filter_resize_create(cw, ch, kind), nullptr);
    }
}

// 720 columns are 80 groups of nine, and four from each make 320, which is already the target
// width, so scaling adds nothing. The first three outputs average pairs, (0 + 10) / 2 = 5, 25 and
// 45; the last averages three, (60 + 70 + 80) / 3 = 70. Chroma goes from 360 to 160 in the same
// way.
TEST(Resize, ReducesAD1FieldNineColumnsToFourBeforeScaling) {
    // Columns 0..8 of every row of 9 hold 0, 10, ..., 80.
    auto nine = [](int x, int) { return (x % 9) * 10; };
    Picture field = MakePicture(720, 240, nine, nine, nine);
    Picture out(iop_yuv420_create(320, 240));
    ASSERT_EQ(iop_resize(IOP_RESIZE_LINEAR, field.get(), out.get()), 1);
    const int expected[4] = {5, 25, 45, 70};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Luma(out.get(), x, 100), expected[x % 4]) << x;
        EXPECT_EQ(U(out.get(), x, 50), expected[x % 4]) << x;
    }
    EXPECT_EQ(iop_resize(1, nullptr, out.get()), 0);
}
