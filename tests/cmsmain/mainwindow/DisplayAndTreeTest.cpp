/*
 * Passes hand-made display lists and DVR settings to the functions behind the display table and
 * the DVR tree, and compares the plain values they return. No window is created, so the cases can
 * include layouts and counts that a real machine would hardly offer.
 */
#include <gtest/gtest.h>

#include "cmsmain/DisplayTable.h"
#include "cmsmain/DvrTree.h"

namespace {

using cmsmain::DisplaySource;

TEST(DisplayTable, NumbersTheDesktopsDisplaysFromOneAndKeepsOnlyTheFirstForOneScreen) {
    const std::vector<DisplaySource> sources = {
        {0, 0, 1920, 1080, false, true, 11},
        {1920, 0, 1280, 1024, true, true, 12},  // a mirror
        {0, 0, 1600, 1200, false, false, 13},   // not on the desktop
        {1920, 0, 1024, 768, false, true, 14},
    };
    // The mirror and the display off the desktop are skipped without using up a number, so the
    // fourth source becomes display 2.
    cmsmain::DisplayTable all = cmsmain::EnumerateDisplays(sources, false);
    ASSERT_EQ(all.Count(), 2);
    EXPECT_EQ(all.displays[0], (cmsmain::DISPLAY_INFO{1, 0, 0, 1920, 1080, true, 11}));
    EXPECT_EQ(all.displays[1], (cmsmain::DISPLAY_INFO{2, 1920, 0, 1024, 768, true, 14}));
    EXPECT_EQ(all.Find(2)->monitor, 14u);
    EXPECT_EQ(all.Find(3), nullptr);

    // The flag for a single screen ends the table after the first display, although a second one
    // qualifies.
    cmsmain::DisplayTable single = cmsmain::EnumerateDisplays(sources, true);
    ASSERT_EQ(single.Count(), 1);
    EXPECT_EQ(single.displays[0].number, 1);
}

TEST(DisplayTable, ANarrowFirstDisplayStopsTheCount) {
    // The limit is a width of 800. At 799 the table stays empty, even though the second display is
    // wide enough.
    cmsmain::DisplayTable t = cmsmain::EnumerateDisplays({{0, 0, 799, 600}, {800, 0, 1920, 1080}}, false);
    EXPECT_TRUE(t.primaryTooNarrow);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_FALSE(cmsmain::EnumerateDisplays({{0, 0, 800, 600}}, false).primaryTooNarrow);
}

TEST(DisplayTable, AtMostSixtyThreeDisplaysAreRecorded) {
    // All 70 share one rectangle, so this also shows that equal positions are not merged; the cap
    // alone ends the count.
    std::vector<DisplaySource> many(70, DisplaySource{0, 0, 1024, 768});
    EXPECT_EQ(cmsmain::EnumerateDisplays(many, false).Count(), cmsmain::kMaxDisplays);
}

TEST(DisplayTable, AScreenNeedsAtLeast1024By768) {
    struct Case {
        int width, height;
        bool enough;
    };
    // Both sides must reach the minimum: 1023x768 fails by its width alone, 1280x720 by its height
    // alone.
    for (const Case& c : {Case{1024, 768, true}, Case{1920, 1080, true}, Case{1023, 768, false},
                          Case{1280, 720, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(cmsmain::LargeEnough({1, 0, 0, c.width, c.height, true, 0}), c.enough);
    }
}

TEST(DvrTree, ItemsCarryTheirDvrIndexSoAnUnnamedDvrShiftsNothing) {
    DVR_LIST dvrs;
    dvrs[0].NAME = "Lobby";
    dvrs[0].ENABLED = 1;
    dvrs[1].NAME = "";  // configured, but without a name
    dvrs[1].ENABLED = 1;
    dvrs[2].NAME = "Gate";
    dvrs[2].ENABLED = 0;
    dvrs[3].NAME = "Beyond the count";
    // A count of 3 leaves out slot 3. Slot 1 has no name and gets no entry, yet Gate keeps index 2
    // and the label [3], so an entry's index still finds its DVR.
    const std::vector<cmsmain::ServerTreeEntry> entries = cmsmain::ServerTreeEntries(dvrs, 3);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (cmsmain::ServerTreeEntry{0, "[1] Lobby", "[1]Lobby", cmsmain::kTreeImageNotConnected}));
    EXPECT_EQ(entries[1], (cmsmain::ServerTreeEntry{2, "[3] Gate", "[3]Gate", cmsmain::kTreeImageDisabled}));
    // The larger count also reaches slot 3, which makes three named DVRs.
    EXPECT_EQ(cmsmain::ServerTreeEntries(dvrs, 1000).size(), 3u) << "the count is bounded to the slots";
    EXPECT_TRUE(cmsmain::ServerTreeEntries(dvrs, -1).empty());
}

TEST(DvrTree, TheDeviceListNamesCamerasInputsAndOutputsUpToTheirOwnCounts) {
    DVR_CONFIG dvr;
    dvr.CAM_COUNT = 2;
    dvr.DI_COUNT = 2;
    dvr.DO_COUNT = 3;
    dvr.ALIAS_NAME[0] = "Door";
    dvr.ALIAS_NAME[1] = "Yard";
    dvr.DI_ALIAS_NAME[0] = "Bell";
    dvr.DO_ALIAS_NAME[1] = "Siren";
    // The second argument picks the list: 0 for cameras, 1 for inputs, 2 for outputs. A device
    // without a name still gets its number, and another value gives an empty list.
    EXPECT_EQ(cmsmain::DeviceListEntries(dvr, 0), (std::vector<std::string>{"[1]Door", "[2]Yard"}));
    EXPECT_EQ(cmsmain::DeviceListEntries(dvr, 1), (std::vector<std::string>{"[1]Bell", "[2]"}));
    EXPECT_EQ(cmsmain::DeviceListEntries(dvr, 2), (std::vector<std::string>{"[1]", "[2]Siren", "[3]"}));
    EXPECT_TRUE(cmsmain::DeviceListEntries(dvr, 3).empty());
    dvr.CAM_COUNT = 900;
    dvr.DI_COUNT = 64;
    dvr.DO_COUNT = -5;
    // Counts are clamped to each list's own bounds: 900 cameras become 64, 64 inputs become 16,
    // and -5 outputs become none.
    EXPECT_EQ(cmsmain::DeviceListEntries(dvr, 0).size(), 64u);
    EXPECT_EQ(cmsmain::DeviceListEntries(dvr, 1).size(), 16u) << "the search names an input by its bit of 16";
    EXPECT_TRUE(cmsmain::DeviceListEntries(dvr, 2).empty());
}

}  // namespace
