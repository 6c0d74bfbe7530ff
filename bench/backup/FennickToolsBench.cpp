// The console's two long runs over the backup databases, each against the
// same work done by SQLite and the file system alone. Goals: at most 1.5x.
// - The reconciliation of one DVR of 8 cameras x 20,000 files (its
//   statistics rebuilt from the camera tables), against the bare GROUP BY
//   queries that read the same figures.
// - The files health check of 100,000 downloaded files, against the same
//   SELECT of every camera plus a plain stat walk of the DVR's folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QPushButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "backup/console/FileStateUpdate.h"
#include "backup/console/TFORM_FilesHealth.h"
#include "backup/data/BackupSchema.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using backup::TFORM_ADODataSetCenter;
namespace sql = backup::sql;

namespace {

// Owns a scratch directory. Both benchmarks declare it before their databases, so it is removed
// only after those are closed.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp fills in the X characters in place, which is why this is a modifiable string.
        std::string tmpl = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        // With an error_code, a removal that fails does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// `cameras` cameras of `rows` files a minute apart from 2024-01-01 on, in
// states spread over all of them (or all downloaded), `size` bytes each.
void FillCameras(const fs::path& file, int cameras, int rows, bool allDownloaded, int size) {
    // Opens an existing file only, so center.OpenDvrDatabase has to have created the camera tables
    // first.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
    SQLite::Transaction tx(db);
    for (int cam = 0; cam < cameras; ++cam) {
        // The recursive query makes x run from 1 to rows inside SQLite, so no row crosses from
        // C++. Without allDownloaded the state is x % 7, which gives all values from 0 to 6 in
        // turn; with it every row gets 2. Both size columns receive the same value.
        SQLite::Statement fill(
            db, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?1) INSERT INTO " +
                    backup::schema::CameraTable(cam) +
                    " (fCam, fDate, fDateTime, fFileName, fFileSizeH, fFileSizeL20, fFileSec, fFileState, checkstatus)"
                    " SELECT ?2, strftime('%Y-%m-%d', 1704067200 + x * 60, 'unixepoch'),"
                    " strftime('%Y/%m/%d %H:%M:%S', 1704067200 + x * 60, 'unixepoch'),"
                    " printf('ch%02d_%06d.vq5', ?2, x), ?4, ?4, 2,"
                    " CASE WHEN ?3 THEN 2 ELSE x % 7 END, 4 FROM n");
        fill.bind(1, rows);
        fill.bind(2, cam);
        fill.bind(3, allDownloaded ? 1 : 0);
        fill.bind(4, size);
        fill.exec();
    }
    tx.commit();
}

