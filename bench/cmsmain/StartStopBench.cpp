// velmora's main window from the login to moving pictures, and its close,
// with DVRs that never answer beside a healthy one; then a large fleet of
// healthy DVRs. The window, tovik's streams and the simulated DVRs run in
// this process on loopback, with the system clock: what is measured is
// what an operator waits for.
//
// Figures (seconds):
//   first_camera  login to the first window of the healthy DVR whose
//                 picture advances
//   wall          login to every window of the view advancing
//   close         the quit without its question to the window's end; the
//                 silent DVRs are woken once the wall moves, let connect,
//                 and silenced again (requests held, data flows stalled),
//                 as DVRs that stop answering in service: each would hold
//                 its stop for the closing limits
//   close_limit   one device's closing limits (control and data flow),
//                 the yardstick of the close
// Goals: first_camera at most 1.5 x the run with no silent DVR, at every
// count; close at most 1.1 x close_limit at every count; with 64 DVRs of 16
// cameras, wall and close at most 1.5 x the one-DVR run's.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/VelmoraXml.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "tovik/live/CCrmRequest.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/MultiChannelView.h"

namespace {

constexpr int kFps = 10;
// The 16-window layout's split code.
constexpr int kSplit16 = 7;
constexpr int kLimitMs = 120000;

// The yardsticks, from the runs they are measured against.
double g_firstCameraAlone = 0;
double g_wallOneDvr = 0;
double g_closeOneDvr = 0;

void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Seconds until `done`, or nullopt past the limit.
std::optional<double> SecondsUntil(const QElapsedTimer& since, const std::function<bool()>& done) {
    while (!done()) {
        if (since.elapsed() > kLimitMs) return std::nullopt;
        RunEvents(10);
    }
    return since.nsecsElapsed() / 1e9;
}

std::optional<int> Counter(const tovik::view::MultiChannelView& view, int window) {
    const CChannelCanvas& c = view.Canvas(window);
    if (c.windowState != STATUS_PLAY || c.cameraStatus != CAMERA_STATUS_NORMAL || c.bitmap.isNull()) {
        return std::nullopt;
    }
    const QImage grey = c.bitmap.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(352, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    dvrsim::FrameMarks marks;
    if (!dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) {
        return std::nullopt;
    }
    return marks.counter;
}

// Which of the windows have shown two different pictures of their camera.
struct Movement {
    explicit Movement(int windows) : first(windows) {}
    int Update(const tovik::view::MultiChannelView& view) {
        int moving = 0;
        for (std::size_t w = 0; w < first.size(); ++w) {
            const std::optional<int> now = Counter(view, static_cast<int>(w));
            if (now && !first[w]) first[w] = now;
            if (now && first[w] && *now != *first[w]) ++moving;
        }
        return moving;
    }
    std::vector<std::optional<int>> first;
};

// The healthy DVRs first (each on 127.0.0.(i + 1), all on one port), then
// the silent ones, whose every request is held from the start.
struct Fleet {
    Fleet(int healthy, int cameras, int silent) {
        int port = 0;
        for (int i = 0; i < healthy + silent; ++i) {
            dvrsim::DeviceState state;
            state.channels = cameras;
            state.apiVersion = "7.43";
            state.live.frameRate = kFps;
            auto dvr = std::make_unique<dvrsim::DvrServer>(state, port, "127.0.0." + std::to_string(i + 1));
            if (!dvr->Start()) return;
            port = dvr->Port();
            for (int c = 0; c < cameras; ++c) dvr->Live().SetStatusWord(c, CHANNEL_SIGNAL_ENABLEFLAG);
            dvrs.push_back(std::move(dvr));
            if (i >= healthy) Silence(dvrs.size() - 1);
        }
        started = true;
    }
    void Silence(std::size_t i) {
        dvrsim::Fault hold;
        hold.hold = true;
        dvrs[i]->AddFault(hold);
        dvrs[i]->Live().StallFlows(true);
    }
    void Wake(std::size_t i) {
        dvrs[i]->ClearFaults();
        dvrs[i]->Release();
        dvrs[i]->Live().StallFlows(false);
    }
    ~Fleet() {
        for (std::size_t i = 0; i < dvrs.size(); ++i) {
            Wake(i);
            dvrs[i]->Stop();
        }
    }
    bool started = false;
    std::vector<std::unique_ptr<dvrsim::DvrServer>> dvrs;
};

struct Figures {
    double first = 0;
    double wall = 0;
    double close = 0;
    bool forced = false;
};

// One login, its moving pictures and its close.
std::optional<Figures> Measure(Fleet& fleet, int healthy, CMS_CONFIG* profile, const QTemporaryDir& folder,
                               int shown) {
    Figures figures;
    cmsmain::MainWindowServices services;
    services.displays = [] { return std::vector<cmsmain::DisplaySource>{{0, 0, 1920, 1080}}; };
    services.streams = [](IRemoteMonitorStream** out) {
        auto stream = platform::MakeComObject<RemoteMonitorStream>();
        if (!stream) return E_FAIL;
        *out = stream.detach();
        return S_OK;
    };
    services.exitProgram = [&figures] { figures.forced = true; };

    QElapsedTimer login;
    login.start();
    QPointer<TFORM_Main> window =
        new TFORM_Main(nullptr, folder.filePath("root").toStdString(), 1, "Bench", 1, profile, services);
    window->m_StartViewPending = true;
    window->show();
    auto* view = qobject_cast<tovik::view::MultiChannelView*>(window->VCL_MonitorWidget);
    Movement movement(shown);
    const std::optional<double> first = SecondsUntil(login, [&] { return movement.Update(*view) > 0; });
    const std::optional<double> wall = SecondsUntil(login, [&] { return movement.Update(*view) == shown; });

    // The silent DVRs connect, then stop answering.
    QElapsedTimer connecting;
    connecting.start();
    for (std::size_t i = static_cast<std::size_t>(healthy); i < fleet.dvrs.size(); ++i) fleet.Wake(i);
    const bool connected = SecondsUntil(connecting, [&] {
                               for (const auto& dvr : fleet.dvrs) {
                                   if (dvr->Live().OpenFlowCount() == 0) return false;
                               }
                               return true;
                           }).has_value();
    for (std::size_t i = static_cast<std::size_t>(healthy); i < fleet.dvrs.size(); ++i) fleet.Silence(i);

    QElapsedTimer closing;
    closing.start();
    window->QuitMainWindow(false);
    const std::optional<double> close = SecondsUntil(closing, [&] { return window.isNull(); });
    if (window) delete window.data();
    if (!first || !wall || !connected || !close) return std::nullopt;
    figures.first = *first;
    figures.wall = *wall;
    figures.close = *close;
    RunEvents(200);
    return figures;
}

// Logs in to a profile of the fleet whose default view is the first DVR's
// cameras in the 16-window layout, waits for the pictures, and quits.
void RunStartStop(benchmark::State& state, int healthy, int cameras, int silent, bool warmUp = false) {
    Fleet fleet(healthy, cameras, silent);
    if (!fleet.started) {
        state.SkipWithError("the simulated DVRs do not start");
        return;
    }
    QTemporaryDir folder;
    auto profile = std::make_unique<CMS_CONFIG>();
    for (std::size_t i = 0; i < fleet.dvrs.size(); ++i) {
        DVR_CONFIG& dvr = profile->DVR[i];
        dvr.NAME = "DVR " + std::to_string(i + 1);
        dvr.IP = fleet.dvrs[i]->Address();
        dvr.PORT = fleet.dvrs[i]->Port();
        dvr.USER_NAME = "admin";
        dvr.USER_PASSWD = "admin";
        dvr.ENABLED = 1;
        dvr.UUID = "bench-" + std::to_string(i);
        dvr.NETWORK = 5;
        dvr.CAM_COUNT = cameras;
    }
    profile->DVR_COUNT = static_cast<int>(fleet.dvrs.size());
    const std::filesystem::path profileFolder = folder.filePath("root/Bench").toStdString();
    std::filesystem::create_directories(profileFolder);
    const int shown = std::min(cameras, 16);
    POS_SET_DATA wall = qenodvr::EmptyView("Wall");
    wall.SPLIT_MODE = kSplit16;
    for (int c = 0; c < shown; ++c) wall.POS[c] = {fleet.dvrs[0]->Address(), c};
    CMS_CONFIG_SET views;
    views.CONFIG_DATA.MONITOR_LIST = {{"CMS Main", 1, cms::kScreenMain, {qenodvr::EmptyView("[Last]"), wall}}};
    views.CONFIG_DATA.DEF_POS = wall.NAME;
    SaveConfigSetToXml((profileFolder / "Velmora.xml").string(), &views);

    for (auto _ : state) {
        const std::optional<Figures> f = Measure(fleet, healthy, profile.get(), folder, shown);
        if (!f) {
            state.SkipWithError("no moving picture, or no end, within the limit");
            return;
        }
        const double limit = 2 * std::chrono::duration<double>(CCrmRequest::kClosingRequestLimit).count();
        state.counters["first_camera"] = f->first;
        state.counters["wall"] = f->wall;
        state.counters["close"] = f->close;
        state.counters["close_limit"] = limit;
        state.counters["close/limit"] = f->close / limit;
        state.counters["watchdog"] = f->forced ? 1 : 0;
        if (warmUp) continue;
        if (healthy == 1 && silent == 0) {
            g_firstCameraAlone = f->first;
            g_wallOneDvr = f->wall;
            g_closeOneDvr = f->close;
        } else if (silent > 0 && g_firstCameraAlone > 0) {
            state.counters["first/alone"] = f->first / g_firstCameraAlone;
        } else if (healthy > 1 && g_wallOneDvr > 0) {
            state.counters["wall/one_dvr"] = f->wall / g_wallOneDvr;
            state.counters["close/one_dvr"] = f->close / g_closeOneDvr;
        }
    }
}

// The process's first login loads what every later one finds loaded: it is
// no yardstick.
void BM_StartStopWarmUp(benchmark::State& state) { RunStartStop(state, 1, 16, 0, true); }
void BM_StartStopSilent(benchmark::State& state) { RunStartStop(state, 1, 16, static_cast<int>(state.range(0))); }
void BM_StartStopFleet(benchmark::State& state) { RunStartStop(state, static_cast<int>(state.range(0)), 16, 0); }

// Settings, keys and logs of the run in a folder of its own, never the
// user's.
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

BENCHMARK(BM_StartStopWarmUp)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// The run with no silent DVR first: the others are measured against it.
BENCHMARK(BM_StartStopSilent)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kSecond);
BENCHMARK(BM_StartStopFleet)->Arg(64)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    UseThrowAwayFolders();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    cmsmain::RegisterAlarmServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nGoals: first/alone <= 1.5 at every count of silent DVRs; close/limit <= 1.1 at every count; "
                "with 64 DVRs x 16 cameras wall/one_dvr <= 1.5 and close/one_dvr <= 1.5 (BM_StartStopSilent/0 is "
                "the one-DVR run).\n");
    benchmark::Shutdown();
    return 0;
}
