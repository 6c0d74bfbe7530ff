// The shared helpers: tokens, folder names, the compaction of a database
// file, fennick's date-time texts and the schedule slots.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <SQLiteCpp/Statement.h>

#include "BackupTestSupport.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/SCHEDULELIST.h"
#include "backup/data/UtilityFunctions.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using namespace backup_test;

namespace {

// Without a delimiter the token comes back empty and the source stays whole: "0" gives "" and "0".
// A leading delimiter also gives an empty token but is consumed: ",x" leaves "x". A caller that
// must tell the two apart has to look at the rest.
TEST(sGetToken, CutsTheTextBeforeTheFirstDelimiter) {
    struct Case {
        const char* source;
        char delimiter;
        const char* token;
        const char* rest;
    };
    for (const Case& k : {Case{"2 01:30:00", ' ', "2", "01:30:00"}, Case{"01:30:00", ' ', "", "01:30:00"},
                          Case{"0", ' ', "", "0"}, Case{"", ' ', "", ""}, Case{"a,b,c", ',', "a", "b,c"},
                          Case{",x", ',', "", "x"}, Case{"0,1", ',', "0", "1"}}) {
        SCOPED_TRACE(k.source);
        // The old text in token shows that it is overwritten even when no delimiter is found.
        std::string source = k.source, token = "old";
        backup::sGetToken(source, k.delimiter, token);
        EXPECT_EQ(token, k.token);
        EXPECT_EQ(source, k.rest);
    }
}

// Each forbidden character becomes one underscore, so nine of them give nine. Surrounding white
// space goes first, which is why " .. " is still recognised as ".." and becomes "__". Only the
// names "." and "..", which mean folders themselves, have their dots replaced; "..." stays.
TEST(sValidFileName, MakesAFolderName) {
    struct Case {
        const char* text;
        const char* name;
    };
    for (const Case& k : {Case{"a:b?c ", "a_b_c"}, Case{"  x|y  ", "x_y"}, Case{"\\/:*?\"<>|", "_________"},
                          Case{"\t Gate\r\n", "Gate"}, Case{".", "_"}, Case{" .. ", "__"}, Case{"...", "..."},
                          Case{"", ""}}) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(backup::sValidFileName(k.text), k.name);
    }
}

// Points at a database path in a fresh folder without creating the file, so each test decides what
// DatabaseCompact finds there.
class DatabaseCompactTest : public ::testing::Test {
protected:
    backup::PlainBox Box() {
        // The function writes into this fixture's list, so it must not be kept beyond the test.
        return [this](const std::string& text) { shown.push_back(text); };
    }

    fs::path folder = velmora::test::MakeTempDir("compact");
    fs::path file = folder / "filesta.bdb";
    std::vector<std::string> shown;
};

TEST_F(DatabaseCompactTest, AMissingFileIsLeftMissingWithoutABox) {
    backup::DatabaseCompact(file, Box());
    EXPECT_TRUE(shown.empty());
    // Opening a database with permission to create it would leave an empty file behind; the folder
    // has to stay empty.
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(DatabaseCompactTest, ATemporaryFileInTheWayStopsItWithABox) {
    {
        // The block closes the connection, so the bytes read below are those of a finished file.
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE t (x TEXT)");
    }
    const std::string before = ReadBytes(file);
    // The compacted copy is written under the database's name with _temp added. A file already
    // there is not the program's to overwrite, so both files must keep their bytes.
    WriteBytes(folder / "filesta.bdb_temp", "somebody's file");
    backup::DatabaseCompact(file, Box());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(", in global DatabaseCompact()"), std::string::npos) << shown[0];
    EXPECT_TRUE(ReadBytes(file) == before);
    EXPECT_EQ(ReadBytes(folder / "filesta.bdb_temp"), "somebody's file");
}