void BM_StatisticsRebuild(benchmark::State& state) {
    constexpr int kCameras = 8;
    TempFolder folder;
    const fs::path file = folder.path() / "Gate" / "filesta.bdb";
    TFORM_ADODataSetCenter center;
    // This comes before FillCameras, which writes to the same file through a connection of its
    // own.
    center.OpenDvrDatabase(0, file);
    FillCameras(file, kCameras, 20000, false, 40000000);
    auto config = std::make_unique<CMS_CONFIG>();
    DVR_CONFIG& dvr = config->DVR[0];
    dvr.NAME = "Gate";
    dvr.IP = "127.0.0.1";
    dvr.CAM_COUNT = kCameras;
    REMOTE_BACKUP_SCHEDULE& schedule = config->BACKUP_SCHEDULE[0];
    schedule.DIR = folder.path().string();
    // One '1' for each camera, so "11111111" for eight.
    schedule.BACKUP_CAM = std::string(kCameras, '1');
    for (int c = 0; c < kCameras; ++c) {
        dvr.ALIAS_NAME[std::size_t(c)] = "cam" + std::to_string(c);
        // The alias goes into the database as well as into the configuration, so the two agree
        // when the rebuild reads them.
        center.ExecuteSQL(0, sql::SetCameraAlias(c, dvr.ALIAS_NAME[std::size_t(c)]));
        schedule.CAMERA_SETTINGS.push_back({1, 0, "2024/01/01 00:00:00", "", "", "0 00:10:00"});
    }
    // The braces set every entry to 0, which leaves only the first DVR marked as open.
    std::array<int, MAX_SERVERS> open{};
    open[0] = 1;
    fennick::KeepRangeAnswers answers;
    const fennick::FileStateUpdateHooks hooks;

    SQLite::Database raw(file.string(), SQLite::OPEN_READONLY, 5000);
    double rebuild = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        // Nothing changes the camera tables between passes, so each pass rebuilds the same figures
        // from the same 160,000 files.
        fennick::UpdateFileStateDatabase(-1, center, *config, open, answers, hooks);
        rebuild += Seconds(t);
        t = Clock::now();
        std::int64_t seen = 0;
        for (int c = 0; c < kCameras; ++c) {
            const std::string table = backup::schema::CameraTable(c);
            // The baseline groups each camera twice, by date and then by date and state. Each row
            // is counted once by either query, so seen reaches 8 * 20,000 * 2 = 320,000. TOTAL
            // yields a float in bytes, and dividing by 1,000,000 turns it into megabytes.
            SQLite::Statement dates(raw, "SELECT fDate, COUNT(*), TOTAL(fFileSizeH)/1000000.0 FROM " + table +
                                             " GROUP BY fDate");
            while (dates.executeStep()) seen += dates.getColumn(1).getInt64();
            SQLite::Statement states(raw, "SELECT fDate, fFileState, COUNT(*), TOTAL(fFileSizeH)/1000000.0 FROM " +
                                              table + " GROUP BY fDate, fFileState");
            while (states.executeStep()) seen += states.getColumn(2).getInt64();
        }
        // Keeps the compiler from dropping the counting as unused work.
        benchmark::DoNotOptimize(seen);
        bare += Seconds(t);
        ++runs;
        state.SetIterationTime(rebuild / runs);
    }
    state.counters["rebuild_ms"] = rebuild / runs * 1000;
    state.counters["bare_ms"] = bare / runs * 1000;
    state.counters["ratio"] = rebuild / bare;
}
BENCHMARK(BM_StatisticsRebuild)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_HealthCheck(benchmark::State& state) {
    constexpr int kCameras = 4;
    constexpr int kRows = 25000;
    TempFolder folder;
    const fs::path dvrFolder = folder.path() / "Gate";
    const fs::path file = dvrFolder / "filesta.bdb";
    TFORM_ADODataSetCenter center;
    center.OpenDvrDatabase(0, file);
    center.ExecuteSQL(0, sql::SetBasicInfo("DvrName", "Gate"));
    center.ExecuteSQL(0, sql::SetBasicInfo("channelNum", std::to_string(kCameras)));
    // The recorded size of 1 byte has to equal the length of the local copies written below, and
    // every row is marked as downloaded.
    FillCameras(file, kCameras, kRows, true, 1);
    {
        // Every file's local copy, one byte long.
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY, 5000);
        for (int c = 0; c < kCameras; ++c) {
            const std::string alias = "cam" + std::to_string(c);
            // Set before any path is built, because the alias is part of what LocalFilePath is
            // given. A different alias in the database could make the check look for other paths.
            center.ExecuteSQL(0, sql::SetCameraAlias(c, alias));
            SQLite::Statement rows(db, "SELECT fDateTime, fFileName FROM " + backup::schema::CameraTable(c));
            while (rows.executeStep()) {
                const auto start = backup::ParseDbTime(rows.getColumn(0).getString());
                const auto path = backup::LocalFilePath(dvrFolder, c, alias, *start, 2, rows.getColumn(1).getString());
                // The stream below does not create folders, so the file's parent has to exist
                // first.
                fs::create_directories(path->parent_path());
                // The temporary stream closes at the end of the statement, so 100,000 files never
                // pile up open handles.
                std::ofstream(*path) << 'x';
            }
        }
    }
    SQLite::Database raw(file.string(), SQLite::OPEN_READONLY, 5000);
    // Uses center's databases through a pointer, so center is declared earlier and outlives the
    // form.
    fennick::TFORM_FilesHealth form(nullptr, &center);
    double check = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        // Drives the check through its button, as a user would. The sums are read right after, so
        // the whole check must have finished by the time click() returns.
        form.BUTTON_Checkall->click();
        check += Seconds(t);
        // All 4 * 25,000 = 100,000 files must be found healthy. Otherwise the check did different
        // work than intended and its time would mean nothing, so the program aborts.
        if (form.Sums().healthy != kCameras * kRows) std::abort();
        t = Clock::now();
        std::int64_t rows = 0, bytes = 0;
        for (int c = 0; c < kCameras; ++c) {
            SQLite::Statement q(raw, "SELECT fCam, fDate, fFileName, fInd, fFileSizeH, fFileState, fDateTime, fFileSec FROM " +
                                         backup::schema::CameraTable(c));
            while (q.executeStep()) ++rows;
        }
        // The walk covers the DVR's whole folder, so the database file in it is counted along with
        // the local copies.
        for (const auto& entry : fs::recursive_directory_iterator(dvrFolder)) {
            if (entry.is_regular_file()) bytes += std::int64_t(entry.file_size());
        }
        benchmark::DoNotOptimize(rows + bytes);
        bare += Seconds(t);
        ++runs;
        state.SetIterationTime(check / runs);
    }
    state.counters["check_ms"] = check / runs * 1000;
    state.counters["bare_ms"] = bare / runs * 1000;
    state.counters["ratio"] = check / bare;
}
// Three passes are enough, as each one covers 100,000 files.
BENCHMARK(BM_HealthCheck)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is created, which picks its platform at that moment. The
    // offscreen platform lets the form run without a display, and a value already in the
    // environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A QApplication and not a QCoreApplication, because the health check's form is made of
    // widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
