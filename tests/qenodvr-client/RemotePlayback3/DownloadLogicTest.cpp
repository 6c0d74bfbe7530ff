/*
 * Checks the text and number rules of a recording download: end times, the range on offer,
 * progress texts, limits for start and length, and save paths. The tests call free functions with
 * fixed inputs and compare the results, with no window, DVR or disk involved. Clock times travel
 * as HH:MM:SS text, and ClockOf turns a start and end pair into the clock that the bounds
 * functions take.
 */
#include "qenodvr-client/RemotePlayback3/DownloadLogic.h"

#include <gtest/gtest.h>

namespace dl = playback::download;

namespace {

TEST(DownloadLogic, EndTimesOfListedFiles) {
    struct Case {
        const char* start;
        long seconds;
        const char* end;
    };
    // 3700 seconds are 1 hour, 1 minute and 40 seconds, so the carry runs through both fields. An
    // end past midnight counts on at hour 24 and so still sorts after 23:00:00.
    const Case cases[] = {{"23:50:00", 1200, "24:10:00"},  // no wrap at midnight
                          {"10:59:30", 45, "11:00:15"},
                          {"10:00:00", 3700, "11:01:40"},
                          {"08:30:00", 160, "08:32:40"},
                          {"00:00:00", 0, "00:00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(dl::AddPlayTime(c.start, c.seconds), c.end);
    }
    EXPECT_EQ(dl::TimeOfStart("2024-03-09 08:30:00"), "08:30:00");
    EXPECT_EQ(dl::DateColumnText("240309"), "[2024-03-09]");
}

TEST(DownloadLogic, TheRangeRunsFromTheEarliestStartToTheLatestEndInEitherOrder) {
    EXPECT_EQ(dl::RangeOf({{"08:30:00", "08:32:40"}}).start, "08:30:00");
    EXPECT_EQ(dl::RangeOf({{"08:30:00", "08:32:40"}}).end, "08:32:40");
    const std::vector<dl::ListedTimes> newestFirst = {{"22:58:00", "23:00:00"}, {"08:15:00", "08:20:00"}};
    const std::vector<dl::ListedTimes> oldestFirst = {{"08:15:00", "08:20:00"}, {"22:58:00", "23:00:00"}};
    for (const auto& rows : {newestFirst, oldestFirst}) {
        EXPECT_EQ(dl::RangeOf(rows).start, "08:15:00");
        EXPECT_EQ(dl::RangeOf(rows).end, "23:00:00");
    }
    // Start and end come from different rows here, and 24:10:00 beats 23:00:00 because its hour
    // has not wrapped.
    EXPECT_EQ(dl::RangeOf({{"23:50:00", "24:10:00"}, {"09:00:00", "23:00:00"}}).end, "24:10:00");
    // With no rows the range is the whole day.
    EXPECT_EQ(dl::RangeOf({}).start, "00:00:00");
    EXPECT_EQ(dl::RangeOf({}).end, "23:59:59");
}

TEST(DownloadLogic, ProgressTexts) {
    struct Case {
        long position, maximum;
        const char* text;
    };
    // Shares are cut, not rounded, to tenths of a percent and then shown with two decimals: 2 of 3
    // gives 66.60%, not 66.67%. At or past the maximum the text is a bare 100%.
    const Case cases[] = {{1, 3, "33.30%"}, {2, 3, "66.60%"}, {1, 2, "50.00%"},  {0, 7, "0.00%"},
                          {1, 8, "12.50%"}, {3, 3, "100%"},   {9, 3, "100%"},    {1, 1000, "0.10%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " of " + std::to_string(c.maximum));
        EXPECT_EQ(dl::FileProgressText(c.position, c.maximum), c.text);
    }
    EXPECT_EQ(dl::TotalText(1, 3), "(1/3)");
}

TEST(DownloadLogic, BoundsOfTheStartAndLength) {
    const dl::RangeClock r = dl::ClockOf({"08:15:00", "10:00:00"});
    const dl::Bounds hours = dl::HourBounds(r);
    EXPECT_EQ(std::pair(hours.low, hours.high), std::pair(8, 9)) << "a range ending on the hour ends an hour before";
    EXPECT_EQ(std::pair(dl::MinuteBounds(r, 8).low, dl::MinuteBounds(r, 8).high), std::pair(15, 59));
    EXPECT_EQ(std::pair(dl::MinuteBounds(r, 9).low, dl::MinuteBounds(r, 9).high), std::pair(0, 59));
    // 09:50 to 10:00 leaves 10 minutes, while the 105 minutes left from 08:15 are cut to 60.
    EXPECT_EQ(std::pair(dl::IntervalBounds(r, 9, 50).low, dl::IntervalBounds(r, 9, 50).high), std::pair(1, 10));
    EXPECT_EQ(dl::IntervalBounds(r, 8, 15).high, 60) << "never more than an hour";

    const dl::RangeClock r2 = dl::ClockOf({"08:15:00", "10:20:00"});
    EXPECT_EQ(dl::HourBounds(r2).high, 10);
    // The last start minute is 19, not 20, so that one minute remains before 10:20.
    EXPECT_EQ(dl::MinuteBounds(r2, 10).high, 19);
}

TEST(DownloadLogic, TypingSpinningAndTheEndLabel) {
    struct Clamp {
        const char* text;
        int max, min;
        const char* result;
        bool caret;
    };
    // The caret moves in the cases where non-digits were dropped. A value at or below the minimum
    // is rewritten as the minimum, so "08" becomes "8" with a minimum of 8 but stays "08" with 7.
    const Clamp clamps[] = {{"1a2", 60, 1, "12", true},  {"", 60, 1, "1", false},   {"99", 60, 1, "60", false},
                            {"0", 60, 1, "1", false},   {"08", 9, 8, "8", false},  {"08", 9, 7, "08", false},
                            {"9", 9, 8, "9", false},    {"x", 59, 15, "15", true}, {"99999999999", 59, 0, "59", false}};
    for (const Clamp& c : clamps) {
        SCOPED_TRACE(c.text);
        const dl::Clamped out = dl::ClampEdit(c.text, c.max, c.min);
        EXPECT_EQ(out.text, c.result);
        EXPECT_EQ(out.caretToEnd, c.caret);
    }

    using dl::Spin;
    // StepEdit takes the minimum before the maximum, the reverse of ClampEdit.
    EXPECT_EQ(dl::StepEdit("9", Spin::LineUp, 8, 9), "8") << "up at the maximum wraps to the minimum";
    EXPECT_EQ(dl::StepEdit("8", Spin::LineUp, 8, 9), "9");
    EXPECT_EQ(dl::StepEdit("8", Spin::LineDown, 8, 9), "9") << "down at the minimum wraps to the maximum";
    EXPECT_EQ(dl::StepEdit("", Spin::LineUp, 3, 9), "4") << "no number counts as the minimum";
    EXPECT_EQ(dl::StepEdit("5", Spin::Other, 3, 9), "5");

    EXPECT_EQ(dl::ShowEndTime("8", "30", "10").label, "08:40");
    // The label wraps at midnight, unlike AddPlayTime, which would count on to 24:05:00.
    EXPECT_EQ(dl::ShowEndTime("23", "55", "10").label, "00:05");
    EXPECT_EQ(dl::ShowEndTime("x", "30", "10").label, "00:10") << "no time: from 00:00";
    const dl::EndTime noInterval = dl::ShowEndTime("8", "30", "");
    EXPECT_EQ(noInterval.label, "08:31");
    EXPECT_TRUE(noInterval.resetInterval);

    const dl::Pick pick = dl::PickRow("08:30:00", "08:32:40");
    EXPECT_EQ(pick.hour, "08");
    EXPECT_EQ(pick.minute, "30");
    EXPECT_EQ(pick.interval, "2") << "seconds are left out";
    EXPECT_EQ(pick.endLabel, "08:32");
    EXPECT_EQ(dl::RangeFileName("08", "30", "2", false), "08-30-00_2.vq5");
    EXPECT_EQ(dl::RangeFileName("8", "30", "10", true), "8-30-00_10.avi");
}

TEST(DownloadLogic, NamesFromTheDvrStayInsideTheChosenFolder) {
    struct Case {
        const char* name;
        const char* safe;
    };
    // Slashes, control characters and pairs of dots go, so ".../x" keeps one dot; a name left
    // empty or as a single dot becomes "_". The literal "\x01" "1" is split because a hex escape
    // would otherwise take the following 1 as another digit.
    const Case cases[] = {{"Lobby", "Lobby"},       {"../x", "x"},          {"../../evil", "evil"},
                          {"a/b", "ab"},             {"....", "_"},          {"", "_"},
                          {".", "_"},                {"cam\n\x01" "1", "cam1"}, {".../x", ".x"},
                          {"c00_20240309_22_58-60", "c00_20240309_22_58-60"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dl::SafePathPart(c.name), c.safe);
    }
    const dl::SaveFolders f = dl::FoldersFor("/rec", "dvr1", "Lobby", "080512");
    EXPECT_EQ(f.host, "/rec/dvr1");
    EXPECT_EQ(f.day, "/rec/dvr1/[Lobby]08-05-12");
    const dl::SaveFolders odd = dl::FoldersFor("/rec", "..", "../../x", "080512");
    EXPECT_EQ(odd.day, "/rec/_/[x]08-05-12");
    EXPECT_TRUE(dl::Inside("/rec", odd.day));
    EXPECT_FALSE(dl::Inside("/rec", "/rec/../etc"));
    // The folder itself does not count as inside.
    EXPECT_FALSE(dl::Inside("/rec", "/rec"));
}

}  // namespace
