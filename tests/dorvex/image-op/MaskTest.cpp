/*
 * Loads a packed bit mask, one bit per 8 x 8 cell, into a 320 x 240 map and paints it over picture
 * planes of other sizes. The tests follow single bits from the packed form to the map and on to
 * the scaled planes, then check reloading, null arguments and odd sizes.
 */
#include <gtest/gtest.h>

#include "dorvex/image-op/iop_mask.h"

#include <array>
#include <vector>

namespace {

// Chroma sizes round down, so 5 x 3 luma has 2 x 1 chroma. v is copied from u and must stay
// declared after it.
struct Planes {
    Planes(int w, int h)
        : width(w), height(h), y(std::size_t(w * h), 16), u(std::size_t(w / 2 * (h / 2)), 128),
          v(u) {}
    void Fill(const iop_mask_t* mask) {
        iop_mask_solid_fill(mask, y.data(), u.data(), v.data(), width, height);
    }
    int width, height;
    std::vector<uint8_t> y, u, v;
};

}  // namespace

TEST(IopMask, TopLeftCellScalesOntoA704x480Picture) {
    iop_mask_t* mask = iop_mask_create();
    ASSERT_TRUE(mask);
    std::array<uint8_t, IOP_MASK_REP_SIZE> rep{};
    rep[0] = 0x80;
    iop_mask_rep_set(mask, rep.data());
    EXPECT_EQ(mask->active, 1);
    EXPECT_EQ(mask->map[0], 0x80);
    EXPECT_EQ(mask->map[7 * IOP_MASK_GRID_WIDTH + 7], 0x80);
    EXPECT_EQ(mask->map[8], 0);

    Planes p(704, 480);
    p.Fill(mask);
    // Rows 0-15 (240*15/480 = 7) and columns 0-17 (320*17/704 = 7) only.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool inside = y < 16 && x < 18;
            ASSERT_EQ(p.y[std::size_t(y * 704 + x)], inside ? 255 : 16) << x << "," << y;
        }
    }
    EXPECT_EQ(p.u[0], 255);
    // Chroma column 8 stands for luma columns 16 and 17, the last ones covered; column 9 starts at
    // 18, outside the cell.
    EXPECT_EQ(p.v[std::size_t(7 * 352 + 8)], 255);
    EXPECT_EQ(p.u[std::size_t(7 * 352 + 9)], 128);
    EXPECT_EQ(p.u[std::size_t(8 * 352)], 128);

    std::array<uint8_t, IOP_MASK_REP_SIZE> back{};
    iop_mask_rep_get(mask, back.data());
    EXPECT_EQ(back, rep);
    iop_mask_destroy(&mask);
    EXPECT_EQ(mask, nullptr);
    // Destroying sets the pointer to null, and a second call on null is harmless.
    iop_mask_destroy(&mask);
}

TEST(IopMask, BitOrderAndReloadingReplaceTheWholeMap) {
    iop_mask_t* mask = iop_mask_create();
    std::array<uint8_t, IOP_MASK_REP_SIZE> rep{};
    rep[29 * 5 + 4] = 0x01;  // last cell of the last row
    rep[5 + 1] = 0x40;       // row 1, cell 9
    iop_mask_rep_set(mask, rep.data());
    // Each row is five bytes, highest bit first, so 0x01 in the last byte is cell 39: columns 312
    // to 319 of rows 232 to 239. The map stores the bit's own value, not 255.
    EXPECT_EQ(mask->map[239 * IOP_MASK_GRID_WIDTH + 319], 0x01);
    EXPECT_EQ(mask->map[232 * IOP_MASK_GRID_WIDTH + 312], 0x01);
    EXPECT_EQ(mask->map[231 * IOP_MASK_GRID_WIDTH + 319], 0);
    EXPECT_EQ(mask->map[8 * IOP_MASK_GRID_WIDTH + 72], 0x40);
    EXPECT_EQ(mask->map[8 * IOP_MASK_GRID_WIDTH + 71], 0);

    // An all-zero representation leaves nothing of the one before.
    std::array<uint8_t, IOP_MASK_REP_SIZE> none{};
    iop_mask_rep_set(mask, none.data());
    EXPECT_EQ(mask->active, 0);
    for (uint8_t b : mask->map) ASSERT_EQ(b, 0);
    Planes p(320, 240);
    p.Fill(mask);
    for (uint8_t b : p.y) ASSERT_EQ(b, 16);

    // Null arguments are ignored.
    iop_mask_rep_set(nullptr, rep.data());
    iop_mask_rep_set(mask, nullptr);
    iop_mask_rep_get(mask, nullptr);
    iop_mask_solid_fill(nullptr, p.y.data(), p.u.data(), p.v.data(), 320, 240);
    iop_mask_destroy(&mask);
}

TEST(IopMask, OddSizesStayInsideThePlanes) {
    iop_mask_t* mask = iop_mask_create();
    std::array<uint8_t, IOP_MASK_REP_SIZE> rep;
    rep.fill(0xFF);
    iop_mask_rep_set(mask, rep.data());
    // One size is far smaller than the map and one slightly larger, so both reduction and
    // enlargement are tried with odd dimensions.
    for (auto [w, h] : {std::pair{5, 3}, std::pair{353, 241}}) {
        Planes p(w, h);
        p.Fill(mask);  // under the address sanitizer an overrun shows here
        for (uint8_t b : p.y) ASSERT_EQ(b, 255);
    }
    iop_mask_destroy(&mask);
}
