// velmora on a real X server against simulated DVRs of which some are down:
// silent (every request held), trickling (one byte a second) or fallen
// silent after connecting. The healthy DVRs' cameras move at once, "[Last]"
// survives, the close ends by itself, and a request to end from outside
// closes the program as its quit does.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DvrServer.h"
#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "libcms/profiles/LobbyCodes.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AtomicFile.h"
#include "support/LateRelease.h"
#include "support/TempHome.h"
#include "support/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfb_test::WaitFor;
using xvfb_test::XdoTool;
using xvfb_test::XServer;

namespace {

// A camera's status word with the camera switched on.
constexpr uint32_t kEnabled = 0x10;

QString FindDownWindow(const QString& display, const QString& name) {
    return XdoTool(display, {"search", "--onlyvisible", "--name", "^" + name}).section('\n', 0, 0);
}

// DVR i on 127.0.0.(i + 1), all on one port: views name DVRs by host.
struct DownFleet {
    explicit DownFleet(const std::vector<int>& channels) {
        int port = 0;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            dvrsim::DeviceState state;
            state.channels = channels[i];
            state.apiVersion = "7.43";
            state.live.frameRate = 10;
            auto dvr = std::make_unique<dvrsim::DvrServer>(state, port, "127.0.0." + std::to_string(i + 1));
            EXPECT_TRUE(dvr->Start());
            port = dvr->Port();
            for (int c = 0; c < channels[i]; ++c) dvr->Live().SetStatusWord(c, kEnabled);
            dvrs.push_back(std::move(dvr));
        }
    }
    ~DownFleet() { Wake(0); }
    // Every request held from now on, and the open data flows stalled.
    void Silence(std::size_t i) {
        dvrsim::Fault hold;
        hold.hold = true;
        dvrs[i]->AddFault(hold);
        dvrs[i]->Live().StallFlows(true);
    }
    void Trickle(std::size_t i) {
        dvrsim::Fault trickle;
        trickle.trickleEvery = 1000ms;
        dvrs[i]->AddFault(trickle);
    }
    void Wake(std::size_t from) {
        for (std::size_t i = from; i < dvrs.size(); ++i) {
            dvrs[i]->ClearFaults();
            dvrs[i]->Release();
            dvrs[i]->Live().StallFlows(false);
        }
    }
    std::vector<std::unique_ptr<dvrsim::DvrServer>> dvrs;
};

fs::path Root() {
    return fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "Velmora" / GetVersionFolderName();
}
fs::path Folder() { return Root() / "Site"; }

// A profile of the fleet that opens by itself at full rights, with `last`
// as its "[Last]" and `start` (or "[Last]") as its default view.
void WriteProfile(const DownFleet& fleet, const POS_SET_DATA& last, const POS_SET_DATA* start = nullptr) {
    // The tests of this process share one data folder: each starts afresh.
    fs::remove_all(Root());
    fs::create_directories(Folder());
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    for (std::size_t i = 0; i < fleet.dvrs.size(); ++i) {
        DVR_CONFIG& d = config->DVR[i];
        d.NAME = "DVR " + std::to_string(i + 1);
        d.IP = fleet.dvrs[i]->Address();
        d.PORT = fleet.dvrs[i]->Port();
        d.USER_NAME = "admin";
        d.USER_PASSWD = "admin";
        d.UUID = "uuid-" + std::to_string(i);
        d.NETWORK = 5;
        d.ENABLED = 1;
        d.CAM_COUNT = fleet.dvrs[i]->Read([](const dvrsim::DeviceState& s) { return s.channels; });
    }
    config->DVR_COUNT = static_cast<int>(fleet.dvrs.size());
    ASSERT_TRUE(SaveDataToXml((Folder() / "server.xml").string(), config.get()));
    CMS_CONFIG_SET views;
    views.CONFIG_DATA.MONITOR_LIST = {{"CMS Main", 1, cms::kScreenMain, {last}}};
    if (start) views.CONFIG_DATA.MONITOR_LIST.front().POS_SET_LIST.push_back(*start);
    views.CONFIG_DATA.DEF_POS = start ? start->NAME : last.NAME;
    ASSERT_EQ(SaveConfigSetToXml((Folder() / "Velmora.xml").string(), &views), cms::ConfigSetSave::Written);
    ASSERT_TRUE(platform::WriteFileAtomic(
        Root() / "profiles.xml",
        "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"Site\"/><autologin profile=\"Site\" "
        "type=\"1\"/></EMAP>"));
}

