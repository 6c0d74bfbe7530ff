// The main window's commands on the offscreen platform: Shift keys, the
// program-wide hook, full screen, quit, the setup entry with the profile's
// lock, the clock, the preview, playback and e-map entries; against
// recording streams and stand-ins for the windows of other parts.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <SQLiteCpp/SQLiteCpp.h>

#include <ctime>

#include "MainWindowFixture.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/events/LogRing.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/version/VersionSettings.h"
#include "platform/NamedLock.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "support/WaitFor.h"

namespace {

using device_test::RecordingStream;
using main_test::MainFixture;
using std::chrono::milliseconds;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The playback window as the main window drives it.
class PlaybackStandIn final : public cmsmain::PlaybackWindow {
public:
    // The log behind calls_ is borrowed, not owned. It must outlive this window, since each
    // override below writes through the pointer.
    explicit PlaybackStandIn(std::vector<std::string>* calls) : calls_(calls) { widget_.resize(400, 300); }
    QWidget* Widget() override { return &widget_; }
    // The last two strings have no names and are not recorded, so the expected texts show only
    // number, name, host and port. The answer is true for each server, so no test here sees an add
    // fail.
    bool AddServer(int number, const std::string& name, const std::string& host, int port, const std::string&,
                   const std::string&) override {
        calls_->push_back("AddServer " + std::to_string(number) + " " + name + " " + host + ":" + std::to_string(port));
        return true;
    }
    void Camname(int number, const std::vector<std::string>& names) override {
        std::string text = "Camname " + std::to_string(number);
        // Names are joined by single blanks, so a name that holds a blank cannot be told from two
        // names in the expected text: "Own 1" and "cam2" read "Own 1 cam2".
        for (const std::string& n : names) text += " " + n;
        calls_->push_back(text);
    }
    // The numbers are written down as the caller gives them. March 2024 is expected as "24-03", so
    // the caller has to pass the year without its century and the month counted from 1.
    void DefaultServer(int number, int camera, int year, int month, int day, int hour, int minute, int second) override {
        char text[96];
        // snprintf cuts an overlong line at 95 characters and a terminator instead of running past
        // the buffer.
        std::snprintf(text, sizeof text, "DefaultServer %d %d %02d-%02d-%02d %02d:%02d:%02d", number, camera, year, month,
                      day, hour, minute, second);
        calls_->push_back(text);
    }
    void CloseClick() override { calls_->push_back("CloseClick"); }

private:
    std::vector<std::string>* calls_;
    QWidget widget_;
};

// Puts the event log and the alarm popup behind the program's global pointers before a window
// exists, and takes them back only after the window is gone. The tests rely on that order: change
// config or the registry first, then call Show, then act and read the recorded calls.
struct ToolbarFixture : MainFixture {
    ToolbarFixture() {
        for (int i = 0; i < 3; ++i) config->DVR[i].IP = "127.0.0." + std::to_string(i + 11);
        FORM_Event = &events;
        events.OpenEventDatabase(root / profile);
        FORM_AlarmPopup = &popup;
    }
    ~ToolbarFixture() {
        // The window goes first, while both globals still point to live objects. events and popup
        // are members of this struct and are destroyed right after this body, before the base's
        // members, so a window left to the base would outlive them.
        delete window.data();
        FORM_Event = nullptr;
        FORM_AlarmPopup = nullptr;
    }
    // Starts from the base's services and replaces two of them. Both lambdas hold this, so the
    // fixture has to stay in place for as long as the window may call them.
    cmsmain::MainWindowServices Services() {
        cmsmain::MainWindowServices s = MainFixture::Services();
        s.setupMenu = [this](cmsmain::SetupMenuCall& call) {
            ++menus;
            // The lock is looked up during the call, because that is the only time the menu counts
            // as open. The test reads the stored answer after its click has returned.
            lockHeldInMenu = platform::NamedLock::Exists(cms::ProfileLockName(profile));
            if (menu) menu(call);
        };
        s.playbackWindow = [this](QWidget*, int) {
            ++playbackWindows;
            auto made = std::make_unique<PlaybackStandIn>(&playback);
            // The raw pointer is kept before ownership passes to the caller. It is good only while
            // the main window keeps that playback window, and a later call replaces it with the
            // newer one.
            lastPlayback = made.get();
            return made;
        };
        return s;
    }
    // Level 1 gets into the setup menu in these tests, while level 2 is answered with "Permission
    // Deny". Calling this twice would drop the pointer to the first window without deleting it.
    TFORM_Main* Show(int level = 1) {
        window = new TFORM_Main(nullptr, root, level, profile, 1, config.get(), Services());
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return window;
    }
    // The state is set before the status goes out, so a handler that asks the stream finds it
    // ready. dvr indexes the streams in the order they were made, so after a setup, which makes
    // new ones, it would reach a stopped device.
    void Connect(int dvr) {
        streams[dvr]->state = STREAM_STATE_READY;
        streams[dvr]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
        QApplication::processEvents();
    }
    void Tick(int seconds = 1) {
        // The clock moves one second at a time with events handled in between, so the ticks arrive
        // one by one and a test can stop just before or on a given tick.
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(1s);
            QApplication::processEvents();
        }
    }
    // The event log's rows of the operator's commands (monitoring-station
    // code 2): code, sub-kind, text.
    std::vector<std::string> StationRows() {
        std::vector<std::string> rows;
        // The log is closed for the reading and opened again at the end, so the query runs on the
        // file without the fixture's own log holding it.
        events.CloseEventDatabase();
        {
            // The inner block ends the statement and then the connection before the log is opened
            // again below.
            SQLite::Database db((root / profile / "cmslog.mdb").string());
            SQLite::Statement q(db, "SELECT param2, param3, value3 FROM cmsevent WHERE param2 = 2 ORDER BY id");
            while (q.executeStep()) {
                rows.push_back(std::to_string(q.getColumn(0).getInt()) + " " + std::to_string(q.getColumn(1).getInt()) +
                               " " + q.getColumn(2).getString());
            }
        }
        events.OpenEventDatabase(root / profile);
        return rows;
    }
    // Looks through the boxes shown so far for one whose whole text, caption and message as
    // "Velmora: Permission Deny", is equal. It does not tell when or how often the box came.
    bool Boxed(const std::string& box) const {
        return std::find(dialogs.boxes.begin(), dialogs.boxes.end(), box) != dialogs.boxes.end();
    }

