// velmora on a real X server against three simulated DVRs: auto-login into a
// profile opens the main window, which connects every device; quitting ends
// the program through the normal shut-down.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "DvrServer.h"
#include "support/LateRelease.h"
#include "support/TempHome.h"
#include "support/XvfbSupport.h"
#include "cmsmain/RegistryConfig.h"
#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "libcms/profiles/LobbyCodes.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryKey.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfb_test::WaitFor;
using xvfb_test::XdoTool;
using xvfb_test::XServer;

namespace {

QString FindWindow(const QString& display, const QString& name) {
    return XdoTool(display, {"search", "--onlyvisible", "--name", "^" + name}).section('\n', 0, 0);
}

struct Fleet {
    Fleet() {
        for (int i = 0; i < 3; ++i) {
            dvrsim::DeviceState state;
            state.channels = 4;
            state.dido = {{1, 2}};
            dvrs.push_back(std::make_unique<dvrsim::DvrServer>(state));
            EXPECT_TRUE(dvrs.back()->Start());
            dvrs.back()->SetRequestLogger([this, i](const dvrsim::JournalEntry& e) {
                std::lock_guard<std::mutex> lock(mutex);
                if (e.status != 401) done.push_back(std::to_string(i) + " " + e.path);
            });
        }
    }
    // The servers' threads write into `done` until they stop: they go first.
    ~Fleet() { dvrs.clear(); }
    bool Saw(int dvr, const std::string& path) const {
        for (const auto& e : dvrs[dvr]->Requests(path)) {
            if (e.status != 401) return true;
        }
        return false;
    }
    std::vector<std::string> Answered(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const std::string& d : done) {
            if (d.ends_with(" " + path)) out.push_back(d);
        }
        return out;
    }

    std::vector<std::unique_ptr<dvrsim::DvrServer>> dvrs;
    std::mutex mutex;
    std::vector<std::string> done;
};

// A profile of three DVRs: the second without a name, the third disabled;
// it opens by itself at full rights.
fs::path WriteProfile(const Fleet& fleet) {
    const fs::path root = fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "Velmora" /
                          GetVersionFolderName();
    const fs::path folder = root / "Site";
    fs::create_directories(folder);
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    const char* names[] = {"Lobby", "", "Gate"};
    for (int i = 0; i < 3; ++i) {
        DVR_CONFIG& d = config->DVR[i];
        d.NAME = names[i];
        d.IP = "127.0.0.1";
        d.PORT = fleet.dvrs[i]->Port();
        d.USER_NAME = "admin";
        d.USER_PASSWD = "admin";
        d.UUID = "uuid-" + std::to_string(i);
        d.NETWORK = 5;
        d.QUALITY = 1;
        d.ENABLED = i == 2 ? 0 : 1;
        d.CAM_COUNT = 4;
    }
    config->DVR_COUNT = 3;
    EXPECT_TRUE(SaveDataToXml((folder / "server.xml").string(), config.get()));
    CMS_CONFIG_SET views;
    views.GSM_DATA.PHONE1 = "0911";
    views.GSM_DATA.PHONE2 = "0922";
    views.GSM_DATA.PHONE3 = "0933";
    views.GSM_DATA.COM_PORT = "COM1";
    views.GSM_DATA.BAUDRATE = "9600";
    views.GSM_DATA.DURATION = 30;
    views.CONFIG_DATA.MONITOR_LIST = {{"CMS Main", 1, cms::kScreenMain, {POS_SET_DATA{}}}};
    EXPECT_EQ(SaveConfigSetToXml((folder / "Velmora.xml").string(), &views), cms::ConfigSetSave::Written);
    EXPECT_TRUE(platform::WriteFileAtomic(
        root / "profiles.xml",
        "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"Site\"/><autologin profile=\"Site\" "
        "type=\"1\"/></EMAP>"));
    return root;
}

