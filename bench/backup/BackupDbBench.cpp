// The backup databases under the engine's two heaviest uses, each against
// the same rows handled by SQLite alone. Goals: at most 3x both.
// - A file list's merge of 5,000 new files of a date (duplicate check,
//   insert, statistics) in one transaction, against inserting the same rows
//   into a bare table in one transaction.
// - A task's queue fill over 64 cameras of 20,000 files each (50 waiting
//   files per camera taken), against reading the same rows by key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "backup/data/BackupSchema.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/TFORM_ADODataSetCenter.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using backup::TFORM_ADODataSetCenter;
namespace sql = backup::sql;

namespace {

// Owns a scratch directory. Each benchmark declares it first, so it is destroyed last, after the
// databases inside it have been closed.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string.
        std::string tmpl = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr int kFiles = 5000;

// Builds files 17 seconds apart. The last one starts 4999 * 17 = 84,983 seconds after midnight, at
// 23:36:23, so all of them keep the single date stored with them. Raising kFiles past 5,083 would
// break this: the next file would start after 86,400 seconds, on the following day.
std::vector<sql::ListedFile> ListedDate(int day) {
    const DATE midnight = 38418 + day;  // 2005-03-07 on
    std::vector<sql::ListedFile> files;
    files.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        const DATE start = midnight + i * 17.0 / 86400;
        // Counting from 100000 keeps the names at six digits, and adding i to the size gives each
        // file its own name, start and size.
        files.push_back({backup::DateKey(midnight), start, "ch01_" + std::to_string(100000 + i) + ".vq5",
                         40000000 + i, 17});
    }
    return files;
}

// One date as the list thread merges it.
void Merge(TFORM_ADODataSetCenter& center, const std::vector<sql::ListedFile>& files) {
    // Takes the date from the first entry, so the list must not be empty and must hold one date
    // only.
    const std::string& date = files.front().date;
    backup::ListResult known;
    int rows = 0;
    // A failed query is taken to mean a date not listed before. It runs before the transaction
    // opens, and its result in known serves the duplicate check of each file below.
    const bool isNew = FAILED(center.OpenQueryForList(0, sql::FilesOfDate(0, date), &known, &rows));
    TFORM_ADODataSetCenter::DvrTransaction tx(center, 0);
    int added = 0;
    double mb = 0;
    for (const sql::ListedFile& f : files) {
        // Only a result of 1 leads to an insert. With any other result the file is skipped and
        // stays out of added and mb, so the statistics count just the rows inserted here.
        if (center.LocateForList(known, {f.date, f.size, f.start}) != 1) continue;
        if (FAILED(center.ExecuteSQL(0, sql::InsertListedFile(0, f)))) std::abort();
        ++added;
        // Megabytes of 1,000,000 bytes: a file of 40,000,000 bytes adds 40.
        mb += static_cast<double>(f.size) / 1e6;
    }
    backup::DbRow row;
    // A statistics row is inserted only if the file query failed and no statistics can be read for
    // the date either; otherwise the figures are added to the date. For a date that already has
    // files, the && skips the second lookup.
    if (isNew && FAILED(center.GetFirstRecordForList(0, sql::DateStatistics(0, date), &row, 1))) {
        center.ExecuteSQL(0, sql::InsertDateStatistics(0, date, added, mb));
    } else {
        center.ExecuteSQL(0, sql::AddListedToDate(0, date, added, mb));
    }
    center.ExecuteSQL(0, sql::AddListedToCamera(0, added, mb));
    if (FAILED(tx.Commit())) std::abort();
}

// The baseline writes five values per file through one prepared statement, with no duplicate check
// and no statistics. Without commit() the transaction's destructor would roll the rows back.
void Bare(SQLite::Database& db, const std::vector<sql::ListedFile>& files) {
    SQLite::Transaction tx(db);
    SQLite::Statement insert(db, "INSERT INTO bare (fDate, fDateTime, fFileName, fFileSizeH, fFileSec) VALUES (?,?,?,?,?)");
    for (const sql::ListedFile& f : files) {
        insert.bind(1, f.date);
        insert.bind(2, backup::DbTimeText(f.start));
        insert.bind(3, f.name);
        insert.bind(4, static_cast<int64_t>(f.size));
        insert.bind(5, static_cast<int64_t>(f.seconds));
        insert.exec();
        // A statement that has run must be reset before new values can be bound to it.
        insert.reset();
    }
    tx.commit();
}

