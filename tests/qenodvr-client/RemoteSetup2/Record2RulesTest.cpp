// The generation-2 pages' lists, the week grid's geometry and the system
// and network pages' readings, as plain rules.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "qenodvr-client/RemoteSetup2/Pages2Rules.h"
#include "qenodvr-client/RemoteSetup2/Record2Rules.h"

namespace {

namespace rec2 = remotesetup2::record;

TEST(Record2Lists, TheTopRateFollowsTheSignalAndASignalNoListNamesTakesPals) {
    const struct {
        int api;
        const char* signal;
        std::size_t count;
        const char* beforeMax;
    } cases[] = {
        {131, "NTSC", 16, "25.0"}, {131, "PAL", 15, "20.0"}, {140, "SECAM", 15, "20.0"},
        {131, "", 15, "20.0"},     {125, "NTSC", 14, "15.0"}, {125, "PAL", 14, "15.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.api) + " '" + c.signal + "'");
        const std::vector<std::string> rates = rec2::FrameRates(c.api, c.signal);
        // Stops on a wrong length, because front() and the index count - 2 below are valid just
        // for a list of the expected size.
        ASSERT_EQ(rates.size(), c.count);
        EXPECT_EQ(rates.front(), "0.2");
        EXPECT_EQ(rates[c.count - 2], c.beforeMax);
        EXPECT_EQ(rates.back(), "max");
    }
}

TEST(Record2Lists, TheAudioListNamesTheCamerasOfEachInput) {
    rec2::AudioWords words;
    const struct {
        const char* name;
        const char* type;
        const char* onboard;
        const char* card;
        // Entry i holds the input that camera i + 1 uses. With {"2", "disable", "1", "3"} and two
        // inputs on board, input 1 belongs to camera 3, input 2 to camera 1, and input 3 is the
        // first on the card, used by camera 4.
        std::vector<std::string> audioNo;  // cameras 1 to N
        int camera;
        std::vector<std::string> items;
        // An item's position is its input number, with 0 for "Disable".
        int selected;
        bool hidden;
    } cases[] = {
        {"two on board and a card", "1", "2", "1", {"2", "disable", "1", "3"}, 1,
         {"Disable", "On Board 1(Cam3)", "On Board 2(Cam1)", "Card Audio 1(Cam4)"}, 2, false},
        {"a camera without input", "1", "2", "1", {"2", "disable", "1", "3"}, 2,
         {"Disable", "On Board 1(Cam3)", "On Board 2(Cam1)", "Card Audio 1(Cam4)"}, 0, false},
        // An input the list lacks names no item and selects none.
        {"an input beyond the list", "1", "1", "0", {"5", "1"}, 1, {"Disable", "On Board 1(Cam2)"}, -1, false},
        {"a number that is none", "1", "1", "x", {"1x"}, 1, {"Disable", "On Board 1"}, -1, false},
        {"a switch, on", "2", "0", "0", {"enable"}, 1, {"Disable", "Enable"}, 1, false},
        {"a switch, off", "2", "0", "0", {"disable"}, 1, {"Disable", "Enable"}, 0, false},
        {"no sound", "", "1", "0", {"1"}, 1, {}, -1, true},
        {"a type the page does not know", "0", "1", "0", {"1"}, 1, {}, -1, false},
    };
    for (const auto& c : cases) {
        // The results -1 and 0 differ: 0 is a camera that is switched off, -1 one whose stored
        // input matches no item. "1x" is not read as 1, so it selects nothing and puts no camera
        // on input 1. An empty type hides the list, while an unknown one leaves it visible and
        // empty.
        SCOPED_TRACE(c.name);
        const rec2::AudioList list = rec2::BuildAudioList(c.type, c.onboard, c.card, c.audioNo, c.camera, words);
        EXPECT_EQ(list.items, c.items);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.hidden, c.hidden);
    }
    EXPECT_TRUE(rec2::BuildAudioList("7", "1", "0", {}, 1, words).unknownType);
}

TEST(Record2Grid, PressesCountAboveTheGapAndRectanglesPaintEveryCellTheyTouch) {
    // Cells are 17 pixels wide and 13 high, numbered day * 24 + hour. The picture fills the first
    // nine rows of pixels, so y = 8 hits and y = 9 is the gap. At (17, 13) the cell is 1 * 24 + 1
    // = 25. The grid ends at y = 86, since the last day has no gap below it.
    EXPECT_EQ(rec2::SchedulePressCell(16, 8), 0);
    EXPECT_EQ(rec2::SchedulePressCell(17, 9), std::nullopt) << "the gap below Sunday";
    EXPECT_EQ(rec2::SchedulePressCell(17, 13), 25);
    EXPECT_EQ(rec2::SchedulePressCell(407, 86), std::nullopt) << "below the grid";
    EXPECT_EQ(rec2::SchedulePressCell(408, 0), std::nullopt) << "right of the grid";
    EXPECT_EQ(rec2::ScheduleCell(407, 85), 6 * 24 + 23);
    std::string week(168, '-');
    // The corners come in reversed order, as from a drag up and left. Columns 17 / 17 = 1 to 40 /
    // 17 = 2 and days 9 / 13 = 0 to 20 / 13 = 1 give cells 1, 2, 25 and 26. A corner in the gap
    // still counts for the day above, unlike a press.
    rec2::PaintScheduleRectangle(week.data(), 40, 20, 17, 9, '*');
    std::string expected(168, '-');
    for (int cell : {1, 2, 25, 26}) expected[std::size_t(cell)] = '*';
    EXPECT_EQ(week, expected);
    EXPECT_EQ(rec2::ScheduleModeCharacter(0), 'O');
    EXPECT_EQ(rec2::ScheduleModeCharacter(1), '*');
    EXPECT_EQ(rec2::ScheduleModeCharacter(2), 'X');
}

namespace pages2 = remotesetup2::pages;

TEST(Pages2Rules, TheSystemAndNetworkReadingsOfTheDvrsValues) {
    const struct {
        const char* value;
        std::optional<std::string> tv;
    } standards[] = {{"0", "Off"}, {"1", "NTSC-J"}, {"2", "NTSC-M"}, {"9", "PAL-N"},
                     {"10", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"pal", std::nullopt}};
    // The value is a position in a list of ten whose first word the caller supplies. Positions
    // outside 0 to 9 and text that is no number give nullopt.
    for (const auto& c : standards) EXPECT_EQ(pages2::TvOutText(c.value, "Off"), c.tv) << c.value;
    for (const char* on : {"1", "-3", "120"}) EXPECT_TRUE(pages2::NonZero(on)) << on;
    // The whole text has to be a number: "1x" counts as zero, while "-3" is non-zero.
    for (const char* off : {"0", "", "enable", "1x", "-"}) EXPECT_FALSE(pages2::NonZero(off)) << off;
    for (const char* port : {"80", "65535", "8080"}) EXPECT_TRUE(pages2::PortAcceptable(port)) << port;
    // Both limits, 80 and 65535, are accepted. The last value is too large for a 32-bit integer
    // and must be refused rather than wrap into the range.
    for (const char* port : {"79", "65536", "", "8o", "-80", "99999999999"}) EXPECT_FALSE(pages2::PortAcceptable(port)) << port;
    EXPECT_EQ(pages2::MonitorFrameRateItem("60"), 1);
    EXPECT_EQ(pages2::MonitorFrameRateItem("90"), std::nullopt);
    EXPECT_EQ(pages2::MonitorFrameRateValue(2), "120");
    // Cameras count from one here, so camera 3 reads the third digit of "1010".
    EXPECT_TRUE(pages2::Exported("1010", 3));
    EXPECT_FALSE(pages2::Exported("1010", 5)) << "a missing digit reads 0";
    EXPECT_FALSE(pages2::Exported("record", 1));
    std::array<bool, 16> shared{};
    shared[0] = shared[15] = true;
    // The text has sixteen digits whatever the DVR's number of cameras, the first for camera 1.
    EXPECT_EQ(pages2::ExportsText(shared), "1000000000000001");
}

}  // namespace
