// Opens the environment setup (each tab), the rule wizard's pages, the
// multi-screen setup and a main window in automatic event-to-zoom over
// simulated DVRs in this process, and saves a picture of each into the
// folder given. Settings and profile live in a throw-away folder. With
// --dvr-setup it pictures the DVR setup window instead (DvrSetupPictures).
//   velmora-setup-pictures [--dvr-setup] <folder>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>
#include <filesystem>
#include <memory>

#include "DvrSetupPictures.h"
#include "Fleet.h"
#include "cmsmain/TFORM_AlarmEventMotionMonitor.h"
#include "cmsmain/TFORM_AlarmEventMotionToZoom.h"
#include "cmsmain/TFORM_AlarmRule.h"
#include "cmsmain/TFORM_CMSSetup.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_MultiScreenSetup.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/ComBase.h"
#include "tovik/live/stream/RemoteMonitorStream.h"

namespace fs = std::filesystem;

namespace {

// Set once in main before the first picture is taken; each Save in this file builds its path from
// it.
QString g_out;

// Handles the events already pending, such as those of a show() just before, then grabs the
// widget. It does not wait for anything still to come; callers that need that call Settle first.
void Save(QWidget& w, const QString& name) {
    QApplication::processEvents();
    const QString file = g_out + "/" + name + ".png";
    if (w.grab().save(file)) std::printf("saved %s\n", qPrintable(file));
}

// Keeps the event loop running for the whole time given, so timers and queued calls of the open
// window go on working. A plain sleep would freeze them.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

CMS_ALARM_EVENT Ev(int type, int source, int camera, const std::string& uuid) {
    CMS_ALARM_EVENT e;
    e.SOURCE_TYPE = type;
    e.SOURCE_ARG = source;
    e.ACTION_TYPE = 1;
    // For type 0 the source is also the target and the camera argument is ignored: Ev(0, 5, 0)
    // gives 5. Otherwise the camera counts: Ev(1, 0, 2) gives 2.
    e.ACTION_ARG = type == 0 ? source : camera;
    e.DURATION = 20;
    e.DVR_UUID = uuid;
    return e;
}

CMS_CONFIG_SET SampleSet() {
    CMS_CONFIG_SET set;
    USER_MONITOR_DATA main;
    main.NAME = "Main";
    main.SCREEN_ID = 1;
    USER_MONITOR_DATA lobby;
    lobby.NAME = "Lobby wall";
    lobby.TYPE = cms::kScreenMonitor;
    lobby.SCREEN_ID = 2;
    USER_MONITOR_DATA spare;
    spare.NAME = "Spare";
    spare.TYPE = cms::kScreenMonitor;
    // The spare monitor is listed without a SCREEN_ID of its own, so there are three monitors for
    // a SCREEN_COUNT of 2.
    set.CONFIG_DATA.MONITOR_LIST = {main, lobby, spare};
    set.CONFIG_DATA.SCREEN_COUNT = 2;
    CMS_ALARM_RULE doors;
    // The monitor named in a rule repeats a NAME from the list above, "Main" here and "Lobby wall"
    // in the second rule. Rename both together.
    doors.RULE_INFO = {1, "Doors", 1, "Main", 1};
    doors.INTERVAL = 10;
    // These UUIDs are the ones given to Dvr() in main and in AutoZoom. They must stay the same in
    // all three places for the events to belong to a listed DVR.
    doors.EVENT_LIST = {Ev(1, 0, 1, "{DVR-LOBBY}"), Ev(1, 0, 2, "{DVR-LOBBY}"), Ev(1, 3, 0, "{DVR-LOBBY}")};
    CMS_ALARM_RULE motion;
    motion.RULE_INFO = {2, "Yard motion", 0, "Lobby wall", 0};
    motion.INTERVAL = 5;
    motion.EVENT_LIST = {Ev(0, 2, 0, "{DVR-GATE}"), Ev(0, 5, 0, "{DVR-GATE}")};
    set.ALARM.RULE_LIST = {doors, motion};
    set.GSM_DATA.BAUDRATE = "9600";
    return set;
}

// Fills one slot with a DVR of eight cameras on this machine. The setup windows pass port 0, as no
// simulator runs yet; AutoZoom passes the port of a running one.
void Dvr(DVR_CONFIG& d, const char* name, const char* uuid, int port) {
    d.NAME = name;
    d.UUID = uuid;
    d.IP = "127.0.0.1";
    d.PORT = port;
    d.USER_NAME = "admin";
    d.USER_PASSWD = "admin";
    d.ENABLED = 1;
    d.CAM_COUNT = 8;
    d.DI_COUNT = 4;
    d.DO_COUNT = 4;
    // Automatic event-to-zoom calls up cameras whose motion detection is on, so it is set for
    // every camera.
    d.MOTION_ALARM.fill(1);
    for (int c = 0; c < 8; ++c) d.ALIAS_NAME[std::size_t(c)] = std::string(name) + " " + std::to_string(c + 1);
}

// Each window lives in a block of its own and is gone before the next one opens. They work on set
// and rule through pointers, so both are declared outside those blocks.
void SetupWindows(const fs::path& dir, const DVR_LIST& dvrs) {
    platform::SettingsStore store(dir / "settings.ini");
    CMS_CONFIG_SET set = SampleSet();
    {
        TFORM_CMSSetup setup(nullptr, &dvrs, &set, store);
        setup.show();
        // Indexed by tab position, hidden tabs included: skipping tab 3 still leaves "setup-rules"
        // for tab 4. A tab added or moved needs the same change here.
        const char* names[] = {"setup-general", "setup-alarm-audio", "setup-alarm-mode", "setup-sms", "setup-rules"};
        for (int i = 0; i < setup.PAGECONTROL_Setup->count(); ++i) {
            if (!setup.PAGECONTROL_Setup->isTabVisible(i)) continue;
            setup.PAGECONTROL_Setup->setCurrentIndex(i);
            Save(setup, names[i]);
        }
    }
    // A copy, shared by the wizard pages below: what they change in the rule does not reach set.
    CMS_ALARM_RULE rule = set.ALARM.RULE_LIST[0];
    {
        TFORM_AlarmRule page(nullptr, &rule);
        page.show();
        Save(page, "wizard-1-rule");
    }
    {
        TFORM_AlarmEventMotionToZoom page(nullptr, 0, &dvrs, &rule);
        page.show();
        Save(page, "wizard-2-events");
    }
    {
        TFORM_AlarmEventMotionMonitor page(nullptr, &set.CONFIG_DATA.MONITOR_LIST, &rule);
        page.show();
        Save(page, "wizard-3-monitor");
    }
    {
        TFORM_MultiScreenSetup screens(nullptr, {"None", "Screen 1", "Screen 2"}, &set.CONFIG_DATA);
        screens.show();
        Save(screens, "multi-screen-setup");
    }
}

void AutoZoom(const fs::path& dir) {
    dvrsim::FleetConfig fleetConfig;
    fleetConfig.adminPort = 0;
    for (const char* name : {"Lobby", "Gate"}) {
        dvrsim::DvrConfig dvr;
        dvr.state.name = name;
        dvr.state.channels = 8;
        fleetConfig.dvrs.push_back(dvr);
    }
    dvrsim::Fleet fleet;
    std::string error;
    // A simulator that fails to start costs only the main window's picture; those of the setup
    // windows are saved by then.
    if (!fleet.Start(fleetConfig, &error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return;
    }
    auto config = std::make_unique<CMS_CONFIG>();
    // The ports are asked of the running fleet, so Start has to come first. The slots follow the
    // order of the names in the loop above.
    Dvr(config->DVR[0], "Lobby", "{DVR-LOBBY}", fleet.Dvrs()[0]->Port());
    Dvr(config->DVR[1], "Gate", "{DVR-GATE}", fleet.Dvrs()[1]->Port());
    config->DVR_COUNT = 2;
    const std::string profile = "Head Office";
    fs::create_directories(dir / profile);
    CMS_CONFIG_SET set = SampleSet();
    // The main window is not handed this set, only the folder and the profile name, so the file
    // must be there before the window is made.
    SaveConfigSetToXml((dir / profile / "Velmora.xml").string(), &set);
    platform::SettingsStore store(dir / "settings.ini");

    cmsmain::RegisterAlarmServer();
    TFORM_Wait wait;
    // The global points at a local object, so it is cleared again before this function ends.
    FORM_Wait = &wait;
    cmsmain::MainWindowServices s;
    s.settings = &store;
    // One display of fixed size, the same as the window's below, keeps the picture independent of
    // the real screen.
    s.displays = [] { return std::vector<cmsmain::DisplaySource>{{0, 0, 1280, 1024}}; };
    s.streams = [](IRemoteMonitorStream** out) {
        auto stream = platform::MakeComObject<RemoteMonitorStream>();
        if (!stream) return E_FAIL;
        *out = stream.detach();
        return S_OK;
    };
    s.exitProgram = [] {};
    auto* window = new TFORM_Main(nullptr, dir, 1, profile, 1, config.get(), s);
    window->resize(1280, 1024);
    window->show();
    // Gives the window three seconds to start up and connect before automatic zoom is switched on.
    Settle(3000);
    window->Motion2Zoom_AutoClick();
    for (int k = 0; k < 7; ++k) {
        // Alternates between the two DVRs with a new camera each time: (0, 0), (1, 1), (0, 2) up
        // to (0, 6), all within the eight channels.
        window->ZoomCameraAuto(k % 2, k);
        Settle(300);
    }
    Settle(1500);
    Save(*window, "main-auto-event-zoom");
    window->QuitMainWindow(false);
    // Lets the events that closing has queued run while the simulators, the settings and the wait
    // window still exist.
    Settle(500);
    FORM_Wait = nullptr;
    fleet.Stop();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The option counts only with a folder after it. Given alone, "--dvr-setup" is itself taken as
    // the folder's name.
    const bool dvrSetup = argc > 2 && std::string(argv[1]) == "--dvr-setup";
    if (argc < 2 || (argc > 2 && !dvrSetup)) {
        std::fprintf(stderr, "usage: velmora-setup-pictures [--dvr-setup] <folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[argc - 1]);
    QDir().mkpath(g_out);
    if (dvrSetup) {
        DvrSetupPictures(g_out);
        return 0;
    }
    // The folder is deleted when this object goes, so it has to outlive both calls below, which
    // share one settings.ini in it.
    QTemporaryDir temp;
    const fs::path dir = temp.path().toStdString();
    auto dvrs = std::make_unique<DVR_LIST>();
    Dvr((*dvrs)[0], "Lobby", "{DVR-LOBBY}", 0);
    Dvr((*dvrs)[1], "Gate", "{DVR-GATE}", 0);
    SetupWindows(dir, *dvrs);
    AutoZoom(dir);
    return 0;
}
