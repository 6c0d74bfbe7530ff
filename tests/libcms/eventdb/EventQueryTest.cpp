/*
 * Writes rows through EventDatabase::WriteLog and checks what the popup list, the log search, the
 * lobby list and the backup tables give back. The helpers Dvr and Cms move the shared fake clock
 * on by one second before each write, so every such row has its own timestamp and the expected
 * lists can be written down as value3 names. Names reduces returned rows to those names, which
 * makes one comparison cover both content and order. The fixture opens a new database in a
 * temporary folder for each test, so no rows carry over.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "EventDbTestSupport.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::EventDatabase;
using cms::EventRow;
using cms::EventTable;
using namespace eventdb_test;

namespace {

// Rows are named by value3 and written one second apart, so newest first is
// the reverse of writing order.
class EventQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseUtc();
        ASSERT_EQ(db.OpenEventDatabase(folder), cms::OpenOutcome::kCreated);
    }

    // The clock moves before the write, so the first row of a test is stamped 07:04:10, not the
    // clock's starting 07:04:09. The argument live is stored as value2, which is what the
    // monitored-only conditions look at.
    void Dvr(const std::string& name, int alarmpopup, int live, int server = 0, int camera = 0,
             int param2 = 1, int param3 = 0, int value1 = 0) {
        ++clock.now;
        ASSERT_TRUE(db.WriteLog(1, param2, param3, 0, 1, server, camera, value1, live, name, "",
                                "", 0, alarmpopup, 0));
    }
    // Goes to cmsevent because param1 is 3. The row carries alarmpopup 0 and still belongs in the
    // popup list, unlike a DVR row with the same flag.
    void Cms(const std::string& name) {
        ++clock.now;
        ASSERT_TRUE(db.WriteLog(3, 1, 2, 0, 0, -1, -1, 0, 1, name, "", "", 0, 0, 0));
    }

    static std::vector<std::string> Names(const std::vector<EventRow>& rows) {
        std::vector<std::string> names;
        for (const EventRow& r : rows) names.push_back(r.value3);
        return names;
    }
    using Names_ = std::vector<std::string>;

    // Must stay declared before db: the options hold a function that captures this clock's
    // address, so the clock has to be built first and destroyed last.
    FakeClock clock;
    fs::path folder = velmora::test::MakeTempDir("db");
    EventDatabase db{TestOptions(clock)};
};

TEST_F(EventQueryTest, PopupListsTheRangeOptionsRowsNewestFirst) {
    for (int i = 1; i <= 11; ++i) Dvr("old" + std::to_string(i), 1, 1);
    Cms("cms1");
    Dvr("live", 1, 1);
    Dvr("offscreen", 1, 0);
    Dvr("no popup", 0, 1);
    Cms("cms2");
    Dvr("acknowledged", 1, 1);
    Cms("cms acknowledged");
    // The list is fetched once, before anything is marked, because each MarkPopped takes a row out
    // of later results. Both rows to acknowledge are among the newest, so they are present even
    // under the default limit.
    std::vector<EventRow> all = db.PopupRows();
    for (const EventRow& r : all) {
        if (r.value3 == "acknowledged" || r.value3 == "cms acknowledged") {
            ASSERT_TRUE(db.MarkPopped(r.table, r.id));
        }
    }

    // The limit of ten counts DVR rows only: offscreen, live and old11 down to old4 make ten, and
    // the two cms rows come on top. Acknowledged rows use up no place, and "no popup" is absent
    // because its alarmpopup is 0.
    const Names_ newestTen = {"cms2", "offscreen", "live", "cms1", "old11", "old10", "old9",
                              "old8", "old7",      "old6", "old5", "old4"};
    Names_ allDvr = {"cms2", "offscreen", "live", "cms1"};
    Names_ liveOnly = {"cms2", "live", "cms1"};
    for (int i = 11; i >= 1; --i) {
        allDvr.push_back("old" + std::to_string(i));
        liveOnly.push_back("old" + std::to_string(i));
    }
    struct Step {
        std::optional<int> option;  // nullopt: before any option was set
        Names_ expected;
    };
    // The steps run on one database, so each option replaces the one before. Going back to 0 at
    // the end shows that a narrower choice hides rows without losing them; 2 and -1 act like 1.
    const Step steps[] = {{std::nullopt, newestTen}, {0, allDvr}, {1, liveOnly},
                          {2, liveOnly},             {-1, liveOnly}, {0, allDvr}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.option ? std::to_string(*s.option) : "default");
        if (s.option) db.SetRangeOption(*s.option);
        EXPECT_EQ(Names(db.PopupRows()), s.expected);
        EXPECT_EQ(db.PopupCount(), static_cast<std::int64_t>(s.expected.size()));
        // Windows fetched one after the other give the same list.
        Names_ paged;
        // The longest expected list has 15 rows, so offsets 0, 5 and 10 cover it and the window at
        // 15 must come back empty.
        for (std::int64_t offset = 0; offset < 20; offset += 5) {
            for (const std::string& name : Names(db.PopupRows(offset, 5))) paged.push_back(name);
        }
        EXPECT_EQ(paged, s.expected);
    }

    // The table of each row says where to acknowledge it.
    for (const EventRow& r : db.PopupRows()) {
        EXPECT_EQ(r.table, r.param1 == 3 ? EventTable::kCmsEvent : EventTable::kDvrEvent);
    }
}

TEST_F(EventQueryTest, AcknowledgedRowsLeaveThePopupButStayInTheLog) {
    db.SetRangeOption(0);
    Dvr("motion", 1, 1);
    Dvr("video loss", 1, 1, 0, 0, 5);
    Cms("connected");
    std::vector<EventRow> popup = db.PopupRows();
    ASSERT_EQ(popup.size(), 3u);

    // Indexes follow the newest-first order of the list taken above: 0 is "connected", 1 is "video
    // loss", 2 is "motion". The table goes along with the id because the list mixes rows of two
    // tables.
    ASSERT_TRUE(db.MarkPopped(popup[2].table, popup[2].id));  // "motion"
    EXPECT_EQ(Names(db.PopupRows()), (Names_{"connected", "video loss"}));
    ASSERT_TRUE(db.MarkPopped(popup[0].table, popup[0].id));  // "connected"
    EXPECT_EQ(Names(db.PopupRows()), (Names_{"video loss"}));

    cms::EventSearch everything;
    everything.from = {2000, 1, 1, 0, 0, 0};
    everything.to = {2100, 1, 1, 0, 0, 0};
    everything.includeCmsEvents = true;
    EXPECT_EQ(Names(db.SearchEvents(everything)),
              (Names_{"connected", "video loss", "motion"}));

    Cms("reconnected");
    // Covers both tables at once: "video loss" in dvrevent and "reconnected" in cmsevent are still
    // waiting here. The search afterwards finds all four rows, since acknowledging deletes
    // nothing.
    ASSERT_TRUE(db.MarkAllPopped());
    EXPECT_TRUE(db.PopupRows().empty());
    EXPECT_EQ(db.SearchEvents(everything).size(), 4u);
    EXPECT_FALSE(db.MarkPopped(EventTable::kLobby, 1));
}

TEST_F(EventQueryTest, LogSearchAppliesEveryConditionAndTheTimeRange) {
    // 2008/03/05 07:04:10 onwards, one row a second.
    Dvr("motion s0 c4", 1, 1, 0, 4, 1);
    Dvr("motion s1 c4", 1, 0, 1, 4, 1);
    Dvr("no signal s1 c2", 1, 1, 1, 2, 5);
    Dvr("input 3 of s1", 1, 1, 1, 0, 2, 8);
    Dvr("line crossing s0", 1, 1, 0, 1, 4, 0, 16384);
    Cms("cms s-1");

    auto at = [](int second) { return cms::CmsTime{2008, 3, 5, 7, 4, second}; };
    struct Case {
        const char* name;
        cms::EventSearch search;
        Names_ expected;
    };
    // Starts from default conditions over 07:04:00 to 07:04:59, which spans every row above. A
    // field that fill leaves alone puts no condition on the search, so each case names just what
    // it tests.
    auto search = [&](auto&& fill) {
        cms::EventSearch s;
        s.from = at(0);
        s.to = at(59);
        fill(s);
        return s;
    };
    const Case cases[] = {
        {"motion", search([](auto& s) { s.param1 = 1; s.param2 = 1; }),
         {"motion s1 c4", "motion s0 c4"}},
        {"motion on DVR 1 camera 4", search([](auto& s) {
             s.param1 = 1; s.param2 = 1; s.server = 1; s.camera = 4;
         }),
         {"motion s1 c4"}},
        {"only monitored", search([](auto& s) { s.param1 = 1; s.onlyMonitored = true; }),
         {"line crossing s0", "input 3 of s1", "no signal s1 c2", "motion s0 c4"}},
        {"input by its bit", search([](auto& s) { s.param2 = 2; s.param3 = 8; }),
         {"input 3 of s1"}},
        {"analytics", search([](auto& s) { s.value1 = 16384; }), {"line crossing s0"}},
        {"cms only", search([](auto& s) { s.param1 = 3; s.includeCmsEvents = true; }),
         {"cms s-1"}},
        {"all, both tables", search([](auto& s) { s.includeCmsEvents = true; }),
         {"cms s-1", "line crossing s0", "input 3 of s1", "no signal s1 c2", "motion s1 c4",
          "motion s0 c4"}},
        {"dvrevent alone leaves cmsevent out", search([](auto&) {}),
         {"line crossing s0", "input 3 of s1", "no signal s1 c2", "motion s1 c4",
          "motion s0 c4"}},
        {"both ends are included", search([&](auto& s) {
             // The rows carry seconds 10 to 15 in writing order, so 11 to 13 takes in the second,
             // third and fourth. Leaving out either end would drop "motion s1 c4" or "input 3 of
             // s1".
             s.from = at(11);
             s.to = at(13);
         }),
         {"input 3 of s1", "no signal s1 c2", "motion s1 c4"}},
        {"empty range", search([&](auto& s) {
             s.from = at(30);
             s.to = at(40);
         }),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(db.SearchEvents(c.search)), c.expected);
    }
}

// Oldest first here, the reverse of the popup and search order. The clock is moved by hand between
// the writes, so the second row is stamped 07:04:10; its dvrtime argument of 0 is stored as the
// epoch, in a form without zero padding.
TEST_F(EventQueryTest, LobbyRowsComeInWritingOrderWithTheirFields) {
    ASSERT_TRUE(db.WriteLog(4, 10, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0));
    ++clock.now;
    ASSERT_TRUE(db.WriteLog(4, 1, 2, 0, 0, 0, 0, 0, 0, "Site A", "", "", 0, 0, 0));
    std::vector<EventRow> rows = db.LobbyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].table, EventTable::kLobby);
    EXPECT_EQ(rows[0].param1, 4);
    EXPECT_EQ(rows[0].param2, 10);
    EXPECT_EQ(rows[1].param2, 1);
    EXPECT_EQ(rows[1].param3, 2);
    EXPECT_EQ(rows[1].value3, "Site A");
    EXPECT_EQ(rows[1].cmstime, "2008/03/05 07:04:10");
    EXPECT_EQ(rows[1].dvrtime, "1970/1/1 0:0:0");
    EXPECT_LT(rows[0].id, rows[1].id);
}

TEST_F(EventQueryTest, BackupConfigHoldsOneValuePerItemAndBackupLogIsStamped) {
    std::string value = "unchanged";
    EXPECT_EQ(db.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kNoRow);
    // A lookup without a row must leave the caller's string untouched, so a default placed there
    // beforehand survives.
    EXPECT_EQ(value, "unchanged");
    ASSERT_TRUE(db.SetBackupConfig("AutoLogin", "Site A"));
    // The second write replaces the first value, and its quotes must come back unchanged, which
    // fails if the text is pasted into the SQL unescaped.
    ASSERT_TRUE(db.SetBackupConfig("AutoLogin", "Site 'B'"));
    EXPECT_EQ(db.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kFound);
    EXPECT_EQ(value, "Site 'B'");
    ASSERT_TRUE(db.DeleteBackupConfig("AutoLogin"));
    EXPECT_EQ(db.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kNoRow);
    // Short texts hold at most 255 characters, counted as characters.
    EXPECT_TRUE(db.SetBackupConfig("AutoLogin", std::string(255, 'x')));
    EXPECT_FALSE(db.SetBackupConfig("AutoLogin", std::string(256, 'x')));
    std::string wide;
    // Each character takes two bytes in UTF-8, so a limit counted in bytes would refuse this text
    // at 510.
    for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";  // 255 characters, 510 bytes
    EXPECT_TRUE(db.SetBackupConfig("AutoLogin", wide));

    ASSERT_TRUE(db.AppendBackupLog("login Site A"));
    SQLite::Database raw = Raw(folder / "cmslog.mdb");
    SQLite::Statement log(raw, "SELECT fInd, fDateTime, fMsg FROM BackupLog");
    ASSERT_TRUE(log.executeStep());
    EXPECT_EQ(log.getColumn(0).getInt(), 1);
    EXPECT_EQ(log.getColumn(1).getString(), "2008/03/05 07:04:09");
    EXPECT_EQ(log.getColumn(2).getString(), "login Site A");

    // On a closed database the lookup reports kFailed, not kNoRow, so callers can tell "no such
    // setting" from "could not look".
    db.Close();
    EXPECT_EQ(db.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kFailed);
    EXPECT_FALSE(db.AppendBackupLog("login Site A"));
}

}  // namespace