TEST(ProgramMainWindow, AutoLoginOpensTheMainWindowThatStartsEveryDeviceAndQuittingStopsThem) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    }
    Fleet fleet;
    const fs::path root = WriteProfile(fleet);
    {
        // A user's own settings, next to the missing ones.
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
        key.WriteInt("RetryTimes", 3);
        key.WriteString("EnableAlarmMotion", "N");
    }

    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    QProcess velmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    velmora.setProcessEnvironment(env);
    velmora.setProcessChannelMode(QProcess::ForwardedChannels);
    velmora.start(VELMORA_BIN, QStringList());
    ASSERT_TRUE(velmora.waitForStarted(30000));

    // The profile manager counts down, then the main window connects every
    // DVR of the profile, in profile order.
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < 3; ++i) {
            if (!fleet.Saw(i, "/qaxil/crm/dataflow/open")) return false;
        }
        return true;
    })) << "every device connects";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fleet.Saw(i, "/qaxil/crm/hello")) << i;
    // Each device reads its output count on a thread of its own, so the three
    // reads may be answered in any order, also after the flows opened; each
    // is read once.
    std::vector<std::string> counts;
    EXPECT_TRUE(WaitFor([&] { return (counts = fleet.Answered("/qaxil/info/productinfo.php")).size() >= 3; }));
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::string>{"0 /qaxil/info/productinfo.php", "1 /qaxil/info/productinfo.php",
                                                "2 /qaxil/info/productinfo.php"}));

    QString window;
    ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow(x.display(), "CMS Main")).isEmpty(); }));
    EXPECT_TRUE(XdoTool(x.display(), {"getwindowgeometry", window}).contains("Geometry: 1280x1024"))
        << "the main window fills the display";

    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
    EXPECT_EQ(key.ReadInt("RetryTimes"), 3) << "the user's value stays";
    EXPECT_EQ(key.ReadString("EnableAlarmMotion"), "N");
    EXPECT_EQ(key.ReadInt("HealthCheck"), 2) << "missing values get their default";
    EXPECT_EQ(key.ReadInt("ColorMotion"), 0x80FF);
    const std::string log = platform::ReadFileBytes(root / "Site" / "alarmserver.log").value_or("");
    EXPECT_NE(log.find("\tsetup\t0911\t0922\t0933\tCOM1\t9600\t30\n"), std::string::npos) << log;

    // Quit: the command bar's quit button (the last of its row), then Yes.
    XdoTool(x.display(), {"mousemove", "--sync", "984", "893", "click", "1"});
    ASSERT_TRUE(WaitFor([&] {
        const QString box = FindWindow(x.display(), "System Message");
        if (!box.isEmpty()) XdoTool(x.display(), {"windowfocus", "--sync", box, "key", "Return"});
        return velmora.waitForFinished(200);
    })) << "the program ends after the quit";
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(WaitFor([&] { return fleet.dvrs[i]->Live().OpenFlowCount() == 0; }, 30s)) << i;
    }

    // The lobby's "program close" row ends the session. The program closed
    // its log at the end, so the file alone holds that row.
    const fs::path copy = fs::path(velmora::test::MakeTempDir("copy"));
    fs::copy_file(root / "cmslog.mdb", copy / "cmslog.mdb");
    cms::EventDatabase db;
    ASSERT_EQ(db.OpenEventDatabase(copy, cms::OpenMode::kExistingOnly), cms::OpenOutcome::kOpened);
    bool closed = false;
    for (const cms::EventRow& row : db.LobbyRows()) closed |= row.param2 == cms::kLobbyProgramClose;
    EXPECT_TRUE(closed);
}

// DVRs that accept every connection and never answer: the main window is up
// and laid out at once, and a close ends the program well within the exit
// watchdog, by itself.
TEST(ProgramMainWindow, DvrsThatNeverAnswerNeitherDelayTheWindowNorTheClose) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    }
    Fleet fleet;
    for (auto& dvr : fleet.dvrs) {
        dvrsim::Fault hold;
        hold.hold = true;
        dvr->AddFault(hold);
    }
    const fs::path root = WriteProfile(fleet);

    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    QProcess velmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    velmora.setProcessEnvironment(env);
    velmora.setProcessChannelMode(QProcess::ForwardedChannels);
    velmora.start(VELMORA_BIN, QStringList());
    ASSERT_TRUE(velmora.waitForStarted(30000));

    // The moment the profile manager hands over to the main window.
    auto entered = [&] {
        cms::EventDatabase db;
        if (db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return false;
        for (const cms::EventRow& row : db.LobbyRows()) {
            if (row.param2 == cms::kLobbyEnterMainScreen) return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(entered)) << "the profile opens by itself";
    // The DVRs answer only after 20 s (their requests' own time-outs are
    // longer): a window that waits for them is laid out only after that.
    auto releaseAll = [&] {
        for (auto& dvr : fleet.dvrs) dvr->Release();
    };
    velmora::test::LateRelease late(releaseAll);
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = FindWindow(x.display(), "CMS Main");
        return !window.isEmpty() && XdoTool(x.display(), {"getwindowgeometry", window}).contains("Geometry: 1280x1024");
    })) << "the laid-out main window";
    EXPECT_FALSE(late.Done()) << "the window waited for the DVRs";
    for (std::size_t i = 0; i < fleet.dvrs.size(); ++i) {
        EXPECT_TRUE(WaitFor([&] { return fleet.dvrs[i]->Holding() > 0; }, 30s)) << "DVR " << i << " holds a request";
    }

    // The DVRs still hold their requests and never let go during the close:
    // a close that waited for them would end by the program's exit watchdog
    // (20 s, another exit code) instead of by itself.
    XdoTool(x.display(), {"mousemove", "--sync", "984", "893", "click", "1"});
    bool asked = false;
    ASSERT_TRUE(WaitFor([&] {
        if (!asked) {
            const QString box = FindWindow(x.display(), "System Message");
            if (!box.isEmpty()) {
                XdoTool(x.display(), {"windowfocus", "--sync", box, "key", "Return"});
                asked = true;
            }
        }
        return velmora.waitForFinished(200);
    })) << "the program ends after the quit";
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0) << "the close ended by itself, not by the watchdog";
    releaseAll();
}

}  // namespace