    TFORM_Event events;
    TFORM_AlarmPopup popup;
    int menus = 0;
    // Holds what the latest menu call saw; it stays false if the menu never opened.
    bool lockHeldInMenu = false;
    // Plays the operator inside the setup menu. Left empty, the menu returns with nothing changed.
    std::function<void(cmsmain::SetupMenuCall&)> menu;
    int playbackWindows = 0;
    std::vector<std::string> playback;
    // Null until the first playback window is made, so a test may follow it only when one is sure
    // to exist.
    PlaybackStandIn* lastPlayback = nullptr;
};

// A digit need not equal its layout number: Shift with 5 gives 5, but Shift with 0 gives 12, the
// layout the window starts with. The plain 5 is tried first, while any change from 12 would still
// show.
TEST(MainWindowToolbar, ShiftWithADigitChoosesALayoutAndTheDigitAloneDoesNothing) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    EXPECT_EQ(w->SplitMode(), 12);
    QTest::keyClick(w->LABEL_Time, Qt::Key_5);
    EXPECT_EQ(w->SplitMode(), 12);
    QTest::keyClick(w->LABEL_Time, Qt::Key_5, Qt::ShiftModifier);
    EXPECT_EQ(w->SplitMode(), 5) << "10 windows";
    EXPECT_TRUE(w->IMAGEBTN_5->Down());
    // The shifted symbol a US keyboard gives counts as its digit.
    QTest::keyClick(w->LABEL_Time, Qt::Key_Exclam, Qt::ShiftModifier);
    // Shift with 1 arrives as the exclamation mark on such a keyboard, and has to choose layout 1
    // just as the digit would.
    EXPECT_EQ(w->SplitMode(), 1);
    QTest::keyClick(w->LABEL_Time, Qt::Key_0, Qt::ShiftModifier);
    EXPECT_EQ(w->SplitMode(), 12);
}

