// velmora-sample-profile [--simulator FILE] [--name NAME] [--monitor-screen] [--events-to-zoom]
//                        [--tour] [--backup DIR --fennick PROGRAM]
//
// For a user without any profile: writes one profile (default "Sample") of
// the DVRs a simulator configuration file serves (default
// tools/dvrsim/sample.json), opened by auto-login with full rights, whose
// default view shows the first DVR's cameras in the 16-window layout. With
// --monitor-screen the profile also has a monitor screen "Monitor" on the
// second display, whose default view shows the last DVR's cameras and the
// first DVR's first camera in the 9-window layout; with --events-to-zoom
// that view puts the monitor window into automatic events-to-zoom. With
// --tour the main screen's views have a tour for each of the 16 windows
// (the window's camera of the first two DVRs in turn). The
// profile's password is random and printed once; auto-login never asks for
// it. With --backup every DVR's cameras are backed up into DIR and fennick
// (PROGRAM) opens the profile by itself: the auto-login item in the root
// event database and fennick's start entry. A user who has profiles keeps
// them untouched.
#include <QCoreApplication>
#include <QUuid>

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "Config.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "platform/Autostart.h"
#include "libcms/profiles/ProfileEditing.h"
#include "libcms/profiles/ProfileList.h"
#include "platform/AppPaths.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"