POS_SET_DATA StoredLast() {
    CMS_CONFIG_SET stored;
    EXPECT_EQ(LoadConfigSetFromXml((Folder() / "Velmora.xml").string(), &stored), cms::ConfigSetLoad::Read);
    if (stored.CONFIG_DATA.MONITOR_LIST.empty()) return {};
    for (const POS_SET_DATA& view : stored.CONFIG_DATA.MONITOR_LIST.front().POS_SET_LIST) {
        if (view.NAME == "[Last]") return view;
    }
    return {};
}

bool LobbyClosed() {
    // The program closed its log at the end, so the file alone holds the row.
    const fs::path copy = fs::path(velmora::test::MakeTempDir("copy"));
    fs::copy_file(Root() / "cmslog.mdb", copy / "cmslog.mdb");
    cms::EventDatabase db;
    if (db.OpenEventDatabase(copy, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return false;
    for (const cms::EventRow& row : db.LobbyRows()) {
        if (row.param2 == cms::kLobbyProgramClose) return true;
    }
    return false;
}

// The profile manager has handed over to the main window.
bool LoggedIn() {
    cms::EventDatabase db;
    if (db.OpenEventDatabase(Root(), cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return false;
    for (const cms::EventRow& row : db.LobbyRows()) {
        if (row.param2 == cms::kLobbyEnterMainScreen) return true;
    }
    return false;
}

// velmora on the display, its output passed on.
struct Velmora {
    explicit Velmora(const QString& display) : display(display) {
        process.setProcessEnvironment(xvfb_test::DisplayEnvironment(display));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(VELMORA_BIN, QStringList());
    }
    ~Velmora() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    bool LaidOut() {
        return WaitFor([&] {
            const QString window = FindDownWindow(display, "CMS Main");
            return !window.isEmpty() &&
                   XdoTool(display, {"getwindowgeometry", window}).contains("Geometry: 1280x1024");
        });
    }
    bool Signal(int signal) { return ::kill(static_cast<pid_t>(process.processId()), signal) == 0; }
    bool Ended() {
        return WaitFor([&] { return process.waitForFinished(200); });
    }
    // The command bar's quit button (the last of its row).
    void ClickQuit() { XdoTool(display, {"mousemove", "--sync", "984", "893", "click", "1"}); }
    // Quit, and Yes to its question.
    bool Quit() {
        ClickQuit();
        bool asked = false;
        return WaitFor([&] {
            if (!asked) {
                const QString box = FindDownWindow(display, "System Message");
                if (!box.isEmpty()) {
                    XdoTool(display, {"windowfocus", "--sync", box, "key", "Return"});
                    asked = true;
                }
            }
            return process.waitForFinished(200);
        });
    }
    QString display;
    QProcess process;
};

// The whole display as it is now.
QImage Grab(const QString& display) {
    QTemporaryDir folder;
    const QString file = folder.filePath("screen.png");
    QProcess ffmpeg;
    ffmpeg.setProcessEnvironment(xvfb_test::DisplayEnvironment(display));
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1280x1024", "-i", display,
                            "-frames:v", "1", file});
    ffmpeg.waitForFinished(30000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The middle of window w of the video grid in a layout of n x n windows:
// the grid fills the main window but for its panels (right 222, below 163).
QRect WindowMiddle(int w, int n) {
    const QRect grid(10, 10, 1280 - 232, 1024 - 173);
    const int width = grid.width() / n;
    const int height = grid.height() / n;
    const QRect cell(grid.left() + (w % n) * width, grid.top() + (w / n) * height, width, height);
    return cell.adjusted(width / 4, height / 4, -width / 4, -height / 4);
}

// Whether the windows' pictures change between grabs.
std::vector<bool> Moving(const QString& display, const std::vector<int>& windows, int n) {
    std::vector<bool> moving(windows.size(), false);
    QImage before = Grab(display);
    for (int look = 0; look < 4; ++look) {
        std::this_thread::sleep_for(400ms);
        const QImage now = Grab(display);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const QRect r = WindowMiddle(windows[i], n);
            moving[i] = moving[i] || before.copy(r) != now.copy(r);
        }
        before = now;
    }
    return moving;
}

// "[Last]" showing nothing yet, every arrangement the plain order.
POS_SET_DATA EmptyLast() {
    POS_SET_DATA view;
    view.NAME = "[Last]";
    for (POS_DATA& pos : view.POS) pos = {"", -1};
    for (auto& row : view.DRAWER_SPLIT) {
        for (int p = 0; p < cms::kViewWindows; ++p) row[p] = p;
    }
    return view;
}

bool NeedsTools() {
    return QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
           QStandardPaths::findExecutable("ffmpeg").isEmpty();
}

TEST(ProgramDvrDown, AHealthyDvrsCamerasMoveAtOnceBesideASilentAndATricklingOneAndLastSurvivesTheQuit) {
    if (NeedsTools()) GTEST_SKIP() << "Xvfb, xdotool and ffmpeg are needed (scripts/install-deps.sh)";
    DownFleet fleet({4, 4, 4});
    fleet.Silence(1);
    fleet.Trickle(2);
    // "[Last]": the healthy DVR's four cameras, then one of each other DVR,
    // in the 9-window layout.
    POS_SET_DATA last = EmptyLast();
    last.SPLIT_MODE = 4;
    for (int c = 0; c < 4; ++c) last.POS[c] = {"127.0.0.1", c};
    last.POS[4] = {"127.0.0.2", 0};
    last.POS[5] = {"127.0.0.3", 1};
    WriteProfile(fleet, last);

    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    Velmora velmora(x.display());
    ASSERT_TRUE(WaitFor(LoggedIn)) << "the profile opens by itself";
    // From the login on, the silent and trickling DVRs answer only after
    // 45 s: the healthy cameras must not wait for that. Longer than the
    // usual 20 s, as the screen grabs that tell movement are slow on a busy
    // machine; still before the client's own time-outs give up.
    velmora::test::LateRelease late([&] { fleet.Wake(1); }, 45s);
    ASSERT_TRUE(velmora.LaidOut());
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<bool> moving = Moving(x.display(), {0, 1, 2, 3}, 3);
        return moving == std::vector<bool>{true, true, true, true};
    })) << "the healthy DVR's cameras move";
    EXPECT_FALSE(late.Done()) << "they waited for the other DVRs";
    EXPECT_EQ(fleet.dvrs[1]->Live().OpenFlowCount(), 0u) << "the silent DVR's window still waits";

    ASSERT_TRUE(velmora.Quit()) << "the program ends after the quit";
    EXPECT_FALSE(late.Done()) << "the close waited for the other DVRs";
    EXPECT_EQ(velmora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.process.exitCode(), 0);
    const POS_SET_DATA stored = StoredLast();
    EXPECT_EQ(stored.SPLIT_MODE, 4);
    EXPECT_EQ(stored.POS, last.POS) << "\"[Last]\" keeps the cameras of the DVRs still connecting";
}

