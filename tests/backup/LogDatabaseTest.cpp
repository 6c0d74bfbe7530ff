// FKLog.mdb, the backup program's own log, and the main program's
// cmslog.mdb as fennick uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <SQLiteCpp/Statement.h>

#include "BackupTestSupport.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using backup::TFORM_ADODataSetCenter;
using namespace backup_test;

namespace {

// Gives each test its own empty folder and a center whose boxes are collected instead of shown. No
// database is opened here, since some tests depend on starting without one.
class LogDatabaseTest : public ::testing::Test {
protected:
    LogDatabaseTest() { center.SetBoxFunction(boxes.Function()); }

    fs::path folder = velmora::test::MakeTempDir("root");
    fs::path log = folder / "FKLog.mdb";
    // Declared before center so that it is destroyed after it: center keeps a function that writes
    // into these boxes.
    Boxes boxes;
    TFORM_ADODataSetCenter center{TestOptions()};
};

using Columns_ = std::vector<std::pair<std::string, std::string>>;

TEST_F(LogDatabaseTest, NewLogHoldsItsThreeTablesAndTakesRowsOfKindsFiveAndSix) {
    ASSERT_EQ(center.OpenLogDatabase(folder), S_OK);
    EXPECT_EQ(center.LogDatabasePath(), log);
    // The first argument is the kind, and it picks the table: 5 goes to lobby, 6 to backupevent.
    // Neither touches main, which stays at 0 rows.
    EXPECT_EQ(center.WriteEventLog(5, 1, 2, 0, 1, 0, 0, 0, 0, "Bob's profile", "", ""), S_OK);
    EXPECT_EQ(center.WriteEventLog(6, 2, 2, 1, 1, 3, 7, 4, 12, "f.vq5", "C:", "note"), S_OK);

    // A second connection reads the file while center still has it open, so it sees only what was
    // really committed.
    SQLite::Database db = Raw(log);
    EXPECT_EQ(Tables(db), (std::vector<std::string>{"backupevent", "lobby", "main"}));
    EXPECT_EQ(Columns(db, "main"),
              (Columns_{{"fInd", "INTEGER"}, {"fLogType", "INTEGER"}, {"fDateTime", "DATETIME"},
                        {"fName", "VARCHAR(255)"}, {"fIP", "VARCHAR(255)"}, {"fCamNo", "INTEGER"},
                        {"fMsgType", "INTEGER"}, {"fMessage", "VARCHAR(255)"}}));
    // Both event tables share this layout. Order and spelling are compared exactly, including the
    // capital in Value4.
    const Columns_ event{{"id", "INTEGER"},     {"param1", "INTEGER"}, {"param2", "INTEGER"},
                         {"param3", "INTEGER"}, {"param4", "INTEGER"}, {"start", "INTEGER"},
                         {"server", "INTEGER"}, {"camera", "INTEGER"}, {"value1", "INTEGER"},
                         {"value2", "INTEGER"}, {"value3", "TEXT"},    {"Value4", "TEXT"},
                         {"ps", "TEXT"},        {"dvrtime", "DATETIME"}, {"cmstime", "DATETIME"},
                         {"alarmpopup", "INTEGER"}, {"poped", "INTEGER"}};
    EXPECT_EQ(Columns(db, "lobby"), event);
    EXPECT_EQ(Columns(db, "backupevent"), event);
    EXPECT_EQ(Count(db, "main"), 0);
    // Joining with || gives NULL as soon as one part is NULL, so this one comparison also proves
    // that each listed column was filled. No time is passed to WriteEventLog; both time columns
    // get the same text from the center's clock.
    EXPECT_EQ(db.execAndGet("SELECT param1||','||param2||','||param3||','||value3||','||cmstime||','||dvrtime||','||"
                            "alarmpopup||poped FROM lobby")
                  .getString(),
              "5,1,2,Bob's profile,2008/03/05 07:04:09,2008/03/05 07:04:09,00");
    // The arguments land in order: 6, 2, 2, 1 in param1 to param4, then start 1, server 3, camera
    // 7, value1 4 and value2 12, followed by the three texts.
    EXPECT_EQ(db.execAndGet("SELECT param1||param2||param3||param4||','||\"start\"||','||server||','||camera||','||"
                            "value1||','||value2||','||value3||','||Value4||','||ps FROM backupevent")
                  .getString(),
              "6221,1,3,7,4,12,f.vq5,C:,note");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LogDatabaseTest, AJetLogIsKeptAsideAndANewOneTakesItsPlace) {
    // The length 19 is given because the text begins with a zero byte, at which a plain C string
    // would end: 4 bytes and the 15 characters after them.
    const std::string jet = std::string("\x00\x01\x00\x00Standard Jet DB", 19) + std::string(4000, 'j');
    WriteBytes(log, jet);
    ASSERT_EQ(center.OpenLogDatabase(folder), S_OK);
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
    EXPECT_TRUE(ReadBytes(folder / "FKLog.mdb.bad") == jet);
    EXPECT_EQ(center.WriteEventLog(5, 6, 0, 0, 1, 0, 0, 0, 0, "", "", ""), S_OK);
    SQLite::Database db = Raw(log);
    EXPECT_EQ(Count(db, "lobby"), 1);
}

TEST_F(LogDatabaseTest, AnInsertThatFailsShowsItsBox) {
    // OpenLogDatabase is deliberately not called first, so the insert has no database to go to.
    // The caller gets E_FAIL and the operator exactly one box.
    EXPECT_EQ(center.WriteEventLog(6, 1, 1, 0, 1, 0, 0, 0, 0, "", "", ""), E_FAIL) << "no log open";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "ADOCOMMAND_LogMain Exception");
    EXPECT_EQ(boxes.shown[0].caption, "Fennick");
}