TEST_F(DatabaseCompactTest, CompactsInPlaceKeepingEveryRowAndTheLogsRows) {
    {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE t (x TEXT)");
        // 200 random bytes make 400 hex characters, so 2000 rows take roughly 800 KB. The delete
        // keeps rows 1 to 100, about 40 KB.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000)"
                " INSERT INTO t SELECT hex(randomblob(200)) FROM n");
        db.exec("DELETE FROM t WHERE rowid > 100");
    }
    // By default SQLite keeps the pages freed by a delete inside the file, so this is still the
    // full size and a real compaction falls well below a quarter of it.
    const auto before = fs::file_size(file);
    {
        // A row that lives only in the write-ahead log must reach the copy.
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA journal_mode=WAL");
        // Closing the last connection normally copies the log into the database and deletes it.
        // Turning that off leaves the new row in the -wal file alone.
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db.exec("INSERT INTO t VALUES ('only in the log')");
    }
    // Proves the setup: without a log left on disk the test would not show that its rows are
    // carried over.
    ASSERT_TRUE(fs::exists(folder / "filesta.bdb-wal"));
    backup::DatabaseCompact(file, Box());
    EXPECT_TRUE(shown.empty());
    EXPECT_LT(fs::file_size(file), before / 4);
    EXPECT_FALSE(fs::exists(folder / "filesta.bdb_temp"));
    // A log belongs to the pages of the file it was written for, so the old one must not stay
    // beside the compacted database.
    EXPECT_FALSE(fs::exists(folder / "filesta.bdb-wal"));
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    // The 100 rows kept by the delete and the one from the log.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM t").getInt(), 101);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM t WHERE x='only in the log'").getInt(), 1);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

