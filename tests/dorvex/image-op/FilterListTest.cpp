/*
 * Tests how filters are chained and how the picture type behaves underneath them. A list takes the
 * caller's picture, passes it through its filters in order, and returns either that picture or
 * another one, which the caller then destroys. Filters added to a list are released with it. The
 * picture tests cover resizing within the allocated block, deep copies of the analysis slots,
 * rectangle drawing, distances and JPEG files, where refused input shows in a return value, in a
 * message on stderr or in both.
 */
#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_deinterlace.h"
#include "dorvex/image-op/filter_enhance.h"
#include "dorvex/image-op/filter_resize.h"
#include "dorvex/image-op/iop_picture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace velmora::test;

namespace {

// Each run adds one to every luma byte, into the destination or in place.
struct CountingState {
    int runs = 0;
};

// Works for both kinds of filter: a null dst means in place. Only luma is written, so the chroma
// of a separate destination is left as it was.
void AddOne(filter_t* f, iop_yuv420_t* src, iop_yuv420_t* dst) {
    ++static_cast<CountingState*>(f->private_data)->runs;
    iop_yuv420_t* out = dst ? dst : src;
    for (int i = 0; i < src->width * src->height; ++i) out->data[i] = uint8_t(src->data[i] + 1);
}

// calloc leaves the fields not set here null or zero. Destroying the filter frees just the filter;
// the state stays with the test and has to outlive every run.
filter_t* Counting(int inPlace, CountingState* state) {
    auto* f = static_cast<filter_t*>(std::calloc(1, sizeof(filter_t)));
    f->in_place = inPlace;
    f->run = AddOne;
    f->destroy = [](filter_t* self) { std::free(self); };
    f->dst_size_get = filter_list_default_dst_size_get;
    f->name = "add one";
    f->private_data = state;
    return f;
}

}  // namespace

