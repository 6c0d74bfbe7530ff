// A DVR's file-list thread and the main thread on one slot: the list
// thread merges new files while the main thread walks the queue, changes
// states and reads the views. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BackupTestSupport.h"
#include "backup/data/DateTimeTexts.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using backup::DbRow;
using backup::FileState;
using backup::TFORM_ADODataSetCenter;
namespace sql = backup::sql;
using namespace backup_test;

namespace {

// Dates alternate between two cameras by d % 2, so an even count gives each camera the same share:
// 12 / 2 * 40 = 240 files each, 480 in all. The figures checked at the end rely on this split.
constexpr int kDates = 12;
constexpr int kFilesPerDate = 40;

std::string DateOf(int d) {
    // d counts from 0, so 0 gives 2005-03-01 and 11 gives 2005-03-12; March has room for d up to
    // 30.
    return backup::DateKey(At(2005, 3, d + 1));
}

// What the list thread does for one camera and date: open the date's rows,
// merge the listed files that are new, and count them in the statistics,
// in one transaction.
int MergeDate(TFORM_ADODataSetCenter& center, int camera, int d, int listed) {
    const std::string date = DateOf(d);
    backup::ListResult known;
    int rows = 0;
    // The rows are read before the transaction starts. That is enough here because this thread
    // alone inserts files; the main thread only changes their states. A failed open marks the date
    // as one that may still lack its statistics row.
    const bool isNew = FAILED(center.OpenQueryForList(0, sql::FilesOfDate(camera, date), &known, &rows));
    TFORM_ADODataSetCenter::DvrTransaction tx(center, 0);
    int added = 0;
    double sizeMB = 0;
    for (int i = 0; i < listed; ++i) {
        // The start second is i, so listed has to stay at or below 60. The same d and i give the
        // same date, size and start in the second pass, which is what lets LocateForList recognise
        // the file.
        sql::ListedFile f{date, At(2005, 3, d + 1, 1, 0, i), "f" + std::to_string(i), 1000000 + i, 60};
        // Only 1 means the file is not known yet. Any other result, a failure included, skips the
        // file rather than risk listing it twice.
        if (center.LocateForList(known, {f.date, f.size, f.start}) != 1) continue;
        // A file whose insert fails is left out of added and sizeMB, so the statistics count only
        // rows that exist.
        if (FAILED(center.ExecuteSQL(0, sql::InsertListedFile(camera, f)))) continue;
        ++added;
        sizeMB += static_cast<double>(f.size) / 1e6;
    }
    if (added > 0) {
        DbRow row;
        // The statistics row is looked up only for a date that did not open; if it is there after
        // all, the figures are added to it instead of inserting a second row. On the second pass
        // added is 0 and this whole block is skipped.
        if (isNew && FAILED(center.GetFirstRecordForList(0, sql::DateStatistics(camera, date), &row, 1))) {
            center.ExecuteSQL(0, sql::InsertDateStatistics(camera, date, added, sizeMB));
        } else {
            center.ExecuteSQL(0, sql::AddListedToDate(camera, date, added, sizeMB));
        }
        center.ExecuteSQL(0, sql::AddListedToCamera(camera, added, sizeMB));
    }
    EXPECT_EQ(tx.Commit(), S_OK);
    return added;
}

TEST(ListThreadTest, ListAndMainThreadShareASlotWithoutRaceOrDeadlock) {
    const fs::path file = fs::path(velmora::test::MakeTempDir("backup")) / "Gate" / "filesta.bdb";
    TFORM_ADODataSetCenter center(TestOptions());
    ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
    center.SetTreeviewDvr(0);

    std::atomic<bool> listing{true};
    std::atomic<int> merged{0};
    std::thread list([&] {
        // Every date is listed twice: the second time finds every file known.
        for (int pass = 0; pass < 2; ++pass) {
            for (int d = 0; d < kDates; ++d) {
                // The first pass adds 40 for each of the 12 dates and the second adds 0, so merged
                // ends at 480.
                merged += MergeDate(center, d % 2, d, kFilesPerDate);
                DbRow count;
                center.GetFirstRecordForList(0, sql::FileCount(d % 2), &count, 1);
            }
        }
        listing = false;
    });

    // Meanwhile the task takes waiting files and downloads them.
    int downloaded = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop goes on after the list thread has finished, because its last rows may be committed
    // after the queue was last walked. The deadline ends a loop that turns without progress, and
    // the download count below then fails.
    while ((listing || downloaded < kDates * kFilesPerDate) && std::chrono::steady_clock::now() < deadline) {
        bool took = false;
        for (int camera = 0; camera < 2; ++camera) {
            int rows = 0;
            if (FAILED(center.OpenQuery(0, sql::WaitingFiles(camera, {}, false), &rows))) continue;
            DbRow row;
            // The statements below run on slot 0 while this query is still open on it, so the walk
            // has to survive both its own writes and the list thread's.
            while (SUCCEEDED(center.GetNextRecord(0, &row, 6)) && row.size() == 6) {
                std::optional<sql::QueuedFile> f = sql::ReadQueuedFile(row);
                ASSERT_TRUE(f.has_value());
                const std::string date = backup::DateKey(f->fDateTime);
                const double mb = static_cast<double>(f->fFileSizeH) / 1e6;
                ASSERT_EQ(center.ExecuteSQL(0, sql::SetFileState(camera, f->fInd, FileState::kComplete)), S_OK);
                // A download changes three places: the file's row, the date's figures and the
                // camera's. Each move takes one file and its megabytes from waiting to complete,
                // so a lost update shows up in the final figures.
                ASSERT_EQ(center.ExecuteSQL(
                              0, sql::MoveDateStatistics(camera, date, FileState::kWaiting, FileState::kComplete, mb)),
                          S_OK);
                ASSERT_EQ(center.ExecuteSQL(
                              0, sql::MoveCameraStatistics(camera, FileState::kWaiting, FileState::kComplete, mb)),
                          S_OK);
                ++downloaded;
                took = true;
            }
        }
        DbRow value;
        // The results of these two reads are not checked; they run so that the views are read
        // while the other thread writes.
        center.GetViewValues(0, sql::BasicInfoValue("DvrName"), 1, &value);
        center.OpenTreeview(0, DateOf(0));
        if (!took) std::this_thread::yield();
    }
    list.join();

    EXPECT_EQ(merged.load(), kDates * kFilesPerDate);
    EXPECT_EQ(downloaded, kDates * kFilesPerDate);
    // The statistics agree with the tables: every file listed once and
    // downloaded once.
    for (int camera = 0; camera < 2; ++camera) {
        DbRow figures;
        ASSERT_EQ(center.GetFirstRecord(0, sql::CameraStatistics(camera), &figures, 6), S_OK);
        // Six dates of 40 files make 240 for each camera, with all of them moved from wait to
        // download.
        EXPECT_EQ(figures[1].Int(), kDates / 2 * kFilesPerDate) << "totalfiles";
        EXPECT_EQ(figures[3].Int(), kDates / 2 * kFilesPerDate) << "download";
        EXPECT_EQ(figures[5].Int(), 0) << "wait";
    }
}

TEST(ListThreadTest, AWorkersBoxIsShownOnTheOwnersThreadAndTheWorkerGoesOn) {
    TFORM_ADODataSetCenter center(TestOptions());
    Boxes boxes;
    center.SetBoxFunction(boxes.Function());
    HRESULT located = S_OK;
    std::thread worker([&] {
        backup::ListResult neverOpened;
        located = center.LocateForList(neverOpened, {"2005-03-07", 1, At(2005, 3, 7)});
    });
    // This thread shows the boxes but is blocked in join, so the worker can only finish if it does
    // not wait for its box to be shown.
    worker.join();
    EXPECT_EQ(located, E_FAIL);
    EXPECT_TRUE(boxes.shown.empty()) << "not shown on the worker";
    // WaitFor gives this thread the chance to show the box the worker left behind; until then the
    // list of shown boxes stays empty.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.shown[0].thread, std::this_thread::get_id());
    EXPECT_EQ(boxes.shown[0].text, "error");
}

}  // namespace
