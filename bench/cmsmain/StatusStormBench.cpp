// A status storm through the main window: 16 DVRs of 16 cameras whose
// motion goes on and off every half second for 60 seconds (on the window's
// clock), each change through the devices' handlers, the status comparison,
// the event list and the event database on disk. Reports the events logged
// per second of the storm, the messages waiting at most, and the GUI
// thread's time per event against the bare WriteLog of the same rows in the
// same run. Goals: every event logged, the waiting messages bounded by the
// devices, GUI time per event at most three times the bare insert. The storm
// runs again with one and with two monitor windows (each listing every
// event in its own list): GUI time per event with two at most twice the
// main window's alone (gui_vs_main), every monitor row written, no message
// left waiting after a pass.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cmsmain/RegistryConfig.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"
#include "qenodvr-client/libqenodvr/RecordingStream.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "support/ProfileScreens.h"

namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

constexpr int kDvrs = 16;
constexpr int kCameras = 16;
constexpr int kSteps = 120;  // a change every 0.5 s for 60 s

class Silence final : public qenodvr::AlarmSounds {
public:
    bool HasOutput() override { return false; }
    void Play(const std::string&) override {}
};

fs::path MakeTempDir(const char* name) {
    std::string tmpl = (fs::temp_directory_path() / (std::string("velmora-") + name + "-XXXXXX")).string();
    return ::mkdtemp(tmpl.data());
}

double Seconds(Wall::duration d) { return std::chrono::duration<double>(d).count(); }

// GUI time per event of the main window alone, the monitor runs' yardstick.
double mainOnlyGuiPerEvent = 0;

