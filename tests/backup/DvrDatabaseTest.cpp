// filesta.bdb through the data module: what a new file holds, how opening
// treats missing folders, garbage and other slots, the result codes of the
// statements, and the repair of damaged pages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <SQLiteCpp/Statement.h>

#include "BackupTestSupport.h"
#include "backup/data/BackupSchema.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using backup::DbRow;
using backup::FileState;
using backup::TFORM_ADODataSetCenter;
namespace sql = backup::sql;
using namespace backup_test;

namespace {

class DvrDatabaseTest : public ::testing::Test {
protected:
    // The box function is set before any database is opened, so boxes from the first open are
    // recorded too.
    DvrDatabaseTest() { center.SetBoxFunction(boxes.Function()); }

    fs::path root = velmora::test::MakeTempDir("backup");
    fs::path dvrFolder = root / "Gate";
    fs::path file = dvrFolder / "filesta.bdb";
    // The function handed to center keeps a pointer to this object. Members are destroyed in
    // reverse order, so boxes must stay declared above center to outlive it.
    Boxes boxes;
    TFORM_ADODataSetCenter center{TestOptions()};
};

using Columns_ = std::vector<std::pair<std::string, std::string>>;

TEST_F(DvrDatabaseTest, NewFileHoldsExactlyItsTablesRowsAndItems) {
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    EXPECT_EQ(center.GetDatabaseDir(0), dvrFolder);
    // The file is closed before it is examined, because until then part of its content may still
    // be in the write-ahead log.
    center.CloseDvrDatabase(0);
    EXPECT_TRUE(boxes.shown.empty());
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "closing moves the log into the file";

    SQLite::Database db = Raw(file);
    // Four shared tables and two for each of the 64 cameras make 132 in all. A table too many
    // fails the comparison just as a missing one does.
    std::vector<std::string> expected = {"BasicInfo", "CamAliasName", "backupevent", "totalstatic"};
    for (int cam = 0; cam < 64; ++cam) {
        expected.push_back(backup::schema::CameraTable(cam));
        expected.push_back(backup::schema::DateStatisticsTable(cam));
    }
    // std::sort compares bytes, as SQLite's default collation does, so both lists put capitals
    // before small letters.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tables(db), expected);

    EXPECT_EQ(Columns(db, "cam063"),
              (Columns_{{"fInd", "INTEGER"}, {"fCam", "INTEGER"}, {"fDate", "VARCHAR(255)"},
                        {"fDateTime", "DATETIME"}, {"fFileName", "TEXT"}, {"fFileSizeH", "INTEGER"},
                        {"fFileSizeL20", "INTEGER"}, {"fUnixTime", "INTEGER"}, {"fFileSec", "INTEGER"},
                        {"fFileState", "INTEGER"}, {"checkstatus", "INTEGER"}, {"fFileLocation", "TEXT"}}));
    // Only the names and their order are compared here, not the declared types.
    std::vector<std::string> figures;
    for (const auto& c : Columns(db, "CAMSTATIC_007")) figures.push_back(c.first);
    EXPECT_EQ(figures, (std::vector<std::string>{"indexno", "videodate", "dvrtime", "totalfiles", "totalsize",
                                                 "download", "downloadsize", "wait", "waitsize", "notfound",
                                                 "notfoundsize", "cancel", "cancelsize", "crcerror", "crcerrorsize",
                                                 "recycle", "recyclesize", "enabled"}));
    EXPECT_EQ(Columns(db, "totalstatic").size(), 30u);
    EXPECT_EQ(Columns(db, "CamAliasName").size(), 8u);
    EXPECT_EQ(Columns(db, "backupevent").size(), 17u);

    for (int cam = 0; cam < 64; ++cam) {
        EXPECT_EQ(Count(db, backup::schema::CameraTable(cam)), 0);
        EXPECT_EQ(Count(db, backup::schema::DateStatisticsTable(cam)), 0);
    }
    EXPECT_EQ(Count(db, "backupevent"), 0);
    // 64 rows each, every figure 0, every alias unset, every schedule text empty.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM totalstatic WHERE devno BETWEEN 0 AND 63 AND totalfiles+totalsize+"
                            "download+downloadsize+wait+waitsize+notfound+notfoundsize+cancel+cancelsize+crcerror+"
                            "crcerrorsize+recycle+recyclesize+totalfiles_o+totalsize_o+download_o+downloadsize_o+"
                            "wait_o+waitsize_o+notfound_o+notfoundsize_o+cancel_o+cancelsize_o+crcerror_o+"
                            "crcerrorsize_o+recycle_o+recyclesize_o+enabled = 0")
                  .getInt(),
              64);
    // The query above counts only matching rows; the plain count rules out further rows that do
    // not match.
    EXPECT_EQ(Count(db, "totalstatic"), 64);
    // Joining with || gives Null as soon as one part is Null, so the schedule texts must be empty
    // strings and not merely unset. The odd fName value is the mark of an alias that was never
    // set.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM CamAliasName WHERE fCam BETWEEN 0 AND 63 AND fName='?###~!@#$%?'"
                            " AND fTaskType||fInterval||fBackupTimeRange||fStartTime||fFromDateTime||fToDateTime=''")
                  .getInt(),
              64);
    EXPECT_EQ(Count(db, "CamAliasName"), 64);
    std::vector<std::string> items;
    // Reading by rowid checks the order in which the items were stored as well as their names.
    SQLite::Statement basic(db, "SELECT fItem, fValue FROM BasicInfo ORDER BY rowid");
    while (basic.executeStep()) {
        items.push_back(basic.getColumn(0).getString());
        EXPECT_EQ(basic.getColumn(1).getString(), "");
    }
    EXPECT_EQ(items, (std::vector<std::string>{"uuid", "DvrName", "channelNum", "backupOrder", "startDateTime",
                                               "BackupTimeRange", "fromDateTime", "toDateTime", "interval", "dir",
                                               "bandwidth", "backupcam", "EnableBackup", "taskType"}));
    // The defaults the Data model gives.
    db.exec("INSERT INTO backupevent (param1) VALUES (6)");
    EXPECT_EQ(db.execAndGet("SELECT server || ',' || camera || ',' || param3 FROM backupevent").getString(), "-1,-1,0");
    db.exec("INSERT INTO CAMSTATIC_000 (videodate) VALUES ('2005-03-07')");
    EXPECT_EQ(db.execAndGet("SELECT enabled FROM CAMSTATIC_000").getInt(), 0);
}

