// velmora's main window showing live video of a simulated DVR at 25 frames
// per second: 16 cameras of 704x480 in the 16-window layout, and 64 of
// 352x240 in the 64-window one; then the same 16 cameras also in one and in
// two monitor windows on displays of their own. The windows, the device and
// tovik's stream run in this process on a real X server; the DVR is the
// simulator program.
//
// Figures:
//   painted_ratio   received frames that reached the screen (a frame that is
//                   replaced before its window was repainted is lost); with
//                   monitor windows, the lowest of all grids
//   gui_us/frame    GUI-thread CPU per received frame (the windows' handlers,
//                   the views' copy and paint, the presentation)
//   decode_us/frame CPU of the other threads per frame in the same run: the
//                   stream's reading, decoding, conversion and scaling
//   gui/decode      the GUI thread's share against decoding (goal <= 0.5)
//   decodes/frame   compressed frames decoded per received frame (goal 1.0
//                   whatever the number of grids)
//   gui_vs_main     gui_us/frame against the main-window-only run of 16
//                   cameras (goal <= 3.3 with two monitor windows)
//
// The process and the simulator run on two cores (VELMORA_BENCH_CORES sets
// another count), as the CI machine has. Without a display the program runs
// itself again under xvfb-run, on a screen wide enough for three displays
// side by side. Settings and profile live in a throw-away folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "support/PaintCounter.h"
#include "support/ProfileScreens.h"
#include "support/UnderXvfb.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackPort.h"
#include "cmsmain/RegistryConfig.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "controls/TImageBtn.h"
#include "dorvex/codec/CFfmpegVideoDecoder.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/MultiChannelView.h"

namespace {

constexpr int kFps = 25;
constexpr int kWarmUpSeconds = 4;
constexpr int kSeconds = 10;
constexpr int kDisplayWidth = 1920;
constexpr int kDisplayHeight = 1080;

// GUI-thread time per frame of the main window alone with 16 cameras, the
// yardstick of the runs with monitor windows.
double mainOnlyGuiUs = 0;

double ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double ProcessCpuUs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// Runs the event loop for a while, sleeping when there is nothing to do.
void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        RunEvents(50);
    }
    return true;
}

// Hands each picture a device announces to every grid's counter (cameras
// sit in the windows of their own number).
struct Receiver {
    std::vector<std::unique_ptr<velmora::bench::PaintCounter>>* counters;
    bool Received(CDvrDevice*, int32_t camera) {
        for (auto& counter : *counters) counter->Received(camera);
        return false;
    }
};