void BM_MergeListedDate(benchmark::State& state) {
    TempFolder folder;
    TFORM_ADODataSetCenter center;
    center.OpenDvrDatabase(0, folder.path() / "Gate" / "filesta.bdb");
    SQLite::Database bare((folder.path() / "bare.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // In WAL mode with synchronous=NORMAL a commit appends to the log without a sync of its own,
    // so waiting for the disk does not dominate the baseline.
    bare.exec("PRAGMA journal_mode=WAL");
    bare.exec("PRAGMA synchronous=NORMAL");
    bare.exec("CREATE TABLE bare (fDate TEXT, fDateTime TEXT, fFileName TEXT, fFileSizeH INTEGER, fFileSec INTEGER)");
    double merge = 0, plain = 0;
    int day = 0;
    for (auto _ : state) {
        // Each pass takes a new date, so none of its files is stored yet. After the increment day
        // equals the number of passes begun, which is why the averages divide by it.
        const std::vector<sql::ListedFile> files = ListedDate(day++);
        auto t = Clock::now();
        Merge(center, files);
        merge += Seconds(t);
        t = Clock::now();
        Bare(bare, files);
        plain += Seconds(t);
        state.SetIterationTime(merge / day);
    }
    state.counters["merge_ms"] = merge / day * 1000;
    state.counters["bare_ms"] = plain / day * 1000;
    state.counters["ratio"] = merge / plain;
}
BENCHMARK(BM_MergeListedDate)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Merging a date listed again: every file is known.
void BM_MergeKnownDate(benchmark::State& state) {
    TempFolder folder;
    TFORM_ADODataSetCenter center;
    center.OpenDvrDatabase(0, folder.path() / "Gate" / "filesta.bdb");
    const std::vector<sql::ListedFile> files = ListedDate(0);
    // This untimed merge stores the files. The timed ones then cover the lookups, the transaction
    // and statistics updates that add zero.
    Merge(center, files);
    for (auto _ : state) {
        auto t = Clock::now();
        Merge(center, files);
        state.SetIterationTime(Seconds(t));
    }
}
BENCHMARK(BM_MergeKnownDate)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

constexpr int kRowsPerCamera = 20000;
constexpr int kWaitingPerCamera = 2000;

// 64 cameras of 20,000 files, the newest 2,000 of each still waiting.
void FillCameras(const fs::path& file) {
    // Opened without OPEN_CREATE, so the file and its camera tables must exist already;
    // BM_QueueFill opens it through center first.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
    SQLite::Transaction tx(db);
    for (int cam = 0; cam < 64; ++cam) {
        // A table name cannot be a bound parameter, so the statement is built for each camera.
        // Rows lie a minute apart and span almost 14 days. State 0 goes to x > 20000 - 2000, which
        // is rows 18,001 to 20,000; older rows get state 2.
        SQLite::Statement fill(
            db, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?1) INSERT INTO " +
                    backup::schema::CameraTable(cam) +
                    " (fCam, fDate, fDateTime, fFileName, fFileSizeH, fFileSizeL20, fFileSec, fFileState, checkstatus)"
                    " SELECT ?2, strftime('%Y-%m-%d', 1110153600 + x * 60, 'unixepoch'),"
                    " strftime('%Y/%m/%d %H:%M:%S', 1110153600 + x * 60, 'unixepoch'),"
                    " printf('ch%02d_%06d.vq5', ?2, x), 40000000 + x, 40000000 + x, 60,"
                    " CASE WHEN x > ?1 - ?3 THEN 0 ELSE 2 END, 4 FROM n");
        fill.bind(1, kRowsPerCamera);
        fill.bind(2, cam);
        fill.bind(3, kWaitingPerCamera);
        fill.exec();
    }
    tx.commit();
}

void BM_QueueFill(benchmark::State& state) {
    TempFolder folder;
    const fs::path file = folder.path() / "Gate" / "filesta.bdb";
    TFORM_ADODataSetCenter center;
    center.OpenDvrDatabase(0, file);
    FillCameras(file);

    // The keys the fill takes, read by key through SQLite alone.
    std::vector<std::vector<std::int64_t>> keys(64);
    SQLite::Database raw(file.string(), SQLite::OPEN_READONLY, 5000);
    std::vector<std::unique_ptr<SQLite::Statement>> byKey;
    for (int cam = 0; cam < 64; ++cam) {
        // Picked once, before any timing: the 50 earliest waiting files of each camera, 64 * 50 =
        // 3,200 keys in all.
        SQLite::Statement q(raw, "SELECT fInd FROM " + backup::schema::CameraTable(cam) +
                                     " WHERE fFileState=0 ORDER BY fDateTime LIMIT 50");
        while (q.executeStep()) keys[cam].push_back(q.getColumn(0).getInt64());
        // Prepared once per camera and reused in every pass, so the baseline's time contains no
        // SQL compilation.
        byKey.push_back(std::make_unique<SQLite::Statement>(
            raw, "SELECT fCam, fDateTime, fFileName, fInd, fFileSizeH, fFileSec FROM " +
                     backup::schema::CameraTable(cam) + " WHERE fInd=?"));
    }

    double fill = 0, plain = 0;
    int runs = 0;
    std::size_t taken = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        std::vector<sql::QueuedFile> queue;
        for (int cam = 0; cam < 64; ++cam) {
            int rows = 0;
            if (FAILED(center.OpenQuery(0, sql::WaitingFiles(cam, {}, false), &rows))) continue;
            backup::DbRow row;
            // Ends at the reported row count or at the first record that cannot be fetched,
            // whichever comes first.
            for (int i = 0; i < rows && SUCCEEDED(center.GetNextRecord(0, &row, 6)); ++i) {
                if (auto f = sql::ReadQueuedFile(row)) queue.push_back(std::move(*f));
            }
        }
        fill += Seconds(t);
        taken = queue.size();

        t = Clock::now();
        std::vector<sql::QueuedFile> same;
        for (int cam = 0; cam < 64; ++cam) {
            SQLite::Statement& q = *byKey[static_cast<std::size_t>(cam)];
            for (std::int64_t key : keys[static_cast<std::size_t>(cam)]) {
                q.bind(1, static_cast<int64_t>(key));
                if (q.executeStep()) {
                    same.push_back({q.getColumn(0).getInt(), *backup::ParseDbTime(q.getColumn(1).getString()),
                                    q.getColumn(2).getString(), q.getColumn(3).getInt64(), q.getColumn(4).getInt64(),
                                    q.getColumn(5).getInt64()});
                }
                // Needed whether or not a row came back, because the next bind requires a
                // statement that is not in the middle of a result.
                q.reset();
            }
        }
        plain += Seconds(t);
        ++runs;
        state.SetIterationTime(fill / runs);
        benchmark::DoNotOptimize(same);
    }
    state.counters["files"] = static_cast<double>(taken);
    state.counters["fill_ms"] = fill / runs * 1000;
    state.counters["by_key_ms"] = plain / runs * 1000;
    state.counters["ratio"] = fill / plain;
}
BENCHMARK(BM_QueueFill)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
