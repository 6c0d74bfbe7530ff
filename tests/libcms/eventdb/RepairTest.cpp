/*
 * Damages database files on purpose and checks that EventDatabase, or RepairDatabaseFile called
 * directly, salvages what is readable and keeps the damaged original beside the new file. Two
 * kinds of damage are used: one overwritten table page, which shows only when a command reaches
 * it, and a file of foreign bytes, which already shows on opening. The tests take a byte copy of
 * the damaged file first and compare the kept copy, or the untouched file after a failed repair,
 * against it. Row counts, the error handler's messages and the note in cmsevent then tell how the
 * repair went.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <SQLiteCpp/Statement.h>

#include "EventDbTestSupport.h"
#include "libcms/eventdb/DatabaseRepair.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::EventDatabase;
using cms::EventTable;
using cms::OpenOutcome;
using namespace eventdb_test;

namespace {

constexpr std::int64_t kRows = 3000;

class RepairTest : public ::testing::Test {
protected:
    void SetUp() override { UseUtc(); }

    // A database whose dvrevent has one unreadable leaf page in the middle;
    // returns how many rows that page held.
    std::int64_t MakeDamagedTable() {
        {
            // The inner scope closes this connection before the table is filled and damaged
            // through other means.
            EventDatabase db(TestOptions(clock));
            EXPECT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kCreated);
        }
        FillTable(file, "dvrevent", kRows);
        int page = 0;
        int pageSize = 0;
        std::int64_t rowsOnPage = 0;
        {
            SQLite::Database raw = Raw(file);
            // Adds 200 random hex characters to each row, so that 3000 rows spread over many leaf
            // pages and losing one page costs a small share of them.
            raw.exec("UPDATE dvrevent SET ps = hex(randomblob(100))");
            // For a table's leaf page, ncell is the number of rows stored on it, which gives the
            // exact loss the tests subtract later.
            SQLite::Statement leaves(raw,
                                     "SELECT pageno, ncell FROM dbstat WHERE name='dvrevent' AND "
                                     "pagetype='leaf' ORDER BY pageno");
            std::vector<std::pair<int, int>> pages;
            while (leaves.executeStep()) {
                pages.emplace_back(leaves.getColumn(0).getInt(), leaves.getColumn(1).getInt());
            }
            EXPECT_GT(pages.size(), 10u);
            page = pages[pages.size() / 2].first;
            rowsOnPage = pages[pages.size() / 2].second;
            pageSize = raw.execAndGet("PRAGMA page_size").getInt();
        }  // the last connection checkpoints the log into the file
        std::string bytes = ReadBytes(file);
        // Pages are numbered from 1, so page 3 of 4096 bytes starts at offset 8192. The fill byte
        // is no valid b-tree page type, so SQLite reports corruption when it reads this page while
        // the schema and the other leaves stay readable.
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page - 1) * pageSize, pageSize,
                    '\x55');
        WriteBytes(file, bytes);
        return rowsOnPage;
    }

    cms::EventSearch Everything() {
        cms::EventSearch s;
        s.from = {2000, 1, 1, 0, 0, 0};
        s.to = {2100, 1, 1, 0, 0, 0};
        s.includeCmsEvents = true;
        return s;
    }

    // The kept copy's name as the new log's note about the repair gives it;
    // empty without a note.
    std::string NoticeInLog() {
        SQLite::Database raw = Raw(file);
        SQLite::Statement note(raw, "SELECT Value4 FROM cmsevent WHERE Value4 LIKE 'The event log%'");
        if (!note.executeStep()) return {};
        std::string text = note.getColumn(0).getString();
        EXPECT_FALSE(note.executeStep()) << "one note per repair";
        // Takes the last word of the note without its final character: a text ending in " a.bad."
        // yields "a.bad". This relies on the file name holding no space and being followed by
        // exactly one character.
        std::size_t at = text.rfind(' ');
        return text.substr(at + 1, text.size() - at - 2);
    }

    static std::string IntegrityCheck(const fs::path& p) {
        SQLite::Database raw = Raw(p);
        // Only the first result row is read: it is "ok" for a sound database and otherwise the
        // first problem found.
        return raw.execAndGet("PRAGMA integrity_check").getString();
    }

    FakeClock clock;
    // Declared before file and bad, whose initializers build on it.
    fs::path folder = velmora::test::MakeTempDir("db");
    fs::path file = folder / "cmslog.mdb";
    fs::path bad = folder / "cmslog.mdb.bad";
};

TEST_F(RepairTest, DamagedPageCostsOnlyItsOwnRows) {
    std::int64_t lost = MakeDamagedTable();
    const std::string damaged = ReadBytes(file);

    EventDatabase db(TestOptions(clock));
    std::vector<cms::EventDbError> errors;
    db.SetErrorHandler([&](const cms::EventDbError& e) { errors.push_back(e); });
    // The result is kOpened, not kRepaired, because opening does not come across the damaged leaf;
    // the repair has to start from the search below.
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kOpened);
    // The search runs into the damage, and is answered from the repaired copy,
    // which holds one more row: its note about the repair.
    EXPECT_EQ(static_cast<std::int64_t>(db.SearchEvents(Everything()).size()), kRows - lost + 1);

    // Reads fail quietly; the operator learns that the log was replaced.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, cms::EventDbError::Kind::kReplaced);
    EXPECT_EQ(errors[0].message, bad.string());
    // The note about the repair sits in cmsevent, so this count lacks the extra row that the
    // search over both tables included.
    EXPECT_EQ(db.CountRows(EventTable::kDvrEvent), kRows - lost);
    EXPECT_EQ(NoticeInLog(), "cmslog.mdb.bad");
    EXPECT_TRUE(db.WriteLog(1, 1, 0, 0, 1, 0, 0, 0, 1, "after", "", "", 0, 1, 0));
    EXPECT_EQ(db.CountRows(EventTable::kDvrEvent), kRows - lost + 1);
    EXPECT_EQ(IntegrityCheck(file), "ok");
    EXPECT_TRUE(ReadBytes(bad) == damaged);
    EXPECT_FALSE(fs::exists(folder / "cmslog.mdb.repair"));
}

TEST_F(RepairTest, FileThatIsNoDatabaseIsReplacedAndKept) {
    // Another engine's file under the same name.
    std::string foreign = std::string("\x00\x01\x00\x00Other engine", 16) + std::string(4080, 'j');
    WriteBytes(file, foreign);
    // Leftovers of an interrupted earlier repair stand in nobody's way, and
    // a copy kept by an earlier repair stays as it is.
    WriteBytes(folder / "cmslog.mdb.repair", "half a copy");
    WriteBytes(bad, "an older damaged file");

    EventDatabase db(TestOptions(clock));
    ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kRepaired);
    EXPECT_EQ(db.CountRows(EventTable::kLobby), 0);
    EXPECT_TRUE(db.WriteLog(4, 10, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0));
    EXPECT_EQ(db.CountRows(EventTable::kLobby), 1);
    EXPECT_EQ(ReadBytes(bad), "an older damaged file");
    // The name cmslog.mdb.bad is already taken, so this repair moves on to the next number, and
    // the note in the new log names that file.
    EXPECT_TRUE(ReadBytes(folder / "cmslog.mdb.2.bad") == foreign);
    EXPECT_FALSE(fs::exists(folder / "cmslog.mdb.repair"));
    EXPECT_EQ(NoticeInLog(), "cmslog.mdb.2.bad");
}

// Every repair keeps its damaged file under a name of its own; none is ever
// deleted by a later one.
TEST_F(RepairTest, EachRepairKeepsItsOwnCopy) {
    std::vector<cms::EventDbError> errors;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string garbage(8192, static_cast<char>('a' + n));
        // Overwrites the database that the previous round's repair left behind; that round's
        // EventDatabase is already destroyed and no longer has the file open. The fill letters are
        // b, c and d, so each kept copy can be told from the others.
        WriteBytes(file, garbage);
        EventDatabase db(TestOptions(clock));
        db.SetErrorHandler([&](const cms::EventDbError& e) { errors.push_back(e); });
        ASSERT_EQ(db.OpenEventDatabase(folder), OpenOutcome::kRepaired);
        const fs::path kept = n == 1 ? bad : folder / ("cmslog.mdb." + std::to_string(n) + ".bad");
        EXPECT_TRUE(ReadBytes(kept) == garbage);
        // The handlers of all rounds append to one list, so a size of n means exactly one report
        // per repair.
        ASSERT_EQ(errors.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(errors.back().kind, cms::EventDbError::Kind::kReplaced);
        EXPECT_EQ(errors.back().message, kept.string());
    }
    EXPECT_TRUE(ReadBytes(bad) == std::string(8192, 'b'));
    EXPECT_TRUE(ReadBytes(folder / "cmslog.mdb.2.bad") == std::string(8192, 'c'));
}

TEST_F(RepairTest, TheFileIsWholeAtEveryStepAndItsLogGoesWithIt) {
    std::int64_t lost = MakeDamagedTable();
    const std::string damaged = ReadBytes(file);
    {
        // A committed row that lives only in the write-ahead log.
        SQLite::Database raw = Raw(file);
        // Normally the last connection to close copies the write-ahead log into the database and
        // deletes it. Switching that off leaves the inserted row in the -wal file alone, where a
        // repair that reads only the main file would miss it.
        sqlite3_db_config(raw.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        raw.exec("PRAGMA journal_mode=WAL");
        raw.exec("INSERT INTO lobby(param1, value3) VALUES(4, 'only in the log')");
    }
    ASSERT_TRUE(fs::exists(folder / "cmslog.mdb-wal"));
    ASSERT_TRUE(ReadBytes(file) == damaged);

    std::vector<cms::eventdb::RepairStage> seen;
    cms::eventdb::RepairResult result =
        cms::eventdb::RepairDatabaseFile(file, [&](cms::eventdb::RepairStage stage) {
            seen.push_back(stage);
            // Until the copy is in place, the main name must still hold the damaged original, byte
            // for byte; from then on it must hold a sound database. An interruption at any
            // reported stage therefore finds one or the other, never a partial file.
            if (stage == cms::eventdb::RepairStage::kCopyInPlace) {
                EXPECT_EQ(IntegrityCheck(file), "ok");
            } else {
                EXPECT_TRUE(ReadBytes(file) == damaged);
            }
            if (stage != cms::eventdb::RepairStage::kCopyMade) {
                EXPECT_TRUE(ReadBytes(bad) == damaged);
                // SQLite finds a log by adding "-wal" to the database's name, so the log must be
                // renamed along with the kept file or its rows would no longer be found.
                EXPECT_TRUE(fs::exists(folder / "cmslog.mdb.bad-wal"));
            }
        });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.salvaged);
    EXPECT_EQ(seen, (std::vector<cms::eventdb::RepairStage>{
                        cms::eventdb::RepairStage::kCopyMade,
                        cms::eventdb::RepairStage::kOriginalKept,
                        cms::eventdb::RepairStage::kCopyInPlace}));

    SQLite::Database repaired = Raw(file);
    EXPECT_EQ(repaired.execAndGet("SELECT value3 FROM lobby").getString(), "only in the log");
    EXPECT_EQ(repaired.execAndGet("SELECT count(*) FROM dvrevent").getInt64(), kRows - lost);
    // The kept pair still opens as the damaged database with its last row.
    SQLite::Database kept = Raw(bad);
    EXPECT_EQ(kept.execAndGet("SELECT value3 FROM lobby").getString(), "only in the log");
}

TEST_F(RepairTest, RepairWaitsForOtherUsersAndOtherwiseLeavesTheFileAlone) {
    EventDatabase::Options options = TestOptions(clock);
    options.fileLockTimeout = std::chrono::milliseconds(50);
    EventDatabase fennick(options);
    {
        EventDatabase velmora(options);
        ASSERT_EQ(velmora.OpenEventDatabase(folder), OpenOutcome::kCreated);
    }
    ASSERT_EQ(fennick.OpenEventDatabase(folder, cms::OpenMode::kExistingOnly),
              OpenOutcome::kOpened);
    const std::string garbage(8192, 'g');
    // Truncates and rewrites the existing file instead of replacing it, so fennick's open
    // connection still refers to the same file and stands in the way of the repair.
    WriteBytes(file, garbage);

    EventDatabase velmora(options);
    // A repair that cannot get the file to itself must leave no trace: same bytes, no kept copy,
    // no half-made one. The same object can try again once fennick has closed.
    EXPECT_EQ(velmora.OpenEventDatabase(folder), OpenOutcome::kRepairFailed);
    EXPECT_FALSE(velmora.IsOpen());
    EXPECT_TRUE(ReadBytes(file) == garbage);
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(folder / "cmslog.mdb.repair"));

    fennick.Close();
    EXPECT_EQ(velmora.OpenEventDatabase(folder), OpenOutcome::kRepaired);
    EXPECT_TRUE(ReadBytes(bad) == garbage);
}

TEST_F(RepairTest, WriteThatMeetsTheDamageIsRepairedOrReported) {
    MakeDamagedTable();
    const std::string damaged = ReadBytes(file);
    EventDatabase::Options options = TestOptions(clock);
    options.fileLockTimeout = std::chrono::milliseconds(50);
    EventDatabase velmora(options);
    EventDatabase fennick(options);
    std::vector<cms::EventDbError> errors;
    // Only velmora reports into this list, so the counts below leave out anything fennick might
    // raise.
    velmora.SetErrorHandler([&](const cms::EventDbError& e) { errors.push_back(e); });
    ASSERT_EQ(velmora.OpenEventDatabase(folder), OpenOutcome::kOpened);
    ASSERT_EQ(fennick.OpenEventDatabase(folder, cms::OpenMode::kExistingOnly),
              OpenOutcome::kOpened);

    // While fennick holds the file the repair cannot start: the operator is
    // told, the file stays as it is, and nothing more is written.
    EXPECT_FALSE(velmora.TrimOldest(EventTable::kDvrEvent, kRows));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].kind, cms::EventDbError::Kind::kCommandFailed);
    EXPECT_EQ(errors[0].operation, "trim dvrevent");
    EXPECT_EQ(errors[1].kind, cms::EventDbError::Kind::kRepairFailed);
    EXPECT_FALSE(velmora.IsOpen());
    EXPECT_FALSE(velmora.WriteLog(3, 1, 0, 0, 0, -1, -1, 0, 1, "", "", "", 0, 0, 0));
    EXPECT_TRUE(ReadBytes(file) == damaged);
    EXPECT_FALSE(fs::exists(bad));

    fennick.Close();
    errors.clear();
    // Opening succeeds again as kOpened, since the damage is still there and still unnoticed. The
    // handler set earlier stays in force across the reopening.
    ASSERT_EQ(velmora.OpenEventDatabase(folder), OpenOutcome::kOpened);
    EXPECT_TRUE(velmora.TrimOldest(EventTable::kDvrEvent, 100));  // short of the damage
    // Meets the damage, repairs the file and then completes the trim on the new one, so the caller
    // sees success and the handler hears only of the replacement. kRows is more than what is left,
    // so the table ends up empty.
    EXPECT_TRUE(velmora.TrimOldest(EventTable::kDvrEvent, kRows));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, cms::EventDbError::Kind::kReplaced);
    EXPECT_EQ(velmora.CountRows(EventTable::kDvrEvent), 0);
    EXPECT_TRUE(fs::exists(bad));
    EXPECT_EQ(NoticeInLog(), "cmslog.mdb.bad");
}

}  // namespace
