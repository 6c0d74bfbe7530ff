/*
 * Checks the allocation contract of pictures and camera frames through their create and destroy
 * functions. Pictures are built at many sizes, given slot data, destroyed and built again, so
 * alignment, plane size and the state of a reused record are all covered. The last test hands a
 * picture to a frame and destroys the frame through the address of the caller's pointer.
 */
#include <gtest/gtest.h>

#include "dorvex/codec/cm_camera_frame.h"
#include "dorvex/codec/iop_yuv420.h"

#include <cstdint>
#include <cstdlib>

// Accepted sizes have both sides divisible by 4 and lie between 16x16 and 2560x1920. A rejected
// row breaks the divisibility or a bound: 18 is not divisible by 4, while 2564 is but is too wide.
TEST(IopYuv420, CreatesOnlyRepresentableSizes) {
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {
        {16, 16, true},    {2560, 1920, true}, {704, 480, true}, {20, 36, true},    {18, 16, false},
        {2564, 16, false}, {15, 16, false},    {16, 12, false},  {16, 1924, false}, {2560, 1921, false},
        {0, 0, false},     {-16, 16, false},   {16, 18, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        iop_yuv420_t* p = iop_yuv420_create(c.w, c.h);
        ASSERT_EQ(p != nullptr, c.ok);
        if (!p) continue;
        EXPECT_EQ(p->width, c.w);
        EXPECT_EQ(p->height, c.h);
        // One luma byte per pixel plus two quarter-size chroma planes: 16x16 gives 256 + 64 + 64 =
        // 384.
        EXPECT_EQ(p->size, c.w * c.h * 3 / 2);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p->data) % 16, 0u);
        // The planes follow the record inside the same block.
        EXPECT_GE(p->data, reinterpret_cast<uint8_t*>(p + 1));
        EXPECT_LT(p->data, reinterpret_cast<uint8_t*>(p + 1) + 16);
        for (void* slot : p->slot_data) EXPECT_EQ(slot, nullptr);
        p->data[p->size - 1] = 0x7F;  // the whole plane area is writable
        EXPECT_EQ(iop_yuv420_destroy(p), 0);
    }
    EXPECT_EQ(iop_yuv420_destroy(nullptr), 0);
}

TEST(IopYuv420, FreesSlotsAndHandsOutCleanPicturesAgain) {
    // A recycled block must not bring back the analysis results or the
    // range of the picture that used it before.
    iop_yuv420_t* p = iop_yuv420_create(64, 48);
    ASSERT_TRUE(p);
    // The slot memory comes from calloc and is never freed here, because it passes to the picture,
    // which releases it on destroy.
    p->slot_data[IOP_SLOT_SCENE_CHANGE] = std::calloc(1, sizeof(int));
    auto* boxes = static_cast<iop_box_list_t*>(std::calloc(1, sizeof(iop_box_list_t)));
    boxes->items = static_cast<iop_box_t*>(std::calloc(4, sizeof(iop_box_t)));
    boxes->capacity = 4;
    p->slot_data[IOP_SLOT_BOX_LIST] = boxes;
    p->full_range = 1;
    iop_yuv420_destroy(p);

    for (int round = 0; round < 3; ++round) {
        iop_yuv420_t* q = iop_yuv420_create(64, 48);
        ASSERT_TRUE(q);
        for (void* slot : q->slot_data) EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(q->full_range, 0);
        EXPECT_EQ(q->size, 64 * 48 * 3 / 2);
        iop_yuv420_slot_free(q, IOP_SLOT_LINE_CROSSING);  // an empty slot is fine
        iop_yuv420_destroy(q);
    }
}

TEST(CmCameraFrame, StartsZeroedAndDestroyClearsTheCallersPointer) {
    cm_camera_frame_t* f = cm_camera_frame_create();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->camera, 0);
    EXPECT_EQ(f->image, nullptr);
    EXPECT_EQ(f->time_ms, 0);
    EXPECT_EQ(f->camera_name[0], '\0');
    EXPECT_EQ(f->status, 0);
    f->image = iop_yuv420_create(32, 32);
    cm_camera_frame_destroy(&f);
    EXPECT_EQ(f, nullptr);
    // The pointer is already null now, so a repeated destroy must do nothing.
    cm_camera_frame_destroy(&f);
    cm_camera_frame_destroy(nullptr);
}