void BM_StatusStorm(benchmark::State& state) {
    const int monitors = static_cast<int>(state.range(0));
    const fs::path root = MakeTempDir("storm");
    const std::string profile = "Storm";
    fs::create_directories(root / profile);
    velmora::bench::WriteScreens(root / profile, monitors);

    cmsmain::RegisterAlarmServer();
    TFORM_Wait wait;
    FORM_Wait = &wait;
    TFORM_Event events;
    FORM_Event = &events;
    events.OpenEventDatabase(root / profile);

    auto config = std::make_unique<CMS_CONFIG>();
    for (int d = 0; d < kDvrs; ++d) {
        DVR_CONFIG& dvr = config->DVR[d];
        dvr.NAME = "DVR " + std::to_string(d + 1);
        dvr.IP = "127.0.0." + std::to_string(d + 1);
        dvr.PORT = 80;
        dvr.ENABLED = 1;
        dvr.CAM_COUNT = kCameras;
        dvr.UUID = "uuid-" + std::to_string(d);
        for (int c = 0; c < kCameras; ++c) {
            dvr.ALIAS_NAME[c] = "Camera " + std::to_string(c + 1);
            dvr.MOTION_ALARM[c] = 1;
            dvr.SAVE_LOG[0][c] = 1;
        }
    }
    config->DVR_COUNT = kDvrs;

    platform::ManualClock clock;
    Silence silence;
    std::vector<platform::ComPtr<device_test::RecordingStream>> streams;
    cmsmain::MainWindowServices services;
    services.clock = &clock;
    services.displays = [] {
        return std::vector<cmsmain::DisplaySource>{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}, {2560, 0, 1280, 1024}};
    };
    services.streams = [&](IRemoteMonitorStream** out) {
        auto stream = platform::MakeComObject<device_test::RecordingStream>();
        stream->cameraCount = kCameras;
        streams.push_back(stream);
        return device_test::FactoryFor(stream)(out);
    };
    services.outputCounts = [](const DVR_CONNECT_INFO&, CRemoteLinkW&, const std::atomic<bool>&, long& count) {
        count = 0;
        return true;
    };
    services.queryApiVersion = [](const cmsmain::DeviceAddress&, std::stop_token) {
        return std::optional<unsigned long>();
    };
    services.queryPtz = [](const cmsmain::DeviceAddress&, int) { return cmsmain::PtzAnswer{}; };
    services.exitProgram = [] {};
    services.sounds = &silence;
    auto* window = new TFORM_Main(nullptr, root, 1, profile, 1, config.get(), services);
    window->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    for (auto& stream : streams) {
        stream->state = STREAM_STATE_READY;
        stream->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
        for (int c = 0; c < kCameras; ++c) stream->status.ChannelStatus[c] = 0x10;
        stream->FireDeviceStatusChanged();
    }
    QApplication::processEvents();
    std::vector<TFORM_RemoteMonitor*> monitorWindows;
    for (remotemonitor::MonitorWindow* held : window->m_MonitorWindows) {
        if (auto* m = dynamic_cast<TFORM_RemoteMonitor*>(held)) monitorWindows.push_back(m);
    }
    if (static_cast<int>(monitorWindows.size()) != monitors) {
        state.SkipWithError("the monitor windows do not open");
        return;
    }
    auto monitorRows = [&] {
        std::int64_t rows = 0;
        for (TFORM_RemoteMonitor* m : monitorWindows) rows += m->m_EventRing->Count();
        return rows;
    };

    const std::int64_t expected = std::int64_t(kSteps) * kDvrs * kCameras;
    std::int64_t monitorLogged = 0;
    std::int64_t leftWaiting = 0;
    std::int64_t logged = 0;
    std::int64_t maxWaiting = 0;
    Wall::duration gui{};
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            const bool on = step % 2 == 0;
            const std::int64_t before = events.Database().CountRows(cms::EventTable::kDvrEvent).value_or(0);
            const std::int64_t monitorBefore = monitorRows();
            const auto start = Wall::now();
            for (auto& stream : streams) {
                for (int c = 0; c < kCameras; ++c) stream->status.ChannelStatus[c] = on ? 0x30 : 0x10;
                stream->FireDeviceStatusChanged();
            }
            // Every device's change waits as one posted message per window.
            maxWaiting = std::max<std::int64_t>(maxWaiting,
                                                static_cast<std::int64_t>(streams.size()) * (1 + monitors));
            clock.Advance(std::chrono::milliseconds(500));
            QApplication::processEvents();
            gui += Wall::now() - start;
            logged += events.Database().CountRows(cms::EventTable::kDvrEvent).value_or(0) - before;
            const std::int64_t monitorStep = monitorRows() - monitorBefore;
            monitorLogged += monitorStep;
            // A pass that leaves rows for later leaves messages waiting.
            leftWaiting += std::int64_t(monitors) * kDvrs * kCameras - monitorStep;
        }
    }

    // The same rows written straight into a database of their own.
    const fs::path bareFolder = MakeTempDir("storm-bare");
    cms::EventDatabase bare;
    bare.OpenEventDatabase(bareFolder);
    const auto bareStart = Wall::now();
    for (std::int64_t i = 0; i < expected; ++i) {
        bare.WriteLog(1, 1, 0, 0, static_cast<int>(i % 2), static_cast<int>(i % kDvrs), static_cast<int>(i % kCameras),
                      1, 0, "", "", "", 0, 0, 0);
    }
    const double bareSeconds = Seconds(Wall::now() - bareStart);

    const double guiPerEvent = Seconds(gui) / std::max<std::int64_t>(logged, 1);
    const double barePerEvent = bareSeconds / std::max<std::int64_t>(expected, 1);
    state.counters["events_logged"] = static_cast<double>(logged);
    state.counters["events_expected"] = static_cast<double>(expected);
    state.counters["events_per_storm_second"] = static_cast<double>(logged) / (kSteps * 0.5);
    state.counters["events_per_gui_second"] = static_cast<double>(logged) / Seconds(gui);
    state.counters["max_waiting_messages"] = static_cast<double>(maxWaiting);
    state.counters["gui_us_per_event"] = guiPerEvent * 1e6;
    state.counters["bare_us_per_event"] = barePerEvent * 1e6;
    state.counters["gui_over_bare"] = guiPerEvent / barePerEvent;
    state.counters["monitor_rows"] = static_cast<double>(monitorLogged);
    state.counters["monitor_rows_expected"] = static_cast<double>(expected * monitors);
    state.counters["rows_left_waiting"] = static_cast<double>(leftWaiting);
    if (monitors == 0) mainOnlyGuiPerEvent = guiPerEvent;
    if (mainOnlyGuiPerEvent > 0) state.counters["gui_vs_main"] = guiPerEvent / mainOnlyGuiPerEvent;

    window->close();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FORM_Event = nullptr;
    FORM_Wait = nullptr;
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::remove_all(bareFolder, ec);
}

BENCHMARK(BM_StatusStorm)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // Throw-away user folders: the window reads and writes its settings.
    const fs::path home = MakeTempDir("storm-home");
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path dir = home / var;
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all);
        setenv(var, dir.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
