// The disk guard on a small file system of the test's own (never the real
// disk), its megabyte scaled down so a few MiB stand for gigabytes.
#include <sys/mount.h>

#include <QCoreApplication>

#include "EngineTestSupport.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/engine/CTaskThreadCenter.h"

using namespace engine_test;
using namespace backup;

namespace {

// At the fixture's scale of 512 bytes to the megabyte one file counts 51200 / 512 = 100 units, so
// ten files make up 1000.
constexpr std::int64_t kFileBytes = 50 * 1024;

// Mounts a 4 MiB tmpfs, puts DVR 0's database and recordings on it and collects what the center
// reports. Tests change `config` and `settings` first and call MakeCenter afterwards, since that
// is where both are handed over. Messages land in `got`, questions in `asked`.
class DiskGuard : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        mountPoint = root / "drive";
        std::filesystem::create_directories(mountPoint);
        // Mounting needs privileges, so a refusal skips the test. TearDown still runs after a
        // skip; `mounted` is then false and `center` null, which it has to cope with.
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno) << ")";
        mounted = true;
        // The DVR's database and recordings on the small drive.
        data->CloseDvrDatabase(0);
        ASSERT_EQ(data->OpenDvrDatabase(0, mountPoint / "DVR1" / "filesta.bdb"), kDvrDatabaseOpen);
        ASSERT_EQ(data->ExecuteSQL(0, sql::SetBasicInfo("DvrName", "DVR1")), S_OK);
        ASSERT_EQ(data->ExecuteSQL(0, sql::SetCameraAlias(0, "alias")), S_OK);
        config = std::make_unique<CMS_CONFIG>();
        config->DVR_COUNT = 2;
        // Both DVRs save to the same drive, so one shortage concerns both. A test that wants a
        // single DVR there clears the second DIR.
        for (int d = 0; d < 2; ++d) {
            config->DVR[static_cast<std::size_t>(d)].IP = "127.0.0.1";
            config->DVR[static_cast<std::size_t>(d)].PORT = 1;
            REMOTE_BACKUP_SCHEDULE& r = config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
            r.BACKUP_ENABLE = "1";
            r.DIR = mountPoint.string();
        }
        settings = context->settings;
        // Makes the 4 MiB drive look like 8192 megabytes.
        settings.megabyte = 512;
    }
    // The center goes first because it works on `data`, then the database is closed because its
    // file lies on the mount. MNT_DETACH takes the mount out of the tree even if something still
    // holds it open, and the base class cleans up last.
    void TearDown() override {
        center.reset();
        if (data) data->CloseDvrDatabase(0);
        if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
        EngineFixture::TearDown();
    }
    // With no `answer` set a question returns false, which counts as Cancel. The ASSERT leaves
    // just this helper, not the calling test.
    void MakeCenter() {
        center = std::make_unique<CTaskThreadCenter>(
            [this](UINT m, WPARAM w, LPARAM l) { got.push_back({m, w, l}); }, std::string(), 0, 4, *data,
            [this](const std::string& text, const std::string& caption) {
                asked.push_back(caption + ": " + text);
                return answer ? answer() : false;
            },
            context->clock, settings);
        ASSERT_TRUE(center->LoadSchedule(config.get()));
    }
    // Downloaded files of camera 0: `perDay` on each of `days` days from
    // 2024-03-01, each with its local copy.
    void Downloaded(int days, int perDay) {
        for (int day = 1; day <= days; ++day) {
            for (int i = 0; i < perDay; ++i) {
                // The index serves as the minute, so `perDay` must not exceed 60, and `days` must
                // stay within March.
                const DATE start = *platform::PartsToDate({2024, 3, day, 10, i, 0, 0});
                const std::string name = "f" + std::to_string(day) + "_" + std::to_string(i);
                ASSERT_EQ(data->ExecuteSQL(0, sql::InsertListedFile(0, {DateKey(start), start, name, kFileBytes, 60})),
                          S_OK);
                // The row just inserted is found again as the highest fInd, so the two statements
                // belong together.
                ASSERT_EQ(data->ExecuteSQL(0, sql::SetFileState(0, Number("SELECT MAX(fInd) FROM cam000"),
                                                                  FileState::kComplete)),
                          S_OK);
                const auto path = *LocalFilePath(mountPoint / "DVR1", 0, "alias", start, 60, name);
                std::filesystem::create_directories(path.parent_path());
                // Real bytes are written because the guard measures the volume: deleting an empty
                // file would free next to nothing.
                backup_test::WriteBytes(path, std::string(static_cast<std::size_t>(kFileBytes), 'r'));
            }
        }
    }
    // Free space in the same scaled unit as the limit passed to SetGC.
    std::int64_t FreeUnits() const {
        return static_cast<std::int64_t>(ProbeVolume(mountPoint)->freeBytes) / settings.megabyte;
    }
    // Reads through a connection of its own, opened per call, so it sees what has been committed.
    std::int64_t Number(const std::string& sql) {
        SQLite::Database db = backup_test::Raw(mountPoint / "DVR1" / "filesta.bdb");
        return db.execAndGet(sql).getInt64();
    }
    // Searches all messages since the start of the test, so after a first check has ended it stays
    // true for later ones.
    bool Ended() const {
        return std::any_of(got.begin(), got.end(), [](const Got& g) {
            return g.message == kMsgStatus && g.wParam == kStatusDiskCheckEnds;
        });
    }
    // Leaves out other messages, which would otherwise shift the positions the tests compare.
    std::vector<Got> Codes() const {
        std::vector<Got> codes;
        for (const Got& g : got)
            if (g.message == kMsgStatus || g.message == kMsgDiskShort) codes.push_back(g);
        return codes;
    }

    std::filesystem::path mountPoint;
    bool mounted = false;
    std::unique_ptr<CMS_CONFIG> config;
    EngineSettings settings;
    std::unique_ptr<CTaskThreadCenter> center;
    std::vector<Got> got;
    std::vector<std::string> asked;
    // Plays the operator: true is Retry, false is Cancel.
    std::function<bool()> answer;
};