TEST(MainWindowToolbar, CtrlQTellsTheVersionAndARightDoubleClickLeavesFullScreen) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    QTest::keyClick(w->LABEL_Time, Qt::Key_Q, Qt::ControlModifier);
    // The key filter posts its box.
    EXPECT_TRUE(velmora::test::WaitFor([&] { return f.Boxed("Velmora: Velmora " + GetProductVersion() + " (" + GetBuildDate() + ")"); }));

    w->IMAGEBTN_FullClick(w->IMAGEBTN_Full);
    EXPECT_TRUE(w->m_FullScreen);
    EXPECT_TRUE(w->IMAGEBTN_Full->Down());
    EXPECT_EQ(w->VCL_MonitorWidget->geometry(), w->rect());
    // Anywhere in the program, consumed.
    QTest::mouseDClick(w->TREEVIEW_Server->viewport(), Qt::RightButton);
    EXPECT_FALSE(w->m_FullScreen);
    EXPECT_FALSE(w->IMAGEBTN_Full->Down());
    // Back at its normal place the grid starts 10 pixels in and down. In a window of 1000 by 700
    // it would be 768 by 527, which leaves 222 pixels at the right and 163 below for the panels.
    EXPECT_EQ(w->VCL_MonitorWidget->geometry(), QRect(10, 10, w->width() - 232, w->height() - 173));

    // A key released in the grid leaves it too.
    w->IMAGEBTN_FullClick(w->IMAGEBTN_Full);
    // The handler is called directly, so this covers what it does and not how a key reaches it.
    w->VCL_MonitorKeyUp();
    EXPECT_FALSE(w->m_FullScreen);
}

TEST(MainWindowToolbar, TheSnapshotCommandShowsEveryWindowOfTheGridInTheViewer) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    QTest::keyClick(w->LABEL_Time, Qt::Key_1, Qt::ShiftModifier);
    // Minus one tells "no viewer came up" from a viewer that holds no pictures.
    int windows = -1;
    f.dialogs.dialog = [&](QDialog& d) {
        // The hook may be given any dialog; the cast leaves windows alone unless it is the
        // snapshot viewer.
        if (auto* viewer = qobject_cast<TFORM_SnapShot*>(&d)) windows = viewer->Count();
        return int(QDialog::Accepted);
    };
    // Cleared just before the click, so a true value afterwards can only come from the snapshot
    // command.
    f.popup.SuppressNextShow = false;
    QTest::mouseClick(w->IMAGEBTN_SnapShot, Qt::LeftButton);
    EXPECT_EQ(windows, 4);
    EXPECT_TRUE(f.popup.SuppressNextShow) << "the popup stays away once";
    EXPECT_FALSE(w->IMAGEBTN_SnapShot->Down());
}

TEST(MainWindowToolbar, QuitWithNoKeepsEverything) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    // Read before the click to have something to compare with, as a refused quit must leave the
    // popup setting alone.
    const int32_t popups = w->RegistryConfig().EnableAlarmPopup;
    f.dialogs.answer = QMessageBox::No;
    QTest::mouseClick(w->IMAGEBTN_Close, Qt::LeftButton);
    EXPECT_TRUE(f.Boxed("System Message: Do you want to exit ?"));
    // Gives a close that was merely posted the chance to happen, so the checks below would notice
    // it.
    QApplication::processEvents();
    // The fixture's pointer is tested before w is used again, because w itself would not show that
    // the window had been deleted.
    ASSERT_TRUE(f.window);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->TimerRunning(cmsmain::kTimerExit));
    EXPECT_EQ(w->RegistryConfig().EnableAlarmPopup, popups);
    EXPECT_EQ(f.streams.size(), 3u);
    for (const auto& s : f.streams) EXPECT_FALSE(s->Called("Stop()")) << "no device stopped";
}

