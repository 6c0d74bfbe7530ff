/*
 * Checks the deinterlacing filters on small synthetic pictures whose results can be worked out by
 * hand. Each filter is made by its create function and run through the common filter_t interface,
 * in place or into a new picture as its in_place flag says. The two-frame filter also remembers
 * the previous picture, so its tests depend on the order of the calls made on one filter.
 */
#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_deinterlace.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace velmora::test;

namespace {

// Runs one filter over a picture the way a list does, into a fresh
// destination unless it works in place.
Picture Filtered(filter_t* f, const iop_yuv420_t* src) {
    Picture in(iop_yuv420_create(src->width, src->height));
    std::copy(src->data, src->data + src->size, in->data);
    if (f->in_place) {
        f->run(f, in.get(), nullptr);
        return in;
    }
    Picture out(iop_yuv420_create(src->width, src->height));
    f->run(f, in.get(), out.get());
    return out;
}

// Values run from 20 to 219, so this pattern can never produce the 235 that mark mode writes.
int Even(int x, int y) { return (x * 7 + y * 13) % 200 + 20; }

}  // namespace

TEST(DeinterlaceEvenOnly, RebuildsOddLinesFromEvenLinesAlone) {
    filter_t* f = filter_deinterlace_create(0);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "deinterlace even only");
    EXPECT_EQ(f->in_place, 1);
    // Two pictures that share their even lines and differ in every odd one.
    auto odd = [](int salt) {
        // Only odd lines depend on the salt. If the filter read a single one of them, the two
        // results could differ.
        return [salt](int x, int y) { return y % 2 == 0 ? Even(x, y) : (x * 31 + salt) % 256; };
    };
    Picture a = Filtered(f, MakePicture(64, 48, odd(0), odd(5), odd(9)).get());
    Picture b = Filtered(f, MakePicture(64, 48, odd(77), odd(1), odd(3)).get());
    EXPECT_TRUE(SamePlanes(a.get(), b.get()));
    for (int x : {0, 17, 63}) {
        EXPECT_EQ(Luma(a.get(), x, 0), Even(x, 0));
        EXPECT_EQ(Luma(a.get(), x, 2), Even(x, 2));
        // Halves round up because of the added 1. At x = 0 the lines hold 20 and 46, which gives
        // 33.
        EXPECT_EQ(Luma(a.get(), x, 1), (Even(x, 0) + Even(x, 2) + 1) / 2);  // between lines 0 and 2
        EXPECT_EQ(Luma(a.get(), x, 47), Even(x, 46));                        // the last line repeats
    }
    // Chroma the same way, at its own size.
    EXPECT_EQ(U(a.get(), 3, 1), (U(a.get(), 3, 0) + U(a.get(), 3, 2) + 1) / 2);
    filter_deinterlace_destroy(f);
}

TEST(DeinterlaceWeave, AveragesEachLineWithTheUnchangedNextOne) {
    filter_t* f = filter_deinterlace_create(1);
    EXPECT_STREQ(f->name, "deinterlace weave");
    Picture p = Filtered(f, MakePicture(16, 16, [](int, int y) { return y == 0 ? 10 : y == 1 ? 21 : 21 + y; }, [](int, int) {
                           return 77;
                       }).get());
    EXPECT_EQ(Luma(p.get(), 4, 0), 15);
    EXPECT_EQ(Luma(p.get(), 4, 1), (21 + 23) / 2);
    EXPECT_EQ(Luma(p.get(), 4, 15), 21 + 15);  // the last line stays
    EXPECT_EQ(U(p.get(), 2, 2), 77);
    filter_deinterlace_destroy(f);

    EXPECT_EQ(filter_deinterlace_create(2), nullptr);
    EXPECT_EQ(filter_deinterlace_create(-1), nullptr);
}