TEST_F(DvrDatabaseTest, SlotsOutsideTheTableTouchNothing) {
    // The valid slots are 0 to 63, so these are the nearest numbers on either side.
    for (int dvr : {-1, 64}) {
        SCOPED_TRACE(dvr);
        // The path is a usable one, which leaves the slot number as the only reason to fail.
        EXPECT_EQ(center.OpenDvrDatabase(dvr, file), E_FAIL);
        EXPECT_EQ(center.IsDvrDatabaseOpen(dvr), E_FAIL);
        EXPECT_EQ(center.ExecuteSQL(dvr, sql::SetCameraAlias(0, "x")), E_FAIL);
    }
    // The slot is checked before the disk is touched: not even the folder was made.
    EXPECT_FALSE(fs::exists(dvrFolder));
    EXPECT_TRUE(boxes.shown.empty());
}

// An unmounted backup disk leaves its mount point empty: filling it would
// fill the system disk instead.
TEST_F(DvrDatabaseTest, AMissingBackupFolderIsReportedAndNothingIsCreated) {
    // Two levels are missing here, disk and Gate. In the other tests only the last folder is
    // missing, and there it is created.
    const fs::path unmounted = root / "disk" / "Gate" / "filesta.bdb";
    // Slots count from 0 but the message counts schedules from 1, so slot 2 is reported as [3].
    EXPECT_EQ(center.OpenDvrDatabase(2, unmounted), E_FAIL);
    EXPECT_FALSE(fs::exists(root / "disk"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Backup schedule [3] create directory error!!! System disable the schedule automatically.");
    EXPECT_EQ(boxes.shown[0].caption, "Fennick");
    // A failed open must not leave its folder behind in the slot.
    EXPECT_TRUE(center.GetDatabaseDir(2).empty());
}

TEST_F(DvrDatabaseTest, GarbageIsSetAsideWithoutReplacingAnOlderOneAndTheNextOpenStartsAnew) {
    fs::create_directories(dvrFolder);
    // The two contents differ in length and in letter, so each kept copy can be traced to the file
    // it came from.
    const std::string first(8192, 'a'), second(4096, 'b');
    WriteBytes(file, first);
    // The call that finds garbage moves it aside and still fails; it does not create the new
    // database itself. A caller has to open once more.
    EXPECT_EQ(center.OpenDvrDatabase(0, file), E_FAIL);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the compaction reports its trouble";
    EXPECT_NE(boxes.shown[0].text.find(", in global DatabaseCompact()"), std::string::npos) << boxes.shown[0].text;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(ReadBytes(dvrFolder / "filesta.bdbbackup") == first);

    WriteBytes(file, second);
    // The name filesta.bdbbackup is taken by now, so the second file gets the suffix .2 and the
    // first copy keeps its bytes.
    EXPECT_EQ(center.OpenDvrDatabase(0, file), E_FAIL);
    EXPECT_TRUE(ReadBytes(dvrFolder / "filesta.bdbbackup") == first);
    EXPECT_TRUE(ReadBytes(dvrFolder / "filesta.bdbbackup.2") == second);
    EXPECT_EQ(center.ExecuteSQL(0, sql::SetCameraAlias(0, "x")), E_FAIL) << "no file to run on";

    EXPECT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    int rows = 0;
    EXPECT_EQ(center.OpenQuery(0, sql::CameraAliases(), &rows), S_OK);
    // 64 alias rows show that the new file was filled with its starting rows and not just created.
    EXPECT_EQ(rows, 64);
    // The database is still open, hence the -shm and -wal files. The lock file and both kept
    // copies stay beside it.
    EXPECT_EQ(FilesIn(dvrFolder), (std::vector<std::string>{"filesta.bdb", "filesta.bdb-shm", "filesta.bdb-wal",
                                                            "filesta.bdb.lock", "filesta.bdbbackup",
                                                            "filesta.bdbbackup.2"}));
}

TEST_F(DvrDatabaseTest, AnOpenSlotReopenedElsewhereLeavesTheFirstFileWhole) {
    const fs::path other = root / "Yard" / "filesta.bdb";
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    ASSERT_EQ(center.ExecuteSQL(0, sql::SetCameraAlias(1, "Gate door")), S_OK);
    // Opening a slot that is in use closes its first database before the new one takes its place.
    ASSERT_EQ(center.OpenDvrDatabase(0, other), backup::kDvrDatabaseOpen);
    EXPECT_EQ(center.GetDatabaseDir(0), root / "Yard");
    std::vector<std::string> aliases;
    EXPECT_EQ(center.ReadCamAliasList(0, &aliases), 64);
    // The alias set in the first file does not appear in the second, so nothing was carried over.
    EXPECT_EQ(aliases[1], "?###~!@#$%?");
    // The first file alone holds its change.
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    // Opened read-only, so that the check itself cannot alter the file.
    SQLite::Database first(file.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(first.execAndGet("SELECT fName FROM CamAliasName WHERE fCam=1").getString(), "Gate door");
}

// The result of every operation in the cases that decide its callers'
// paths.
TEST_F(DvrDatabaseTest, ResultCodes) {
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    ASSERT_EQ(center.OpenLogDatabase(root), S_OK);
    // Starting at -1 shows that the count is really written as 0 on failure.
    int rows = -1;
    DbRow values{backup::DbValue("kept")};

    // No rows, and past the end.
    EXPECT_EQ(center.OpenQuery(0, sql::WaitingFiles(0, {}, false), &rows), E_FAIL);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(center.GetNextRecord(0, &values, 1), E_FAIL);
    EXPECT_EQ(center.GetFirstRecord(0, sql::BasicInfoValue("no such item"), &values, 1), E_FAIL);

    // Null in a first row stays Null; in a next row it reads as 0.
    EXPECT_EQ(center.GetFirstRecord(0, sql::LastFileTime(0), &values, 1), S_OK);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0].IsNull());
    EXPECT_EQ(center.OpenQuery(0, sql::LastFileTime(0), &rows), S_OK);
    EXPECT_EQ(rows, 1);
    // The same Null arrives as the integer 0 here, so a caller that must tell "no file yet" from a
    // real 0 has to use GetFirstRecord.
    EXPECT_EQ(center.GetNextRecord(0, &values, 1), S_OK);
    EXPECT_EQ(values[0], backup::DbValue(std::int64_t{0}));
    EXPECT_EQ(center.GetNextRecord(0, &values, 1), E_FAIL);

    // A slot never opened.
    values = {backup::DbValue("kept")};
    EXPECT_EQ(center.IsDvrDatabaseOpen(5), E_FAIL);
    EXPECT_EQ(center.ExecuteSQL(5, sql::SetCameraAlias(0, "x")), E_FAIL);
    // On an unopened slot the reading calls report success without any data, while ExecuteSQL
    // fails. S_OK alone therefore does not prove that anything was read; the row count or
    // IsDvrDatabaseOpen does.
    EXPECT_EQ(center.OpenQuery(5, sql::CameraAliases(), &rows), S_OK);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(center.GetFirstRecord(5, sql::BasicInfoValue("DvrName"), &values, 1), S_OK);
    EXPECT_EQ(center.GetNextRecord(5, &values, 1), S_OK);
    EXPECT_EQ(values, (DbRow{backup::DbValue("kept")})) << "nothing copied";
    EXPECT_TRUE(center.GetDatabaseDir(5).empty());
    std::vector<std::string> aliases{"stale"};
    // The list is emptied even though there is nothing to read, so old aliases cannot linger.
    EXPECT_EQ(center.ReadCamAliasList(5, &aliases), 0);
    EXPECT_TRUE(aliases.empty());

    // The list thread's duplicate check.
    backup::ListResult none;
    // The code is E_FAIL because the date has no rows, yet the result is open and can be searched.
    // IsOpen tells this case from a query that never ran.
    EXPECT_EQ(center.OpenQueryForList(0, sql::FilesOfDate(0, "2005-03-07"), &none, &rows), E_FAIL);
    EXPECT_TRUE(none.IsOpen());
    // In an open result 1 means the file is not listed yet; a result that was never opened gives
    // E_FAIL instead.
    EXPECT_EQ(center.LocateForList(none, {"2005-03-07", 100, At(2005, 3, 7)}), 1);
    backup::ListResult neverOpened;
    EXPECT_EQ(center.LocateForList(neverOpened, {"2005-03-07", 100, At(2005, 3, 7)}), E_FAIL);
    // A second file against the same unopened result fails again but adds no second box.
    EXPECT_EQ(center.LocateForList(neverOpened, {"2005-03-07", 101, At(2005, 3, 7)}), E_FAIL);
    // The count covers the whole test so far, so it also shows that none of the failures above put
    // up a box.
    ASSERT_EQ(boxes.shown.size(), 1u) << "one box per result, not one per file";
    EXPECT_EQ(boxes.shown[0].text, "error");
    EXPECT_EQ(boxes.shown[0].caption, "Fennick");

    // Log kinds: 5 and 6 write, others do not.
    EXPECT_EQ(center.WriteEventLog(4, 1, 0, 0, 1, 0, 0, 0, 0, "", "", ""), E_INVALIDARG);
    EXPECT_EQ(center.WriteEventLog(5, 6, 0, 0, 1, 0, 0, 0, 0, "", "", ""), S_OK);
    EXPECT_EQ(center.WriteEventLog(6, 1, 1, 0, 1, 0, 0, 0, 0, "", "", ""), S_OK);
    EXPECT_EQ(center.WriteEventLog(7, 1, 0, 0, 1, 0, 0, 0, 0, "", "", ""), E_INVALIDARG);

    // An alias with an apostrophe is stored as it is.
    EXPECT_EQ(center.ExecuteSQL(0, sql::SetCameraAlias(2, "Bob's door")), S_OK);
    EXPECT_EQ(center.ReadCamAliasList(0, &aliases), 64);
    EXPECT_EQ(aliases[2], "Bob's door");

    // Statements that cannot name a table are refused before the database.
    EXPECT_EQ(center.ExecuteSQL(0, sql::SetFileState(64, 1, FileState::kComplete)), E_INVALIDARG);
    EXPECT_EQ(center.ExecuteSQL(0, sql::MoveCameraStatistics(0, FileState::kWaiting, FileState::kDownloading, 1)),
              E_INVALIDARG);
    EXPECT_EQ(center.OpenQuery(0, sql::RecycleCandidates(16), &rows), E_INVALIDARG);
}

// A violated key is an ordinary failure: no repair, no kept copy, the file
// as it was.
TEST_F(DvrDatabaseTest, APrimaryKeyViolationFailsAndLeavesTheFileAlone) {
    // The row is written and the file closed first, so that the bytes taken as the reference
    // contain it.
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    ASSERT_EQ(center.ExecuteSQL(0, sql::InsertDateStatistics(4, "2005-03-07", 3, 1.5)), S_OK);
    center.CloseDvrDatabase(0);
    const std::string before = ReadBytes(file);
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    // Same camera and date as before but other figures, so the date alone is what collides.
    EXPECT_EQ(center.ExecuteSQL(0, sql::InsertDateStatistics(4, "2005-03-07", 9, 9.0)), E_FAIL);
    center.CloseDvrDatabase(0);
    // Compared byte for byte after closing: neither the failed insert nor opening and closing
    // again may change the file.
    EXPECT_TRUE(ReadBytes(file) == before);
    // No .bad copy, no repair copy and no leftover log: the failure was not taken for damage.
    EXPECT_EQ(FilesIn(dvrFolder), (std::vector<std::string>{"filesta.bdb", "filesta.bdb.lock"}));
    EXPECT_TRUE(boxes.shown.empty());
}

class DamagedDvrDatabaseTest : public DvrDatabaseTest {
protected:
    // The order matters. The module creates the tables and closes the file, a plain connection
    // adds the rows, and only then is a page overwritten. The copy in damaged is taken last and
    // serves as the reference for the tests below.
    void SetUp() override {
        ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
        center.CloseDvrDatabase(0);
        FillCamera(file, 0, "2005-03-07", kRows);
        lost = DamageMiddlePage(file, "cam000");
        damaged = ReadBytes(file);
    }

    // With names of 130 characters, 3000 rows hold 390,000 bytes of names alone, enough to spread
    // cam000 over many pages.
    static constexpr int kRows = 3000;
    // The number of rows on the overwritten page, which is exactly what a repair may lose.
    std::int64_t lost = 0;
    std::string damaged;
};

TEST_F(DamagedDvrDatabaseTest, DamagedPagesAreRepairedInPlaceAndTheDamagedFileKept) {
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen) << "the damage lies in a data page";
    int rows = 0;
    // The query that runs into the damage fails even though the repair succeeds during the call.
    // The caller has to ask again to read the repaired file.
    EXPECT_EQ(center.OpenQuery(0, sql::FilesOfDate(0, "2005-03-07"), &rows), E_FAIL);
    // The kept copy must equal the damaged file byte for byte, so nothing is lost for a later
    // attempt by hand.
    EXPECT_TRUE(ReadBytes(dvrFolder / "filesta.bdb.bad") == damaged);
    EXPECT_EQ(center.OpenQuery(0, sql::FilesOfDate(0, "2005-03-07"), &rows), S_OK);
    // Every row outside the overwritten page survives.
    EXPECT_EQ(rows, kRows - lost);
    // Tables that were not damaged have to come through the repair complete as well.
    EXPECT_EQ(center.OpenQuery(0, sql::CameraAliases(), &rows), S_OK);
    EXPECT_EQ(rows, 64);
    center.CloseDvrDatabase(0);
    // Checked through a separate connection after closing, so the result describes the file on
    // disk and not the module's own state.
    SQLite::Database repaired = Raw(file);
    EXPECT_EQ(repaired.execAndGet("PRAGMA integrity_check").getString(), "ok");
    // The working copy was renamed over the original, so none may remain.
    EXPECT_FALSE(fs::exists(dvrFolder / "filesta.bdb.repair"));
}