TEST_F(DiskGuard, RecyclingDeletesTheOldestDaysUntilTheMarginIsFree) {
    Downloaded(3, 4);
    // Measured after the files are written, since the limit below is set relative to it.
    const std::int64_t free = FreeUnits();
    config->BACKUP_SCHEDULE[1].DIR.clear();  // one DVR on the drive
    MakeCenter();
    std::vector<int> progress;
    center->SetRecycleProgress([&](int n) { progress.push_back(n); });
    // Short by one unit: the pass frees at least the margin of 1000 units,
    // which takes ten files and one more.
    center->SetGC(1, static_cast<int>(free) + 1, 0);
    EXPECT_EQ(center->CheckDiskSpace(), 1);
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, std::chrono::seconds(60)));
    const std::int64_t recycled = Number("SELECT COUNT(*) FROM cam000 WHERE fFileState=6");
    EXPECT_GE(recycled, 10);
    EXPECT_LE(recycled, 12);
    // The database's write-ahead log takes a few pages back after the pass.
    EXPECT_GE(FreeUnits(), free + 1 + 1000 - 100);
    // Oldest first: whatever is left is the newest.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM cam000 WHERE fFileState=6 AND fDate='2024-03-01'"), 4);
    // The first two days hold 8 files, fewer than the pass needs, so both must be gone completely
    // before the third is touched.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM cam000 WHERE fFileState=2 AND fDate<'2024-03-03'"), 0);
    const auto codes = Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), (Got{kMsgStatus, kStatusDiskCheckBegins, 0}));
    EXPECT_EQ(codes[1], (Got{kMsgStatus, kStatusDriveShort, 1}));
    EXPECT_EQ(codes[codes.size() - 2], (Got{kMsgStatus, kStatusRecycled, static_cast<LPARAM>(recycled)}));
    EXPECT_EQ(codes.back(), (Got{kMsgStatus, kStatusDiskCheckEnds, 0}));
    // Progress carries the running total, 4 after the first day, and ends at the count given in
    // the kStatusRecycled message.
    EXPECT_EQ(progress.front(), 4) << "the first day is reported as soon as it is gone";
    EXPECT_EQ(progress.back(), recycled);
    EXPECT_EQ(center->diskFull(0), 0);
}

// The limit of 100000 units exceeds the whole drive of 8192, so deleting both files cannot satisfy
// it. CheckDiskSpace is not called here: SetGC gets 1 as its last argument, where the test above
// passes 0.
TEST_F(DiskGuard, NothingLeftToDeleteWhileShortTellsTheMainWindow) {
    Downloaded(1, 2);
    config->BACKUP_SCHEDULE[1].DIR.clear();
    MakeCenter();
    center->SetGC(1, 100000, 1);
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, std::chrono::seconds(60)));
    const auto codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    // Counted from the end, so the number of earlier codes does not matter. The shortage is
    // reported before the totals.
    EXPECT_EQ(codes[codes.size() - 3], (Got{kMsgDiskShort, kDiskShortNothingLeft, 1}));
    EXPECT_EQ(codes[codes.size() - 2], (Got{kMsgStatus, kStatusRecycled, 2}));
    EXPECT_EQ(codes.back(), (Got{kMsgStatus, kStatusDiskCheckEnds, 0}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM cam000 WHERE fFileState=6"), 2);
}

TEST_F(DiskGuard, WithoutRecyclingAShortDriveSuspendsItsDvrsAndAsks) {
    settings.megabyte = 1024 * 1024;  // 4 MiB free: below 100 MB
    MakeCenter();
    int questions = 0;
    // Gives true, true, false: the third question ends the loop. The count is compared directly
    // after CheckDiskSpace returns, so the asking takes place within that call.
    answer = [&] { return ++questions < 3; };  // Retry twice, then Cancel
    EXPECT_EQ(center->CheckDiskSpace(), 1);
    EXPECT_EQ(questions, 3) << "Retry asks again while the drive is short";
    EXPECT_EQ(asked.front(), mountPoint.string() + ": DiskSpace not enough. \nSelect cancel to suspend the task.");
    EXPECT_EQ(center->IsSuspend(0), 1);
    EXPECT_EQ(center->IsSuspend(1), 1) << "every DVR on the drive";
    EXPECT_EQ(center->slot(0)->resumePending, 1);
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const Got& g) { return g == Got{kMsgDiskShort, 0, 0}; }));

    // Retry once the drive has grown resumes them.
    questions = 0;
    // The drive grows while the second question is open, so the next measurement finds about 300
    // MB and no third question follows. The remount keeps the files on it.
    answer = [&] {
        if (++questions == 2) {
            EXPECT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=300m"), 0);
        }
        return true;
    };
    // The return value is 1 again although the shortage is over by the time the call returns; the
    // cleared suspensions and diskFull show the recovery.
    EXPECT_EQ(center->CheckDiskSpace(), 1);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(center->IsSuspend(0), 0);
    EXPECT_EQ(center->IsSuspend(1), 0);
    EXPECT_EQ(center->diskFull(0), 0);
}

}  // namespace
