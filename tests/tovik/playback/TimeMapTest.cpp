// The playback time map: merging a new list into the stored one, the lists
// the members hand out, the default day, and the stream asking for a day's
// hours when the container wants them.
#include <gtest/gtest.h>

#include "StreamSupport.h"
#include "tovik/playback/TimeMap.h"

using namespace tovik;
using namespace playback_test;

namespace {

TIMEMAP_HOUR Hour(int h, const std::string& minutes = std::string(60, '2'), const std::string& daylight = "out") {
    TIMEMAP_HOUR hour;
    hour.hour = h;
    hour.daylight = daylight;
    hour.minuteMap = minutes;
    return hour;
}

// With no hours given, the day stands for one that is known to have recordings but whose hours
// have not been asked for yet. The merge and the hour list both treat that state differently from
// a missing day.
TIMEMAP_DATE Date(int y, int m, int d, std::vector<TIMEMAP_HOUR> hours = {}) {
    TIMEMAP_DATE date;
    date.year = y;
    date.month = m;
    date.day = d;
    date.hours = std::move(hours);
    return date;
}

TIMEMAP_CAMERA Camera(int number, std::vector<TIMEMAP_DATE> dates) {
    TIMEMAP_CAMERA c;
    c.camera = number;
    c.dates = std::move(dates);
    return c;
}

// Reduces a camera to values that compare and print easily: year, month, day and the number of
// hours. The content of the hours is left out, so a test that cares which hours survived a merge
// has to look at them separately.
std::vector<std::tuple<int, int, int, std::size_t>> Days(const TIMEMAP_CAMERA& c) {
    std::vector<std::tuple<int, int, int, std::size_t>> out;
    for (const TIMEMAP_DATE& d : c.dates) out.emplace_back(d.year, d.month, d.day, d.hours.size());
    return out;
}

TEST(TimeMapMerge, TheFiveSteps) {
    // Into an empty map the new list goes whole.
    TIMEMAP_LIST stored;
    ASSERT_TRUE(MergeTimeMap(stored, {Camera(0, {Date(2024, 3, 9)})}));
    EXPECT_EQ(stored.size(), 1u);

    // Another number of cameras is ignored.
    EXPECT_FALSE(MergeTimeMap(stored, {Camera(0, {}), Camera(1, {Date(2024, 3, 10)})}));
    EXPECT_EQ(stored.size(), 1u);
    // The refused list held two cameras against one stored, and its second camera brought March
    // 10. Nothing of it may leak into the stored camera.
    EXPECT_EQ(stored[0].dates.size(), 1u);

    // Hours are replaced only when their number changes; a new day is added.
    stored = {Camera(0, {Date(2024, 3, 8, {Hour(1, "a")}), Date(2024, 3, 9, {Hour(1, "a"), Hour(2, "a")})})};
    // The 8th has one hour on both sides, so the stored "a" stays although the new text is "b".
    // The 9th goes from two hours to one and takes the new hour 5. The 10th is unknown and is
    // appended with no hours.
    ASSERT_TRUE(MergeTimeMap(stored, {Camera(0, {Date(2024, 3, 8, {Hour(1, "b")}), Date(2024, 3, 9, {Hour(5, "b")}),
                                                 Date(2024, 3, 10)})}));
    EXPECT_EQ(Days(stored[0]), (std::vector<std::tuple<int, int, int, std::size_t>>{
                                   {2024, 3, 8, 1}, {2024, 3, 9, 1}, {2024, 3, 10, 0}}));
    EXPECT_EQ(stored[0].dates[0].hours[0].minuteMap, "a") << "same number of hours: the stored ones stay";
    EXPECT_EQ(stored[0].dates[1].hours[0].hour, 5) << "another number: the new ones";
    // A day of the new list without hours leaves the stored hours alone.
    ASSERT_TRUE(MergeTimeMap(stored, {Camera(0, {Date(2024, 3, 8), Date(2024, 3, 9), Date(2024, 3, 10)})}));
    // The counts differ here too, one stored against none new, so the rule of the previous step
    // alone would have wiped the hours already fetched.
    EXPECT_EQ(stored[0].dates[1].hours.size(), 1u);

    // Days the device no longer has drop off the front, up to the first
    // that shares the year, the month or the day with its first day.
    struct Trim {
        const char* name;
        std::vector<TIMEMAP_DATE> stored;
        // The single day that camera 0 has in the new list, and so the day the stored front is
        // compared with.
        TIMEMAP_DATE first;
        std::size_t left;
    };
    // In the first row January 5 and February 6 of 2023 differ from 2024-03-09 in year, month and
    // day, so both go and one day is left. In the second row 2023-03-05 shares the month 3, which
    // ends the trimming at once: the older day stays and two are left.
    const Trim trims[] = {
        {"all three differ: dropped", {Date(2023, 1, 5), Date(2023, 2, 6), Date(2024, 3, 9)}, Date(2024, 3, 9), 1},
        {"same month stops it", {Date(2023, 3, 5), Date(2024, 3, 9)}, Date(2024, 3, 9), 2},
        {"same day stops it", {Date(2023, 1, 9), Date(2024, 3, 9)}, Date(2024, 3, 9), 2},
        {"the first stored day is the device's", {Date(2024, 3, 9)}, Date(2024, 3, 9), 1},
    };
    for (const Trim& t : trims) {
        SCOPED_TRACE(t.name);
        // The second camera has a stored day but gets an empty new list. There is no first day to
        // trim against, so its old day has to survive.
        TIMEMAP_LIST s = {Camera(0, t.stored), Camera(1, {Date(2020, 1, 1)})};
        ASSERT_TRUE(MergeTimeMap(s, {Camera(0, {t.first}), Camera(1, {})}));
        EXPECT_EQ(s[0].dates.size(), t.left);
        EXPECT_EQ(s[1].dates.size(), 1u) << "a camera without new days keeps its own";
    }
}

TEST(TimeMapViews, ListsDaysHoursMinutesAndPermissions) {
    const TIMEMAP_LIST map = {
        Camera(0, {Date(2024, 3, 8, {Hour(1, "0120", "in"), Hour(2, "22", "at"), Hour(3, "1", "?")}),
                   Date(2024, 3, 9)}),
        Camera(1, {Date(2024, 3, 9), Date(2024, 3, 7)}),
        Camera(2, {}),
    };
    // The map names four days, March 9 twice, and camera 1 lists the 9th before the 7th. The
    // result holds each day once and in ascending order: 7, 8, 9.
    const std::vector<DATE> days = DateListOf(map);
    ASSERT_EQ(days.size(), 3u) << "the same day of two cameras once";
    EXPECT_EQ(*DayOf(days[0]), (CalendarDay{2024, 3, 7}));
    EXPECT_EQ(*DayOf(days[2]), (CalendarDay{2024, 3, 9}));
    EXPECT_TRUE(DateListOf({}).empty());

    // A DATE counts days, with the time of day as its fraction, so 0.75 is 18:00. The lookups
    // below must match on the calendar day and ignore the fraction.
    const DATE the8th = *DateOf({2024, 3, 8}) + 0.75;  // any time of the day
    // The -1 entries show what a call did with the vectors: they must be gone after a filled
    // answer, not merely followed by new values, and still be there when nothing was filled.
    std::vector<long> hours{-1}, daylight{-1};
    EXPECT_EQ(HourListOf(map, 0, the8th, &hours, &daylight), HourListOutcome::Filled);
    EXPECT_EQ(hours, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(daylight, (std::vector<long>{DST_TYPE_IN, DST_TYPE_AT, DST_TYPE_UNKNOWN}));
    hours = {-1};
    // The 9th is listed but has no hours. That is told apart from a day that does not exist,
    // because the stream can ask the device for the missing hours.
    EXPECT_EQ(HourListOf(map, 0, *DateOf({2024, 3, 9}), &hours, &daylight), HourListOutcome::NeedsHours);
    EXPECT_EQ(HourListOf(map, 2, the8th, &hours, &daylight), HourListOutcome::NoDay);
    EXPECT_EQ(hours, std::vector<long>{-1}) << "untouched";
    EXPECT_EQ(HourListOf(map, 3, the8th, &hours, &daylight), HourListOutcome::BadCamera);

    std::string minutes = "kept";
    // The fourth argument is a position in the day's hour list, not an hour of the clock: position
    // 1 is hour 2 with the text "22". The day has three hours, so position 3 is the first one out
    // of range.
    EXPECT_EQ(MinutesOf(map, 0, the8th, 1, &minutes), S_OK);
    EXPECT_EQ(minutes, "22");
    EXPECT_EQ(MinutesOf(map, 0, the8th, 3, &minutes), E_FAIL);
    EXPECT_EQ(MinutesOf(map, 0, the8th, -1, &minutes), E_FAIL);
    EXPECT_EQ(MinutesOf(map, 3, the8th, 0, &minutes), E_FAIL);
    minutes = "kept";
    // A missing day is no error here. The caller gets S_OK and can tell only from the unchanged
    // text that there was nothing to deliver.
    EXPECT_EQ(MinutesOf(map, 1, the8th, 0, &minutes), S_OK);
    EXPECT_EQ(minutes, "kept") << "no such day: untouched";

    EXPECT_EQ(PermissionOf(map), (std::vector<long>{1, 1, 0}));
    EXPECT_TRUE(PermissionOf({}).empty());
    EXPECT_EQ(DaylightCode("out"), DST_TYPE_OUT);
}

TEST(TimeMapDays, NewestAndDefaultDays) {
    // Later than the recorded days below, so a fallback to today cannot be confused with a day
    // taken from the map.
    const CalendarDay today{2030, 1, 2};
    EXPECT_EQ(DefaultDay({}, today), today);
    EXPECT_EQ(DefaultDay({Camera(0, {}), Camera(1, {})}, today), today) << "no recording: today, not a day 0";
    const TIMEMAP_LIST map = {Camera(0, {Date(2024, 3, 9)}), Camera(1, {Date(2024, 3, 9), Date(2024, 3, 1)}), Camera(2, {})};
    // Camera 2 has no days and is passed over. Camera 1 lists March 9 and then March 1, and the
    // last entry wins although it is the older one; NewestDay compares the dates instead.
    EXPECT_EQ(DefaultDay(map, today), (CalendarDay{2024, 3, 1})) << "the last day of the last camera with days";
    EXPECT_EQ(*NewestDay(map), (CalendarDay{2024, 3, 9}));
    EXPECT_FALSE(NewestDay({Camera(0, {})}).has_value());
}

class TimeMapStream : public StreamFixture {};

TEST_F(TimeMapStream, HoursOfADayComeWithTheNextStatusUpdate) {
    for (const char* api : {"1.31", "7.43"}) {
        SCOPED_TRACE(api);
        Open(Recorder(api));
        ASSERT_TRUE(Connected());
        // Taken before the hours are requested, so the wait below ends with an update that came
        // after the request and not with one from connecting.
        const std::size_t updates = sink->Count("OnStatusUpdate");
        // The 8th has no hours yet; the 9th, the newest day, has them.
        const DATE the8th = *DateOf({2024, 3, 8});
        std::vector<long> hours{-7}, daylight{-7};
        // The first call succeeds without filling anything. It starts the request for the hours,
        // and the same call has to be repeated after the status update.
        ASSERT_EQ(stream->RecordHourList(0, the8th, &hours, &daylight), S_OK);
        EXPECT_EQ(hours, std::vector<long>{-7});
        EXPECT_EQ(daylight, std::vector<long>{-7});
        ASSERT_TRUE(Run([&] { return sink->Count("OnStatusUpdate") > updates; }));
        ASSERT_EQ(stream->RecordHourList(0, the8th, &hours, &daylight), S_OK);
        EXPECT_FALSE(hours.empty());
        EXPECT_EQ(daylight.size(), hours.size());
        std::string minutes;
        ASSERT_EQ(stream->RecordMinutes(0, the8th, 0, &minutes), S_OK);
        const dvrsim::DeviceState model = dvr->State();
        // The two indexes differ: RecordMinutes takes position 0 of the hour list, while the
        // simulator's minutes are indexed by the hour itself, which is hours[0].
        EXPECT_EQ(minutes, model.FindDay(0, 2024, 3, 8)->minutes[static_cast<std::size_t>(hours[0])]) << "minute 0 first";
        const long positions = static_cast<long>(stream->TimeMap().size());
        EXPECT_EQ(stream->RecordHourList(positions, the8th, &hours, &daylight), E_FAIL);
        std::vector<long> permission;
        ASSERT_EQ(stream->CameraPermission(&permission), S_OK);
        ASSERT_EQ(permission.size(), std::size_t(positions));
        EXPECT_EQ(std::vector<long>(permission.begin(), permission.begin() + 4), (std::vector<long>{1, 1, 1, 1}));
        // The stream and its sink are let go before the simulator they were connected to, and the
        // next API version starts with a fresh set.
        stream = nullptr;
        sink = nullptr;
        dvr.reset();
    }
}

TEST_F(TimeMapStream, ADvrWithoutRecordingsStartsOnToday) {
    dvrsim::DeviceState state = Recorder("7.43");
    state.calendar.days = 0;
    Open(state);
    ASSERT_TRUE(Connected());
    // The entry put in beforehand proves that the list is emptied, not just left alone.
    std::vector<DATE> days{1.0};
    ASSERT_EQ(stream->DateList(&days), S_OK);
    EXPECT_TRUE(days.empty());
    DATE current = 0;
    ASSERT_EQ(stream->get_DateCurrent(&current), S_OK);
    EXPECT_EQ(*DayOf(current), LocalToday());
    const SEEK_TIME seek = stream->LastSeek();
    // The seek carries the year counted from 2000, and it starts at hour 0 of today because there
    // is no recording to start from.
    EXPECT_EQ(seek.Year + 2000, LocalToday().year);
    EXPECT_EQ(seek.Hour, 0);
}

}  // namespace
