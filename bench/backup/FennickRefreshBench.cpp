// The main window's one-second refresh over a profile of 64 DVR databases:
// one aggregate row of totalstatic per DVR and the task list's figures,
// against the same aggregate queries run on SQLite alone (goal: at most
// 1.5x); and the same refresh when the camera tables hold 100 times more
// files (goal: within 1.1x, since no camera table is read).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "backup/console/MainViewRules.h"
#include "backup/data/BackupSchema.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/TFORM_ADODataSetCenter.h"

namespace fs = std::filesystem;
using RefreshClock = std::chrono::steady_clock;
namespace sql = backup::sql;

namespace {

constexpr int kRefreshDvrs = 64;
constexpr int kRefreshCameras = 16;

// Owns the directory that holds all the DVR databases and removes it with everything inside when
// the benchmark ends.
class RefreshFolder {
public:
    RefreshFolder() {
        // Has to be a writable string, because mkdtemp replaces the X characters in it.
        std::string tmpl = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~RefreshFolder() {
        std::error_code ec;
        // Passing ec keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double RefreshSeconds(RefreshClock::time_point since) {
    return std::chrono::duration<double>(RefreshClock::now() - since).count();
}

// 16 cameras of `rows` files each, and their totals.
void FillDvr(const fs::path& file, int rows) {
    // There is no OPEN_CREATE, so the database and its tables must already have been made by
    // center.OpenDvrDatabase.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
    SQLite::Transaction tx(db);
    for (int cam = 0; cam < kRefreshCameras; ++cam) {
        // Every file is 1,000,000 bytes, so a camera's size in megabytes equals its number of
        // files. States run through 0, 1 and 2 by x % 3.
        SQLite::Statement fill(
            db, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?1) INSERT INTO " +
                    backup::schema::CameraTable(cam) +
                    " (fCam, fDate, fDateTime, fFileName, fFileSizeH, fFileSizeL20, fFileSec, fFileState, checkstatus)"
                    " SELECT ?2, strftime('%Y-%m-%d', 1704067200 + x * 60, 'unixepoch'),"
                    " strftime('%Y/%m/%d %H:%M:%S', 1704067200 + x * 60, 'unixepoch'),"
                    " printf('ch%02d_%06d.vq5', ?2, x), 1000000, 1000000, 60, x % 3, 4 FROM n");
        fill.bind(1, rows);
        fill.bind(2, cam);
        fill.exec();
        // An UPDATE changes nothing if the camera has no row, so totalstatic must already hold one
        // per camera. Waiting files are the multiples of 3 up to rows: 200 / 3 gives 66 and 20000
        // / 3 gives 6,666, matching the state 0 rows above.
        SQLite::Statement total(db, "UPDATE totalstatic SET totalfiles=?1, totalsize=?1, wait=?2, waitsize=?2 WHERE devno=?3");
        total.bind(1, rows);
        total.bind(2, rows / 3);
        total.bind(3, cam);
        total.exec();
    }
    tx.commit();
    // As the data module leaves a file it closes: everything in the file,
    // nothing in the write-ahead log.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void BM_StatisticsRefresh(benchmark::State& state) {
    // Files per camera. With 64 DVRs of 16 cameras, 200 means 204,800 rows in all and 20,000 means
    // 20,480,000, so filling them takes far longer than the timed part.
    const int rows = static_cast<int>(state.range(0));
    RefreshFolder folder;
    backup::TFORM_ADODataSetCenter center;
    std::vector<std::unique_ptr<SQLite::Database>> raw;
    for (int d = 0; d < kRefreshDvrs; ++d) {
        const fs::path file = folder.path() / ("DVR" + std::to_string(d)) / "filesta.bdb";
        center.OpenDvrDatabase(d, file);
        FillDvr(file, rows);
        raw.push_back(std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READONLY, 5000));
    }
    // Lives across all passes, so anything it remembers from one refresh is there for the next, as
    // with a window that stays open.
    fennick::views::StatisticsRefresh refresh;
    const fennick::views::RefreshTexts texts{"Stop", "Transfering", "Suspend", "Finished", "Wait", "Disconnect",
                                             "updating", "Download Speed: %.2f KB/s", "TotalDownload: %.2f MB"};
    std::uint32_t tick = 1;
    double window = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t = RefreshClock::now();
        // The views are built inside the timed span, so their cost counts towards the refresh.
        std::vector<fennick::views::DvrView> dvrs(kRefreshDvrs);
        for (int d = 0; d < kRefreshDvrs; ++d) {
            fennick::views::DvrView& v = dvrs[static_cast<std::size_t>(d)];
            v.name = "DVR" + std::to_string(d);
            v.open = true;
            v.enabled = v.connected = true;
            backup::DbRow row;
            // The totals are set only when the call returns 0 and all five columns arrived;
            // otherwise the view keeps its initial totals.
            if (center.GetViewValues(d, sql::DvrTotals(), 5, &row) == 0 && row.size() >= 5)
                v.totals = std::array<double, 5>{row[0].Real(), row[1].Real(), row[2].Real(), row[3].Real(),
                                                 row[4].Real()};
        }
        // Passes follow each other at once, so the clock handed to Run is advanced by hand, by
        // 1000 a pass.
        tick += 1000;
        const fennick::views::RefreshResult r = refresh.Run(true, dvrs, kRefreshDvrs, [&] { return tick; }, texts);
        benchmark::DoNotOptimize(r.taskRows.data());
        window += RefreshSeconds(t);

        t = RefreshClock::now();
        double seen = 0;
        for (auto& db : raw) {
            // Prepared anew for every database in every pass, so the baseline includes compiling
            // the SQL as well as running it.
            SQLite::Statement q(*db, "SELECT COUNT(*), IFNULL(SUM(totalfiles), 0), IFNULL(SUM(totalsize), 0),"
                                     " IFNULL(SUM(wait), 0), IFNULL(SUM(waitsize), 0) FROM totalstatic");
            if (q.executeStep()) seen += q.getColumn(1).getDouble();
        }
        benchmark::DoNotOptimize(seen);
        bare += RefreshSeconds(t);
        ++runs;
        state.SetIterationTime(window / runs);
    }
    state.counters["refresh_ms"] = window / runs * 1000;
    state.counters["bare_ms"] = bare / runs * 1000;
    // Both sums cover the same passes, so this equals the ratio of the two averages.
    state.counters["ratio"] = window / bare;
}
// 200 and 20,000 files a camera: the refresh should not notice.
BENCHMARK(BM_StatisticsRefresh)->Arg(200)->Arg(20000)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