TEST_F(DamagedDvrDatabaseTest, AFailedRenameLeavesTheOriginal) {
    backup::TFORM_ADODataSetCenter::Options options = TestOptions();
    // The hook runs inside the repair, at the point where the original has been kept but not yet
    // replaced. Removing the copy there makes the following rename fail.
    options.db.onRepairStage = [&](cms::eventdb::RepairStage stage) {
        // The rename of the repaired copy over the file finds no copy.
        if (stage == cms::eventdb::RepairStage::kOriginalKept) fs::remove(dvrFolder / "filesta.bdb.repair");
    };
    // Options are given at construction, so a second module is needed. The fixture's own one
    // closed the slot in SetUp and does not hold the file.
    TFORM_ADODataSetCenter failing(options);
    ASSERT_EQ(failing.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    int rows = 0;
    EXPECT_EQ(failing.OpenQuery(0, sql::FilesOfDate(0, "2005-03-07"), &rows), E_FAIL);
    // Unlike after a successful repair, asking again does not help, because the damaged file is
    // still in place.
    EXPECT_EQ(failing.OpenQuery(0, sql::FilesOfDate(0, "2005-03-07"), &rows), E_FAIL) << "still the damaged file";
    failing.CloseDvrDatabase(0);
    // A repair that stops halfway must leave the original exactly as it was, not missing or half
    // written.
    EXPECT_TRUE(ReadBytes(file) == damaged);
}

TEST_F(DamagedDvrDatabaseTest, DamageOnADriveThatIsGoneLeavesTheFileAlone) {
    backup::TFORM_ADODataSetCenter::Options options = TestOptions();
    // Makes the drive look as if it were gone. Errors from such a drive say nothing about the
    // file, so a repair must not start.
    options.db.driveHasSize = [](const fs::path&) { return false; };
    TFORM_ADODataSetCenter gone(options);
    // Opening does not consult the page that was overwritten and still succeeds; only the query
    // below meets the damage.
    ASSERT_EQ(gone.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    int rows = 0;
    EXPECT_EQ(gone.OpenQuery(0, sql::FilesOfDate(0, "2005-03-07"), &rows), E_FAIL);
    gone.CloseDvrDatabase(0);
    EXPECT_TRUE(ReadBytes(file) == damaged);
    // No copy was kept either, which shows that the repair was never begun, in contrast to one
    // that began and failed.
    EXPECT_FALSE(fs::exists(dvrFolder / "filesta.bdb.bad"));
}

}  // namespace