TEST(DateTimeTexts, ReadAndWriteTheProgramsForms) {
    struct Case {
        const char* text;
        std::optional<DATE> date;
    };
    const Case cases[] = {
        {"2005/1/2 8:30:00", At(2005, 1, 2, 8, 30, 0)}, {" 2005/01/02 08:30 ", At(2005, 1, 2, 8, 30, 0)},
        {"2005/1/2", At(2005, 1, 2)},                   {"2004/2/29 23:59:59", At(2004, 2, 29, 23, 59, 59)},
        {"2005-01-02 08:30:00", std::nullopt},          {"2005/13/1", std::nullopt},
        {"2005/2/29", std::nullopt},                    {"2005/1/2 24:00:00", std::nullopt},
        {"2005/1/2 8:30:00:00", std::nullopt},          {"2005/1", std::nullopt},
        {"", std::nullopt},                             {"20050/1/2", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Compares presence and value together, and exactly: a parsed date must be the same double
        // that At gives, while nullopt stands for a refused text. Single digits, outer spaces and
        // missing seconds are accepted; dashes, an hour of 24 and 29 February in a common year are
        // not.
        EXPECT_EQ(backup::ParseDateTime(k.text), k.date);
    }
    // A time without a date is a plain fraction of a day: 8.5 hours of 24 and 5 seconds of 86400.
    EXPECT_EQ(backup::ParseDateTime("8:30:05").value(), 8.5 / 24 + 5.0 / 86400);

    const DATE d = At(2005, 1, 2, 8, 3, 4);
    EXPECT_EQ(backup::ShortDateText(d), "2005/1/2");
    EXPECT_EQ(backup::LongTimeText(d), "08:03:04");
    EXPECT_EQ(backup::DateTimeText(d), "2005/1/2 08:03:04");
    EXPECT_EQ(backup::DbTimeText(d), "2005/01/02 08:03:04");
    EXPECT_EQ(backup::ParseDbTime("2005/01/02 08:03:04"), d);
    // The database form is strict: the single-digit month and day that ParseDateTime accepts are
    // refused here.
    EXPECT_EQ(backup::ParseDbTime("2005/1/2 08:03:04"), std::nullopt);
    EXPECT_EQ(backup::DateKey(d), "2005-01-02");
}

TEST(DateTimeTexts, IntervalsAndTimesOfDay) {
    // Two days and 1.5 hours: 2 + 1.5 / 24 = 2.0625. The day count may be left out, and an empty
    // text or a bare "0" is a zero interval.
    EXPECT_DOUBLE_EQ(backup::IntervalDays("2 01:30:00").value(), 2.0625);
    EXPECT_DOUBLE_EQ(backup::IntervalDays("01:30:00").value(), 0.0625);
    EXPECT_DOUBLE_EQ(backup::IntervalDays("1 00:00:00").value(), 1.0);
    EXPECT_DOUBLE_EQ(backup::IntervalDays("").value(), 0.0);
    EXPECT_DOUBLE_EQ(backup::IntervalDays("0").value(), 0.0);
    EXPECT_EQ(backup::IntervalDays("x 01:00:00"), std::nullopt);
    // Unlike in a date-time, the hour of an interval needs both digits.
    EXPECT_EQ(backup::IntervalDays("1 1:30:00"), std::nullopt);

    // A recording's end: the length as a time of day, hours modulo 24.
    EXPECT_EQ(backup::DbTimeText(*backup::AddTimeOfDay(At(2005, 3, 7, 23, 59, 0), 3725)), "2005/03/08 01:01:05");
    // 86460 seconds are 24:01:00. The hour wraps to 0, so only one minute is added and the day
    // does not change.
    EXPECT_EQ(backup::DbTimeText(*backup::AddTimeOfDay(At(2005, 3, 7, 10, 0, 0), 86400 + 60)), "2005/03/07 10:01:00");
    EXPECT_EQ(backup::DbTimeText(*backup::AddTimeOfDay(At(2004, 12, 31, 23, 0, 0), 7200)), "2005/01/01 01:00:00");
    // A download's date: start plus half the length.
    EXPECT_EQ(backup::DbTimeText(*backup::DownloadDate(At(2005, 3, 7, 23, 55, 0), 900)), "2005/03/08 00:02:30");
    // Half of 599 seconds is 299.5, and the half second is dropped. Rounding it up would give
    // midnight and move the file to the next day's folder.
    EXPECT_EQ(backup::DbTimeText(*backup::DownloadDate(At(2005, 3, 7, 23, 55, 0), 599)), "2005/03/07 23:59:59");
}

TEST(LocalPaths, FilesLieBelowTheirCamerasDayFolderAndNeverElsewhere) {
    const fs::path dvr = "/backup/Gate";
    const DATE start = At(2005, 3, 7, 23, 55, 0);
    // Camera 0 is folder [001]. The day is that of the download date: 23:55 plus half of 900
    // seconds is 00:02:30, hence 2005-03-08.
    EXPECT_EQ(backup::LocalFilePath(dvr, 0, "Front", start, 900, "a.vq5"),
              fs::path("/backup/Gate/[001] Front/2005-03-08/a.vq5"));
    // Separators and parent steps vanish from the camera name, and only the last part of the file
    // name is used, so neither can lead out of the DVR's folder.
    EXPECT_EQ(backup::LocalFilePath(dvr, 63, "x/../../y", start, 0, "../../b"),
              fs::path("/backup/Gate/[064] xy/2005-03-07/b"));
    EXPECT_EQ(backup::LocalFilePath(dvr, 1, "", start, 0, ".."), fs::path("/backup/Gate/[002] /2005-03-07/_"));
    // Camera indexes run from 0 to 63. An index beyond them or an empty DVR folder gives no path
    // at all, so callers must check before using it.
    EXPECT_EQ(backup::LocalFilePath(dvr, 64, "x", start, 0, "c"), std::nullopt);
    EXPECT_EQ(backup::LocalFilePath("", 0, "x", start, 0, "c"), std::nullopt);
}

TEST(SCHEDULELIST, EverySlotStartsZeroAndKeepsItsAddress) {
    backup::ScheduleTable table;
    backup::SCHEDULELIST* first = table.Slot(0);
    backup::SCHEDULELIST* last = table.Slot(63);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // An index just outside 0 to 63 gives null; it is not moved to the nearest slot.
    EXPECT_EQ(table.Slot(-1), nullptr);
    EXPECT_EQ(table.Slot(64), nullptr);
    EXPECT_EQ(table.Slot(17), table.Slot(17));
    for (int dvr = 0; dvr < 64; ++dvr) {
        const backup::SCHEDULELIST& s = *table.Slot(dvr);
        SCOPED_TRACE(dvr);
        EXPECT_EQ(s.enabled, 0);
        EXPECT_TRUE(s.BACKUP_CAM.empty());
        EXPECT_TRUE(s.DIR.empty() && s.IP.empty() && s.USER_NAME.empty() && s.dvrName.empty());
        EXPECT_EQ(s.BACKUP_ORDER + s.dvrIndex + s.GetList + s.PORT + s.bandwidth + s.runCount + s.resumePending +
                      s.connectOk + s.suspended,
                  0);
        for (int cam = 0; cam < 64; ++cam) {
            EXPECT_EQ(s.START_DATE_TIME[cam] + s.FROM_DATE_TIME[cam] + s.TO_DATE_TIME[cam] + s.INTERVAL[cam] +
                          s.lastRun[cam],
                      0.0);
            EXPECT_EQ(s.TASK_TYPE[cam] + s.TIME_RANGE[cam], 0);
            EXPECT_TRUE(s.camAlias[cam].empty());
        }
    }
}

}  // namespace
