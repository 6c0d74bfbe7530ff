/*
 * Checks the engine's rules with plain values and no device, timer or folder: what is due, how
 * DVRs queue, how bandwidth is split, and which files and dates a camera asks for. Each test
 * builds its own slot or camera and passes the current time in where a rule needs it, so nothing
 * depends on the real date or on another test having run. Tests with many cases walk a table whose
 * first field goes into SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/engine/ListRules.h"
#include "backup/engine/ScheduleRules.h"
#include "platform/ComDate.h"

using namespace backup;

namespace {

DATE At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *platform::PartsToDate({y, mo, d, h, mi, s, 0});
}

// Character n stands for camera n: Cams({2}) begins 001 and goes on with zeros to 64 characters.
// An index must stay below `length`, since the write is not bounds-checked.
std::string Cams(std::initializer_list<int> selected, std::size_t length = 64) {
    std::string text(length, '0');
    for (int c : selected) text[static_cast<std::size_t>(c)] = '1';
    return text;
}

TEST(SchedulerRules, StartAndIntervalAreDueOnlyForSelectedCameras) {
    const DATE now = At(2024, 3, 9, 12);
    SCHEDULELIST s;
    s.START_DATE_TIME[2] = At(2024, 3, 9, 11);
    s.START_DATE_TIME[5] = At(2024, 3, 10);
    // One day back for both cameras: camera 2's interval of 1.0 runs out exactly at now, while
    // camera 5's 0.5 ran out twelve hours ago.
    s.lastRun.fill(now - 1.0);
    s.INTERVAL[2] = 1.0;
    s.INTERVAL[5] = 0.5;
    struct Case {
        const char* what;
        std::string cams;
        bool start, interval;
    } cases[] = {
        {"camera 2 started an hour ago, its day has passed", Cams({2}), true, true},
        {"camera 5 starts tomorrow, half a day has passed", Cams({5}), false, true},
        {"no camera selected", Cams({}), false, false},
        {"a selection too short to reach camera 2", "00", false, false},
        {"a never loaded slot's empty selection", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules::IsStartDue(s, c.cams, now), c.start);
        EXPECT_EQ(rules::IsIntervalDue(s, c.cams, now), c.interval);
    }
    // A start exactly now is not yet later than it; an interval exactly run
    // out is due.
    EXPECT_FALSE(rules::IsStartDue(s, Cams({2}), s.START_DATE_TIME[2]));
    SCHEDULELIST never;
    EXPECT_FALSE(rules::IsStartDue(never, Cams({0}), 0));
}

// The clock time counts as a fraction of a day: 1 h 30 min is 1.5 / 24 = 0.0625. Empty and bad
// texts both give no value; `valid` tells them apart.
TEST(SchedulerRules, IntervalTextsReadAsDays) {
    struct Case {
        const char* text;
        std::optional<double> days;
        bool valid;
    } cases[] = {
        {"2 01:30:00", 2.0625, true}, {"01:30:00", 0.0625, true}, {"1 00:00:00", 1.0, true},
        {"", std::nullopt, true},     {"x 01:00:00", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected answer, so a reader that leaves the flag
        // unwritten fails.
        bool valid = !c.valid;
        const auto days = rules::ReadInterval(c.text, &valid);
        EXPECT_EQ(valid, c.valid);
        ASSERT_EQ(days.has_value(), c.days.has_value());
        if (days) {
            EXPECT_NEAR(*days, *c.days, 1e-9);
        }
    }
}

TEST(SchedulerRules, TheOrderMovesAsTheSchedulerAsks) {
    rules::Order order{};
    for (int i = 0; i < 64; ++i) order[static_cast<std::size_t>(i)] = i;
    rules::MoveToQueueEnd(order, 4, 1);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{0, 2, 3, 1, 4}));
    // The 3 names an entry, not a position: it stands at index 2 by now and goes to the front,
    // while the 4 outside the first four places stays put.
    rules::MoveToQueueFront(order, 4, 3);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{3, 0, 2, 1, 4}));
    rules::MoveToQueueFront(order, 4, 4);  // beyond the DVRs in use: nothing moves
    rules::MoveToQueueEnd(order, 4, 4);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{3, 0, 2, 1, 4}));
}

TEST(SchedulerRules, BandwidthIsSplitAndGivenBack) {
    using D = rules::BandwidthDvr;
    struct Case {
        const char* what;
        // Counted in single units, while the third value of a DVR is its limit in thousands: 300
        // there means 300000 here. The fourth is its bandwidth before the call.
        double global;
        std::vector<D> dvrs;
        // Fractions are cut off, not rounded. In the first row the unlimited DVR gets 1000000 / 3
        // = 333333, and the remaining two thirds are split 3 to 5 by the limits, giving 250000 and
        // 416666.
        std::vector<int> bandwidth;
        // Set where a DVR taking part gets a figure other than the one it had. In the last row the
        // second DVR drops from 5 to 0 and still is not told.
        std::vector<bool> told;
    } cases[] = {
        {"an unlimited DVR shares equally, the limited ones the rest", 1'000'000,
         {{true, true, 0, 0}, {true, true, 300, 300000}, {true, true, 500, 500000}},
         {333333, 250000, 416666}, {true, true, true}},
        {"limits above the global one are cut in proportion", 500'000,
         {{true, true, 300, 300000}, {true, true, 400, 400000}}, {214285, 285714}, {true, true}},
        {"limits that fit are left alone", 1'000'000, {{true, true, 300, 300000}, {true, true, 400, 400000}},
         {300000, 400000}, {false, false}},
        {"a cut of an earlier split is given back once they fit", 1'000'000,
         {{true, true, 300, 214285}, {true, true, 400, 400000}}, {300000, 400000}, {true, false}},
        {"DVRs without a task or disabled keep theirs", 1'000'000,
         {{true, false, 0, 7}, {false, true, 0, 9}, {true, true, 0, 0}}, {7, 9, 1000000}, {false, false, true}},
        {"no global limit: each its own, every DVR", 0, {{true, true, 300, 1}, {false, false, 0, 5}},
         {300000, 0}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shares = rules::AllocateBandwidth(c.global, c.dvrs);
        ASSERT_EQ(shares.size(), c.dvrs.size());
        for (std::size_t i = 0; i < shares.size(); ++i) {
            EXPECT_EQ(shares[i].bandwidth, c.bandwidth[i]) << "DVR " << i;
            EXPECT_EQ(shares[i].tellTask, c.told[i]) << "DVR " << i;
        }
    }
}

TEST(TaskRules, TheQueueWindowFollowsTheCamerasTask) {
    const DATE now = At(2024, 3, 9, 12);
    SCHEDULELIST s;
    // A quarter day ago: short of camera 0's interval of 1.0, past camera 1's 0.1.
    s.lastRun.fill(now - 0.25);
    s.INTERVAL.fill(1.0);
    s.TASK_TYPE[0] = 1;                  // periodical, interval not run out
    s.TASK_TYPE[1] = 1, s.INTERVAL[1] = 0.1;  // periodical, run out
    s.TASK_TYPE[2] = 0, s.TIME_RANGE[2] = 1;  // once, custom
    s.FROM_DATE_TIME[2] = At(2024, 3, 1);
    s.TO_DATE_TIME[2] = At(2024, 3, 2);
    using K = sql::FileWindow::Kind;
    EXPECT_EQ(rules::QueueWindow(s, 0, now).kind, K::kUpTo);
    EXPECT_EQ(rules::QueueWindow(s, 0, now).to, s.lastRun[0]);
    EXPECT_EQ(rules::QueueWindow(s, 1, now).kind, K::kAll);
    EXPECT_EQ(rules::QueueWindow(s, 2, now).kind, K::kBetween);
    EXPECT_EQ(rules::QueueWindow(s, 2, now).from, s.FROM_DATE_TIME[2]);
    EXPECT_EQ(rules::QueueWindow(s, 3, now).kind, K::kAll);  // once, full time
    // The task counts a character beyond the selection as selected, "0" alone
    // leaves a camera out.
    EXPECT_TRUE(rules::CameraQueued(Cams({}, 16), 16));
    EXPECT_FALSE(rules::CameraQueued(Cams({}, 16), 15));
    EXPECT_TRUE(rules::CameraQueued("2", 0));
}

TEST(TaskRules, AFilePastMidnightIsFiledUnderItsMidpointDay) {
    // 900 seconds have their middle at 450, so 23:55:00 plus 7:30 lands on 00:02:30 of the next
    // day.
    const auto day = DownloadDate(At(2005, 3, 7, 23, 55, 0), 900);
    ASSERT_TRUE(day);
    EXPECT_EQ(DateTimeText(*day), "2005/3/8 00:02:30");
    EXPECT_EQ(DateKey(*day), "2005-03-08");
}

TEST(ListRules, WindowsOfAWindowedCamera) {
    lists::ListCamera cam;
    cam.selected = cam.windowed = true;
    cam.from = At(2005, 1, 2, 8, 30);
    cam.to = At(2005, 1, 3, 17, 0);
    std::vector<std::string> dates{"2005-01-01", "2005-01-02", "2005-01-03", "2005-01-04"};
    // Compares by day: the 2nd and 3rd stay whole although the window opens at 08:30 on one and
    // closes at 17:00 on the other. WindowOf supplies those times.
    lists::Prune(dates, cam);
    EXPECT_EQ(dates, (std::vector<std::string>{"2005-01-02", "2005-01-03"}));
    EXPECT_EQ(lists::WindowOf(cam, "2005-01-03"), (lists::ListWindow{"0-0-0", "17-00-00"}));
    EXPECT_EQ(lists::WindowOf(cam, "2005-01-02"), (lists::ListWindow{"08-30-00", "23-59-59"}));

    lists::ListCamera sameDay = cam;
    sameDay.to = At(2005, 1, 2, 17, 0);
    EXPECT_EQ(lists::WindowOf(sameDay, "2005-01-02"), (lists::ListWindow{"08-30-00", "17-00-00"}));

    // After a run, the newest stored file narrows both.
    cam.lastStored = At(2005, 1, 3, 10, 15, 20);
    dates = {"2005-01-01", "2005-01-02", "2005-01-03", "2005-01-04"};
    lists::Prune(dates, cam);
    EXPECT_EQ(dates, std::vector<std::string>{"2005-01-03"});
    EXPECT_EQ(lists::WindowOf(cam, "2005-01-03"), (lists::ListWindow{"10-15-20", "17-00-00"}));

    // `windowed` is left unset, so the from and to copied below must have no effect: dates on both
    // sides of them stay.
    lists::ListCamera full;
    full.selected = true;
    full.from = cam.from;
    full.to = cam.to;
    dates = {"2005-01-01", "2005-01-04"};
    lists::Prune(dates, full);
    EXPECT_EQ(dates.size(), 2u);
    EXPECT_EQ(lists::WindowOf(full, "2005-01-02"), (lists::ListWindow{"0-0-0", "23-59-59"}));
}

TEST(ListRules, PassesTakeOneDateOfEachCameraFromTheLast) {
    lists::DateLists dates;
    dates[0] = {"d1", "d2", "d3"};
    dates[1] = {"x"};  // not selected
    dates[2] = {"e1"};
    std::vector<bool> selected(64);
    selected[0] = selected[2] = true;
    // Each round takes the last date left of each selected camera, in camera order: d3 and e1,
    // then d2, then d1, as camera 2 has run dry.
    const auto order = lists::PassOrder(dates, selected);
    EXPECT_EQ(order, (std::vector<std::pair<int, std::string>>{{0, "d3"}, {2, "e1"}, {0, "d2"}, {0, "d1"}}));
    EXPECT_TRUE(lists::PassOrder(dates, std::vector<bool>(64)).empty());
    EXPECT_EQ(lists::FileListPath(5, lists::YmdOf("2005-01-02"), {"0-0-0", "23-59-59"}),
              "/qaxil/crp/listfile?cam=005+ymd=050102+from=0-0-0+to=23-59-59");
}

}  // namespace
