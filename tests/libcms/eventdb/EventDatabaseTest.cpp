/*
 * Runs EventDatabase on real SQLite files in temporary folders and checks the result from two
 * sides: through its own calls and through a second, raw connection to the same file. Rows are
 * stored only after a successful open; the event class then picks the table. Time zone and clock
 * are fixed by the fixture and the options, so the time texts can be compared literally. The rest
 * deals with refused writes, switching folders, a locked file and trimming old rows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

#include <SQLiteCpp/Statement.h>

#include "EventDbTestSupport.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::EventDatabase;
using cms::EventTable;
using cms::OpenOutcome;
using namespace eventdb_test;

namespace {

// googletest builds a new fixture for each test, so every test starts with its own folder and no
// database in it.
class EventDatabaseTest : public ::testing::Test {
protected:
    // The expected texts are in UTC. In another zone a DVR time of 0, for example, would not read
    // 1970/1/1 0:0:0.
    void SetUp() override { UseUtc(); }

    // Fills in a plain row for tests that care only about the class and the text. The text goes to
    // value3, and alarmpopup is 0.
    bool Write(EventDatabase& db, int eventClass, const std::string& text = "t") {
        return db.WriteLog(eventClass, 1, 0, 0, 1, 0, 0, 0, 1, text, "", "", 0, 0, 0);
    }

    FakeClock clock;
    // Must stay declared before file: members are initialised in declaration order, and file is
    // built from this path.
    fs::path folder = velmora::test::MakeTempDir("db");
    fs::path file = folder / "cmslog.mdb";
};

TEST_F(EventDatabaseTest, FirstOpenCreatesThePrivateFileWithItsTables) {
    EventDatabase db(TestOptions(clock));
    EXPECT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    EXPECT_EQ(db.DatabasePath(), file);
    EXPECT_TRUE(db.PopupRows().empty());

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SQLite::Database raw = Raw(file);
    // SQLite keeps WAL mode in the file itself, so a separate connection sees what the first open
    // has set.
    EXPECT_EQ(raw.execAndGet("PRAGMA journal_mode").getString(), "wal");
    // Compared as a whole list, so the order and the spelling of the columns count as well,
    // including the capital in Value4.
    const std::vector<std::string> eventColumns = {
        "id",     "param1", "param2", "param3", "param4", "start",   "server",     "camera", "value1",
        "value2", "value3", "Value4", "ps",     "dvrtime", "cmstime", "alarmpopup", "poped"};
    for (const char* table : {"dvrevent", "cmsevent", "lobby"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(ColumnNames(raw, table), eventColumns);
    }
    EXPECT_EQ(ColumnNames(raw, "dvrhealth").size(), 15u);
    EXPECT_EQ(ColumnNames(raw, "BackupLog"), (std::vector<std::string>{"fInd", "fDateTime", "fMsg"}));
    EXPECT_EQ(ColumnNames(raw, "BackupConfig"), (std::vector<std::string>{"fItem", "fValue"}));
    // The date-time columns say what they hold.
    for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{
             {"dvrevent", "dvrtime"}, {"cmsevent", "cmstime"}, {"lobby", "cmstime"},
             {"dvrhealth", "updatetime"}, {"BackupLog", "fDateTime"}}) {
        SQLite::Statement type(raw, "SELECT type FROM pragma_table_info(?) WHERE name=?");
        type.bind(1, table);
        type.bind(2, column);
        ASSERT_TRUE(type.executeStep()) << table << "." << column;
        EXPECT_EQ(type.getColumn(0).getString(), "DATETIME") << table << "." << column;
    }
    // The defaults of the event tables: velmora's own events carry no DVR.
    raw.exec("INSERT INTO cmsevent(param1) VALUES(3)");
    SQLite::Statement row(raw, "SELECT param3, server, camera FROM cmsevent");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getInt(), 0);
    EXPECT_EQ(row.getColumn(1).getInt(), -1);
    EXPECT_EQ(row.getColumn(2).getInt(), -1);

    db.Close();
    // A second open of the same folder must find the file and report kOpened, not kCreated.
    EventDatabase again(TestOptions(clock));
    EXPECT_EQ(again.OpenEventDatabase(folder), OpenOutcome::kOpened);
}

// Files made when the date-time columns were declared TEXT go on working,
// and both kinds keep the written texts exactly.
TEST_F(EventDatabaseTest, DateTimesReadBackAsWrittenInOldAndNewFiles) {
    for (bool old : {true, false}) {
        SCOPED_TRACE(old ? "TEXT columns" : "DATETIME columns");
        fs::path where = velmora::test::MakeTempDir("db");
        if (old) {
            SQLite::Database raw(where / "cmslog.mdb", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The event table with dvrtime and cmstime declared as TEXT. It is the only table in
            // this file before the open.
            raw.exec("CREATE TABLE dvrevent (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, param1 INTEGER,"
                     " param2 INTEGER, param3 INTEGER NOT NULL DEFAULT 0, param4 INTEGER, \"start\" INTEGER,"
                     " server INTEGER NOT NULL DEFAULT -1, camera INTEGER NOT NULL DEFAULT -1, value1 INTEGER,"
                     " value2 INTEGER, value3 TEXT, Value4 TEXT, ps TEXT, dvrtime TEXT, cmstime TEXT,"
                     " alarmpopup INTEGER, poped INTEGER)");
        }
        EventDatabase db(TestOptions(clock));
        // One round opens a file that exists and the other makes a new one, so the outcomes
        // differ; the check rules out a failed open.
        ASSERT_NE(db.OpenEventDatabase(where), OpenOutcome::kOpenFailed);
        // alarmpopup is 1 here, so that the row can be read back through PopupRows.
        ASSERT_TRUE(db.WriteLog(1, 1, 0, 0, 1, 0, 0, 0, 1, "", "", "", 1700000000, 1, 0));
        std::vector<cms::EventRow> rows = db.PopupRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].dvrtime, "2023/11/14 22:13:20");
        EXPECT_EQ(rows[0].cmstime, "2008/03/05 07:04:09");
        SQLite::Database raw = Raw(where / "cmslog.mdb");
        // A DATETIME column has numeric affinity in SQLite, which converts text that looks like a
        // number. These texts do not, so they must still be stored as text.
        EXPECT_EQ(raw.execAndGet("SELECT typeof(cmstime) FROM dvrevent").getString(), "text");
    }
}

// A copy of cmslog.mdb alone, taken after the program ended, holds every row,
// even while another program still has the file open.
TEST_F(EventDatabaseTest, ClosingMovesEveryRowIntoTheFileItself) {
    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    // Its read below attaches this connection to the database, and it stays open past Close.
    // SQLite empties the write-ahead log by itself only when the last connection closes, so here
    // Close has to bring the rows over on its own.
    SQLite::Database other = Raw(file);
    EXPECT_EQ(other.execAndGet("SELECT count(*) FROM lobby").getInt(), 0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Write(db, 4));
    db.Close();

    fs::path copy = velmora::test::MakeTempDir("copy");
    // Copies the main file without its -wal companion. Rows still waiting in the log would be
    // missing from the copy.
    fs::copy_file(file, copy / "cmslog.mdb");
    SQLite::Database alone = Raw(copy / "cmslog.mdb");
    EXPECT_EQ(alone.execAndGet("SELECT count(*) FROM lobby").getInt(), 5);
}

TEST_F(EventDatabaseTest, EachClassGoesToItsTableAndOtherClassesStoreNothing) {
    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    struct Case {
        int eventClass;
        bool written;
        EventTable table;
    };
    // For the classes that store nothing, the table is only a filler and is not looked at.
    const Case cases[] = {{1, true, EventTable::kDvrEvent}, {3, true, EventTable::kCmsEvent},
                          {4, true, EventTable::kLobby},    {2, false, EventTable::kDvrEvent},
                          {0, false, EventTable::kDvrEvent}, {5, false, EventTable::kDvrEvent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventClass);
        // value() throws if the count fails, so a failed count cannot pass for zero rows.
        auto before = [&](EventTable t) { return db.CountRows(t).value(); };
        std::int64_t dvr = before(EventTable::kDvrEvent), cms = before(EventTable::kCmsEvent),
                     lobby = before(EventTable::kLobby);
        EXPECT_EQ(Write(db, c.eventClass), c.written);
        // Sums the growth of all three tables, so a row written twice, or a refused class that
        // still leaves a row somewhere, changes the total.
        std::int64_t added = db.CountRows(EventTable::kDvrEvent).value() - dvr +
                             db.CountRows(EventTable::kCmsEvent).value() - cms +
                             db.CountRows(EventTable::kLobby).value() - lobby;
        EXPECT_EQ(added, c.written ? 1 : 0);
        if (c.written) {
            SQLite::Database raw = Raw(file);
            const char* name = c.table == EventTable::kDvrEvent   ? "dvrevent"
                               : c.table == EventTable::kCmsEvent ? "cmsevent"
                                                                  : "lobby";
            // param1 holds the event class, so the newest row of the expected table shows that the
            // row went there.
            EXPECT_EQ(raw.execAndGet(std::string("SELECT param1 FROM ") + name +
                                     " ORDER BY id DESC LIMIT 1")
                          .getInt(),
                      c.eventClass);
        }
    }
}

TEST_F(EventDatabaseTest, RowKeepsEveryArgumentInItsColumn) {
    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    // The quotes, the semicolon and the SQL text would break the statement if the value were
    // pasted into it instead of being kept as data.
    const std::string quoted = "O'Brien said \"hi\"; DROP TABLE dvrevent;--";
    // Distinct numbers show any argument landing in the wrong column.
    ASSERT_TRUE(db.WriteLog(1, 2, 3, 4, 5, 6, 7, 8, 9, "007", quoted, "p's", 1204700649, 10, 11));

    SQLite::Database raw = Raw(file);
    SQLite::Statement row(raw,
                          "SELECT param1,param2,param3,param4,\"start\",server,camera,value1,"
                          "value2,value3,Value4,ps,dvrtime,cmstime,alarmpopup,poped,"
                          "typeof(value3) FROM dvrevent");
    ASSERT_TRUE(row.executeStep());
    // The first nine arguments are 1 to 9 in column order, so column i must hold i + 1.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(row.getColumn(i).getInt(), i + 1) << "column " << i;
    EXPECT_EQ(row.getColumn(9).getString(), "007");
    // "007" must stay text; turned into a number it would read back as 7.
    EXPECT_EQ(row.getColumn(16).getString(), "text");
    EXPECT_EQ(row.getColumn(10).getString(), quoted);
    EXPECT_EQ(row.getColumn(11).getString(), "p's");
    // 1204700649 is the same moment as the cmstime below, yet the two texts differ: dvrtime has no
    // leading zeros and cmstime is padded. cmstime is not among the arguments of WriteLog.
    EXPECT_EQ(row.getColumn(12).getString(), "2008/3/5 7:4:9");
    EXPECT_EQ(row.getColumn(13).getString(), "2008/03/05 07:04:09");
    EXPECT_EQ(row.getColumn(14).getInt(), 10);
    EXPECT_EQ(row.getColumn(15).getInt(), 11);
}

TEST_F(EventDatabaseTest, DvrTimesThatCannotBeBrokenDownStillWriteTheRow) {
    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    struct Case {
        std::int64_t dvrtime;
        const char* stored;  // nullptr: NULL
    };
    // The range runs from 0 to the last second of the year 9999. One second more, or -1, gives
    // NULL while the rest of the row is still written. 951782400 falls on a leap day.
    const Case cases[] = {{0, "1970/1/1 0:0:0"},
                          {951782400, "2000/2/29 0:0:0"},
                          {-1, nullptr},
                          {253402300799, "9999/12/31 23:59:59"},
                          {253402300800, nullptr},
                          {INT64_MAX, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dvrtime);
        // Class 3 goes to cmsevent, the table the query below reads.
        ASSERT_TRUE(db.WriteLog(3, 1, 0, 0, 0, -1, -1, 0, 1, "", "", "", c.dvrtime, 0, 0));
        SQLite::Database raw = Raw(file);
        SQLite::Column stored =
            raw.execAndGet("SELECT dvrtime FROM cmsevent ORDER BY id DESC LIMIT 1");
        if (c.stored) {
            EXPECT_EQ(stored.getString(), c.stored);
        } else {
            EXPECT_TRUE(stored.isNull());
        }
    }
}

// Before an open, each call reports its failure in its own way: false, an empty optional, counted
// left false, or an empty list. None of them creates the file as a side effect.
TEST_F(EventDatabaseTest, NothingIsWrittenWithoutAnOpenDatabase) {
    EventDatabase db(TestOptions(clock));
    EXPECT_FALSE(Write(db, 1));
    EXPECT_FALSE(db.CountRows(EventTable::kDvrEvent).has_value());
    EXPECT_FALSE(db.TrimIfAbove(EventTable::kLobby, cms::kLobbyTrim).counted);
    EXPECT_TRUE(db.PopupRows().empty());
    EXPECT_FALSE(fs::exists(file));
}

// A missing file is an ordinary outcome in this mode: the object stays closed and can try again.
// The same object opens the folder once another instance has created the file.
TEST_F(EventDatabaseTest, ExistingOnlyModeNeverCreatesTheFile) {
    EventDatabase fennick(TestOptions(clock));
    EXPECT_EQ(fennick.OpenEventDatabase(folder, cms::OpenMode::kExistingOnly),
              OpenOutcome::kMissing);
    EXPECT_FALSE(fennick.IsOpen());
    EXPECT_FALSE(fs::exists(file));

    EventDatabase velmora(TestOptions(clock));
    ASSERT_EQ(velmora.OpenEventDatabase(folder), OpenOutcome::kCreated);
    EXPECT_EQ(fennick.OpenEventDatabase(folder, cms::OpenMode::kExistingOnly),
              OpenOutcome::kOpened);
    EXPECT_TRUE(fennick.AppendBackupLog("login Site A"));
}

TEST_F(EventDatabaseTest, SwitchingFoldersMovesWritesAndKeepsThePopupSelection) {
    fs::path profile = velmora::test::MakeTempDir("profile");
    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    ASSERT_TRUE(Write(db, 4, "root"));
    // Set while the first folder is open. The empty list after the switch shows that opening
    // another folder does not reset it.
    db.SetRangeOption(1);
    ASSERT_EQ(db.OpenEventDatabase(profile), OpenOutcome::kCreated);
    // Only a live camera's popup row is listed under option 1.
    ASSERT_TRUE(db.WriteLog(1, 1, 0, 0, 1, 0, 0, 0, 0, "", "", "", 0, 1, 0));
    EXPECT_TRUE(db.PopupRows().empty());
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kOpened);
    ASSERT_TRUE(Write(db, 4, "root again"));

    // Both lobby rows belong to the first folder, one written before the switch and one after the
    // return. The dvrevent row stayed behind in the profile's file.
    EXPECT_EQ(db.CountRows(EventTable::kLobby), 2);
    EXPECT_EQ(db.CountRows(EventTable::kDvrEvent), 0);
    SQLite::Database raw = Raw(profile / "cmslog.mdb");
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM dvrevent").getInt(), 1);
}

TEST_F(EventDatabaseTest, BusyDatabaseFailsTheWriteAndIsNeverRepaired) {
    EventDatabase::Options options = TestOptions(clock);
    // Keeps the wait for the lock short, so the write gives up almost at once.
    options.busyTimeout = std::chrono::milliseconds(1);
    EventDatabase db(options);
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    std::vector<cms::EventDbError> errors;
    // Atomic because the helper thread started in the handler writes it.
    std::atomic<bool> otherThreadGotIn{false};
    db.SetErrorHandler([&](const cms::EventDbError& e) {
        errors.push_back(e);
        // The failing call has let go of the database: another thread gets in.
        std::thread other([&] { otherThreadGotIn = db.IsOpen(); });
        // If the failing call still held a lock that IsOpen needs, this join would never return
        // and the test would hang.
        other.join();
    });

    {
        SQLite::Database other = Raw(file);
        // Holds the write lock until the COMMIT below, so the write in between finds the database
        // busy.
        other.exec("BEGIN EXCLUSIVE");
        EXPECT_FALSE(Write(db, 1));
        other.exec("COMMIT");
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, cms::EventDbError::Kind::kCommandFailed);
    EXPECT_EQ(errors[0].operation, "INSERT INTO dvrevent");
    EXPECT_TRUE(otherThreadGotIn);
    // A busy file is not a damaged one, so no .bad file may appear next to it.
    EXPECT_FALSE(fs::exists(folder / "cmslog.mdb.bad"));

    // The same object writes again once the lock is gone, without being reopened.
    EXPECT_TRUE(Write(db, 1));
    EXPECT_EQ(db.CountRows(EventTable::kDvrEvent), 1);
}

TEST_F(EventDatabaseTest, TrimmingRemovesTheOldestRowsOnlyAboveTheLimit) {
    struct Case {
        const char* name;
        EventTable table;
        const char* tableName;
        cms::TrimRule rule;
        std::int64_t rows;
        bool trimmed;
    };
    // Each table is tried exactly at its limit and one row above it: 100000 lobby rows stay as
    // they are, 100001 are trimmed.
    const Case cases[] = {
        {"lobby at the limit", EventTable::kLobby, "lobby", cms::kLobbyTrim, 100000, false},
        {"lobby above it", EventTable::kLobby, "lobby", cms::kLobbyTrim, 100001, true},
        {"dvrevent at the limit", EventTable::kDvrEvent, "dvrevent", cms::kDvrEventTrim, 200000,
         false},
        {"dvrevent above it", EventTable::kDvrEvent, "dvrevent", cms::kDvrEventTrim, 200001, true},
        {"cmsevent at the limit", EventTable::kCmsEvent, "cmsevent", cms::kCmsEventTrim, 100000,
         false},
        {"cmsevent above it", EventTable::kCmsEvent, "cmsevent", cms::kCmsEventTrim, 100001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = velmora::test::MakeTempDir("trim");
        EventDatabase db(TestOptions(clock));
        ASSERT_EQ(db.OpenEventDatabase(dir), OpenOutcome::kCreated);
        // Fills the table directly in the file while db has it open. The id checks below rest on
        // the rows being numbered from 1 to c.rows.
        FillTable(dir / "cmslog.mdb", c.tableName, c.rows);

        cms::TrimOutcome outcome = db.TrimIfAbove(c.table, c.rule);
        EXPECT_TRUE(outcome.counted);
        EXPECT_EQ(outcome.rows, c.rows);
        EXPECT_EQ(outcome.trimmed, c.trimmed);
        // The rule removes a fixed number of rows, not just the excess over the limit.
        std::int64_t removed = c.trimmed ? c.rule.remove : 0;
        EXPECT_EQ(db.CountRows(c.table), c.rows - removed);
        SQLite::Database raw = Raw(dir / "cmslog.mdb");
        // Looking at both ends proves that the oldest rows went: the smallest id moves up by the
        // number removed and the largest stays.
        EXPECT_EQ(raw.execAndGet(std::string("SELECT min(id) FROM ") + c.tableName).getInt64(),
                  removed + 1);
        EXPECT_EQ(raw.execAndGet(std::string("SELECT max(id) FROM ") + c.tableName).getInt64(),
                  c.rows);
    }
}

TEST_F(EventDatabaseTest, TrimmedIdsAreNeverHandedOutAgain) {
    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Write(db, 3));
    // Asks for more rows than the five there are, which empties the table and still succeeds.
    ASSERT_TRUE(db.TrimOldest(EventTable::kCmsEvent, 10));
    ASSERT_TRUE(Write(db, 3));
    SQLite::Database raw = Raw(file);
    // The ids 1 to 5 are used up, so the next is 6. Without AUTOINCREMENT, SQLite would begin
    // again at 1 in an empty table.
    EXPECT_EQ(raw.execAndGet("SELECT id FROM cmsevent").getInt(), 6);
}

// Parse takes only the exact padded form that Text writes. The refused texts are, in order: no
// leading zeros (the form dvrtime is stored in), no seconds, dashes, month 13, hour 24, a letter
// among the digits and a trailing space.
TEST(CmsTime, StoredTextsReadBackAndOthersAreRefused) {
    const cms::CmsTime t{2008, 3, 5, 7, 4, 9};
    EXPECT_EQ(t.Text(), "2008/03/05 07:04:09");
    EXPECT_EQ(cms::CmsTime::Parse(t.Text()), t);
    for (const char* text : {"2008/3/5 7:4:9", "2008/03/05 07:04", "2008-03-05 07:04:09",
                             "2008/13/05 07:04:09", "2008/03/05 24:00:00", "2008/03/05 07:04:0x",
                             "2008/03/05 07:04:09 "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(cms::CmsTime::Parse(text).has_value());
    }
}

}  // namespace
