// fennick's downloads against simulated DVRs on loopback:
// - one file under a cap of 1,000,000 and of 4,000,000 bytes a second
//   (goal: rate / cap from 0.95 to 1.02);
// - one file of DOWNLOAD_MB megabytes (100 unless set) without a cap,
//   against a plain HttpClient GET of the same file written to a file in
//   the same run (goal: 0.8 of its rate or more);
// - three DVRs under one global cap of 3000 KB/s through the scheduler
//   (goal: total / cap within a few per cent); each DVR's rate in every
//   second goes to bench-results/backup-download.csv next to the program.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <thread>

#include "DvrServer.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/engine/CDownload.h"
#include "backup/engine/CTaskThreadCenter.h"
#include "platform/http/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// The fallback applies only when the variable is unset. A value that is not a number becomes 0
// through atoi.
int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

// Keeps Qt's events flowing on the calling thread while it waits. The condition is tested first,
// so one that already holds returns at once. There is no time limit: done must become true
// eventually, or the benchmark never ends. The one-millisecond sleep keeps the loop from using a
// whole core and limits how finely the end of a wait is seen.
void RunEventsUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One channel with a single recorded day. That day has to agree with the date in kFile, in
// FetchOnce's request and in PlainGet's query, since all of them ask for the same recording.
dvrsim::DeviceState Dvr(std::int64_t fileBytes) {
    dvrsim::DeviceState s;
    s.apiVersion = "7.43";
    s.firmware = "4213.00";
    s.channels = 1;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 1;
    s.recording.fileBytes = fileBytes;
    return s;
}

constexpr const char* kFile = "c00_20240309_00_00-08";

