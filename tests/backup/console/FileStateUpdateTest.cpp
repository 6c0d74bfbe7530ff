/*
 * Runs fennick::UpdateFileStateDatabase on real databases and folders in a temporary directory and
 * checks what it leaves behind. SetUp configures two DVRs, opens their databases and installs
 * hooks that record questions, boxes and saves; AddFile then plants listed files in chosen states,
 * with or without a local copy. A test changes the configuration or a pending answer, calls Update
 * and reads the tables back through separate connections. Configuration and answers persist
 * between two Update calls, which is how a second program start is played.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <QTemporaryDir>

#include "BackupTestSupport.h"
#include "backup/console/FileStateUpdate.h"
#include "backup/data/BackupSchema.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"

namespace {

namespace fs = std::filesystem;
using backup_test::At;

// Two DVRs of two cameras backed up into <temp>/backup, their databases
// open, camera names already taken over from the configuration.
class FileStateUpdateTest : public ::testing::Test {
protected:
    // Reset calls this again within a test, so it must not rely on untouched members. The lists
    // asked and boxes and the retry function are not cleared by either and carry over.
    void SetUp() override {
        backup_test::UseUtc();
        root = temp.path().toStdString();
        fs::create_directories(root / "backup");
        data = std::make_unique<backup::TFORM_ADODataSetCenter>(backup_test::TestOptions());
        data->SetBoxFunction(dataBoxes.Function());
        for (int d = 0; d < 2; ++d) {
            DVR_CONFIG& dvr = config->DVR[std::size_t(d)];
            dvr.NAME = d == 0 ? "North" : "South";
            dvr.IP = "127.0.0.1";
            dvr.UUID = "uuid-" + dvr.NAME;
            dvr.CAM_COUNT = 2;
            dvr.ALIAS_NAME[0] = "Gate";
            dvr.ALIAS_NAME[1] = "Yard";
            REMOTE_BACKUP_SCHEDULE& s = config->BACKUP_SCHEDULE[std::size_t(d)];
            s.DIR = (root / "backup").string();
            s.BACKUP_ENABLE = "1";
            // One character per camera, '1' for a selected one: "10" leaves the second camera out.
            s.BACKUP_CAM = "11";
            s.CAMERA_SETTINGS = {Once(), Once()};
            ASSERT_EQ(data->OpenDvrDatabase(d, Folder(d) / "filesta.bdb"), backup::kDvrDatabaseOpen);
            open[std::size_t(d)] = 1;
            // With the names already stored, the next update does its full work. A database still
            // holding the unset name gets only its names in that run, as the first test shows.
            for (int c = 0; c < 2; ++c) ASSERT_EQ(data->ExecuteSQL(d, backup::sql::SetCameraAlias(c, dvr.ALIAS_NAME[std::size_t(c)])), S_OK);
        }
        hooks.askRetry = [this](const std::string& text, const std::string& caption) {
            // The question is noted before retry runs, so a retry function can tell from
            // asked.size() which question it is answering. Without one the answer is false, which
            // means cancel.
            asked.push_back(caption + ": " + text);
            return retry ? retry() : false;
        };
        hooks.box = [this](const std::string& text, const std::string& caption) { boxes.push_back(caption + ": " + text); };
        hooks.saveConfig = [this] { ++saves; };
    }

    // Once over January 2024.
    static Camera_Backup_Setting Once() {
        // Task type 0 with time range 1. In the cases below, a pending answer prunes files only
        // for this combination; type 1 or range 0 keeps them all.
        return {0, 1, "2024/01/01 00:00:00", "2024/01/01 00:00:00", "2024/01/31 23:59:59", "0 00:10:00"};
    }
    fs::path Folder(int d) const { return root / "backup" / (d == 0 ? "North" : "South"); }
    // A fresh profile and fresh databases.
    void Reset() {
        // The databases are closed before their folders are deleted.
        data.reset();
        fs::remove_all(root / "backup");
        config = std::make_unique<CMS_CONFIG>();
        answers.clear();
        open.fill(0);
        saves = 0;
        SetUp();
    }
    // With -1 one call covers both DVRs, which the tests that read DVR 1 afterwards depend on.
    void Update() { fennick::UpdateFileStateDatabase(-1, *data, *config, open, answers, hooks); }

    // A listed file of camera `c` in state `state`, and its local copy when
    // `onDisk`; its path.
    fs::path AddFile(int d, int c, DATE start, int state, bool onDisk = true, std::int64_t size = 1000) {
        // Static, so names stay unique across resets and tests, and the UPDATE by name below
        // changes exactly one row.
        static int n = 0;
        const std::string name = "f" + std::to_string(++n) + ".vq5";
        const backup::sql::ListedFile f{backup::DateKey(start), start, name, size, 60};
        EXPECT_EQ(data->ExecuteSQL(d, backup::sql::InsertListedFile(c, f)), S_OK);
        auto db = backup_test::Raw(Folder(d) / "filesta.bdb");
        // The listed file carries no state, so it is set directly afterwards. The statistics are
        // not touched, so figures that are right after Update must come from its own recount.
        db.exec("UPDATE cam" + Three(c) + " SET fFileState=" + std::to_string(state) + " WHERE fFileName='" + name + "'");
        // The path uses the camera name configured at this moment, so a test that renames a camera
        // has to add its files first.
        const fs::path path = *backup::LocalFilePath(Folder(d), c, config->DVR[std::size_t(d)].ALIAS_NAME[std::size_t(c)],
                                                     start, 60, name);
        if (onDisk) {
            fs::create_directories(path.parent_path());
            backup_test::WriteBytes(path, std::string(std::size_t(size), 'x'));
        }
        return path;
    }
    static std::string Three(int c) {
        char t[8];
        // Table names count cameras from 0, so camera 0 is cam000, while its folder on disk is
        // [001].
        std::snprintf(t, sizeof t, "%03d", c);
        return t;
    }
    std::int64_t Number(int d, const std::string& query) {
        auto db = backup_test::Raw(Folder(d) / "filesta.bdb");
        return db.execAndGet(query).getInt64();
    }
    std::string Text(int d, const std::string& query) {
        auto db = backup_test::Raw(Folder(d) / "filesta.bdb");
        return db.execAndGet(query).getString();
    }

    // Declared first and so destroyed last: the directory is removed only after data has closed
    // the databases in it.
    QTemporaryDir temp;
    fs::path root;
    std::unique_ptr<CMS_CONFIG> config = std::make_unique<CMS_CONFIG>();
    // Must outlive data, which keeps a function that writes into it.
    backup_test::Boxes dataBoxes;
    std::unique_ptr<backup::TFORM_ADODataSetCenter> data;
    std::array<int, MAX_SERVERS> open{};
    fennick::KeepRangeAnswers answers;
    fennick::FileStateUpdateHooks hooks;
    std::function<bool()> retry;
    std::vector<std::string> asked;
    std::vector<std::string> boxes;
    int saves = 0;
};

TEST_F(FileStateUpdateTest, ANewDatabaseTakesOnlyTheNamesAtItsFirstStartAndTheRestAtTheNext) {
    auto db = backup_test::Raw(Folder(0) / "filesta.bdb");
    // Undoes the names stored by SetUp, which makes the database look newly created.
    db.exec(std::string("UPDATE CamAliasName SET fName='") + backup::schema::kUnsetAlias + "'");
    AddFile(0, 0, At(2024, 1, 10, 8), 1, false);
    Update();
    EXPECT_EQ(Text(0, "SELECT fName FROM CamAliasName WHERE fCam=0"), "Gate");
    EXPECT_EQ(Text(0, "SELECT IFNULL(fStartTime, '') FROM CamAliasName WHERE fCam=0"), "");
    // The first run leaves the rest alone: the file keeps state 1, and no schedule or statistics
    // are written.
    EXPECT_EQ(Number(0, "SELECT fFileState FROM cam000"), 1);
    EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM CAMSTATIC_000"), 0);
    EXPECT_EQ(Text(0, "SELECT fValue FROM BasicInfo WHERE fItem='uuid'"), "uuid-North");

    Update();
    EXPECT_EQ(Text(0, "SELECT fStartTime FROM CamAliasName WHERE fCam=0"), "2024/01/01 00:00:00");
    EXPECT_EQ(Text(0, "SELECT fTaskType || '/' || fBackupTimeRange || '/' || fInterval FROM CamAliasName WHERE fCam=1"),
              "0/1/0 00:10:00");
    // The second run finds the names in place and goes on: state 1 turns into 0, and the file is
    // counted as waiting for its date and for the camera.
    EXPECT_EQ(Number(0, "SELECT fFileState FROM cam000"), 0);
    EXPECT_EQ(Number(0, "SELECT wait FROM CAMSTATIC_000"), 1);
    EXPECT_EQ(Number(0, "SELECT wait FROM totalstatic WHERE devno=0"), 1);
    // Saving is tied to a pending range answer, and there is none here.
    EXPECT_EQ(saves, 0);
}

TEST_F(FileStateUpdateTest, MovesARenamedCamerasFolderAndAsksWhileTheNewNameIsTaken) {
    // Added while the camera is still called Yard, so the file lies in the folder that has to
    // move.
    const fs::path kept = AddFile(0, 1, At(2024, 1, 10, 8), 2);
    config->DVR[0].ALIAS_NAME[1] = "Garden";
    const fs::path taken = Folder(0) / "[002] Garden";
    fs::create_directories(taken);
    retry = [&] {
        // The operator clears the way and retries once.
        if (asked.size() == 1) fs::remove_all(taken);
        // True only for the first question. If the folder were still taken after that, the second
        // answer would be cancel and the update could not ask forever.
        return asked.size() == 1;
    };
    Update();
    EXPECT_EQ(asked, std::vector<std::string>{"Rename Error: Target directory already exist :" + taken.string() +
                                              "\n Please delete it."});
    EXPECT_FALSE(fs::exists(Folder(0) / "[002] Yard"));
    // The file arrives with its day folder, so the whole tree was moved, not just the camera
    // folder recreated.
    EXPECT_TRUE(fs::exists(taken / kept.parent_path().filename() / kept.filename()));
    EXPECT_EQ(Text(0, "SELECT fName FROM CamAliasName WHERE fCam=1"), "Garden");

    // Cancel: the database takes the new name, the folder keeps the old one.
    asked.clear();
    retry = [] { return false; };
    config->DVR[0].ALIAS_NAME[1] = "Shed";
    // Takes the new name again, this time with nobody clearing it.
    fs::create_directories(Folder(0) / "[002] Shed");
    Update();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(fs::exists(taken));
    EXPECT_EQ(Text(0, "SELECT fName FROM CamAliasName WHERE fCam=1"), "Shed");
}

TEST_F(FileStateUpdateTest, RebuildsStatisticsThatEqualARecountAndQueuesInterruptedDownloadsAgain) {
    // The fixed seed repeats the same files on each run, so a failure can be looked into. The 400
    // files spread over two cameras, 20 days and the states 0 to 6.
    std::mt19937 random(53);
    for (int i = 0; i < 400; ++i) {
        const int c = int(random() % 2);
        const DATE start = At(2024, 1, 1 + int(random() % 20), int(random() % 24));
        AddFile(0, c, start, int(random() % 7), false, 1000 + std::int64_t(random() % 5000000));
    }
    // Figures left wrong by a crash.
    auto db = backup_test::Raw(Folder(0) / "filesta.bdb");
    // No file has this date, so the row must disappear. The comparison of row count with distinct
    // dates below would catch it if it stayed.
    db.exec("INSERT INTO CAMSTATIC_000 (indexno, videodate, totalfiles) VALUES (1, '1999-01-01', 77)");
    db.exec("UPDATE totalstatic SET download=999");
    config->BACKUP_SCHEDULE[0].BACKUP_CAM = "10";
    Update();
    // State 1 is gone from both cameras, including the second, which is no longer selected.
    EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM cam000 WHERE fFileState=1") +
                  Number(0, "SELECT COUNT(*) FROM cam001 WHERE fFileState=1"),
              0);
    // State 1 has no column here because such files are turned into state 0 before the figures are
    // counted.
    const char* states[][2] = {{"0", "wait"}, {"2", "download"}, {"3", "notfound"},
                               {"4", "cancel"}, {"5", "crcerror"}, {"6", "recycle"}};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const std::string cam = "cam" + Three(c), stat = "CAMSTATIC_" + Three(c);
        EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM " + stat), Number(0, "SELECT COUNT(DISTINCT fDate) FROM " + cam));
        // Counts the rows that disagree, so 0 means that each date is right. The flag enabled
        // follows BACKUP_CAM "10": 1 for the first camera, 0 for the second.
        EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM " + stat + " s WHERE totalfiles <> (SELECT COUNT(*) FROM " + cam +
                                " WHERE fDate=s.videodate) OR enabled <> " + (c == 0 ? "1" : "0")),
                  0);
        for (const auto& [state, column] : states) {
            SCOPED_TRACE(column);
            const std::string col = column;
            // Sizes are kept in units of 1000000 bytes, so 1500000 bytes are 1.5. The small
            // tolerance allows for adding floating-point numbers in a different order.
            EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM " + stat + " s WHERE " + col + " <> (SELECT COUNT(*) FROM " + cam +
                                    " WHERE fDate=s.videodate AND fFileState=" + state + ") OR ABS(" + col +
                                    "size - (SELECT TOTAL(fFileSizeH) FROM " + cam + " WHERE fDate=s.videodate AND fFileState=" +
                                    state + ")/1000000.0) > 1e-6"),
                      0);
            EXPECT_EQ(Number(0, "SELECT " + col + " FROM totalstatic WHERE devno=" + std::to_string(c)),
                      Number(0, "SELECT COUNT(*) FROM " + cam + " WHERE fFileState=" + state));
        }
        EXPECT_EQ(Number(0, "SELECT totalfiles FROM totalstatic WHERE devno=" + std::to_string(c)),
                  Number(0, "SELECT COUNT(*) FROM " + cam));
    }
}

TEST_F(FileStateUpdateTest, AppliesTheRangeAnswerToItsOwnDvrOnceAndNeverToOtherSchedules) {
    struct Case {
        const char* name;
        const char* answer;  // nullptr: none pending
        int taskType;
        int timeRange;
        char selected;
        bool rowsGo, filesGo, insideGoes;
    };
    // "-1" removes rows and local files outside the range, and for a camera no longer selected
    // those inside it too. "0" removes the rows but leaves the files on disk, and "1" removes
    // nothing.
    const Case cases[] = {
        {"-1 selected", "-1", 0, 1, '1', true, true, false},
        {"-1 not selected", "-1", 0, 1, '0', true, true, true},
        {"0 drops rows only", "0", 0, 1, '1', true, false, false},
        {"1 keeps", "1", 0, 1, '1', false, false, false},
        {"no answer", nullptr, 0, 1, '1', false, false, false},
        {"periodical", "-1", 1, 1, '1', false, false, false},
        {"full time", "-1", 0, 0, '1', false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        auto& s = config->BACKUP_SCHEDULE[0];
        s.CAMERA_SETTINGS[0].TASK_TYPE = c.taskType;
        s.CAMERA_SETTINGS[0].TIME_RANGE = c.timeRange;
        s.BACKUP_CAM = std::string(1, c.selected) + "1";
        s.CAMERA_SETTINGS[1].TASK_TYPE = 1;  // camera 2 repeats: never pruned
        const fs::path before = AddFile(0, 0, At(2023, 12, 31, 23, 0), 2);
        const fs::path inside = AddFile(0, 0, At(2024, 1, 15, 12), 2);
        // One second past midnight after the range ends at 23:59:59 on 31 January, while the file
        // before it starts an hour ahead of the range.
        const fs::path after = AddFile(0, 0, At(2024, 2, 1, 0, 0, 1), 2);
        const fs::path otherDvr = AddFile(1, 0, At(2023, 12, 1, 8), 2);
        const fs::path otherCamera = AddFile(0, 1, At(2023, 12, 1, 8), 2);
        if (c.answer) {
            answers[0] = c.answer;
            // The answer is held both in answers and in the configuration, and one run has to
            // clear both and save, or the next start would prune again.
            config->BACKUP_GLOBAL.KEEP_DATE_RANGE = c.answer;
        }
        Update();
        // Of three rows, two lie outside the range. "-1" leaves 3 - 2 = 1 for a selected camera
        // and 3 - 2 - 1 = 0 for one not selected.
        EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM cam000"), 3 - (c.rowsGo ? 2 : 0) - (c.insideGoes ? 1 : 0));
        for (const fs::path& f : {before, after}) EXPECT_EQ(fs::exists(f), !c.filesGo) << f;
        EXPECT_EQ(fs::exists(inside), !(c.filesGo && c.insideGoes));
        if (c.filesGo) {
            EXPECT_FALSE(fs::exists(before.parent_path()));  // its last file went
        }
        EXPECT_TRUE(fs::exists(otherDvr));
        EXPECT_TRUE(fs::exists(otherCamera));
        EXPECT_EQ(Number(1, "SELECT COUNT(*) FROM cam000"), 1);
        EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM cam001"), 1);
        // The totals match the rows that are left, so the recount has to come after the pruning.
        EXPECT_EQ(Number(0, "SELECT totalfiles FROM totalstatic WHERE devno=0"), Number(0, "SELECT COUNT(*) FROM cam000"));
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(config->BACKUP_GLOBAL.KEEP_DATE_RANGE, "");
        EXPECT_EQ(saves, c.answer ? 1 : 0);
        // Answered once: the next start prunes nothing more.
        const fs::path later = AddFile(0, 0, At(2024, 3, 1, 8), 2);
        Update();
        // This file is also outside the range and survives only because the answer was used up by
        // the first run.
        EXPECT_TRUE(fs::exists(later));
    }
}

TEST_F(FileStateUpdateTest, ADateThatDoesNotReadStopsOnlyItsOwnDvr) {
    config->BACKUP_SCHEDULE[0].CAMERA_SETTINGS[0].FROM_DATE_TIME = "someday";
    answers[0] = "0";
    AddFile(0, 0, At(2023, 12, 31, 23), 1, false);
    AddFile(1, 0, At(2023, 12, 31, 23), 1, false);
    Update();
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Fennick: 'someday' is not a valid date and time, in TFORM_Main::UpdateCamAliasNameToDatabase()"});
    // The unreadable date stops the work before pruning, so the row from December stays although
    // an answer was pending.
    EXPECT_EQ(Number(0, "SELECT COUNT(*) FROM cam000"), 1);
    // What was written before stays; the other DVR went on.
    EXPECT_EQ(Number(0, "SELECT fFileState FROM cam000"), 0);
    // DVR 1 is handled after the failure of DVR 0 and still gets its waiting file counted.
    EXPECT_EQ(Number(1, "SELECT wait FROM totalstatic WHERE devno=0"), 1);
}

TEST_F(FileStateUpdateTest, SkipsADvrWhoseDatabaseFileIsGoneAfterItsName) {
    // Only the configured name changes; the folder is still North. The path built from the new
    // name therefore has no database file, although the old one is still open in data.
    config->DVR[0].NAME = "Renamed";
    Update();
    EXPECT_EQ(Text(0, "SELECT fValue FROM BasicInfo WHERE fItem='DvrName'"), "Renamed");
    // The DVR's name is written before the file is looked for and the uuid after it, so this DVR
    // gets the one without the other.
    EXPECT_EQ(Text(0, "SELECT fValue FROM BasicInfo WHERE fItem='uuid'"), "");
    EXPECT_EQ(Text(1, "SELECT fValue FROM BasicInfo WHERE fItem='uuid'"), "uuid-South");
}

}  // namespace