TEST(ProgramDvrDown, SixteenDvrsThatFellSilentCostTheCloseOneClosingLimitNotTheWatchdog) {
    if (NeedsTools()) GTEST_SKIP() << "Xvfb, xdotool and ffmpeg are needed (scripts/install-deps.sh)";
    std::vector<int> channels(17, 1);
    channels[0] = 4;
    DownFleet fleet(channels);
    POS_SET_DATA last = EmptyLast();
    last.SPLIT_MODE = 1;
    for (int c = 0; c < 4; ++c) last.POS[c] = {"127.0.0.1", c};
    WriteProfile(fleet, last);
    ASSERT_FALSE(fs::exists(Folder() / "pos.cfg"));

    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    Velmora velmora(x.display());
    ASSERT_TRUE(velmora.LaidOut());
    for (std::size_t i = 0; i < fleet.dvrs.size(); ++i) {
        ASSERT_TRUE(WaitFor([&] { return fleet.dvrs[i]->Live().OpenFlowCount() > 0; })) << "DVR " << i << " connects";
    }
    // Each of them would hold its stop for the closing limit: one after
    // another they would outlast the exit watchdog (20 s, exit status 3).
    for (std::size_t i = 1; i < fleet.dvrs.size(); ++i) fleet.Silence(i);

    ASSERT_TRUE(velmora.Quit()) << "the program ends after the quit";
    EXPECT_EQ(velmora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.process.exitCode(), 0) << "the close ended by itself, not by the watchdog";
    EXPECT_TRUE(fs::exists(Folder() / "pos.cfg"));
    EXPECT_EQ(StoredLast().POS, last.POS);
    EXPECT_TRUE(LobbyClosed());
}

