// The main window's figures without widgets: the parameter rows, a DVR's
// summary and pie, the one-second refresh on a fake engine and clock, and
// the verdict of a product-information reply.
#include <gtest/gtest.h>

#include "backup/console/MainViewRules.h"

using namespace fennick::views;

namespace {

TEST(ParameterRows, BandwidthCamerasAndMissingValuesShareRows) {
    const ParameterLabels labels{"Start time", "Target directory", "Limit Bandwidth", "No limit",
                                 "Backup Camera", "Backup schedule", "Enable", "Disable"};
    // A date conversion that always fails, so the start time is expected exactly as the item holds
    // it, even "x".
    auto noDate = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    struct Case {
        const char* name;
        std::map<std::string, std::string> items;
        std::vector<std::pair<std::string, std::string>> rows;  // from row 1; "-" for no value
    };
    // A missing item gives up its row to the next: with no start time and no directory, the
    // bandwidth stands in row 1. In "1010" the ones at places 1 and 3 become "1,3".
    const std::vector<Case> cases = {
        {"no limit, cameras 1 and 3",
         {{"startDateTime", "2024/3/9 10:00:00"}, {"dir", "/b"}, {"bandwidth", "0"}, {"backupcam", "1010"},
          {"cameras", "4"}, {"EnableBackup", "1"}},
         {{"Start time", "2024/3/9 10:00:00"}, {"Target directory", "/b"}, {"Limit Bandwidth", "No limit"},
          {"Backup Camera", "1,3"}, {"Backup schedule", "Enable"}}},
        {"a number stands alone",
         {{"startDateTime", "x"}, {"dir", "/b"}, {"bandwidth", "500"}, {"backupcam", ""}, {"EnableBackup", "0"}},
         {{"Start time", "x"}, {"Target directory", "/b"}, {"Limit Bandwidth", "500"}, {"Backup Camera", ""},
          {"Backup schedule", "Disable"}}},
        {"missing values are written over, the count ends before the schedule",
         {{"bandwidth", "500"}, {"backupcam", "11"}},
         {{"Limit Bandwidth", "500"}, {"Backup Camera", "1,2"}}},
        {"only the first N cameras count", {{"backupcam", "1111"}, {"cameras", "2"}}, {{"Backup Camera", "1,2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ParameterRow> rows = ParameterRows(
            [&](const std::string& item) {
                auto at = c.items.find(item);
                return at == c.items.end() ? std::string() : at->second;
            },
            labels, noDate);
        // Row 0 comes on top of the expected rows and is not compared. The ASSERT keeps the index
        // r + 1 below within range.
        ASSERT_EQ(rows.size(), c.rows.size() + 1);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(rows[r + 1].label, c.rows[r].first);
            // "-" stands for no value at all, so that it differs from an empty text such as the
            // camera list of the second case.
            EXPECT_EQ(rows[r + 1].value.value_or("-"), c.rows[r].second);
        }
    }
}

// Index 0 holds all files, 1 the waiting ones and 2 the rest. Figures(10, 500, 4, 200) gives the
// counts 10, 4, 6 and the sizes 500, 200, 300.
Stats Figures(std::int64_t files, double size, std::int64_t waiting, double waitingSize) {
    Stats s;
    s.files[0] = files;
    s.sizes[0] = size;
    s.files[1] = waiting;
    s.sizes[1] = waitingSize;
    s.files[2] = files - waiting;
    s.sizes[2] = size - waitingSize;
    return s;
}

TEST(DvrSummary, ShareBarsAndPie) {
    const DvrSummary d = Summarize(Figures(10, 500, 4, 200));
    EXPECT_EQ(d.percent, "60.00 %");
    EXPECT_EQ(d.backupFiles, "6 / 10");
    EXPECT_EQ(d.backupSize, "300.00 MB / 500.00 MB");
    EXPECT_EQ(d.remain, "200.00 / 500.00 MB");
    EXPECT_EQ(d.bars[0].maximum, 1) << "whole tenths of the file count";
    // 6 of 10 files are done, and a whole tenth of 6 is 0, so this bar stays empty although the
    // share is 60 %.
    EXPECT_EQ(d.bars[0].position, 0);
    // The sizes are scaled by a hundred: 500 MB gives 5 here, and the 200 MB waiting give 2 below.
    EXPECT_EQ(d.bars[1].maximum, 5);
    EXPECT_EQ(d.bars[2].position, 2);
    // The small addend in the division moves the share slightly off 60, so it is compared with a
    // tolerance.
    EXPECT_NEAR(d.completed, 60, 1e-6);
    ASSERT_TRUE(d.remaining);
    EXPECT_NEAR(*d.remaining, 40, 1e-6);
    // The twelve figures, a count and a size for each of six kinds, fill texts 0 to 11, so the
    // share comes at 12.
    EXPECT_EQ(StatTexts(Figures(10, 500, 4, 200))[12], "60.00 %");

    const DvrSummary empty = Summarize(Stats{});
    EXPECT_EQ(empty.percent, "0.00 %") << "the small addend keeps an empty DVR at 0";
    EXPECT_EQ(empty.completed, 0);
    ASSERT_TRUE(empty.remaining);
    EXPECT_EQ(*empty.remaining, 100);

    const DvrSummary done = Summarize(Figures(3, 3, 0, 0));
    EXPECT_EQ(done.percent, "100.00 %");
    ASSERT_TRUE(done.remaining) << "the small addend leaves the share a hair below 100";
    EXPECT_NEAR(*done.remaining, 0, 1e-5);
}

TEST(StatTexts, TinySizesAreZero) {
    backup::DbRow row;
    // Counts and sizes alternate, beginning with a count, so text 1 below is the first size.
    for (int k = 0; k < 12; ++k) row.emplace_back(k % 2 ? backup::DbValue(0.00005) : backup::DbValue(std::int64_t{1}));
    // Reads twelve cells from the given column on. From column 1 the row has eleven left, and the
    // result is empty.
    const std::optional<Stats> s = ReadStats(row, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(StatTexts(*s)[1], "0.00");
    EXPECT_FALSE(ReadStats(row, 1)) << "a short row";
}

// A fake engine: DVR slots whose progress the test sets, a clock it moves.
class RefreshTest : public ::testing::Test {
protected:
    // Moves the clock first and then refreshes. The refresh reads the time through the function it
    // is given, so no test depends on real time.
    RefreshResult Tick(std::uint32_t ms = 1000, bool running = true) {
        now += ms;
        return refresh.Run(running, dvrs, static_cast<int>(dvrs.size()), [this] { return now; }, texts);
    }
    // The reference points into the vector and is void after the next DVR is added, so it has to
    // be used at once.
    DvrView& Dvr(double files, double waiting) {
        DvrView d;
        d.name = "[0" + std::to_string(dvrs.size() + 1) + "] D";
        d.open = true;
        // The waiting size is twice the waiting count: Dvr(10, 5) has 5 files and 10 MB to go.
        // This keeps a share by count apart from one by size.
        d.totals = std::array<double, 5>{1, files, files, waiting, waiting * 2};
        d.enabled = true;
        d.connected = true;
        dvrs.push_back(d);
        return dvrs.back();
    }
    // The view points at speed and received of this fixture, and the refresh writes zeros back
    // through them. Both arrays have four places, so i must be below 4.
    void GiveTask(std::size_t i) {
        TaskView t;
        t.fileName = "f.drv";
        t.videoDate = "2024-03-09";
        t.camera = 2;
        t.percent = 50;
        t.speed = &speed[i];
        t.receivedMB = &received[i];
        dvrs[i].task = t;
    }

    // Keeps the last tick, the amounts and the idle times between refreshes, so the result of a
    // Tick depends on those before it.
    StatisticsRefresh refresh;
    std::vector<DvrView> dvrs;
    // 4096 ms before the count returns to 0.
    std::uint32_t now = 0xFFFFF000u;  // near the wrap of the 32-bit count
    RefreshTexts texts{"Stop", "Transfering", "Suspend", "Finished", "Wait", "Disconnect", "updating",
                       "Download Speed: %.2f KB/s", "TotalDownload: %.2f MB"};
    std::array<double, 4> speed{};
    std::array<double, 4> received{};
};

TEST_F(RefreshTest, CompletionAndStatesOfDvrsWithoutATask) {
    Dvr(200, 50);
    Dvr(0, 0);
    // With nothing waiting, the once-only DVR is shown as finished; the one after it, with the
    // same figures, goes on as "Wait".
    Dvr(4, 0).onceOnly = true;
    Dvr(4, 0);  // a Periodical camera
    dvrs.push_back(dvrs[0]);
    dvrs.back().connected = false;
    dvrs.push_back(dvrs[0]);
    dvrs.back().suspended = true;
    dvrs.push_back(dvrs[0]);
    dvrs.back().enabled = false;
    dvrs.push_back(dvrs[0]);
    dvrs.back().totals.reset();
    dvrs.push_back(dvrs[0]);
    dvrs.back().open = false;
    const RefreshResult r = Tick();
    // Nine DVRs and one row more.
    EXPECT_EQ(r.rows, 10);
    // 200 files with 50 waiting give 150 / 200 = 75 %, by count; by size, with 100 of 200 waiting,
    // it would be 50 %. A DVR without totals shows "0.00%" with no space, a closed one nothing.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Wait", "75.00 %"},   {"Wait", "0.00 %"},    {"Finished", "100.00 %"}, {"Wait", "100.00 %"},
        {"Disconnect", "75.00 %"}, {"Suspend", "75.00 %"}, {"Stop", "75.00 %"}, {"Wait", "0.00%"},
        {"Wait", ""}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*r.taskRows[i][0], std::to_string(i + 1));
        EXPECT_EQ(*r.taskRows[i][2], want[i].first);
        EXPECT_EQ(*r.taskRows[i][7], want[i].second);
        EXPECT_EQ(*r.taskRows[i][8], "X");
    }
}

TEST_F(RefreshTest, RateTotalsIdleAndReset) {
    Dvr(10, 5);
    GiveTask(0);
    RefreshResult r = Tick();
    EXPECT_FALSE(r.totalLabel) << "the first refresh only records the tick";
    EXPECT_EQ(*r.taskRows[0][2], "Transfering");
    // Camera 2 is counted from zero, so it is printed as CAM003.
    EXPECT_EQ(*r.taskRows[0][3], "[CAM003] \\2024-03-09\\f.drv");
    EXPECT_EQ(*r.taskRows[0][4], "50.00 %");

    // 5 MB within 1000 ms make 5000 KB/s, with 1000 KB to the MB. The speed set next serves the
    // remaining time, not this rate.
    received[0] = 5;
    speed[0] = 1000;
    r = Tick(1000);  // across the wrap of the count
    EXPECT_EQ(*r.taskRows[0][5], " 5000.00");
    EXPECT_EQ(received[0], 0) << "what was counted is taken";
    EXPECT_EQ(*r.taskRows[0][6], "00:00:09") << "10 MB left at 1000 KB/s, the whole part of 9.99...";
    EXPECT_EQ(*r.statusRate, "DL: 5000.00 KB/s.");
    EXPECT_EQ(*r.speedLabel, "Download Speed: 5000.00 KB/s");
    EXPECT_EQ(*r.totalLabel, "TotalDownload: 5.00 MB");
    EXPECT_EQ(*r.graphPoint, 5000);
    EXPECT_EQ(*r.downloadMB[0], "5.00");

    // An empty optional means that the cell or label is left as it stands, not that it is cleared.
    r = Tick(1000);
    EXPECT_FALSE(r.taskRows[0][5]) << "the cell keeps its rate for two seconds";
    EXPECT_FALSE(r.speedLabel) << "a refresh without data leaves the rate label";
    // 1000 + 1500 ms have passed since the last data, more than two seconds. The count also wraps
    // here: 4500 ms after its start it stands at 4500 - 4096 = 404, and the difference must still
    // come out as 1500.
    r = Tick(1500);
    EXPECT_EQ(*r.taskRows[0][5], "    0.00") << "over two seconds idle";

    speed[0] = 200000;
    r = Tick(1000);
    EXPECT_EQ(speed[0], 0) << "an impossible speed is cleared";
    // Without a usable speed there is no remaining time to show, so the cell is emptied.
    EXPECT_EQ(*r.taskRows[0][6], "");

    EXPECT_EQ(refresh.Reset(texts), "TotalDownload: 0.00 MB");
    // Without the reset the 5 MB counted earlier would make this 7.00.
    received[0] = 2;
    r = Tick(1000);
    EXPECT_EQ(*r.downloadMB[0], "2.00") << "the amounts start again from the new data";
    EXPECT_EQ(*r.totalLabel, "TotalDownload: 2.00 MB");

    // The task is still set, yet a scheduler that does not run overrides it: the state is "Stop"
    // and the file cell is empty.
    r = Tick(1000, false);
    EXPECT_EQ(*r.taskRows[0][2], "Stop") << "a stopped scheduler";
    EXPECT_EQ(*r.taskRows[0][3], "");
    EXPECT_FALSE(r.totalLabel);
}

TEST(ProductInfo, VerdictsOfReplies) {
    const std::string v12 = "<root><qaxil version=\"1.2\"/><dvr channel=\"16\"/></root>";
    // send is 0 for a request that went through, 1 for no connection and 2 for a time-out; status
    // and body matter for 0 alone in these cases. The expected verdict lists image, result and
    // camerasChanged in that order.
    struct Case {
        const char* name;
        int send, status;
        std::string body;
        int cameras;
        ProductVerdict want;
    };
    // An old, absent or unreadable version gives 1, 1, and so does a changed channel count, which
    // the third member tells apart. With 0 cameras configured, the 16 channels are not held
    // against it. Each failed request ends with result 2, and the image shows the kind: 5 for 401,
    // 6 for 500, 7 for a time-out, 2 for the others.
    const std::vector<Case> cases = {
        {"1.2 prints 1.20 < 1.21", 0, 200, v12, 16, {1, 1, false}},
        {"10.0 prints 10.00, after 1.21", 0, 200, "<r><qaxil version=\"10.0\"/><dvr channel=\"16\"/></r>", 16, {0, 0, false}},
        {"no version", 0, 200, "<r><qaxil/><dvr channel=\"16\"/></r>", 16, {1, 1, false}},
        {"no XML", 0, 200, "garbage", 16, {1, 1, false}},
        {"channels match", 0, 200, "<r><qaxil version=\"7.43\"/><dvr channel=\"16\"/></r>", 16, {0, 0, false}},
        {"channels changed", 0, 200, "<r><qaxil version=\"7.43\"/><dvr channel=\"16\"/></r>", 8, {1, 1, true}},
        {"no cameras configured", 0, 200, "<r><qaxil version=\"7.43\"/><dvr channel=\"16\"/></r>", 0, {0, 0, false}},
        {"401", 0, 401, "", 16, {5, 2, false}},
        {"404", 0, 404, "", 16, {2, 2, false}},
        {"no status", 0, 0, "", 16, {2, 2, false}},
        {"500", 0, 500, "", 16, {6, 2, false}},
        {"no connection", 1, 0, "", 16, {2, 2, false}},
        {"timed out", 2, 0, "", 16, {7, 2, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductVerdict v = JudgeProductInfo(c.send, c.status, c.body, c.cameras);
        EXPECT_EQ(v.image, c.want.image);
        EXPECT_EQ(v.result, c.want.result);
        EXPECT_EQ(v.camerasChanged, c.want.camerasChanged);
    }
}

}  // namespace