namespace {

constexpr int kViewSplit = 7;  // 16 windows
constexpr int kViewWindows = 16;
constexpr int kMonitorSplit = 4;  // 9 windows
constexpr int kMonitorWindows = 9;
constexpr int kAutoEventsToZoom = 99;

int Fail(const std::string& what) {
    std::fprintf(stderr, "velmora-sample-profile: %s\n", what.c_str());
    return 1;
}

// A password nobody has to type: auto-login opens the profile.
std::string RandomPassword() {
    static const char kLetters[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    std::string out;
    for (unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string simulator = "tools/dvrsim/sample.json";
    std::string name = "Sample";
    bool monitorScreen = false;
    bool eventsToZoom = false;
    bool tour = false;
    std::string backupDir;
    std::string fennick;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--simulator" && i + 1 < argc) {
            simulator = argv[++i];
        } else if (arg == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (arg == "--monitor-screen") {
            monitorScreen = true;
        } else if (arg == "--events-to-zoom") {
            eventsToZoom = true;
        } else if (arg == "--tour") {
            tour = true;
        } else if (arg == "--backup" && i + 1 < argc) {
            backupDir = argv[++i];
        } else if (arg == "--fennick" && i + 1 < argc) {
            fennick = argv[++i];
        } else {
            std::fprintf(stderr, "usage: velmora-sample-profile [--simulator FILE] [--name NAME] [--monitor-screen] [--events-to-zoom] [--tour] [--backup DIR --fennick PROGRAM]\n");
            return 2;
        }
    }

    dvrsim::FleetConfig fleet;
    std::string error;
    if (!dvrsim::LoadFleetConfig(simulator, fleet, &error)) return Fail(error);

    cms::ProfileList list;
    const cms::ProfileList::LoadResult loaded = list.Load();
    if (list.RootFolder().empty()) return Fail("the user's data folder cannot be found");
    if (!loaded.profiles.empty() || !loaded.refused.empty()) {
        std::printf("This user has profiles already; nothing was written.\n");
        return 0;
    }

    const std::string password = RandomPassword();
    if (password.empty()) return Fail("no random password could be made");
    auto config = std::make_unique<CMS_CONFIG>();
    const cms::ProfileChange made = cms::CreateProfile(list, name, password, password, *config);
    if (!made.ok()) return Fail("the profile cannot be made: " + made.detail + made.error.Message());

    // The DVRs, as the DVR setup would enter them.
    const int count = std::min<int>(static_cast<int>(fleet.dvrs.size()), MAX_SERVERS);
    for (int d = 0; d < count; ++d) {
        const dvrsim::DvrConfig& sim = fleet.dvrs[d];
        DVR_CONFIG& slot = config->DVR[d];
        slot.NAME = sim.state.name;
        slot.IP = sim.address;
        slot.PORT = sim.port;
        slot.USER_NAME = sim.state.user;
        slot.USER_PASSWD = sim.state.password;
        slot.ENABLED = 1;
        slot.ENABLED_ALIAS = 1;
        slot.NETWORK = 5;
        slot.QUALITY = 1;
        slot.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        slot.CAM_COUNT = std::min(sim.state.channels, static_cast<int>(cms::kMaxChannels));
        for (int c = 0; c < slot.CAM_COUNT; ++c) {
            const std::string camera = c < static_cast<int>(sim.state.cameras.size()) ? sim.state.cameras[c].name : "";
            slot.ALIAS_NAME[c] = camera.empty() ? sim.state.name + " " + std::to_string(c + 1) : camera;
            // Events-to-zoom calls up cameras whose motion detection is on.
            if (eventsToZoom) slot.MOTION_ALARM[c] = 1;
        }
    }
    config->DVR_COUNT = count;
    if (!backupDir.empty()) {
        for (int d = 0; d < count; ++d) {
            REMOTE_BACKUP_SCHEDULE& backup = config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
            backup.BACKUP_ENABLE = "1";
            backup.DIR = backupDir;
            backup.BACKUP_CAM = std::string(static_cast<std::size_t>(config->DVR[d].CAM_COUNT), '1');
        }
    }
    const std::filesystem::path folder = list.RootFolder() / name;
    if (!SaveDataToXml((folder / "server.xml").string(), config.get())) return Fail("server.xml cannot be written");

    // The main screen with its "[Last]" view and the default view.
    CMS_CONFIG_SET views;
    USER_MONITOR_DATA screen;
    screen.NAME = "CMS Main";
    screen.SCREEN_ID = 1;
    screen.TYPE = cms::kScreenMain;
    POS_SET_DATA last = qenodvr::EmptyView("[Last]");
    last.SPLIT_MODE = 12;
    POS_SET_DATA first = qenodvr::EmptyView(count > 0 ? fleet.dvrs[0].state.name : "First");
    first.SPLIT_MODE = kViewSplit;
    for (int w = 0; w < kViewWindows && count > 0 && w < config->DVR[0].CAM_COUNT; ++w) {
        first.POS[w] = {config->DVR[0].IP, w};
    }
    if (tour) {
        // A tour for each of the 16 windows: the same camera of the first
        // two DVRs in turn, at the shortest dwell the tour set-up takes.
        for (POS_SET_DATA* view : {&last, &first}) {
            for (int g = 0; g < cms::kSeqGroups; ++g) {
                for (int d = 0; d < std::min(count, 2); ++d) {
                    if (g < config->DVR[d].CAM_COUNT) {
                        view->SEQUENCER_GROUP[static_cast<std::size_t>(g)][static_cast<std::size_t>(d)] = {
                            config->DVR[d].IP, g, qenodvr::sequencer::kMinDwell};
                    }
                }
            }
        }
    }
    screen.POS_SET_LIST = {last, first};
    views.CONFIG_DATA.MONITOR_LIST.push_back(screen);
    if (monitorScreen && count > 0) {
        // The same view's layout on the second display: the last DVR's
        // cameras, then one camera the main screen shows too.
        USER_MONITOR_DATA wall;
        wall.NAME = "Monitor";
        wall.SCREEN_ID = 2;
        wall.TYPE = cms::kScreenMonitor;
        POS_SET_DATA wallFirst = qenodvr::EmptyView(first.NAME);
        wallFirst.SPLIT_MODE = kMonitorSplit;
        const DVR_CONFIG& lastDvr = config->DVR[count - 1];
        int w = 0;
        for (; w < kMonitorWindows - 1 && w < lastDvr.CAM_COUNT; ++w) wallFirst.POS[w] = {lastDvr.IP, w};
        wallFirst.POS[w] = {config->DVR[0].IP, 0};
        if (eventsToZoom) wallFirst.ZOOM_MODE = kAutoEventsToZoom;
        wall.POS_SET_LIST = {last, wallFirst};
        views.CONFIG_DATA.MONITOR_LIST.push_back(wall);
    }
    views.CONFIG_DATA.DEF_POS = first.NAME;
    if (SaveConfigSetToXml((folder / "Velmora.xml").string(), &views) != cms::ConfigSetSave::Written) {
        return Fail("Velmora.xml cannot be written");
    }

    list.SaveAutologin(name, true, 1);
    if (!backupDir.empty()) {
        // fennick opens its auto-login profile when its start entry starts it.
        cms::EventDatabase root;
        const cms::OpenOutcome opened = root.OpenEventDatabase(list.RootFolder());
        if (opened != cms::OpenOutcome::kCreated && opened != cms::OpenOutcome::kOpened) {
            return Fail("the root event database cannot be opened");
        }
        if (!root.SetBackupConfig("AutoLogin", name)) return Fail("the auto-login item cannot be written");
        if (!fennick.empty() && !platform::Autostart("Fennick").Write(fennick)) {
            return Fail("fennick's start entry cannot be written");
        }
        std::printf("Its DVRs are backed up into %s by fennick.\n", backupDir.c_str());
    }
    std::printf("Profile \"%s\" written to %s: %d DVRs, default view \"%s\", opened by auto-login.\n", name.c_str(),
                folder.string().c_str(), count, first.NAME.c_str());
    std::printf("Its password (needed only to log in by hand): %s\n", password.c_str());
    return 0;
}
