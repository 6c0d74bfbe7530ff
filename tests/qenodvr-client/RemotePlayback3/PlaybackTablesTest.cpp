// The playback window's tables and rules, without widgets.
#include "qenodvr-client/RemotePlayback3/PlaybackTables.h"
#include "qenodvr-client/RemotePlayback3/TimeMapLogic.h"

#include <gtest/gtest.h>

#include <map>

using namespace playback;

TEST(PlaybackTables, DvrsAreAddedInOrderAnd99IsTakenAndIgnored) {
    ServerTable t;
    EXPECT_TRUE(t.Add(99, "x", "h", 80, "u", "p"));
    EXPECT_EQ(t.Count(), 0);
    // An index is accepted only when it equals the current count. So 1 is refused while the table
    // is empty, 2 is refused after the first entry, and a second 0 is refused instead of
    // overwriting "Lobby".
    EXPECT_FALSE(t.Add(1, "one", "h", 80, "u", "p"));
    EXPECT_TRUE(t.Add(0, "Lobby", "10.0.0.5", 8080, "admin", "pw"));
    EXPECT_FALSE(t.Add(2, "two", "h", 80, "u", "p"));
    EXPECT_FALSE(t.Add(0, "again", "h", 80, "u", "p"));
    EXPECT_EQ(t.Count(), 1);
    ASSERT_NE(t.At(0), nullptr);
    EXPECT_EQ(ServerTable::ItemText(*t.At(0)), "[1]Lobby");
    EXPECT_EQ(t.At(0)->port, 8080);
    EXPECT_EQ(t.At(1), nullptr);

    // Sixty-four at most; texts cut whole characters to fit their fields.
    for (int i = 1; i < kMaxServers; ++i) ASSERT_TRUE(t.Add(i, "d", "h", 80, "u", "p"));
    // Index 64 is next in order here, so the order rule alone would accept it; the refusal comes
    // from the full table.
    EXPECT_FALSE(t.Add(64, "d", "h", 80, "u", "p"));
    std::string longName(497, 'a');
    longName += "\xc3\xa9\xc3\xa9";  // two two-byte characters across the end
    ServerTable u;
    ASSERT_TRUE(u.Add(0, longName, "h", 80, "u", "p"));
    // The first two-byte character ends at byte 499 and is kept. The second would end at byte 501
    // and is dropped whole, so no lone lead byte is left at the end of the name.
    EXPECT_EQ(std::string(u.At(0)->name), std::string(497, 'a') + "\xc3\xa9");
}