// Parity and the three flags take 0 or 1 and the threshold 0 to 255. Each refused row breaks just
// one setting, so a failure points to the check concerned.
TEST(Deinterlace2Frame, RefusesSettingsOutsideTheirRanges) {
    struct Case {
        int parity, threshold, precise, temporal, mark;
        bool made;
    } cases[] = {
        {0, 0, 0, 0, 0, true}, {1, 255, 1, 1, 1, true}, {2, 10, 0, 0, 0, false}, {0, 256, 0, 0, 0, false},
        {0, -1, 0, 0, 0, false}, {0, 10, 2, 0, 0, false}, {0, 10, 0, 2, 0, false}, {0, 10, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        filter_t* f = filter_deinterlace_2frame_create(c.parity, c.threshold, c.precise, c.temporal, c.mark);
        EXPECT_EQ(f != nullptr, c.made) << c.parity << " " << c.threshold;
        if (f) filter_deinterlace_2frame_destroy(f);
    }
}

TEST(Deinterlace2Frame, TreatsTheFirstFrameAsMovingAndKeepsStillPixelsOfTheNext) {
    // Mark mode shows which pixels counted as moving.
    filter_t* f = filter_deinterlace_2frame_create(0, 255, 0, 0, 1);
    EXPECT_STREQ(f->name, "deinterlace 2frame");
    EXPECT_EQ(f->in_place, 0);
    Picture frame = MakePicture(32, 32, Even);
    Picture first = Filtered(f, frame.get());
    for (int y = 4; y <= 26; y += 2) EXPECT_EQ(Luma(first.get(), 5, y), 235) << y;
    for (int y = 5; y <= 27; y += 2) EXPECT_EQ(Luma(first.get(), 5, y), Even(5, y)) << y;  // kept lines
    EXPECT_EQ(U(first.get(), 3, 4), 128);
    // The rebuilt lines at the edges come from their kept neighbours.
    EXPECT_EQ(Luma(first.get(), 5, 0), Even(5, 1));
    EXPECT_EQ(Luma(first.get(), 5, 2), Even(5, 3));
    EXPECT_EQ(Luma(first.get(), 5, 30), Even(5, 31));
    EXPECT_EQ(Luma(first.get(), 5, 28), Even(5, 29));

    // Threshold 255: an unchanged second frame keeps every interior pixel.
    Picture second = Filtered(f, frame.get());
    for (int y = 3; y < 28; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(Luma(second.get(), x, y), Even(x, y)) << x << "," << y;
    filter_deinterlace_2frame_destroy(f);
}

TEST(Deinterlace2Frame, InterpolatesMovingPixelsWithTheIntegerTaps) {
    // A hand-made column (every column alike): rows 0..15 of the current and
    // the previous frame. Threshold 1 and a previous frame that differs
    // everywhere make every interior pixel of parity 0 move.
    const std::vector<int> cur = {16, 30, 40, 60, 80, 100, 120, 90, 70, 200, 50, 35, 25, 220, 15, 40};
    const std::vector<int> prev = {20, 20, 60, 20, 90, 20, 140, 20, 30, 20, 70, 20, 45, 20, 90, 20};
    // The inner lambda copies the column, so it stays valid after the outer call returns.
    auto col = [](const std::vector<int>& c) { return [c](int, int y) { return c[y % 16]; }; };
    struct Case {
        int temporal;
        int row;
    } cases[] = {{0, 4}, {0, 6}, {0, 8}, {0, 10}, {1, 4}, {1, 6}, {1, 8}, {1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.temporal ? "temporal" : "spatial") + " row " + std::to_string(c.row));
        filter_t* f = filter_deinterlace_2frame_create(0, 1, 0, c.temporal, 0);
        // The result is dropped; this call only gives the filter its previous frame.
        Filtered(f, MakePicture(16, 16, col(prev)).get());
        Picture out = Filtered(f, MakePicture(16, 16, col(cur)).get());
        const int y = c.row;
        // The weights add up to 16 in both modes, so the shift by 4 keeps a flat area unchanged.
        // Row 8, spatial: 8 * (90 + 200) + 2 * 30 - 140 - 70 = 2170, which gives 135. Temporal
        // mode adds the current frame's own even rows and gives 2140, hence 133.
        int v = c.temporal
                    ? (8 * (cur[y - 1] + cur[y + 1]) + 2 * (prev[y] + cur[y]) - prev[y - 2] - prev[y + 2] -
                       cur[y - 2] - cur[y + 2]) >> 4
                    : (8 * (cur[y - 1] + cur[y + 1]) + 2 * prev[y] - prev[y - 2] - prev[y + 2]) >> 4;
        v = std::clamp(v, 16, 235);
        EXPECT_EQ(Luma(out.get(), 7, y), v);
        filter_deinterlace_2frame_destroy(f);
    }
}

TEST(DeinterlaceTriangle, BlendsEachLineWithItsNeighbours) {
    auto stripes = [](int, int y) { return y % 2 ? 200 : 0; };
    auto columns = [](int x, int) { return (x * 9) % 256; };
    struct Case {
        const char* name;
        int weight;
        PixelFn picture;
        PixelFn expected;
    } cases[] = {
        {"weight 256 keeps the picture", 256, stripes, stripes},
        {"weight above 256 is 256", 999, stripes, stripes},
        {"a column-constant picture stays", 128, columns, columns},
        {"a column-constant picture stays at weight 0", 0, columns, columns},
        {"alternating lines at 128 meet at 100", 128, stripes,
         [](int, int y) { return y == 0 ? 50 : y == 47 ? 150 : 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filter_t* f = filter_deinterlace_triangle_create(c.weight);
        EXPECT_STREQ(f->name, "deinterlace triangle");
        Picture out = Filtered(f, MakePicture(32, 48, c.picture, c.picture, c.picture).get());
        for (int y = 0; y < 48; ++y) ASSERT_EQ(Luma(out.get(), 3, y), c.expected(3, y)) << y;
        EXPECT_EQ(U(out.get(), 3, 5), c.expected(3, 5));
        filter_deinterlace_triangle_destroy(f);
    }
}