TEST(MainWindowToolbar, SetupIsRefusedAtViewLevelAndDuringATour) {
    {
        // Each case has its own block, so the first window and the globals are gone before the
        // second fixture sets them again.
        ToolbarFixture f;
        TFORM_Main* w = f.Show(2);
        QTest::mouseClick(w->IMAGEBTN_Setup, Qt::LeftButton);
        EXPECT_TRUE(f.Boxed("Velmora: Permission Deny"));
        EXPECT_EQ(f.menus, 0);
        EXPECT_TRUE(w->IMAGEBTN_Setup->isEnabled());
        // A refusal is logged as a visit all the same, with an enter row (11) followed by a leave
        // row (12).
        EXPECT_EQ(f.StationRows(), (std::vector<std::string>{"2 11 Enter System Setup", "2 12 Leave System Setup"}));
        const qenodvr::LogRing& log = *w->m_ConnectRing;
        ASSERT_EQ(log.rowCount(), 2);
        // The connection list on screen gets the same two texts, oldest first, in column 2.
        EXPECT_EQ(log.Cell(0, 2), "Enter System Setup");
        EXPECT_EQ(log.Cell(1, 2), "Leave System Setup");
    }
    {
        ToolbarFixture f;
        TFORM_Main* w = f.Show();
        // Only the mode is set and no tour runs; the refusal looks at the mode alone.
        w->m_SequencerMode = 4;
        QTest::mouseClick(w->IMAGEBTN_Setup, Qt::LeftButton);
        EXPECT_TRUE(f.Boxed("Velmora: Please leave Sequencer Mode"));
        EXPECT_EQ(f.menus, 0);
        EXPECT_EQ(f.StationRows(), (std::vector<std::string>{"2 11 Enter System Setup", "2 12 Leave System Setup"}));
    }
}

TEST(MainWindowToolbar, SetupIsRefusedWhileAnotherProgramHoldsTheProfile) {
    ToolbarFixture f;
    QProcess holder;
    // The lock has to be held by a second process, since the case is about another program. The
    // child prints "held" once it has the lock, and reading that line before the click keeps the
    // two in order.
    holder.start(PLATFORM_TEST_CHILD, {"hold-lock", QString::fromStdString(cms::ProfileLockName(f.profile))});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    TFORM_Main* w = f.Show();
    QTest::mouseClick(w->IMAGEBTN_Setup, Qt::LeftButton);
    EXPECT_TRUE(f.Boxed("Velmora: Please close backup program"));
    EXPECT_EQ(f.menus, 0);
    EXPECT_FALSE(w->HoldsProfileMutex());
    EXPECT_TRUE(w->IMAGEBTN_Setup->isEnabled());
    // This way out differs from the refusals for level and tour, which log a leave row as well.
    EXPECT_EQ(f.StationRows(), std::vector<std::string>{"2 11 Enter System Setup"}) << "no leave row";
    // The child would hold the lock until it ends, so it is killed and waited for before the test
    // returns.
    holder.kill();
    holder.waitForFinished(30000);
}

TEST(MainWindowToolbar, SetupThatChangesNothingStillRestartsEveryDeviceAndReappliesTheLastView) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    // Puts camera 2 of DVR 0 into window 0, so there is a view which "[Last]" can bring back at
    // the end.
    w->AssignCameraToWindow(0, 2, w->CameraAlias(0, 2), 0);
    ASSERT_EQ(f.streams.size(), 3u);

    QTest::mouseClick(w->IMAGEBTN_Setup, Qt::LeftButton);
    ASSERT_EQ(f.menus, 1);
    EXPECT_TRUE(f.lockHeldInMenu) << "the profile is locked while the menu is open";
    EXPECT_FALSE(platform::NamedLock::Exists(cms::ProfileLockName(f.profile))) << "and freed after";
    EXPECT_FALSE(w->HoldsProfileMutex());
    // New devices, each started (its stream plays, so it says hello again).
    ASSERT_EQ(f.streams.size(), 6u);
    // The old streams stay in the list, so the new device of DVR i is found at 3 + i: DVR 0 moves
    // from stream 0 to stream 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.streams[i]->Called("Stop()")) << i;
        EXPECT_TRUE(f.streams[3 + i]->Called("Play()")) << i;
    }
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentIndex(), 0);
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentText(), "[Last]");
    EXPECT_FALSE(w->IMAGEBTN_Setup->Down());
    EXPECT_TRUE(w->IMAGEBTN_Setup->isEnabled());
    EXPECT_FALSE(fs::exists(f.root / f.profile / "server.xml")) << "an unchanged list is not written";
    EXPECT_EQ(f.StationRows(), (std::vector<std::string>{"2 11 Enter System Setup", "2 2 Refresh", "2 12 Leave System Setup"}));
    // The placed camera comes back with "[Last]": its DVR's new device
    // connects, and the view is put on the grid a moment later.
    f.streams[3]->state = STREAM_STATE_READY;
    // Done by hand because Connect(0) would address stream 0, which the setup has stopped.
    f.streams[3]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
    f.Tick();
    EXPECT_EQ(w->m_WindowCamera[0], qenodvr::CameraCode(0, 2));
}