TEST(PlaybackTables, TheRequestedMomentFallsBackToTodayAndMidnight) {
    const Today today{2024, 3, 9};
    struct Case {
        const char* name;
        int y, mo, d, h, mi, s;
        RequestedPosition want;
    };
    // A bad date is replaced as a whole, not field by field: month 13 with the valid day 15
    // becomes 3/9, and day 0 in the valid month 6 does too. Date and time are judged apart, so
    // those two cases keep 10:00 and the bad times keep 1 June. The expected year has two digits
    // although Today carries four.
    const std::vector<Case> cases = {
        {"as given", 24, 2, 29, 23, 59, 30, {1, 3, 24, 2, 29, 23, 59, 30, true}},
        {"month 13", 24, 13, 15, 10, 0, 0, {1, 3, 24, 3, 9, 10, 0, 0, true}},
        {"day 0", 24, 6, 0, 10, 0, 0, {1, 3, 24, 3, 9, 10, 0, 0, true}},
        {"hour 24, minute 60", 24, 6, 1, 24, 60, 60, {1, 3, 24, 6, 1, 0, 0, 0, true}},
        {"negative time", 24, 6, 1, -1, -5, -1, {1, 3, 24, 6, 1, 0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeRequestedPosition(1, 3, c.y, c.mo, c.d, c.h, c.mi, c.s, today), c.want);
    }
    // All zeros: DVR 0, camera 0, today at 00:00 (month 0 is no month).
    EXPECT_EQ(MakeRequestedPosition(0, 0, 0, 0, 0, 0, 0, 0, today), (RequestedPosition{0, 0, 24, 3, 9, 0, 0, 0, true}));
}

TEST(PlaybackTables, SpeedAndTimeLabels) {
    const std::map<long, const char*> labels = {{0, "0.1x"}, {1, "0.2x"}, {2, "0.5"},  {3, "1.0x"}, {4, "1.5x"},
                                                {5, "2.0x"}, {6, "4.0x"}, {7, "8.0x"}, {8, ">>>"}};
    for (const auto& [code, label] : labels) EXPECT_STREQ(PlaySpeedLabel(code), label);
    // Codes outside 0 to 8 give null, so a caller must test the label before using it as text.
    EXPECT_EQ(PlaySpeedLabel(-1), nullptr);
    EXPECT_EQ(PlaySpeedLabel(9), nullptr);

    // 2024-03-09 13:05:09.040 on the DVR's clock.
    const std::optional<PlayTime> t = PlayTimeOf(1709989509040.0);
    // The value is milliseconds since 1970, read without any shift to local time: 47,109,040 ms
    // past midnight is 13 h 5 min 9.040 s.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->label, "13:05:09.040");
    EXPECT_EQ(t->hour, 13);
    EXPECT_EQ(t->minute, 5);
    EXPECT_FALSE(PlayTimeOf(-1));
    // A double this large fits no integer type, so it has to be refused before any conversion.
    EXPECT_FALSE(PlayTimeOf(1e300));
}

// Twenty pushes into 17 places drop the three oldest, e1 to e3. Pop takes from the old end, so e4
// comes first.
TEST(PlaybackTables, TheErrorQueueKeepsTheNewest17) {
    ErrorTextQueue q;
    for (int i = 1; i <= 20; ++i) q.Push("e" + std::to_string(i));
    EXPECT_EQ(q.Size(), 17u);
    EXPECT_EQ(q.Pop(), "e4");
    q.Clear();
    EXPECT_FALSE(q.Pop());
    EXPECT_STREQ(ErrorTextId(ORRIN_STATUS_EOD), "IDS_6");
    EXPECT_EQ(ErrorTextId(ORRIN_OK), nullptr);
    EXPECT_EQ(ErrorTextId(static_cast<ORRIN_STATUS>(9)), nullptr);
}

TEST(PlaybackTables, TheSplitButtonSteps1To4To16To1) {
    long windows = 1;
    std::vector<long> modes;
    for (int i = 0; i < 3; ++i) {
        const SplitStep step = NextSplit(windows);
        modes.push_back(step.screenMode);
        // The next step depends only on the window count passed in, so the loop turns each mode
        // back into its count: mode 0 is 1 window, 1 is 4 and 2 is 16.
        windows = step.screenMode == 0 ? 1 : step.screenMode == 1 ? 4 : 16;
        EXPECT_EQ(step.scrollBarVisible, step.screenMode == 2);
        EXPECT_EQ(step.moreTracksVisible, step.screenMode != 0);
    }
    EXPECT_EQ(modes, (std::vector<long>{1, 2, 0}));
}

TEST(TimeMapLogic, HoursWithRecordingsOfAnyShownCamera) {
    // Camera 0: hour 3 empty, hour 13 recorded (type 0), hour 2 recorded
    // (type 1); camera 1: hour 13 again with type 3, hour 7 recorded.
    const std::string empty(60, '0');
    std::string some = empty;
    some[10] = '1';
    std::string other = empty;
    other[59] = '2';
    const std::map<long, std::vector<std::pair<long, long>>> hours = {{0, {{3, 2}, {13, 0}, {2, 1}}},
                                                                      {1, {{13, 3}, {7, 2}}}};
    const std::map<long, std::vector<std::string>> maps = {{0, {empty, some, other}}, {1, {some, other}}};
    const auto hourList = [&](long camera, std::vector<long>& h, std::vector<long>& d) {
        for (auto [hour, type] : hours.at(camera)) {
            h.push_back(hour);
            d.push_back(type);
        }
    };
    // The index is a position in the camera's hour list, not an hour: index 2 of camera 0 is hour
    // 2. Both lists must therefore keep the same order.
    const auto minutes = [&](long camera, long index, std::string& m) {
        m = maps.at(camera).at(std::size_t(index));
        return true;
    };
    const std::vector<RecordedHour> got = RecordedHours({0, 1}, hourList, minutes);
    // Hour 3 is left out because its map is all '0', while one mark is enough for the others, even
    // in minute 59. The result is sorted by hour, and hour 13, which both cameras have, appears
    // once with the type of camera 0, the first one asked.
    EXPECT_EQ(got, (std::vector<RecordedHour>{{2, 1}, {7, 2}, {13, 0}}));
    EXPECT_EQ(HourDstType(got, 13), DST_TYPE_OUT);  // type 0 is sent as 2
    EXPECT_EQ(HourDstType(got, 2), DST_TYPE_IN);
    EXPECT_EQ(HourDstType({{5, 3}}, 5), DST_TYPE_AT);
    // An hour missing from the list still gets a usable type.
    EXPECT_EQ(HourDstType(got, 9), DST_TYPE_OUT);
    EXPECT_EQ(HourNodeText(7), "07:00");
    EXPECT_EQ(MinuteMapOf(std::string(70, '1')).size(), 60u);
    // The literal is split so that the digits after the NUL are not read as part of its octal
    // escape, and the length 5 keeps the NUL inside the string. The map ends there, leaving two
    // characters.
    EXPECT_EQ(MinuteMapOf(std::string("12\0" "11", 5)), "12");
}

// The 300 columns are 60 minutes of five. Column 5 starts minute 1 ('1', red), column 13 lies in
// minute 2 ('2', green), and columns 4 and 299 are the gaps after minutes 0 and 59. Shades run
// upwards from the bottom row: red is 255 at y 4 and 255 - 45 * 3 = 120 at y 1.
TEST(TimeMapLogic, StripPixelsFollowTheMinuteCharacters) {
    QImage strip(300, 5, QImage::Format_RGB32);
    strip.fill(qRgb(7, 7, 7));
    std::string map(60, '0');
    map[1] = '1';
    map[2] = '2';
    DrawMinuteTrack(strip, map, false);
    // Five columns a minute, four painted; the top row and every fifth
    // column stay as they were.
    for (int j = 0; j < 4; ++j) {
        const int y = 4 - j;
        SCOPED_TRACE(j);
        EXPECT_EQ(strip.pixel(0, y), qRgb(30 * j, 30 * j, 80 + 30 * j));
        EXPECT_EQ(strip.pixel(5, y), qRgb(255 - 45 * j, 0, 0));
        EXPECT_EQ(strip.pixel(13, y), qRgb(0, 80 + 30 * j, 0));
        EXPECT_EQ(strip.pixel(4, y), qRgb(7, 7, 7));
        EXPECT_EQ(strip.pixel(299, y), qRgb(7, 7, 7));
    }
    EXPECT_EQ(strip.pixel(6, 0), qRgb(7, 7, 7));

    // No camera: the empty pattern whatever the map says.
    DrawMinuteTrack(strip, std::string(60, '1'), true);
    // With the flag set, minute 1 takes the colour of '0' although its character is '1', which
    // would give red.
    EXPECT_EQ(strip.pixel(5, 4), qRgb(0, 0, 80));
    EXPECT_EQ(strip.pixel(5, 1), qRgb(90, 90, 170));
    // A short map ends at its terminator: the rest reads as nothing recorded.
    DrawMinuteTrack(strip, "1", false);
    EXPECT_EQ(strip.pixel(0, 4), qRgb(255, 0, 0));
    EXPECT_EQ(strip.pixel(5, 4), qRgb(0, 0, 80));
}