void RunScenario(benchmark::State& state, int cameras, int split, int width, int height, int monitors = 0) {
    QTemporaryDir folder;
    const int port = dvrsim::UnusedLoopbackPort();
    const std::string config = folder.filePath("fleet.json").toStdString();
    std::ofstream(config) << "{\"dvrs\": [{\"name\": \"Bench\", \"address\": \"127.0.0.1\", \"port\": " << port
                          << ", \"channels\": " << cameras << ", \"video_size\": [" << width << ", " << height
                          << "], \"frame_rate\": " << kFps << ", \"api_version\": \"7.43\", \"voice_port\": 0}]}";
    QProcess simulator;
    simulator.setProgram(QCoreApplication::applicationDirPath() + "/dvrsim");
    simulator.setArguments({"--config", QString::fromStdString(config)});
    simulator.start();
    if (!simulator.waitForStarted(10000)) {
        state.SkipWithError("the simulator does not start");
        return;
    }

    auto profile = std::make_unique<CMS_CONFIG>();
    DVR_CONFIG& dvr = profile->DVR[0];
    dvr.NAME = "Bench";
    dvr.IP = "127.0.0.1";
    dvr.PORT = port;
    dvr.USER_NAME = "admin";
    dvr.USER_PASSWD = "admin";
    dvr.ENABLED = 1;
    dvr.UUID = "bench";
    dvr.NETWORK = 12;
    dvr.CAM_COUNT = cameras;
    for (int c = 0; c < cameras; ++c) dvr.ALIAS_NAME[c] = "Camera " + std::to_string(c + 1);
    profile->DVR_COUNT = 1;
    const std::filesystem::path profileFolder = folder.filePath("root/Bench").toStdString();
    std::filesystem::create_directories(profileFolder);
    velmora::bench::WriteScreens(profileFolder, monitors);

    cmsmain::MainWindowServices services;
    // Displays side by side on the one wide screen, so every grid is seen.
    services.displays = [] {
        std::vector<cmsmain::DisplaySource> displays;
        for (int d = 0; d < 3; ++d) displays.push_back({d * kDisplayWidth, 0, kDisplayWidth, kDisplayHeight});
        return displays;
    };
    services.streams = [](IRemoteMonitorStream** out) {
        auto stream = platform::MakeComObject<RemoteMonitorStream>();
        if (!stream) return E_FAIL;
        *out = stream.detach();
        return S_OK;
    };
    services.exitProgram = [] {};
    auto* window = new TFORM_Main(nullptr, folder.filePath("root").toStdString(), 1, "Bench", 1, profile.get(),
                                  services);
    window->show();
    auto* view = qobject_cast<tovik::view::MultiChannelView*>(window->VCL_MonitorWidget);
    const bool connected = RunUntil(
        [&] { return window->GetDvrNode(0) && window->GetDvrNode(0)->childCount() == cameras; }, 30000);
    if (!view || !connected) {
        state.SkipWithError("the main window does not connect to the simulator");
        window->QuitMainWindow(false);
        RunEvents(500);
        return;
    }
    window->IMAGEBTN_1Click(split == 7 ? window->IMAGEBTN_7 : window->IMAGEBTN_10);
    for (int c = 0; c < cameras; ++c) window->AssignCameraToWindow(0, c, window->CameraAlias(0, c), c);

    std::vector<std::unique_ptr<velmora::bench::PaintCounter>> counters;
    counters.push_back(std::make_unique<velmora::bench::PaintCounter>(view, cameras));
    for (remotemonitor::MonitorWindow* held : window->m_MonitorWindows) {
        auto* monitor = dynamic_cast<TFORM_RemoteMonitor*>(held);
        auto* grid = monitor ? qobject_cast<tovik::view::MultiChannelView*>(monitor->VCL_MonitorWidget) : nullptr;
        if (!grid) continue;
        monitor->ClickSplitButton(split);
        for (int c = 0; c < cameras; ++c) monitor->AssignCamera(0, c, c);
        counters.push_back(std::make_unique<velmora::bench::PaintCounter>(grid, cameras));
    }
    if (static_cast<int>(counters.size()) != monitors + 1) {
        state.SkipWithError("the monitor windows do not open");
        window->QuitMainWindow(false);
        RunEvents(500);
        return;
    }
    velmora::bench::PaintCounter& counter = *counters.front();
    const auto setCounting = [&](bool on) {
        for (auto& c : counters) c->counting = on;
    };
    const auto reset = [&] {
        for (auto& c : counters) c->Reset();
    };
    setCounting(false);
    Receiver receiver{&counters};
    window->m_DvrDevices[0]->AddReceivedImageHandler(qenodvr::Bind(&receiver, &Receiver::Received));
    // The simulator encodes each camera's picture loop when it first plays
    // it: measuring starts once the pictures come at their rate.
    RunEvents(kWarmUpSeconds * 1000);
    for (int second = 0; second < 60; ++second) {
        reset();
        setCounting(true);
        RunEvents(1000);
        setCounting(false);
        if (counter.received >= cameras * kFps * 9 / 10) break;
    }
    reset();

    for (auto _ : state) {
        setCounting(true);
        const uint64_t decodedStart = dorvex::CFfmpegVideoDecoder::FramesDecoded();
        const double guiStart = ThreadCpuUs();
        const double processStart = ProcessCpuUs();
        RunEvents(kSeconds * 1000);
        const double gui = ThreadCpuUs() - guiStart;
        const double others = ProcessCpuUs() - processStart - gui;
        const uint64_t decoded = dorvex::CFfmpegVideoDecoder::FramesDecoded() - decodedStart;
        setCounting(false);
        const double frames = counter.received ? static_cast<double>(counter.received) : 1.0;
        double painted = 1.0;
        for (auto& c : counters) painted = std::min(painted, c->received ? c->painted / double(c->received) : 0.0);
        state.counters["received"] = static_cast<double>(counter.received);
        state.counters["expected"] = static_cast<double>(cameras) * kFps * kSeconds;
        state.counters["painted_ratio"] = painted;
        state.counters["gui_us/frame"] = gui / frames;
        state.counters["decode_us/frame"] = others / frames;
        state.counters["gui/decode"] = others > 0 ? gui / others : 0.0;
        state.counters["decodes/frame"] = static_cast<double>(decoded) / frames;
        if (cameras == 16 && monitors == 0) mainOnlyGuiUs = gui / frames;
        if (cameras == 16 && mainOnlyGuiUs > 0) state.counters["gui_vs_main"] = gui / frames / mainOnlyGuiUs;
    }

    window->QuitMainWindow(false);
    RunEvents(1000);
    simulator.terminate();
    simulator.waitForFinished(5000);
}

void BM_MainLive16D1(benchmark::State& state) { RunScenario(state, 16, 7, 704, 480); }
void BM_MainLive64Cif(benchmark::State& state) { RunScenario(state, 64, 12, 352, 240); }
// After BM_MainLive16D1, whose GUI time they are measured against.
void BM_MainLive16D1Monitors(benchmark::State& state) {
    RunScenario(state, 16, 7, 704, 480, static_cast<int>(state.range(0)));
}

// The process (and the simulator it starts) on the first `count` cores it
// may use.
void KeepToCores(int count) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &chosen);
        ++taken;
    }
    sched_setaffinity(0, sizeof chosen, &chosen);
}

// Settings and keys of the run in a folder of its own, never the user's.
void UseThrowAwayFolders() {
    static QTemporaryDir home;
    for (const char* sub : {"home", "config", "data", "runtime"}) QDir(home.path()).mkpath(sub);
    QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
    setenv("HOME", home.filePath("home").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.filePath("runtime").toLocal8Bit().constData(), 1);
}

}  // namespace

BENCHMARK(BM_MainLive16D1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MainLive64Cif)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MainLive16D1Monitors)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    velmora::bench::RunUnderXvfbWithoutDisplay(argc, argv, "5760x1080x24");
    const char* cores = std::getenv("VELMORA_BENCH_CORES");
    KeepToCores(cores ? std::atoi(cores) : 2);
    UseThrowAwayFolders();
    QApplication app(argc, argv);
    cmsmain::RegisterAlarmServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nGoals: painted_ratio >= 0.95 for BM_MainLive16D1 and each grid of BM_MainLive16D1Monitors on two "
                "cores; gui/decode <= 0.5; decodes/frame 1.0; gui_vs_main <= 3.3 with two monitor windows.\n");
    benchmark::Shutdown();
    return 0;
}
