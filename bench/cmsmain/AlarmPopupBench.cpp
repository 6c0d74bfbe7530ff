// The alarm popup's refresh, which its timer runs on the GUI thread every
// 2 s, over 200,000 waiting alarms: the whole refresh (count, the rows the
// list shows, their texts, the selection kept, the repaint) against the bare
// popup query of what a list must at least read (the count and the first
// page) on the same database in the same run. Goal: the refresh at most
// 1.25 times the bare query.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "cmsmain/EventRowModel.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"

namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

constexpr std::int64_t kAlarms = 200000;

fs::path MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "velmora-popup-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

// DVR alarms one second apart, every one waiting in the popup.
void Fill(const fs::path& file, std::int64_t rows) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
    SQLite::Transaction tx(db);
    SQLite::Statement fill(db,
                           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?1) "
                           "INSERT INTO dvrevent(param1,param2,param3,param4,\"start\",server,camera,value1,value2,"
                           "value3,Value4,ps,dvrtime,cmstime,alarmpopup,poped) "
                           "SELECT 1,5,1,0,1,x%64,x%16,0,1,'','extra ' || x,'','2008/3/5 7:4:9',"
                           "strftime('%Y/%m/%d %H:%M:%S',1700000000+x,'unixepoch'),1,0 FROM n");
    fill.bind(1, rows);
    fill.exec();
    tx.commit();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_PopupRefreshAgainstItsQuery(benchmark::State& state) {
    const fs::path folder = MakeTempDir();
    TFORM_Event events;
    FORM_Event = &events;
    events.OpenEventDatabase(folder);
    Fill(folder / cms::EventDatabase::kFileName, kAlarms);
    events.SetRangeOption(0);

    TFORM_AlarmPopup popup;
    popup.ShowAt(0, 0, 1280, 1024);
    QApplication::processEvents();
    // The operator looks at an alarm a little way down the list.
    popup.Navigate(20);

    std::vector<double> refresh;
    std::vector<double> bare;
    for (auto _ : state) {
        auto start = Wall::now();
        std::int64_t count = events.Database().PopupCount();
        std::vector<cms::EventRow> page = events.Database().PopupRows(0, cmsmain::EventPageModel::kPageRows);
        bare.push_back(std::chrono::duration<double, std::milli>(Wall::now() - start).count());
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(page);

        start = Wall::now();
        popup.RefreshList();
        popup.DBGrid1->viewport()->repaint();
        const double took = std::chrono::duration<double, std::milli>(Wall::now() - start).count();
        refresh.push_back(took);
        state.SetIterationTime(took / 1000);
    }
    state.counters["rows"] = popup.RowCount();
    state.counters["refresh_ms"] = Median(refresh);
    state.counters["query_ms"] = Median(bare);
    state.counters["ratio"] = Median(refresh) / Median(bare);
    FORM_Event = nullptr;
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_PopupRefreshAgainstItsQuery)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