TEST(MainWindowToolbar, ASetupThatChangesTheListWritesItAndRebuildsTheTreeAndTheStatusGrids) {
    ToolbarFixture f;
    // Acts as an operator who renames the first DVR and adds a fourth. The new entry begins as a
    // copy of the third, so only name, address and UUID have to be changed. Count and changed flag
    // are reported apart from the list, and both are set here.
    f.menu = [](cmsmain::SetupMenuCall& call) {
        (*call.dvrs)[0].NAME = "Front Door";
        (*call.dvrs)[3] = (*call.dvrs)[2];
        (*call.dvrs)[3].NAME = "Yard";
        (*call.dvrs)[3].IP = "127.0.0.14";
        (*call.dvrs)[3].UUID = "yard-uuid";
        *call.dvrCount = 4;
        *call.changed = true;
    };
    TFORM_Main* w = f.Show();
    QTest::mouseClick(w->IMAGEBTN_Setup, Qt::LeftButton);
    auto stored = std::make_unique<CMS_CONFIG>();
    // The file is read back with the program's own loader into a fresh object, so the checks see
    // what was stored and not what the window holds in memory.
    ASSERT_EQ(LoadDataFromXml((f.root / f.profile / "server.xml").string(), stored.get()), cms::ServerLoad::Read);
    EXPECT_EQ(stored->DVR[0].NAME, "Front Door");
    EXPECT_EQ(stored->DVR_COUNT, 4);
    EXPECT_EQ(w->DvrList()[0].NAME, "Front Door");
    // The tree numbers DVRs from 1, so index 0 shows as "[1]".
    EXPECT_EQ(w->GetDvrNode(0)->text(0).toStdString(), "[1] Front Door");
    // The device rows follow the new list.
    ASSERT_EQ(w->STRINGGRID_Server->rowCount(), 4);
    ASSERT_EQ(w->STRINGGRID_Connect->rowCount(), 4);
    EXPECT_EQ(w->STRINGGRID_Server->item(0, 1)->text(), "Front Door");
    EXPECT_EQ(w->STRINGGRID_Server->item(3, 1)->text(), "Yard");
    EXPECT_EQ(w->STRINGGRID_Server->item(3, 2)->text(), "127.0.0.14");
    EXPECT_EQ(w->STRINGGRID_Connect->item(3, 1)->text(), "Yard");
    EXPECT_EQ(f.config->DVR[0].NAME, "Lobby") << "the profile manager's copy is its own";
}

// The steps add up to 9, 10, 58, 59, 118 and 119 ticks. The health check passes at 10 and trimming
// runs at 59 and 119: the first round is one tick short because the constructor has already used
// one, and the next takes the full 60.
TEST(MainWindowToolbar, TheClockTrimsAfter59TicksThenEvery60AndPassesTheHealthCheckAtTick10) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    EXPECT_EQ(TFORM_Main::TrimmingCounter(), 59) << "the constructor's run counts";
    f.Tick(9);
    EXPECT_EQ(w->HealthPasses(), 0);
    f.Tick();
    EXPECT_EQ(w->HealthPasses(), 1) << "the 10th tick";
    f.Tick(48);
    EXPECT_EQ(w->TrimmingRuns(), 0);
    f.Tick();
    EXPECT_EQ(w->TrimmingRuns(), 1) << "59 ticks after construction";
    f.Tick(59);
    EXPECT_EQ(w->TrimmingRuns(), 1);
    f.Tick();
    EXPECT_EQ(w->TrimmingRuns(), 2);
    EXPECT_FALSE(w->LABEL_Time->text().isEmpty());
}

