/*
 * Drives the region search through its C interface: a reference picture is stored, the settings
 * are made, and a run compares a luma picture with the reference and lists boxes around the
 * regions that differ. Search holds the context and the result list for one test and releases them
 * at its end, while With draws pictures that differ from the reference in known rectangles. The
 * setters depend on each other, so the order of calls is itself under test: a region of interest
 * needs both a mode and a type before it.
 */
#include <gtest/gtest.h>

#include "dorvex/image-op/smart_search.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int W = 40;
constexpr int H = 30;

// A search context of type 1, region mode 1 with a full region of
// interest, sensitivity 60 (threshold 50) and a flat reference of 100.
struct Search {
    iop_smrt_sch_t* ctx = nullptr;
    iop_smrt_sch_result_t* result = nullptr;
    // Both maps are members, so the pointers handed to the context stay valid until the destructor
    // has destroyed it.
    std::vector<uint8_t> reference = std::vector<uint8_t>(W * H, 100);
    std::vector<uint8_t> everywhere = std::vector<uint8_t>(W * H, 1);

    // Sets the reference and nothing else; sensitivity, type and mode stay unset, so a run at this
    // point is refused.
    Search() {
        EXPECT_EQ(iop_smrt_sch_create(&ctx), 0);
        EXPECT_EQ(iop_smrt_sch_result_create(&result, 8), 0);
        EXPECT_EQ(iop_smrt_sch_reference_set(1, W, H, ctx, reference.data()), 0);
    }
    void Ready(int minW = 1, int minH = 1, int maxW = W, int maxH = H) {
        EXPECT_EQ(iop_smrt_sch_sensitivity_set(ctx, 60), 0);
        EXPECT_EQ(iop_smrt_sch_type_set(ctx, 1), 0);
        EXPECT_EQ(iop_smrt_sch_region_mode_set(ctx, 1), 0);
        // Comes last, because it is refused while the mode or the type is missing. The integers
        // are width, maximum height, then after the map height, minimum width, minimum height,
        // maximum width; a swapped pair would still compile.
        EXPECT_EQ(iop_smrt_sch_roi_set(W, maxH, ctx, everywhere.data(), H, minW, minH, maxW), 0);
    }
    ~Search() {
        EXPECT_EQ(iop_smrt_sch_destroy(&ctx), 0);
        EXPECT_EQ(ctx, nullptr);
        EXPECT_EQ(iop_smrt_sch_result_destroy(&result), 0);
    }
    int Run(const std::vector<uint8_t>& luma) { return iop_smrt_sch_run(1, H, ctx, luma.data(), W, result); }
};

// The reference with bright rectangles.
std::vector<uint8_t> With(std::initializer_list<std::array<int, 4>> rects, int value = 200) {
    std::vector<uint8_t> luma(W * H, 100);
    // A rectangle is x, y, width, height and must lie inside W x H, since nothing is clipped. The
    // default 200 differs from the reference by 100, twice the threshold; 150 differs by exactly
    // 50.
    for (const auto& r : rects)
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int x = r[0]; x < r[0] + r[2]; ++x) luma[y * W + x] = uint8_t(value);
    return luma;
}

}  // namespace

