// Downloading recordings against the simulated DVR on loopback:
// - a recorded file of DOWNLOAD_MB megabytes (200 unless set) through
//   DownloadRecord into a file, against a plain HttpClient GET of the same
//   file in the same run (goal: 0.8 of its speed or more), and the GUI
//   thread's CPU time per progress event as the download dialog spends it
//   (its bar and label);
// - a capture of CAPTURE_MINUTES minutes (10 unless set) of one 704x480
//   camera at 25 frames a second, played at 8.0x as the single-camera view
//   plays it, against the same range played without capture (goal: 1.1
//   times as long or less).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "DvrServer.h"
#include "RecordingMedia.h"
#include "RecordingStore.h"
#include "platform/ConnectionPoint.h"
#include "platform/http/HttpClient.h"
#include "qenodvr-client/RemotePlayback3/DownloadLogic.h"
#include "support/PlaybackContainer.h"
#include "tovik/playback/RemotePlaybackStream.h"
#include "tovik/records/DownloadRecord.h"

namespace {

using bench_support::RunEvents;

// The fallback applies only when the variable is not set at all. A value that does not start with
// a number, the empty one included, goes through atoi and gives 0.
int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

// Counts the CPU time of the calling thread alone, so time spent asleep or used by other threads
// is left out. Two readings can be subtracted only if both were taken on the same thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// --- the file download ---

constexpr const char* kFile = "c00_20240309_08_00-60";

// The dialog's side of a download: its bar and label move at every block.
class DialogSide : public platform::ComObject<DialogSide, _IDownloadRecordEvents> {
public:
    // The range of 0 to 1 is a placeholder. The benchmark sets the real maximum, in units of 1024
    // bytes, before it connects the sink; with the placeholder, any count from 1024 bytes up would
    // show as 100%.
    DialogSide() {
        bar.setRange(0, 1);
        bar.resize(400, 20);
    }
    HRESULT OnStatus(DL_RECORD_STATUS status) override {
        last = status;
        return S_OK;
    }
    // The count is taken as the running total, not the size of the latest block, since it sets the
    // bar directly. For 200,000,000 bytes the maximum is 195312: a total of 100,000,000 gives k =
    // 97656 and the text from FileProgressText, while the full total reaches the maximum and takes
    // the 100% branch. Both clock readings enclose only the widget work, which adds up in cpu.
    HRESULT OnRecevieBytes(long bytes) override {
        const double before = ThreadCpuSeconds();
        const long k = bytes / 1024;
        if (k < bar.maximum()) {
            bar.setValue(int(k));
            label.setText(QString::fromStdString(playback::download::FileProgressText(k, bar.maximum())));
        } else {
            bar.setValue(bar.maximum());
            label.setText("100%");
        }
        cpu += ThreadCpuSeconds() - before;
        ++events;
        return S_OK;
    }
    QProgressBar bar;
    QLabel label;
    DL_RECORD_STATUS last = DL_RECORD_INIT;
    long events = 0;
    double cpu = 0;
};

// Gives a running server with one channel, or null if it does not start. The calendar's last day
// and the hour filled in below have to agree with the date and hour in kFile and with the
// arguments of RequestPath and DownloadFile.
std::unique_ptr<dvrsim::DvrServer> FileServer(long long bytes) {
    dvrsim::DeviceState s;
    s.channels = 1;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 1;
    s.recording.fileBytes = bytes;
    s.Normalize();
    auto dvr = std::make_unique<dvrsim::DvrServer>(s);
    if (!dvr->Start()) return nullptr;
    // Hour 8 gets one character for each of its 60 minutes, so the whole hour named in kFile is
    // marked as recorded.
    dvr->Update([](dvrsim::DeviceState& state) {
        for (auto& day : state.recordings[0]) day.minutes[8].assign(60, '2');
    });
    return dvr;
}

void Download(benchmark::State& state) {
    // The cast comes before the multiplications so that they run in 64 bits; 3000 MB would already
    // overflow a 32-bit int. A megabyte is 1,000,000 bytes here, which matches the division by 1e6
    // in the rates below.
    const long long bytes = (long long)EnvNumber("DOWNLOAD_MB", 200) * 1000 * 1000;
    auto dvr = FileServer(bytes);
    if (!dvr) {
        state.SkipWithError("no simulator");
        return;
    }
    const std::string path = DownloadRecord::RequestPath(0, 24, 3, 9, kFile);
    QTemporaryDir folder;
    for (auto _ : state) {
        // The plain GET: the body read and dropped.
        platform::HttpClient client;
        platform::HttpRequest request;
        request.host = "127.0.0.1";
        request.port = std::uint16_t(dvr->Port());
        request.path = path;
        request.user = request.password = "admin";
        // Uses the block size of DownloadRecord, so that both transfers are asked for in pieces of
        // the same size and the comparison is not skewed by it.
        request.chunkSize = DownloadRecord::kBlockBytes;
        std::uint64_t got = 0;
        platform::HttpHandlers handlers;
        handlers.onChunk = [&](const char*, std::size_t n) {
            got += n;
            return true;
        };
        // Once to warm up (the simulator makes its frames on first use),
        // then timed.
        client.Perform(request, handlers);
        // The handler also counted the warm-up; without this reset plain_MBps would come out at
        // twice its value.
        got = 0;
        auto started = std::chrono::steady_clock::now();
        client.Perform(request, handlers);
        const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        auto download = platform::MakeComObject<DownloadRecord>();
        auto side = platform::MakeComObject<DialogSide>();
        // Has to be set before the download starts, because the handler compares each count with
        // this maximum.
        side->bar.setMaximum(int(bytes / 1024));
        DWORD cookie = 0;
        platform::AdviseSink(static_cast<IDownloadRecord*>(download.get()), DIID__IDownloadRecordEvents, side.get(), &cookie);
        download->ConnectTo("127.0.0.1", dvr->Port(), "admin", "admin");
        const std::string target = folder.filePath("download.rec").toStdString();
        const double cpuBefore = ThreadCpuSeconds();
        started = std::chrono::steady_clock::now();
        download->DownloadFile(target, 0, 24, 3, 9, kFile);
        // Runs the event loop until a final status arrives or 600 seconds pass. Any status
        // numbered from DL_RECORD_FINISHED up ends the wait, so success is tested separately, by
        // equality, below.
        RunEvents([&] { return side->last >= DL_RECORD_FINISHED; }, std::chrono::seconds(600));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Covers everything this thread did since the download was started, event loop included,
        // whereas side->cpu holds the handler's widget work alone.
        const double gui = ThreadCpuSeconds() - cpuBefore;
        // The status is tested first because this form of file_size throws if the file does not
        // exist.
        const bool whole = side->last == DL_RECORD_FINISHED && std::filesystem::file_size(target) == std::uintmax_t(bytes);

        state.counters["plain_MBps"] = double(got) / 1e6 / plain;
        state.counters["download_MBps"] = double(bytes) / 1e6 / took;
        // Both transfers are meant to carry the same bytes, so the inverse ratio of the times is
        // the ratio of the speeds: 1.6 s plain against 2.0 s downloaded gives 0.8.
        state.counters["share_of_plain"] = plain / took;
        state.counters["progress_events"] = double(side->events);
        state.counters["gui_us_per_event"] = side->events ? side->cpu / double(side->events) * 1e6 : 0;
        state.counters["gui_cpu_us_per_event_all"] = side->events ? gui / double(side->events) * 1e6 : 0;
        std::printf("%.0f MB: plain GET %.2f s, download %.2f s (%.2f of its speed, goal 0.8 or more)%s; "
                    "%ld progress events, %.1f us each in the dialog's handler, %.1f us of GUI-thread CPU per event\n",
                    double(bytes) / 1e6, plain, took, plain / took, whole ? "" : " [NOT WHOLE]", side->events,
                    side->events ? side->cpu / double(side->events) * 1e6 : 0.0,
                    side->events ? gui / double(side->events) * 1e6 : 0.0);
        std::filesystem::remove(target);
    }
}

// --- the capture ---

using Container = bench_support::PlaybackContainer;

// Gives a running server with one camera, or null if it does not start.
std::unique_ptr<dvrsim::DvrServer> CameraServer() {
    dvrsim::DeviceState s;
    s.channels = 1;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 1;
    s.recording.width = 704;
    s.recording.height = 480;
    s.recording.frameRate = 25;
    s.recording.grain = true;
    // One hour, far longer than the 75 seconds that the default 10 minutes take at 8.0x.
    s.live.statusIntervalMs = 3600 * 1000;
    s.Normalize();
    // The result is dropped; the call is made for the work it does before any playback is timed.
    // Its size, key interval and grain repeat the settings above, so change them together.
    dvrsim::RecordingMedia::Video("mpeg4", 0, 704, 480, dvrsim::RecordingStore(s).KeyInterval(), 0, true);
    auto dvr = std::make_unique<dvrsim::DvrServer>(s);
    if (!dvr->Start()) return nullptr;
    // Fills every hour, not just the range to be played. PlayRange stops on a time later than the
    // end of the range, so there must be recording beyond it.
    dvr->Update([](dvrsim::DeviceState& state) {
        for (auto& day : state.recordings[0]) {
            for (std::string& hour : day.minutes) hour.assign(60, '2');
        }
    });
    return dvr;
}

// Plays `minutes` from 08:00 at 8.0x, with or without a capture; seconds.
double PlayRange(dvrsim::DvrServer& dvr, int minutes, const std::string& capturePath) {
    auto stream = platform::MakeComObject<RemotePlaybackStream>();
    auto container = platform::MakeComObject<Container>();
    container->stream = stream.get();
    DWORD cookie = 0;
    platform::AdviseSink(static_cast<IRemotePlaybackStream*>(stream.get()), DIID__IRemotePlaybackStreamEvents,
                         container.get(), &cookie);
    stream->Connect("127.0.0.1", dvr.Port(), "admin", "admin");
    if (!RunEvents([&] { return container->state == RMPB_STATE_PAUSE; }, std::chrono::seconds(30))) return -1;
    const DATE start = *platform::PartsToDate({2024, 3, 9, 8, 0, 0, 0});
    const double end = double(dvrsim::RecordingStore::WallMs(2024, 3, 9, 8, minutes, 0));
    stream->CameraConfig(0, 1);
    stream->Seek(start, DST_TYPE_OUT);
    stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_8_000);
    if (!capturePath.empty()) stream->StartDownloadVq5(capturePath, start, minutes);
    // The clock starts after the capture has been opened and is read before it is closed, so the
    // result compares playing alone and leaves out the cost of starting and saving the file.
    const auto started = std::chrono::steady_clock::now();
    // The limit equals the range at normal speed: 600 seconds for 10 minutes, eight times what
    // 8.0x needs.
    RunEvents([&] { return container->lastTime > end; }, std::chrono::seconds(60 * minutes));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The capture is closed while the stream is still running, before Stop.
    if (!capturePath.empty() && stream->StopDownloadVq5() != S_OK) std::printf("the capture was not saved\n");
    stream->Stop();
    return took;
}

void Capture(benchmark::State& state) {
    const int minutes = EnvNumber("CAPTURE_MINUTES", 10);
    auto dvr = CameraServer();
    if (!dvr) {
        state.SkipWithError("no simulator");
        return;
    }
    QTemporaryDir folder;
    for (auto _ : state) {
        // Both runs use the same server and range, one after the other, so the capture is the only
        // intended difference between them.
        const double plain = PlayRange(*dvr, minutes, std::string());
        const std::string path = folder.filePath("capture.vq5").toStdString();
        const double captured = PlayRange(*dvr, minutes, path);
        const auto size = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
        state.counters["played_s"] = plain;
        state.counters["captured_s"] = captured;
        state.counters["times_as_long"] = captured / plain;
        std::printf("%d minutes at 8.0x: played in %.1f s, played and captured in %.1f s (%.3f times as long, "
                    "goal 1.1 or less); the file holds %.1f MB\n",
                    minutes, plain, captured, captured / plain, double(size) / 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The widgets in DialogSide need a QApplication. It also removes the arguments Qt knows from
    // argc and argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // One iteration is enough because the function times its own steps and reports them as
    // counters.
    benchmark::RegisterBenchmark("DownloadRecord/file", Download)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Vq5Capture/8x", Capture)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