TEST(MainWindowToolbar, ThePreviewFollowsTheSelectedCameraAndADvrNodeStopsIt) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    TFRAME_DvrSnapshot* preview = w->TFRAME_DvrSnapshot1;
    w->SelectPreviewCamera(0, 3);
    EXPECT_TRUE(preview->Active());
    EXPECT_TRUE(preview->TimerArmed()) << "its load started it";
    EXPECT_EQ(preview->Channel(), 3);
    // The same camera again sets no server: a paused frame stays paused.
    preview->Pause();
    // Pause has stopped the timer, so a second choice of camera 3 that started over would arm it
    // again.
    w->SelectPreviewCamera(0, 3);
    EXPECT_FALSE(preview->TimerArmed());
    w->SelectPreviewCamera(0, 5);
    EXPECT_TRUE(preview->TimerArmed());
    EXPECT_EQ(preview->Channel(), 5);

    w->TREEVIEW_Server->setCurrentItem(w->GetDvrNode(0));
    // The handler is called by hand after the node is made current, because setting the current
    // item is not a click.
    w->TREEVIEW_ServerClick();
    EXPECT_FALSE(preview->Active());
    EXPECT_EQ(w->m_SelectedCamera, -1);
}

TEST(MainWindowToolbar, PlaybackOpensOnTheCurrentCameraAtTheDvrsTime) {
    ToolbarFixture f;
    f.config->DVR[0].ENABLED_ALIAS = 1;
    // A DVR without a name is left out of playback, and those after it move up: DVR 2 becomes
    // playback server 1 in the expected calls.
    f.config->DVR[1].NAME = "";
    f.config->DVR[2].NAME = "Gate";
    f.config->DVR[2].CAM_COUNT = 2;
    f.config->DVR[2].ENABLED_ALIAS = 1;
    // With aliases switched on but this one empty, the camera's own name has to step in, hence
    // "Own 1" in the expected list.
    f.config->DVR[2].ALIAS_NAME[0] = "";
    f.config->DVR[2].CAM_NAME[0] = "Own 1";
    TFORM_Main* w = f.Show();
    f.Connect(2);
    std::tm then{};
    then.tm_year = 2024 - 1900;
    then.tm_mon = 2;
    then.tm_mday = 15;
    then.tm_hour = 13;
    then.tm_min = 4;
    then.tm_sec = 5;
    // Minus one lets mktime find out whether summer time applies, so the hour stays 13 in whatever
    // zone the test runs.
    then.tm_isdst = -1;
    f.streams[2]->serverTime = static_cast<unsigned long>(std::mktime(&then));
    // Camera 1 of DVR 2 must come out as "1 1": the server number is the renumbered one, the
    // camera number is unchanged.
    w->m_CurrentDvr = 2;
    w->m_CurrentCamera = 1;
    QTest::mouseClick(w->IMAGEBTN_Playback, Qt::LeftButton);
    ASSERT_EQ(f.playbackWindows, 1);
    EXPECT_EQ(f.playback, (std::vector<std::string>{"AddServer 0 Lobby 127.0.0.11:18081",
                                                    "Camname 0 cam1 cam2 cam3 cam4",
                                                    "AddServer 1 Gate 127.0.0.13:18083", "Camname 1 Own 1 cam2",
                                                    "DefaultServer 1 1 24-03-15 13:04:05"}));
    EXPECT_TRUE(f.lastPlayback->Widget()->isVisible());
    EXPECT_TRUE(w->isMinimized()) << "the main window minimizes itself so its devices stop";
    EXPECT_NE(w->m_MinimizeRequest, 0);

    // A minimized playback window comes back maximized; nothing new opens.
    f.lastPlayback->Widget()->showMinimized();
    w->showNormal();
    // Set back to zero, so the check after the click shows whether a new request was made.
    w->m_MinimizeRequest = 0;
    w->IMAGEBTN_PlaybackClick(w->IMAGEBTN_Playback);
    EXPECT_EQ(f.playbackWindows, 1);
    EXPECT_TRUE(f.lastPlayback->Widget()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w->m_MinimizeRequest, 0);

    // A stopped stream gives no start.
    f.playback.clear();
    // The playback window is no longer minimized, so this click takes the other path and makes a
    // second one.
    f.lastPlayback->Widget()->showNormal();
    f.streams[2]->state = STREAM_STATE_STOP;
    w->IMAGEBTN_PlaybackClick(w->IMAGEBTN_Playback);
    EXPECT_EQ(f.playbackWindows, 2);
    // Without a running stream there is no DVR time to ask for, and server, camera and time all go
    // out as zero.
    EXPECT_EQ(f.playback.back(), "DefaultServer 0 0 00-00-00 00:00:00");
}