TEST(SmartSearch, SettersCheckTheirArguments) {
    Search s;
    // A copy of the live pointer: create refuses a pointer that is already set, so s stays the
    // owner of the one context.
    iop_smrt_sch_t* again = s.ctx;
    EXPECT_EQ(iop_smrt_sch_create(&again), IOP_SMRT_SCH_EXISTS);
    EXPECT_EQ(iop_smrt_sch_create(nullptr), IOP_SMRT_SCH_NULL);
    EXPECT_EQ(iop_smrt_sch_result_create(&s.result, 4), IOP_SMRT_SCH_EXISTS);
    iop_smrt_sch_result_t* none = nullptr;
    EXPECT_EQ(iop_smrt_sch_result_create(&none, 0), IOP_SMRT_SCH_SIZE);
    EXPECT_EQ(iop_smrt_sch_result_destroy(&none), IOP_SMRT_SCH_NULL);
    iop_smrt_sch_t* nothing = nullptr;
    EXPECT_EQ(iop_smrt_sch_destroy(&nothing), IOP_SMRT_SCH_NULL);

    EXPECT_EQ(s.ctx->threshold, -1);
    // The calls run while the array is being filled, from top to bottom, so the rows are steps on
    // one context and not independent cases. The last row needs a context without a mode, which
    // holds because mode 0 was refused just before it.
    struct Case {
        const char* name;
        int code;
        int expected;
    } cases[] = {
        {"sensitivity 110", iop_smrt_sch_sensitivity_set(s.ctx, 110), IOP_SMRT_SCH_SENSITIVITY},
        {"sensitivity 9", iop_smrt_sch_sensitivity_set(s.ctx, 9), IOP_SMRT_SCH_SENSITIVITY},
        {"reference format 5", iop_smrt_sch_reference_set(5, W, H, s.ctx, s.reference.data()), IOP_SMRT_SCH_FORMAT},
        {"reference format 2", iop_smrt_sch_reference_set(2, W, H, s.ctx, s.reference.data()),
         IOP_SMRT_SCH_FORMAT_UNSUPPORTED},
        {"reference width 0", iop_smrt_sch_reference_set(1, 0, H, s.ctx, s.reference.data()), IOP_SMRT_SCH_SIZE},
        {"reference null", iop_smrt_sch_reference_set(1, W, H, s.ctx, nullptr), IOP_SMRT_SCH_NULL},
        {"type 3", iop_smrt_sch_type_set(s.ctx, 3), IOP_SMRT_SCH_TYPE},
        {"mode 0", iop_smrt_sch_region_mode_set(s.ctx, 0), IOP_SMRT_SCH_MODE},
        {"roi before a mode", iop_smrt_sch_roi_set(W, H, s.ctx, s.everywhere.data(), H, 1, 1, W),
         IOP_SMRT_SCH_WRONG_MODE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code, c.expected) << c.name;

    EXPECT_EQ(iop_smrt_sch_sensitivity_set(s.ctx, 60), 0);
    EXPECT_EQ(s.ctx->threshold, 50);
    EXPECT_EQ(iop_smrt_sch_region_mode_set(s.ctx, 1), 0);
    // A mode is set but no type yet. The same arguments succeed as the last row of the table
    // below, once type 1 is in place.
    EXPECT_EQ(iop_smrt_sch_roi_set(W, H, s.ctx, s.everywhere.data(), H, 1, 1, W), IOP_SMRT_SCH_COMBINATION);
    EXPECT_EQ(iop_smrt_sch_type_set(s.ctx, 1), 0);
    struct RoiCase {
        const char* name;
        int width, maxH, height, minW, minH, maxW;
        int expected;
    } rois[] = {
        {"other size", W - 4, H, H, 1, 1, W, IOP_SMRT_SCH_SIZE_MISMATCH},
        {"height 0", W, H, 0, 1, 1, W, IOP_SMRT_SCH_SIZE},
        {"minimum 0", W, H, H, 0, 1, W, IOP_SMRT_SCH_SIZE_ORDER},
        {"maximum below minimum", W, H, H, 5, 1, 4, IOP_SMRT_SCH_SIZE_ORDER},
        {"max height below min height", W, 2, H, 1, 3, W, IOP_SMRT_SCH_SIZE_ORDER},
        {"fine", W, H, H, 1, 1, W, 0},
    };
    for (const RoiCase& r : rois) {
        EXPECT_EQ(iop_smrt_sch_roi_set(r.width, r.maxH, s.ctx, s.everywhere.data(), r.height, r.minW, r.minH, r.maxW),
                  r.expected)
            << r.name;
    }
    // The area belongs to mode 2, so mode 1 refuses it just as a missing mode refuses the region
    // of interest.
    EXPECT_EQ(iop_smrt_sch_area_set(W, H, s.ctx, s.everywhere.data()), IOP_SMRT_SCH_WRONG_MODE);
}

TEST(SmartSearch, TypeTwoAndModeTwoNeverGoTogether) {
    Search s;
    EXPECT_EQ(iop_smrt_sch_region_mode_set(s.ctx, 2), 0);
    EXPECT_EQ(iop_smrt_sch_type_set(s.ctx, 2), IOP_SMRT_SCH_COMBINATION);
    EXPECT_EQ(iop_smrt_sch_area_set(W, H, s.ctx, s.everywhere.data()), IOP_SMRT_SCH_COMBINATION);  // type not 1
    // Back in mode 1 type 2 is accepted, and the refusal then works the other way round: with type
    // 2 in place it is mode 2 that fails.
    EXPECT_EQ(iop_smrt_sch_region_mode_set(s.ctx, 1), 0);
    EXPECT_EQ(iop_smrt_sch_type_set(s.ctx, 2), 0);
    EXPECT_EQ(iop_smrt_sch_region_mode_set(s.ctx, 2), IOP_SMRT_SCH_COMBINATION);
}

TEST(SmartSearch, RunRefusesWhatIsNotReady) {
    Search s;
    const std::vector<uint8_t> luma(W * H, 100);
    EXPECT_EQ(s.Run(luma), IOP_SMRT_SCH_NOT_READY);  // no sensitivity
    s.Ready();
    // Each of these calls changes one argument of a run that would succeed, so the code returned
    // points at that argument. Format 0 is no format at all, while 3 is refused for differing from
    // the reference's 1. The good run afterwards shows that the refusals left the context usable.
    EXPECT_EQ(iop_smrt_sch_run(1, H, s.ctx, luma.data(), W - 4, s.result), IOP_SMRT_SCH_SIZE_MISMATCH);
    EXPECT_EQ(iop_smrt_sch_run(0, H, s.ctx, luma.data(), W, s.result), IOP_SMRT_SCH_FORMAT);
    EXPECT_EQ(iop_smrt_sch_run(3, H, s.ctx, luma.data(), W, s.result), IOP_SMRT_SCH_FORMAT_MISMATCH);
    EXPECT_EQ(iop_smrt_sch_run(1, 0, s.ctx, luma.data(), W, s.result), IOP_SMRT_SCH_SIZE);
    EXPECT_EQ(iop_smrt_sch_run(1, H, s.ctx, nullptr, W, s.result), IOP_SMRT_SCH_NULL);
    EXPECT_EQ(s.Run(luma), 0);
    EXPECT_EQ(s.result->count, 0);

    // A region of interest the reference has outgrown is not used.
    const std::vector<uint8_t> bigger((W + 8) * H, 100);
    // Picture and reference now agree at 48 columns, but the region of interest still has 40, so
    // the run is refused until it is set again.
    EXPECT_EQ(iop_smrt_sch_reference_set(1, W + 8, H, s.ctx, bigger.data()), 0);
    EXPECT_EQ(iop_smrt_sch_run(1, H, s.ctx, bigger.data(), W + 8, s.result), IOP_SMRT_SCH_NOT_READY);
}

TEST(SmartSearch, OpeningDropsSpecksAndKeepsRegions) {
    // The expected boxes fit a 3 x 3 window: what the window cannot fit inside vanishes. The 5 x 5
    // square at the corner erodes to columns and rows 1 to 3 and grows back to 0 to 4, but the
    // outermost row and column stay empty, which leaves 4 x 4 at (1, 1). A difference of 50 equals
    // the threshold and does not count. Scan order goes by row first, so the region at y 3
    // precedes the one at y 12 although it lies further right.
    struct Case {
        const char* name;
        std::vector<uint8_t> luma;
        std::vector<std::array<int, 4>> boxes;
    } cases[] = {
        {"a single pixel vanishes", With({{10, 10, 1, 1}}), {}},
        {"a 2 x 2 block vanishes", With({{10, 10, 2, 2}}), {}},
        {"a 3 x 3 square stays", With({{10, 10, 3, 3}}), {{10, 10, 3, 3}}},
        {"a difference at the threshold is none", With({{10, 10, 5, 5}}, 150), {}},
        {"two regions in scan order", With({{20, 3, 4, 4}, {5, 12, 6, 3}}), {{20, 3, 4, 4}, {5, 12, 6, 3}}},
        {"a region on the frame shrinks", With({{0, 0, 5, 5}}), {{1, 1, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Search s;
        s.Ready();
        ASSERT_EQ(s.Run(c.luma), 0);
        // Has to stop the case on a mismatch, since the loop indexes the result's items by the
        // expected count.
        ASSERT_EQ(s.result->count, int(c.boxes.size()));
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const iop_smrt_sch_box_t& b = s.result->items[i];
            EXPECT_EQ((std::array<int, 4>{b.x, b.y, b.width, b.height}), c.boxes[i]);
        }
    }
}

TEST(SmartSearch, KeepsRegionsWithinTheSizeRangeOrInsideTheArea) {
    // All three regions start in row 2, so they are listed from left to right.
    const std::vector<uint8_t> luma = With({{2, 2, 3, 3}, {10, 2, 8, 8}, {25, 2, 12, 20}});
    {
        Search s;
        s.Ready(3, 3, 10, 10);  // above 3 x 3 in a side, below 10 x 10 in a side
        ASSERT_EQ(s.Run(luma), 0);
        // The 3 x 3 region merely equals the minimum and is dropped, 12 x 20 exceeds the maximum,
        // and 8 x 8 remains.
        ASSERT_EQ(s.result->count, 1);
        EXPECT_EQ(s.result->items[0].x, 10);
    }
    {
        // Mode 2 keeps every region, but only inside its area.
        Search s;
        std::vector<uint8_t> area(W * H, 0);
        // Columns 0 to 19 are marked. The second region ends at column 17 and the third starts at
        // 25, so none straddles the edge. The mark is 7 where the other tests use 1, and it counts
        // as inside all the same.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < 20; ++x) area[y * W + x] = 7;
        EXPECT_EQ(iop_smrt_sch_sensitivity_set(s.ctx, 60), 0);
        EXPECT_EQ(iop_smrt_sch_type_set(s.ctx, 1), 0);
        EXPECT_EQ(iop_smrt_sch_region_mode_set(s.ctx, 2), 0);
        EXPECT_EQ(s.Run(luma), IOP_SMRT_SCH_NOT_READY);  // no area yet
        EXPECT_EQ(iop_smrt_sch_area_set(W, H, s.ctx, area.data()), 0);
        ASSERT_EQ(s.Run(luma), 0);
        ASSERT_EQ(s.result->count, 2);
        // The 3 x 3 region that the size range dropped above is kept here.
        EXPECT_EQ(s.result->items[0].width, 3);
        EXPECT_EQ(s.result->items[1].x, 10);
    }
    {
        // The list keeps what fits.
        Search s;
        s.Ready();
        iop_smrt_sch_result_t* one = nullptr;
        // One place for three regions: the run still returns 0 and count stops at the capacity, so
        // a full list does not tell whether more was found.
        ASSERT_EQ(iop_smrt_sch_result_create(&one, 1), 0);
        ASSERT_EQ(iop_smrt_sch_run(1, H, s.ctx, luma.data(), W, one), 0);
        EXPECT_EQ(one->count, 1);
        EXPECT_EQ(one->items[0].x, 2);
        iop_smrt_sch_result_destroy(&one);
    }
}

TEST(SmartSearch, LabelingRoutinesReportNullArguments) {
    // The capture has to start before the failing calls, as their message goes to stderr;
    // GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(iop_smrt_sch_labeling_map_init(nullptr, nullptr, 4, 4), IOP_SMRT_SCH_NULL);
    iop_smrt_sch_box_t box{};
    EXPECT_EQ(iop_smrt_sch_labeling(nullptr, 4, 4, 0, 0, 2, &box), IOP_SMRT_SCH_NULL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL Pointer, "), std::string::npos);

    // Four columns by three rows. From the seed (1, 0) the region runs through (2, 0), (2, 1) and
    // (2, 2) to (3, 2), that is columns 1 to 3 and rows 0 to 2, a 3 x 3 box. The values 5 and 9
    // join into one region because only zero separates.
    const std::vector<uint8_t> map = {0, 5, 5, 0, 0, 0, 9, 0, 0, 0, 9, 9};
    std::vector<uint8_t> labels(12);
    ASSERT_EQ(iop_smrt_sch_labeling_map_init(map.data(), labels.data(), 4, 3), 0);
    ASSERT_EQ(iop_smrt_sch_labeling(labels.data(), 4, 3, 1, 0, 2, &box), 0);
    EXPECT_EQ((std::array<int, 4>{box.x, box.y, box.width, box.height}), (std::array<int, 4>{1, 0, 3, 3}));
    // Index 11 is (3, 2), the far end of the region, which now carries the label 2 passed in.
    EXPECT_EQ(labels[11], 2);
}