// One file through CDownload at `cap` bytes a second (0 none); its rate.
double FetchOnce(dvrsim::DvrServer& dvr, std::int64_t bytes, int cap, const std::filesystem::path& target) {
    // Static, so it is built by the first call and kept for the later ones; BM_Capped makes an
    // untimed call first to keep that cost out of its figures.
    static backup::TFORM_ADODataSetCenter data;
    backup::EngineContext context{data, backup::EngineClock(), backup::EngineSettings()};
    // Negative means no answer yet. The window's handler below overwrites it with the download's
    // result, and the wait ends once it is 0 or more.
    int result = -1;
    // The handler writes to result by reference and the download is given this window's address,
    // so the three must be declared in this order: result, owner, download. They are then
    // destroyed in reverse.
    platform::HiddenWindow owner([&](platform::Message& m) {
        if (m.message == backup::kMsgDownloadResult) result = static_cast<int>(m.lParam);
        return LRESULT(0);
    });
    backup::DOWNLOADERINFO info;
    info.fileSize = bytes;
    info.bandwidth = cap;
    backup::CDownload::Request request;
    request.host = "127.0.0.1";
    request.port = dvr.Port();
    request.user = request.password = "admin";
    request.year = 2024;
    request.month = 3;
    request.day = 9;
    request.fileName = kFile;
    request.localPath = target.string();
    // The clock starts before the constructor because creating the CDownload is what starts the
    // transfer; there is no separate start call.
    const auto start = Clock::now();
    backup::CDownload download(false, &owner, request, &info, context);
    RunEventsUntil([&] { return result >= 0; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A failed download is only reported here. The rate below divides the expected size by the
    // time, so it means something only when the result was kDownloadComplete.
    if (result != backup::kDownloadComplete) std::fprintf(stderr, "download result %d\n", result);
    return static_cast<double>(bytes) / seconds;
}

// The reference rate for BM_Uncapped: the same file from the same server, fetched with a bare
// client and written straight to disk.
double PlainGet(dvrsim::DvrServer& dvr, std::int64_t bytes, const std::filesystem::path& target) {
    platform::HttpClient client;
    platform::HttpRequest request;
    request.host = "127.0.0.1";
    request.port = static_cast<std::uint16_t>(dvr.Port());
    request.path = std::string("/lib/php/fun_getfile.php?camno=000&year=24&mon=03&day=09&filename=") + kFile;
    request.user = request.password = "admin";
    request.chunkSize = 4096;
    std::ofstream out(target, std::ios::binary);
    platform::HttpHandlers handlers;
    handlers.onChunk = [&](const char* data, std::size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        return true;
    };
    const auto start = Clock::now();
    client.Perform(request, handlers);
    // Closed inside the timed span, so flushing the stream's last buffered bytes counts as part of
    // the download.
    out.close();
    return static_cast<double>(bytes) / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Capped(benchmark::State& state) {
    const int cap = static_cast<int>(state.range(0));
    // Five seconds' worth of data at the cap: 5,000,000 bytes for the cap of 1,000,000 and
    // 20,000,000 for that of 4,000,000. Both caps are thus measured over about the same time.
    const std::int64_t bytes = std::int64_t(cap) * 5;
    dvrsim::DvrServer dvr(Dvr(bytes));
    dvr.Start();
    QTemporaryDir dir;
    // The first download of the process makes what every later one shares.
    FetchOnce(dvr, bytes, 0, dir.filePath("warm").toStdString());
    for (auto _ : state) {
        const double rate = FetchOnce(dvr, bytes, cap, dir.filePath("capped").toStdString());
        // FetchOnce returns a rate, so this turns it back into seconds: 5,000,000 bytes at
        // 1,000,000 a second give 5.
        state.SetIterationTime(static_cast<double>(bytes) / rate);
        state.counters["rate_per_cap"] = rate / cap;
    }
}

void BM_Uncapped(benchmark::State& state) {
    // Widened before multiplying, because sizes above 2,147 MB would not fit in a 32-bit int.
    const std::int64_t bytes = std::int64_t(EnvNumber("DOWNLOAD_MB", 100)) * 1000000;
    dvrsim::DvrServer dvr(Dvr(bytes));
    dvr.Start();
    QTemporaryDir dir;
    for (auto _ : state) {
        // Both transfers run in the same pass against the same server, so vs_plain_get compares
        // them under like conditions.
        const double plain = PlainGet(dvr, bytes, dir.filePath("plain").toStdString());
        const double ours = FetchOnce(dvr, bytes, 0, dir.filePath("ours").toStdString());
        state.SetIterationTime(static_cast<double>(bytes) / ours);
        state.counters["MBps"] = ours / 1e6;
        state.counters["vs_plain_get"] = ours / plain;
    }
}

void BM_ThreeDvrsUnderOneCap(benchmark::State& state) {
    constexpr double kCapKBs = 3000;
    const int seconds = EnvNumber("SHARE_SECONDS", 20);
    // Files of twenty seconds at a DVR's share, so the half-second pause
    // between two files costs little.
    std::vector<std::unique_ptr<dvrsim::DvrServer>> dvrs;
    for (int i = 0; i < 3; ++i) {
        // An even share of the cap is 1,000,000 bytes a second for each DVR, so 20,000,000 bytes
        // last 20 seconds.
        dvrs.push_back(std::make_unique<dvrsim::DvrServer>(Dvr(20 * 1000000)));
        dvrs.back()->Start();
    }
    QTemporaryDir dir;
    backup::TFORM_ADODataSetCenter data;
    auto config = std::make_unique<CMS_CONFIG>();
    config->DVR_COUNT = 3;
    for (int d = 0; d < 3; ++d) {
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / ("DVR" + std::to_string(d));
        // Every DVR has its own folder and database, and the index d ties together its database,
        // its configuration, its schedule and its simulated server.
        data.OpenDvrDatabase(d, folder / "filesta.bdb");
        data.ExecuteSQL(d, backup::sql::SetBasicInfo("DvrName", "DVR" + std::to_string(d)));
        DVR_CONFIG& c = config->DVR[static_cast<std::size_t>(d)];
        c.IP = "127.0.0.1";
        c.PORT = dvrs[static_cast<std::size_t>(d)]->Port();
        c.USER_NAME = "admin";
        c.SetPassword("admin");
        REMOTE_BACKUP_SCHEDULE& r = config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
        r.BACKUP_ENABLE = "1";
        r.connectState = "OK";
        r.BACKUP_CAM = "1";
        r.DIR = dir.path().toStdString();
        Camera_Backup_Setting setting;
        setting.START_DATE_TIME = "2000/1/1 00:00:00";
        setting.INTERVAL = "1 00:00:00";
        r.CAMERA_SETTINGS = {setting};
    }
    std::vector<std::vector<double>> perSecond;
    for (auto _ : state) {
        backup::CTaskThreadCenter center({}, {}, kCapKBs, 4, data, {});
        // The scheduler gets a bare pointer while config keeps ownership, so config is declared
        // outside the loop and outlives center.
        center.LoadSchedule(config.get());
        center.Start();
        auto received = [&](int d) {
            const backup::TTask* t = center.task(d);
            // A DVR without a task counts as 0, which lets the wait below poll before any task
            // exists.
            return t ? t->downloaderInfo[0].receivedMB : 0.0;
        };
        // Until every DVR is downloading.
        RunEventsUntil([&] { return received(0) > 0 && received(1) > 0 && received(2) > 0; });
        // Counting starts from what has arrived by now, so connecting and starting up stay out of
        // the figures. The differences taken later rely on receivedMB being a running total.
        std::vector<double> last{received(0), received(1), received(2)};
        const std::vector<double> first = last;
        const auto start = Clock::now();
        for (int s = 1; s <= seconds; ++s) {
            // Each deadline is measured from start and not from the previous sample, so small
            // delays do not add up over the run.
            RunEventsUntil([&] { return Clock::now() - start >= std::chrono::seconds(s); });
            std::vector<double> row;
            for (int d = 0; d < 3; ++d) {
                row.push_back((received(d) - last[static_cast<std::size_t>(d)]) * 1e6);
                last[static_cast<std::size_t>(d)] = received(d);
            }
            perSecond.push_back(row);
        }
        double total = 0;
        for (int d = 0; d < 3; ++d) total += (last[static_cast<std::size_t>(d)] - first[static_cast<std::size_t>(d)]) * 1e6;
        // The time really elapsed, not the nominal number of seconds, so a late last sample does
        // not inflate the rate.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        // The cap is converted to bytes a second: 60,000,000 bytes in 20 seconds are 3,000,000 a
        // second, which gives 1.0.
        state.counters["total_per_cap"] = total / elapsed / (kCapKBs * 1000);
        center.Stop();
    }
    const QString resultsDir = QCoreApplication::applicationDirPath() + "/bench-results";
    QDir().mkpath(resultsDir);
    std::ofstream csv((resultsDir + "/backup-download.csv").toStdString());
    csv << "second,dvr0_bytes,dvr1_bytes,dvr2_bytes\n";
    // Whole bytes: the stream's default six digits would round them.
    csv << std::fixed << std::setprecision(0);
    // Seconds are numbered from 1, and each row holds the bytes that arrived during that second.
    for (std::size_t i = 0; i < perSecond.size(); ++i)
        csv << i + 1 << "," << perSecond[i][0] << "," << perSecond[i][1] << "," << perSecond[i][2] << "\n";
}

}  // namespace

// The argument is the cap in bytes a second. One iteration is enough, since each already averages
// over seconds of transfer.
BENCHMARK(BM_Capped)->Arg(1000000)->Arg(4000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Uncapped)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ThreeDvrsUnderOneCap)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    // Must exist before the benchmarks run: they process Qt events and ask for the program's
    // directory. That is why main is written out here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The goals are printed for the reader to compare; a missed one does not change the exit code.
    std::printf("Goals: rate/cap 0.95..1.02; vs_plain_get at least 0.8; total_per_cap within a few per cent.\n");
    benchmark::Shutdown();
    return 0;
}