TEST(MainWindowToolbar, PlaybackWithoutDvrsAndAnEmapWithoutMapsAreRefused) {
    ToolbarFixture f;
    f.config->DVR_COUNT = 0;
    TFORM_Main* w = f.Show();
    QTest::mouseClick(w->IMAGEBTN_Playback, Qt::LeftButton);
    EXPECT_TRUE(f.Boxed("Velmora: No available server"));
    // The pointer may be followed because the playback window is made before the empty list is
    // noticed; it is just not shown.
    EXPECT_FALSE(f.lastPlayback->Widget()->isVisible());
    EXPECT_EQ(w->m_MinimizeRequest, 0);

    QTest::mouseClick(w->IMAGEBTN_Emap, Qt::LeftButton);
    EXPECT_TRUE(f.Boxed("Velmora: Please setup EMAP"));
    EXPECT_EQ(w->EmapViewer(), nullptr);
    EXPECT_FALSE(w->IMAGEBTN_Emap->Down());
    EXPECT_TRUE(w->IMAGEBTN_Emap->isEnabled());
    // isVisibleTo asks whether the panel would show along with its window, so the answer does not
    // depend on the window's own state.
    EXPECT_TRUE(w->PANEL_Preview->isVisibleTo(w));
}

TEST(MainWindowToolbar, TheTreeOpensItsMenuOnTheRightButtonsRelease) {
    ToolbarFixture f;
    TFORM_Main* w = f.Show();
    QTreeWidgetItem* node = w->GetDvrNode(0);
    const QPoint at = w->TREEVIEW_Server->visualItemRect(node).center();
    // Mouse events of an item view go to its viewport, and the node's rectangle is measured in the
    // viewport's coordinates too.
    QTest::mousePress(w->TREEVIEW_Server->viewport(), Qt::RightButton, {}, at);
    EXPECT_FALSE(w->POPUPMENU_Refresh->isVisible());
    QTest::mouseRelease(w->TREEVIEW_Server->viewport(), Qt::RightButton, {}, at);
    EXPECT_TRUE(w->POPUPMENU_Refresh->isVisible());
    EXPECT_EQ(w->m_MenuNode, node);
    EXPECT_TRUE(w->Refresh1->isVisible());
    EXPECT_EQ(w->Refresh1->text(), "&Refresh Connecting");
    // An open popup menu takes the mouse, so it is closed before the fixture goes down.
    w->POPUPMENU_Refresh->hide();
}

TEST(MainWindowToolbar, TheAlarmPopupSwitchSuppressesAndBringsBackThePopup) {
    ToolbarFixture f;
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
    // Written before Show, so the window finds the setting when it starts. The box is then enabled
    // and checked, and the first click clears it.
    key.WriteString("EnableAlarmPopup", "Y");
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(w->CHECKBOX_Alarmpopup->isEnabled());
    w->CHECKBOX_Alarmpopup->click();
    EXPECT_FALSE(w->CHECKBOX_Alarmpopup->isChecked());
    EXPECT_TRUE(f.popup.SuppressNextShow);
    EXPECT_FALSE(f.popup.isVisible());
    w->CHECKBOX_Alarmpopup->click();
    EXPECT_FALSE(f.popup.SuppressNextShow);
    EXPECT_TRUE(f.popup.isVisible());
}

}  // namespace
