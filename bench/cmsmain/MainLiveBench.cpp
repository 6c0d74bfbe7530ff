// velmora's main window showing live video of a simulated DVR at 25 frames
// per second: 16 cameras of 704x480 in the 16-window layout, and 64 of
// 352x240 in the 64-window one. The window, its device and tovik's stream run
// in this process on a real X server; the DVR is the simulator program.
//
// Figures:
//   painted_ratio   received frames that reached the screen (a frame that is
//                   replaced before its window was repainted is lost)
//   gui_us/frame    GUI-thread CPU per received frame (the window's handler,
//                   the view's copy and paint, the presentation)
//   decode_us/frame CPU of the other threads per frame in the same run: the
//                   stream's reading, decoding, conversion and scaling
//   gui/decode      the GUI thread's share against decoding (goal <= 0.5)
//
// The process and the simulator run on two cores (VELMORA_BENCH_CORES sets
// another count), as the CI machine has. Without a display the program runs
// itself again under xvfb-run. Settings and profile live in a throw-away
// folder.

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
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "controls/TImageBtn.h"
#include "libcms/config/CmsConfig.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/MultiChannelView.h"

namespace {

constexpr int kFps = 25;
constexpr int kWarmUpSeconds = 4;
constexpr int kSeconds = 10;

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

// Hands each picture a device announces to the counter (cameras sit in
// the windows of their own number).
struct Receiver {
    velmora::bench::PaintCounter* counter;
    bool Received(CDvrDevice*, int32_t camera) {
        counter->Received(camera);
        return false;
    }
};

void RunScenario(benchmark::State& state, int cameras, int split, int width, int height) {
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
    std::filesystem::create_directories(folder.filePath("root/Bench").toStdString());

    cmsmain::MainWindowServices services;
    services.displays = [] { return std::vector<cmsmain::DisplaySource>{{0, 0, 1920, 1080}}; };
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

    velmora::bench::PaintCounter counter(view, cameras);
    counter.counting = false;
    Receiver receiver{&counter};
    window->m_DvrDevices[0]->AddReceivedImageHandler(qenodvr::Bind(&receiver, &Receiver::Received));
    // The simulator encodes each camera's picture loop when it first plays
    // it: measuring starts once the pictures come at their rate.
    RunEvents(kWarmUpSeconds * 1000);
    for (int second = 0; second < 60; ++second) {
        counter.Reset();
        counter.counting = true;
        RunEvents(1000);
        counter.counting = false;
        if (counter.received >= cameras * kFps * 9 / 10) break;
    }
    counter.Reset();

    for (auto _ : state) {
        counter.counting = true;
        const double guiStart = ThreadCpuUs();
        const double processStart = ProcessCpuUs();
        RunEvents(kSeconds * 1000);
        const double gui = ThreadCpuUs() - guiStart;
        const double others = ProcessCpuUs() - processStart - gui;
        counter.counting = false;
        const double frames = counter.received ? static_cast<double>(counter.received) : 1.0;
        state.counters["received"] = static_cast<double>(counter.received);
        state.counters["expected"] = static_cast<double>(cameras) * kFps * kSeconds;
        state.counters["painted_ratio"] = counter.received ? counter.painted / frames : 0.0;
        state.counters["gui_us/frame"] = gui / frames;
        state.counters["decode_us/frame"] = others / frames;
        state.counters["gui/decode"] = others > 0 ? gui / others : 0.0;
    }

    window->QuitMainWindow(false);
    RunEvents(1000);
    simulator.terminate();
    simulator.waitForFinished(5000);
}

void BM_MainLive16D1(benchmark::State& state) { RunScenario(state, 16, 7, 704, 480); }
void BM_MainLive64Cif(benchmark::State& state) { RunScenario(state, 64, 12, 352, 240); }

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

int main(int argc, char** argv) {
    velmora::bench::RunUnderXvfbWithoutDisplay(argc, argv);
    const char* cores = std::getenv("VELMORA_BENCH_CORES");
    KeepToCores(cores ? std::atoi(cores) : 2);
    UseThrowAwayFolders();
    QApplication app(argc, argv);
    cmsmain::RegisterAlarmServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nGoals: painted_ratio >= 0.95 for BM_MainLive16D1 on two cores; gui/decode <= 0.5.\n");
    benchmark::Shutdown();
    return 0;
}