// With a single scratch picture, each filter that needs a destination swaps the two. An even
// number of them therefore ends in the caller's picture and an odd number in the scratch one;
// in-place filters do not affect this. The mixed case goes caller to scratch, scratch in place,
// scratch back to caller.
TEST(FilterList, ChainsFiltersThroughOneScratchPicture) {
    struct Case {
        const char* name;
        int filters[3];  // in-place flags; -1 ends the list
        bool samePicture;
    } cases[] = {
        {"empty list", {-1}, true},
        {"one in place", {1, -1}, true},
        {"one into a destination", {0, -1}, false},
        {"two into destinations", {0, 0, -1}, true},
        {"mixed", {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingState state;
        filter_list_t* list = filter_list_create();
        int count = 0;
        for (int flag : c.filters) {
            // The stop is needed because short initialisers are filled up with zeros, which would
            // otherwise add destination filters. The mixed case uses all three places and has no
            // end mark.
            if (flag < 0) break;
            filter_list_add(list, Counting(flag, &state));
            ++count;
        }
        Picture in = MakePicture(32, 16, [](int x, int) { return x; });
        // Ownership goes to the list here. After the run the test destroys the returned picture
        // alone, whichever of the two it is.
        iop_yuv420_t* passed = in.release();
        iop_yuv420_t* out = filter_list_run(list, passed);
        EXPECT_EQ(out == passed, c.samePicture);
        EXPECT_EQ(state.runs, count);
        // Luma starts as x, so at x = 5 the value is 5 plus one for each filter; a skipped or
        // repeated filter would show.
        EXPECT_EQ(Luma(out, 5, 3), 5 + count);
        iop_yuv420_destroy(out);
        filter_list_destroy(list);
    }
}

TEST(FilterList, IgnoresNullFiltersAndSkipsAFilterWhoseDestinationCannotBeMade) {
    filter_list_t* list = filter_list_create();
    filter_list_add(list, nullptr);
    EXPECT_EQ(list->first, nullptr);
    // 18 x 16 is a size no picture can have: the resize is skipped and the
    // caller's picture comes back untouched rather than freed.
    filter_list_add(list, filter_resize_create(18, 16, IOP_RESIZE_LINEAR));
    Picture in = MakePicture(32, 16, [](int x, int y) { return x + y; });
    iop_yuv420_t* passed = in.release();
    iop_yuv420_t* out = filter_list_run(list, passed);
    EXPECT_EQ(out, passed);
    EXPECT_EQ(out->width, 32);
    EXPECT_EQ(Luma(out, 7, 2), 9);
    iop_yuv420_destroy(out);
    filter_list_destroy(list);
    // A null list hands back the picture argument given here, which is null too.
    EXPECT_EQ(filter_list_run(nullptr, nullptr), nullptr);
}

// The flag is set on the 32 x 16 input, but the resize has to produce a different 64 x 32 picture,
// so the slot must be carried over. A slot that was never filled stays null on the way.
TEST(FilterList, ResultsOfAnAnalysisTravelThroughLaterFilters) {
    filter_list_t* list = filter_list_create();
    filter_list_add(list, filter_resize_create(64, 32, IOP_RESIZE_LINEAR));
    filter_list_add(list, filter_deinterlace_triangle_create(256));
    Picture in = MakePicture(32, 16, [](int, int) { return 50; });
    *iop_yuv420_int_slot(in.get(), IOP_SLOT_SCENE_CHANGE) = 1;
    iop_yuv420_t* out = filter_list_run(list, in.release());
    ASSERT_EQ(out->width, 64);
    ASSERT_NE(out->slot_data[IOP_SLOT_SCENE_CHANGE], nullptr);
    EXPECT_EQ(*static_cast<int*>(out->slot_data[IOP_SLOT_SCENE_CHANGE]), 1);
    EXPECT_EQ(out->slot_data[IOP_SLOT_LINE_CROSSING], nullptr);
    iop_yuv420_destroy(out);
    filter_list_destroy(list);
}

// The limit is the byte block allocated for 64 x 48, which is 64 * 48 * 3 / 2 = 4608 bytes. 62 x
// 48 needs 4464 and fits, while 64 x 64 needs 6144 and does not.
TEST(IopPicture, SetSizeNeverGrowsThePicture) {
    struct Case {
        int w, h;
        int result;
    } cases[] = {
        {64, 48, 1}, {32, 16, 1}, {62, 48, 1},   // even sizes that fit
        {16, 16, 1}, {63, 48, 0}, {64, 47, 0},   // odd
        {14, 16, 0}, {64, 64, 0}, {2562, 16, 0}, // too small, more bytes than the block, too wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A new picture for each case, since an accepted size changes the picture and would alter
        // the start of the next one.
        Picture p(iop_yuv420_create(64, 48));
        EXPECT_EQ(iop_yuv420_set_size(c.w, c.h, p.get()), c.result);
        // A refused size must leave the old width in place, and size has to follow the dimensions:
        // 768 bytes after 32 x 16.
        EXPECT_EQ(p->width, c.result ? c.w : 64);
        EXPECT_EQ(p->size, p->width * p->height * 3 / 2);
    }
}

TEST(IopPicture, CopyTakesSizeBytesAndDeepCopiesOfTheSlots) {
    Picture src = MakePicture(32, 16, [](int x, int y) { return x * y; });
    *iop_yuv420_int_slot(src.get(), IOP_SLOT_LINE_CROSSING) = 1;
    // The list and its items are separate heap blocks. Once stored in the slot they belong to src,
    // so the test does not free them.
    auto* boxes = static_cast<iop_box_list_t*>(std::calloc(1, sizeof(iop_box_list_t)));
    boxes->items = static_cast<iop_box_t*>(std::calloc(4, sizeof(iop_box_t)));
    boxes->capacity = 4;
    boxes->count = 1;
    boxes->items[0] = {1, 2, 3, 4};
    src->slot_data[IOP_SLOT_BOX_LIST] = boxes;

    // Larger than the source, so the copy fits the block and the destination takes on 32 x 16. Its
    // own slot is set first to prove that copying removes results the source does not have.
    Picture dst = MakePicture(64, 48, [](int, int) { return 9; });
    *iop_yuv420_int_slot(dst.get(), IOP_SLOT_SCENE_CHANGE) = 1;
    ASSERT_EQ(iop_yuv420_copy(src.get(), dst.get()), 1);
    EXPECT_TRUE(SamePlanes(src.get(), dst.get()));
    EXPECT_EQ(dst->slot_data[IOP_SLOT_SCENE_CHANGE], nullptr);  // the source had none
    auto* copied = static_cast<iop_box_list_t*>(dst->slot_data[IOP_SLOT_BOX_LIST]);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, boxes);
    // Both levels need their own memory; a shared items block would be released by two pictures.
    EXPECT_NE(copied->items, boxes->items);
    EXPECT_EQ(copied->count, 1);
    EXPECT_EQ(copied->items[0].height, 4);

    // A destination too small for the source stays as it was.
    Picture small = MakePicture(16, 16, [](int, int) { return 3; });
    // The source needs 32 * 16 * 3 / 2 = 768 bytes and this block has 384.
    EXPECT_EQ(iop_yuv420_copy(src.get(), small.get()), 0);
    EXPECT_EQ(small->width, 16);
    iop_yuv420_clear(dst.get());
    EXPECT_EQ(Luma(dst.get(), 5, 5), 0);
    EXPECT_EQ(dst->slot_data[IOP_SLOT_BOX_LIST], nullptr);
}

// A start outside the picture, an empty width or a value above 255 is refused with a message and
// no drawing. A rectangle that starts inside but runs over the edge is accepted and clipped.
TEST(IopPicture, RectanglesCheckTheirRangeAndStayInsideThePicture) {
    struct Case {
        const char* name;
        iop_rect_t rect;
        int value;
        bool drawn;
    } cases[] = {
        {"inside", {2, 3, 4, 5}, 200, true},
        {"width 0", {2, 3, 0, 5}, 200, false},
        {"x at the width", {32, 3, 4, 5}, 200, false},
        {"value 256", {2, 3, 4, 5}, 256, false},
        {"past the right edge", {30, 14, 8, 8}, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fill : {false, true}) {
            Picture p = MakePicture(32, 16, [](int, int) { return 0; });
            testing::internal::CaptureStderr();
            if (fill) {
                iop_rect_fill(c.rect, c.value, p.get());
            } else {
                iop_rect_draw(c.rect, c.value, p.get());
            }
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err.find("Variable Range Error") != std::string::npos, !c.drawn) << err;
            // The modulo keeps the test's own read inside the picture: for the case x = 32 it
            // looks at column 0, where nothing may have been drawn.
            EXPECT_EQ(Luma(p.get(), c.rect.x % 32, c.rect.y), c.drawn ? c.value : 0);
            if (c.drawn && c.rect.width > 2 && c.rect.height > 2) {
                // One pixel in from the corner tells an outline from a filled area. For the
                // clipped case this is (31, 15), the last pixel of the picture: the outline leaves
                // it 0, so the missing sides are not pulled in to the picture's edge.
                EXPECT_EQ(Luma(p.get(), c.rect.x + 1, c.rect.y + 1), fill ? c.value : 0);
            }
        }
    }
    testing::internal::CaptureStderr();
    iop_rect_draw({0, 0, 1, 1}, 1, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Pointer"), std::string::npos);
}

TEST(IopPicture, PointDistance) {
    const iop_point_t a{0, 0}, b{3, 4}, negative{-1, 2};
    EXPECT_DOUBLE_EQ(iop_point_distance(&a, &b), 5.0);
    testing::internal::CaptureStderr();
    // 0.0 is also the distance between equal points, so the message on stderr is what marks the
    // error.
    EXPECT_EQ(iop_point_distance(&a, &negative), 0.0);
    EXPECT_EQ(iop_point_distance(nullptr, &b), 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Variable Range Error"), std::string::npos);
    EXPECT_NE(err.find("NULL Pointer"), std::string::npos);
}

// The luma step at x = 32 falls on a JPEG block boundary, so no block holds both levels, and the
// tolerance of 4 only has to absorb the loss from compression at quality 90.
TEST(IopPicture, SavesAndLoadsJpegFiles) {
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/picture.jpg";
    Picture p = MakePicture(
        64, 48, [](int x, int y) { return x < 32 ? 40 : 200 + (y % 2); }, [](int, int) { return 100; },
        [](int, int) { return 160; });
    iop_jpeg_save(p.get(), 90, path.c_str());
    iop_yuv420_t* back = iop_jpeg_load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->height, 48);
    EXPECT_NEAR(Luma(back, 5, 5), 40, 4);
    EXPECT_NEAR(Luma(back, 50, 20), 200, 4);
    EXPECT_NEAR(U(back, 10, 10), 100, 4);
    EXPECT_NEAR(V(back, 10, 10), 160, 4);
    iop_yuv420_destroy(back);

    struct Case {
        const char* name;
        std::string contents;  // empty: no file at all
        bool create;
        const char* message;
    } cases[] = {
        {"missing file", "", false, "Can't open file"},
        {"empty file", "", true, "Can't read jpeg file"},
        {"not a JPEG", "GIF89a and so on", true, "Decode Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = dir + "/bad.jpg";
        // All cases share one file name, so a leftover would turn the missing file case into a
        // different one.
        std::remove(bad.c_str());
        if (c.create) {
            std::FILE* f = std::fopen(bad.c_str(), "wb");
            std::fwrite(c.contents.data(), 1, c.contents.size(), f);
            std::fclose(f);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(iop_jpeg_load(bad.c_str()), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
    }

    const std::string unwritten = dir + "/unwritten.jpg";
    testing::internal::CaptureStderr();
    iop_jpeg_save(p.get(), 101, unwritten.c_str());
    iop_jpeg_save(nullptr, 50, unwritten.c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Pointer or Quality Value Error"), std::string::npos);
    // Both calls must be refused before the file is opened, otherwise an empty file would be left
    // behind.
    EXPECT_EQ(std::fopen(unwritten.c_str(), "rb"), nullptr);
}