TEST_F(LogDatabaseTest, CmsLogIsNeverCreated) {
    EXPECT_EQ(center.OpenCmsLogDatabase(folder), cms::OpenOutcome::kMissing);
    EXPECT_TRUE(FilesIn(folder).empty());
    std::string value;
    // Without an open database the lookup reports kFailed, which callers can tell from kNoRow, the
    // answer of an open database that lacks the item.
    EXPECT_EQ(center.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kFailed);
    EXPECT_FALSE(center.SetBackupConfig("AutoLogin", "x"));
    EXPECT_FALSE(center.AppendBackupLog("login x"));
    // Checked again because the reads and writes above must not create the file either.
    EXPECT_TRUE(FilesIn(folder).empty());
}

// velmora keeps writing its events while fennick sets, reads and deletes
// its auto-login item and logs a login: neither loses anything.
TEST_F(LogDatabaseTest, AutoLoginAndLoginRowsBesideVelmorasOwnWrites) {
    cms::EventDatabase velmora;
    // velmora has to come first: it creates cmslog.mdb, while center only opens a file that
    // already exists.
    ASSERT_EQ(velmora.OpenEventDatabase(folder), cms::OpenOutcome::kCreated);
    ASSERT_EQ(center.OpenCmsLogDatabase(folder), cms::OpenOutcome::kOpened);

    constexpr int kRows = 300;
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; i < kRows; ++i) {
            // The thread only counts the writes that succeeded; the comparison with kRows is made
            // on the test's own thread after the join.
            if (velmora.WriteLog(3, 1, 0, 0, 0, -1, -1, 0, 0, "row " + std::to_string(i), "", "", 0, 0, 1)) ++written;
        }
    });
    std::string value;
    // Each round sets, reads, deletes and reads again, so the item is gone after every round and
    // BackupConfig must be empty at the end, however the rounds mix with the 300 event rows.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(center.SetBackupConfig("AutoLogin", "Bob's profile"));
        ASSERT_EQ(center.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kFound);
        EXPECT_EQ(value, "Bob's profile");
        ASSERT_TRUE(center.DeleteBackupConfig("AutoLogin"));
        EXPECT_EQ(center.GetBackupConfig("AutoLogin", &value), cms::LookupStatus::kNoRow);
    }
    // Written before the join, so this row too may have to compete with velmora's inserts.
    ASSERT_TRUE(center.AppendBackupLog("login Bob's profile"));
    writer.join();
    // Both programs' connections are closed before the file is read directly, this one here and
    // velmora's after its rows are counted.
    center.CloseCmsLogDatabase();

    EXPECT_EQ(written.load(), kRows);
    EXPECT_EQ(velmora.CountRows(cms::EventTable::kCmsEvent), kRows);
    velmora.Close();
    SQLite::Database db = Raw(folder / "cmslog.mdb");
    EXPECT_EQ(db.execAndGet("SELECT fDateTime||'|'||fMsg FROM BackupLog").getString(),
              "2008/03/05 07:04:09|login Bob's profile");
    EXPECT_EQ(Count(db, "BackupConfig"), 0);
}

}  // namespace