TEST(ProgramDvrDown, ATerminateSignalClosesAsTheQuitDoesWithoutItsQuestion) {
    if (NeedsTools()) GTEST_SKIP() << "Xvfb, xdotool and ffmpeg are needed (scripts/install-deps.sh)";
    DownFleet fleet({4, 4});
    fleet.Silence(1);
    // "[Last]" is empty; the start view shows the healthy DVR's cameras and
    // one of the silent DVR, whose window waits.
    POS_SET_DATA wall = EmptyLast();
    wall.NAME = "Wall";
    wall.SPLIT_MODE = 1;
    for (int c = 0; c < 3; ++c) wall.POS[c] = {"127.0.0.1", c};
    wall.POS[3] = {"127.0.0.2", 0};
    WriteProfile(fleet, EmptyLast(), &wall);

    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    Velmora velmora(x.display());
    ASSERT_TRUE(velmora.LaidOut());
    ASSERT_TRUE(WaitFor([&] { return fleet.dvrs[0]->Live().OpenFlowCount() > 0; }));
    // The operator's own quit question is open when the log-out comes.
    velmora.ClickQuit();
    ASSERT_TRUE(WaitFor([&] { return !FindDownWindow(x.display(), "System Message").isEmpty(); }));
    ASSERT_TRUE(velmora.Signal(SIGTERM));

    ASSERT_TRUE(velmora.Ended());
    EXPECT_EQ(velmora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.process.exitCode(), 0);
    EXPECT_TRUE(fs::exists(Folder() / "pos.cfg"));
    EXPECT_EQ(StoredLast().POS, wall.POS) << "\"[Last]\" holds what the operator saw";
    EXPECT_TRUE(LobbyClosed());
}

TEST(ProgramDvrDown, AHangUpWithOnlyTheProfileManagerOpenEndsTheProgramQuietly) {
    if (NeedsTools()) GTEST_SKIP() << "Xvfb, xdotool and ffmpeg are needed (scripts/install-deps.sh)";
    DownFleet fleet({1});
    WriteProfile(fleet, EmptyLast());
    // No autologin: the profile manager waits for the operator.
    ASSERT_TRUE(platform::WriteFileAtomic(Root() / "profiles.xml",
                                          "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"Site\"/></EMAP>"));

    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    Velmora velmora(x.display());
    ASSERT_TRUE(WaitFor([&] { return !FindDownWindow(x.display(), "Velmora").isEmpty(); }));
    ASSERT_TRUE(velmora.Signal(SIGHUP));

    ASSERT_TRUE(velmora.Ended());
    EXPECT_EQ(velmora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.process.exitCode(), 0);
    EXPECT_FALSE(LobbyClosed()) << "no session was opened";
}

}  // namespace
