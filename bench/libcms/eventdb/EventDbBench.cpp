// One event write at the pace of a busy site, and the alarm popup's query on
// full tables. Goals: a write's p99 under 5 ms, the popup query under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "libcms/eventdb/EventDatabase.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Takes the samples by value because it sorts them. The empty check comes first since size() - 1
// would wrap around on an empty vector.
void ReportPercentiles(benchmark::State& state, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    // The index is cut down to a whole number, with no interpolation: of 2000 samples p99 is index
    // 1979, which leaves 20 slower ones; of 100 samples it is index 98, the second slowest.
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

// Rows of an event table, one second apart; the first `popup` of them (the
// newest) still wait in the popup.
void Fill(const fs::path& file, const char* table, std::int64_t rows, std::int64_t popup) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
    SQLite::Transaction tx(db);
    SQLite::Statement fill(
        db, std::string("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?1) "
                        "INSERT INTO ") +
                table +
                "(param1,param2,param3,param4,\"start\",server,camera,value1,value2,value3,"
                "Value4,ps,dvrtime,cmstime,alarmpopup,poped) "
                "SELECT 1,1,0,0,1,x%64,x%16,0,x%2,'Camera ' || x,'','','2008/3/5 7:4:9',"
                "strftime('%Y/%m/%d %H:%M:%S',1700000000+x,'unixepoch'),1,"
                "CASE WHEN x > ?1 - ?2 THEN 0 ELSE 1 END FROM n");
    // ?1 serves twice, as the row count and in the popup test. With 100000 rows and 100 waiting, x
    // from 99901 to 100000 gets poped 0 and the others 1.
    fill.bind(1, rows);
    fill.bind(2, popup);
    fill.exec();
    tx.commit();
}

void BM_WriteLogAt200RowsPerSecond(benchmark::State& state) {
    TempFolder folder;
    // Declared after folder and so destroyed before it, while the files still exist.
    cms::EventDatabase db;
    db.OpenEventDatabase(folder.path());
    Fill(folder.path() / "cmslog.mdb", "dvrevent", 100000, 100);
    const auto period = std::chrono::microseconds(5000);
    std::vector<double> ms;
    auto next = Clock::now();
    int i = 0;
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        // The schedule advances by a fixed step, not from the end of the write. After a write
        // longer than 5 ms the next sleep is shorter or returns at once, so the average pace
        // holds.
        next += period;
        // Taken after the sleep, so the wait for the next slot is not counted as write time.
        auto start = Clock::now();
        bool ok = db.WriteLog(1, 1, 0, 0, i % 2, i % 64, i % 16, 0, 1, "", "extra message", "",
                              1204700649 + i, 1, 0);
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) state.SkipWithError("write failed");
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
        ++i;
    }
    ReportPercentiles(state, std::move(ms));
}
// 2000 writes at 5 ms each take about 10 seconds; manual time keeps the sleeps out of the result.
BENCHMARK(BM_WriteLogAt200RowsPerSecond)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// 200000 DVR rows and 100000 of velmora's own, of which range(0) DVR rows and
// a tenth as many of velmora's wait in the popup.
void BM_PopupQuery(benchmark::State& state) {
    TempFolder folder;
    cms::EventDatabase db;
    db.OpenEventDatabase(folder.path());
    Fill(folder.path() / "cmslog.mdb", "dvrevent", 200000, state.range(0));
    Fill(folder.path() / "cmslog.mdb", "cmsevent", 100000, state.range(0) / 10);
    db.SetRangeOption(0);
    std::vector<double> ms;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<cms::EventRow> popup = db.PopupRows();
        // Read before popup goes out of scope, so building the rows is timed but freeing them is
        // not.
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        rows = popup.size();
        benchmark::DoNotOptimize(popup);
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
    }
    state.counters["rows"] = static_cast<double>(rows);
    ReportPercentiles(state, std::move(ms));
}
// The largest argument equals the dvrevent row count, so there each of its rows waits, plus 20000
// in cmsevent.
BENCHMARK(BM_PopupQuery)->Arg(100)->Arg(2000)->Arg(200000)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// With every row waiting, a list that fetches as it scrolls asks for the
// count and the first 100 rows.
void BM_PopupFirstWindow(benchmark::State& state) {
    TempFolder folder;
    cms::EventDatabase db;
    db.OpenEventDatabase(folder.path());
    // The same fill as BM_PopupQuery with 200000, so the two results can be set side by side.
    Fill(folder.path() / "cmslog.mdb", "dvrevent", 200000, 200000);
    Fill(folder.path() / "cmslog.mdb", "cmsevent", 100000, 20000);
    db.SetRangeOption(0);
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = Clock::now();
        std::int64_t count = db.PopupCount();
        // Count and window are timed together as one sample.
        std::vector<cms::EventRow> window = db.PopupRows(0, 100);
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(window);
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
    }
    ReportPercentiles(state, std::move(ms));
}
BENCHMARK(BM_PopupFirstWindow)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
