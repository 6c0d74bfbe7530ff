// The main window on the offscreen platform, with recording streams in place
// of tovik's and a manual clock for its timers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimeEdit>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "cmsmain/Dialogs.h"
#include "cmsmain/ExitWatchdog.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "controls/TImageBtn.h"
#include "libcms/config/ConfigXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "libcms/profiles/LobbyCodes.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/libqenodvr/RecordingStream.h"
#include "support/TempHome.h"
#include "MainWindowFixture.h"
#include "support/WaitFor.h"

namespace {

using main_test::Answers;
using main_test::MainFixture;
namespace fs = std::filesystem;
using device_test::RecordingStream;

// The window is opened but not shown, so everything checked here is the work of construction
// alone; the device list and the stream list must still be empty at the end.
TEST(MainWindow, ConstructionReadsTheSettingsAndSetsUpTheAlarmServer) {
    MainFixture f;
    CMS_CONFIG_SET views;
    views.GSM_DATA = {true, "COM3", "19200", true, false, false, false, false, 30, "0911", "0922", "0933"};
    // The view file has to exist before Open, because the constructor hands its GSM settings to
    // the alarm server.
    f.WriteViews(views);
    TFORM_Main* w = f.Open();

    // The log line puts the three phone strings first, then the port, the speed and the 30, so its
    // order differs from the initializer above. The flags do not appear in it.
    EXPECT_EQ(f.AlarmLog(), (std::vector<std::string>{"setup\t0911\t0922\t0933\tCOM3\t19200\t30"}));
    // The same 9 turns up as retryTimes in each device once the window is shown.
    EXPECT_EQ(w->RegistryConfig().RetryTimes, 9);
    platform::RegistryKey key;
    ASSERT_TRUE(key.Open(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
    EXPECT_EQ(key.ReadInt("HealthCheck"), 2) << "missing defaults are written";
    EXPECT_FALSE(w->CHECKBOX_Alarmpopup->isChecked());
    EXPECT_FALSE(w->CHECKBOX_Alarmpopup->isEnabled());
    EXPECT_TRUE(w->LABEL_Version->text().startsWith("CMS Version: "));
    EXPECT_EQ(w->DATETIMEPICKER_FromDate->date(), QDate::currentDate());
    // QTime compares down to the millisecond, and the fourth argument is 99 ms, so the expected
    // end of the range is 23:59:59.099.
    EXPECT_EQ(w->DATETIMEPICKER_ToTime->time(), QTime(23, 59, 59, 99));
    EXPECT_EQ(w->ProfileFolder(), f.root / f.profile);
    EXPECT_TRUE(w->m_DvrDevices.empty()) << "devices are built when the window shows";
    EXPECT_TRUE(f.streams.empty());
    // Layout 12 is the one with 64 windows and 63 is its last position; the table has to cover it
    // and leave it where it is.
    EXPECT_EQ(w->PositionTable().Arrangement(12, 63), 63);
}

// A disabled alarm server makes construction throw. The window must not survive that half made,
// neither for the caller nor in Qt's own list of widgets.
TEST(MainWindow, WithoutTheAlarmServerNoWindowIsMade) {
    MainFixture f;
    platform::RegistryKey key;
    // The switch is read while the window is constructed, so it must be in the registry before
    // Open.
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, cmsmain::kAlarmServerKey));
    key.WriteString("Enabled", "N");
    EXPECT_THROW(f.Open(), std::runtime_error);
    // Qt lists top-level widgets whoever owns them, so this finds a window that the failed
    // constructor left behind.
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_NE(top->objectName(), "FORM_Main");
}

// Showing the window for the first time builds the tree, the combo boxes and the devices, and then
// starts the streams. The profile has three DVRs: 0 is enabled, 1 has no name and 2 is disabled.
TEST(MainWindow, TheFirstShowListsTheDvrsAndStartsEveryDeviceLastInProfileOrder) {
    MainFixture f;
    TFORM_Main* w = f.OpenAndShow();

    ASSERT_EQ(w->ConfigSet().CONFIG_DATA.MONITOR_LIST.size(), 1u) << "a profile without views gets its main screen";
    EXPECT_EQ(w->ConfigSet().CONFIG_DATA.MONITOR_LIST[0].NAME, "CMS Main");
    EXPECT_EQ(w->windowTitle(), "CMS Main");
    EXPECT_EQ(w->COMBOBOX_QuickSelect->itemText(0), "[Last]");

    ASSERT_EQ(w->TREEVIEW_Server->topLevelItemCount(), 2) << "the DVR without a name has no node";
    // The number in a label is the DVR's index plus one, so DVR 2 reads "[3] Gate". The disabled
    // DVR has image 3 where the enabled one has 4.
    const struct {
        int dvr;
        const char* text;
        int image;
    } nodes[] = {{0, "[1] Lobby", 4}, {2, "[3] Gate", 3}};
    for (const auto& n : nodes) {
        SCOPED_TRACE(n.text);
        QTreeWidgetItem* node = w->GetDvrNode(n.dvr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), n.text);
        EXPECT_EQ(node->data(0, Qt::UserRole + 1).toInt(), n.image);
        EXPECT_EQ(node->data(0, Qt::UserRole + 2).toInt(), n.image);
    }
    EXPECT_EQ(w->GetDvrNode(1), nullptr);
    // Two named DVRs and "[All]" make three entries. The unnamed DVR is skipped, so a row is not a
    // DVR index: row 1 carries index 2 in its item data, and code must read that instead of the
    // row.
    ASSERT_EQ(w->COMBOBOX_Server->count(), 3);
    EXPECT_EQ(w->COMBOBOX_Server->itemText(1), "[3]Gate");
    EXPECT_EQ(w->COMBOBOX_Server->itemData(1).toInt(), 2);
    EXPECT_EQ(w->COMBOBOX_Server->itemText(2), "[All]");
    // DVR 2 has four cameras, so the list holds four entries plus "[All]" in row 4.
    w->FillDeviceList(2, 0);
    EXPECT_EQ(w->COMBOBOX_Device->count(), 5);
    EXPECT_EQ(w->COMBOBOX_Device->itemText(4), "[All]");

    ASSERT_EQ(w->m_DvrDevices.size(), 3u) << "every configured DVR, the unnamed and disabled ones too";
    ASSERT_EQ(f.streams.size(), 3u);
    // Streams are recorded in the order they are made, so stream i belonging to device i also
    // proves that the devices are built in profile order.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CDvrDevice* d = w->m_DvrDevices[i];
        EXPECT_EQ(d->index, i);
        EXPECT_EQ(d->port, 18081 + i);
        EXPECT_EQ(d->retryTimes, 9);
        EXPECT_EQ(d->cameras.size(), 4u);
        // Both sides are compared as pointers to the interface, which is the type the device
        // holds.
        EXPECT_EQ(d->stream.get(), static_cast<IRemoteMonitorStream*>(f.streams[i].get()));
        EXPECT_TRUE(f.streams[i]->Called("ConnectTo(127.0.0.1," + std::to_string(18081 + i) + ",admin,admin)"));
        // Only the state reads of the connection rows come after the start.
        std::vector<std::string> calls = f.streams[i]->calls;
        std::erase(calls, "get_StreamState()");
        EXPECT_EQ(calls.back(), "Play()");
        // Exactly one handler belongs in each list: with none the window would miss that event,
        // with two it would handle it twice.
        for (std::size_t count : {d->statusInfoHandlers.Count(), d->errorHandlers.Count(),
                                  d->deviceStatusHandlers.Count(), d->receivedImageHandlers.Count(),
                                  d->channelQueryHandlers.Count(), d->startedHandlers.Count(),
                                  d->stoppedHandlers.Count(), d->eventLogHandlers.Count(),
                                  d->lineCrossingHandlers.Count(), d->missingObjectHandlers.Count(),
                                  d->unattendedObjectHandlers.Count(), d->flowCountingHandlers.Count(),
                                  d->doStatusHandlers.Count()}) {
            EXPECT_EQ(count, 1u);
        }
    }
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1280, 1024));
    ASSERT_NE(w->VCL_MonitorWidget, nullptr);
    // The grid starts at (10, 10) and leaves 232 pixels of width and 173 of height to the
    // controls, which makes 1048 by 851 on this display.
    EXPECT_EQ(w->VCL_MonitorWidget->geometry(), QRect(10, 10, 1280 - 232, 1024 - 173));
    EXPECT_TRUE(w->VCL_MonitorWidget->isVisible());
    EXPECT_TRUE(w->TimerRunning(cmsmain::kTimerCalculate));
    EXPECT_TRUE(w->IMAGEBTN_Setup->isEnabled());
}

TEST(MainWindow, AViewFileOfTheOlderLayoutGivesItsScreensAndViews) {
    MainFixture f;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the window reads it.
    std::ofstream(f.root / f.profile / "Velmora.xml")
        << "<?xml version=\"1.0\"?><Velmora CONFIG_VERSION=\"1.00\"><MULTI_SCREEN DEF_POS=\"Night\">"
           "<AP TYPE=\"Main\" NAME=\"Desk\" SCREEN_ID=\"1\">"
           "<POS_SET NAME=\"Day\" SPLIT_MODE=\"1\" SEQ_MODE=\"0\"><POS DVR=\"10.0.0.1\" CAM=\"2\"/></POS_SET>"
           "<POS_SET NAME=\"Night\" SPLIT_MODE=\"7\" SEQ_MODE=\"0\"/></AP></MULTI_SCREEN></Velmora>";
    TFORM_Main* w = f.OpenAndShow();

    EXPECT_TRUE(f.dialogs.boxes.empty());
    const CMS_CONFIG_DATA& data = w->ConfigSet().CONFIG_DATA;
    EXPECT_EQ(data.DEF_POS, "Night");
    ASSERT_EQ(data.MONITOR_LIST.size(), 1u);
    const USER_MONITOR_DATA& screen = data.MONITOR_LIST[0];
    EXPECT_EQ(screen.NAME, "Desk");
    ASSERT_EQ(screen.POS_SET_LIST.size(), 2u);
    // The first view is called "Day" in the file and comes back as "[Last]" with its camera kept:
    // the first place in the list belongs to the last view. The second view keeps its name and its
    // layout 7.
    EXPECT_EQ(screen.POS_SET_LIST[0].NAME, "[Last]");
    EXPECT_EQ(screen.POS_SET_LIST[0].POS[0], (POS_DATA{"10.0.0.1", 2}));
    EXPECT_EQ(screen.POS_SET_LIST[1].SPLIT_MODE, 7);
    EXPECT_EQ(w->windowTitle(), "Desk");
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1280, 1024));
    ASSERT_EQ(w->COMBOBOX_QuickSelect->count(), 2);
    EXPECT_EQ(w->COMBOBOX_QuickSelect->itemText(1), "Night");
}

// Velmora.xml holds the operator's views, screens and alarm rules: one that
// does not load is never replaced by the next save of the views.
TEST(MainWindow, AViewFileThatDoesNotLoadIsKeptAsideOrLeftAlone) {
    struct Case {
        const char* name;
        std::string content;
        bool setAside;  // read whole: kept under another name, then written anew
    };
    // The third file is one byte over the limit. It is refused for its size before its content
    // counts, so there is nothing read that could be kept under another name.
    const Case cases[] = {
        {"not XML", "<?xml version=\"1.0\"?><Velmora><MULTI_SCREEN DEF_POS=\"Night\"><AP", true},
        {"a number that is none",
         "<?xml version=\"1.0\"?><Velmora CONFIG_VERSION=\"2.00\"><MULTI_SCREEN SCREEN_COUNT=\"many\"/></Velmora>", true},
        {"larger than any view file is read", std::string(cms::xml::kMaxDocumentBytes + 1, ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFixture f;
        const fs::path file = f.root / f.profile / "Velmora.xml";
        ASSERT_TRUE(platform::WriteFileAtomic(file, c.content));
        CMS_CONFIG_SET probe;
        // The case rests on a file that fails to load. Without this check a content that happened
        // to load would make the later checks speak about something else.
        ASSERT_EQ(LoadConfigSetFromXml(file.string(), &probe), cms::ConfigSetLoad::Failed);
        TFORM_Main* w = f.OpenAndShow();
        // An assertion, because the next line reads the first box.
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_NE(f.dialogs.boxes[0].find("cannot be read"), std::string::npos) << f.dialogs.boxes[0];
        ASSERT_EQ(w->ConfigSet().CONFIG_DATA.MONITOR_LIST.size(), 1u) << "the views of a new profile";

        // This save is the step that could destroy the operator's file: the window now holds the
        // views of a new profile and writes them to the same path.
        w->SaveMonitorViews("Desk");
        const fs::path kept = file.string() + ".bad";
        if (c.setAside) {
            EXPECT_EQ(platform::ReadFileBytes(kept).value_or(""), c.content);
            EXPECT_NE(f.dialogs.boxes[0].find(kept.string()), std::string::npos) << f.dialogs.boxes[0];
            CMS_CONFIG_SET written;
            // The path holds a fresh file that loads, beside the old bytes under ".bad".
            EXPECT_EQ(LoadConfigSetFromXml(file.string(), &written), cms::ConfigSetLoad::Read);
        } else {
            EXPECT_FALSE(fs::exists(kept));
            EXPECT_EQ(fs::file_size(file), c.content.size()) << "left as it was";
        }
    }
}

TEST(MainWindow, ADeviceThatStopsShowsTheStoppedImage) {
    MainFixture f;
    TFORM_Main* w = f.OpenAndShow();
    f.streams[2]->FireError(RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0);
    // The error reaches the tree during FireError, with no event loop run in between. DVR 0 keeps
    // its 4, so the error marks its own node alone.
    EXPECT_EQ(w->GetDvrNode(2)->data(0, Qt::UserRole + 1).toInt(), 7);
    EXPECT_EQ(w->GetDvrNode(0)->data(0, Qt::UserRole + 1).toInt(), 4);
}

TEST(MainWindow, ARebuildThatArrivesDuringARebuildReturnsAtOnce) {
    MainFixture f;
    TFORM_Main* w = f.Open();
    // It starts as true so that the check below also fails if the queued call never ran.
    bool nestedEnabled = true;
    std::vector<CDvrDevice*> nestedDevices;
    // The rebuild lets pending events run; one of them asks for a rebuild.
    QMetaObject::invokeMethod(
        w,
        [&] {
            w->BUTTON_ServerClick();
            nestedEnabled = w->IMAGEBTN_Setup->isEnabled();
            nestedDevices = w->m_DvrDevices;
        },
        Qt::QueuedConnection);
    w->BUTTON_ServerClick();
    EXPECT_FALSE(nestedEnabled) << "the controls stay off until the running rebuild ends";
    // The nested call took its copy while the outer rebuild was running. Equal pointers mean that
    // the outer one finished with that same set.
    EXPECT_EQ(nestedDevices, w->m_DvrDevices) << "no second set of devices";
    EXPECT_TRUE(w->IMAGEBTN_Setup->isEnabled());
}

TEST(MainWindow, AWindowClosedDuringARebuildIsLeftAloneAndLaterRebuildsStillRun) {
    MainFixture f;
    TFORM_Main* w = f.OpenAndShow();
    // The rebuild lets pending events run; one of them quits, and the
    // window frees itself before the rebuild goes on.
    QMetaObject::invokeMethod(
        w, [&] { f.window->close(); }, Qt::QueuedConnection);
    w->BUTTON_ServerClick();
    // Delivers any deletion still posted. processEvents leaves such events waiting when no event
    // loop is running, so tests that expect the window to be gone send them explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.window);

    // A second window in the same process: a mark for a running rebuild that outlived the first
    // window would make the click below return at once and leave the old devices in place.
    MainFixture next;
    TFORM_Main* again = next.OpenAndShow();
    const std::vector<CDvrDevice*> before = again->m_DvrDevices;
    again->BUTTON_ServerClick();
    EXPECT_NE(again->m_DvrDevices, before) << "a rebuild in a later window is not taken for a running one";
    EXPECT_TRUE(again->IMAGEBTN_Setup->isEnabled());
}

TEST(MainWindow, ClosingStopsAndDeletesEveryDeviceBehindTheWaitBoxUnderTheExitWatchdog) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        MainFixture f;
        std::vector<std::string> seen;
        // The hook runs for each stream as it is made, so it must be set before the window is
        // shown. Each stream then reports, from inside its own stop, whether the wait box is up
        // and the exit timer is running.
        f.onStream = [&](RecordingStream& s) {
            s.duringStop = [&] {
                seen.push_back(std::string(f.wait.isVisible() ? "wait" : "-") +
                               (f.window->TimerRunning(cmsmain::kTimerExit) ? "+watchdog" : ""));
            };
        };
        f.OpenAndShow(level);
        f.Quit();

        // Three entries, one for each DVR: both the box and the watchdog covered every stop, from
        // the first to the last.
        EXPECT_EQ(seen, (std::vector<std::string>(3, "wait+watchdog")));
        EXPECT_FALSE(f.window) << "the window frees itself";
        EXPECT_FALSE(f.wait.isVisible());
        for (const auto& s : f.streams) EXPECT_EQ(s->SinkCount(), 0u) << "every device was deleted";
        // The watchdog was running during the stops but was stood down in time, so it did not end
        // the program.
        EXPECT_EQ(f.exits, 0);
        EXPECT_EQ(fs::exists(f.root / f.profile / "pos.cfg"), level == 1) << "a view-only login writes nothing";
    }
}

TEST(MainWindow, AClosingDuringTheFirstStartEndsTheStart) {
    MainFixture f;
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
    // The setting, the second display and the "Wall" screen are all that a monitor window needs.
    // With one of them absent, the check that no monitor window opened would hold even if the
    // start had gone on.
    key.WriteString("EnableMultiscreen", "Y");
    f.displays = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    CMS_CONFIG_SET views;
    views.CONFIG_DATA.MONITOR_LIST = {{"Desk", 1, cms::kScreenMain, {POS_SET_DATA{}}},
                                      {"Wall", 2, cms::kScreenMonitor, {POS_SET_DATA{}}}};
    f.WriteViews(views);
    TFORM_Main* w = f.Open();
    // The close arrives while the first start lets pending events run.
    QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
    // The show handler is called directly. The queued close runs inside it, and the handler must
    // notice this when it carries on.
    w->FormShow();

    // The window must still exist here, since its own show handler was running when the close
    // came; its deletion is posted and takes effect at the sendPostedEvents below.
    ASSERT_TRUE(f.window);
    EXPECT_FALSE(w->isVisible()) << "the closed window is not shown again";
    EXPECT_TRUE(f.monitors.empty()) << "no monitor window for a closed window";
    EXPECT_TRUE(f.streams.empty()) << "no device started";
    EXPECT_FALSE(w->TimerRunning(cmsmain::kTimerCalculate));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.window);
}

TEST(MainWindow, TheExitWatchdogEndsTheProgramWhenStoppingHangsAfterWritingWhatItCan) {
    MainFixture f;
    // A second connection to the same event database, opened beforehand, so that the rows can be
    // read after the program's supposed end.
    cms::EventDatabase lobby;
    lobby.OpenEventDatabase(f.root);
    ASSERT_TRUE(lobby.IsOpen());
    bool positionsWritten = false;
    f.onStream = [&](RecordingStream& s) {
        s.duringStop = [&] {
            // The first stream to stop plays the hanging one; the stops after it find the end
            // recorded and return.
            if (f.exits > 0) return;
            // The GUI thread is held here; the watchdog ends the program
            // from its own thread.
            f.clock.Advance(std::chrono::milliseconds(cmsmain::kExitTimerMs));
            ASSERT_TRUE(velmora::test::WaitFor([&] { return f.exits > 0; }, std::chrono::seconds(10)));
            // Looked up while the stop is still held, so a file written after the stop would not
            // count.
            positionsWritten = fs::exists(f.root / f.profile / "pos.cfg");
        };
    };
    f.OpenAndShow();
    f.Quit();
    EXPECT_EQ(f.exits, 1) << "one end, however many clocks ran out";
    EXPECT_TRUE(positionsWritten) << "pos.cfg is written before the end";
    bool closed = false;
    // The rows may hold other entries too; one program-close row among them is enough.
    for (const cms::EventRow& row : lobby.LobbyRows()) closed |= row.param2 == cms::kLobbyProgramClose;
    EXPECT_TRUE(closed) << "the lobby's end of the session";
}

TEST(ExitWatchdog, EndsOnceWhenArmedPastItsLimitAndNotWhenDisarmed) {
    platform::ManualClock clock;
    std::atomic<int> ends{0};
    std::vector<std::string> order;
    // The callbacks run on the watchdog's thread while the test reads the list on its own, so each
    // access takes this lock.
    std::mutex mutex;
    cmsmain::ExitWatchdog watchdog(std::chrono::seconds(20), [&] {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back("end");
        ++ends;
    }, clock);
    auto words = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back("last words");
    };
    watchdog.Arm(words);
    // 19 of the 20 seconds pass, then the watchdog is disarmed. The further 5 bring the clock to
    // 24, past the limit, and must have no effect.
    clock.Advance(std::chrono::seconds(19));
    watchdog.Disarm();
    clock.Advance(std::chrono::seconds(5));
    // Real time, not the manual clock: it gives the watchdog's thread a chance to fire wrongly
    // before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ends, 0) << "a close that ended in time";

    // The limit counts afresh from this call: armed at 24 seconds, it runs out at 44, and the
    // advance below lands exactly there.
    watchdog.Arm(words);
    watchdog.SetStopping({"[1] Lobby", "[2] Gate"});
    // "[2] Gate" is left not stopped, as in a close that hangs.
    watchdog.Stopped("[1] Lobby");
    clock.Advance(std::chrono::seconds(20));
    ASSERT_TRUE(velmora::test::WaitFor([&] { return ends > 0; }, std::chrono::seconds(10)));
    // The end has already happened, so forcing it must not run the callbacks a second time.
    watchdog.ForceEnd();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(watchdog.Ended());
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"last words", "end"}));
}

TEST(MainWindow, AnAlarmNoticeReachesTheServerOnceAndGoesWithItsMessage) {
    MainFixture f;
    TFORM_Main* w = f.Open();
    // The payload travels with the posted message, and nothing reaches the alarm server before
    // events are processed.
    EXPECT_TRUE(w->PostSelf(cmsmain::WM_CMS_ALARM_NOTICE, 0,
                            platform::MakePayload<SMS_MSG>(SMS_MSG{"CMS:Head Office, DVR:Lobby, Retry Stop", 0, 0, 0})));
    EXPECT_TRUE(w->PostSelf(cmsmain::WM_CMS_ALARM_NOTICE, 0, platform::MakePayload<SMS_MSG>(SMS_MSG{"", 2, 2, 3})));
    EXPECT_TRUE(w->PostSelf(cmsmain::WM_CMS_ALARM_NOTICE, 0));  // no notice at all
    QApplication::processEvents();
    std::vector<std::string> log = f.AlarmLog();
    // The setup line from construction plus two notices: the message without a payload leaves no
    // line. A log line has the three numbers first and the text last.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "notice\t0\t0\t0\tCMS:Head Office, DVR:Lobby, Retry Stop");
    EXPECT_EQ(log[2], "notice\t2\t2\t3\t") << "an empty text arrives as an empty string";
}

TEST(MainWindow, EveryScreenNeedsADisplayOfAtLeast1024By768AndFurtherOnesTheMultiscreenSetting) {
    struct Case {
        // A case sets the registry value and two displays; the view file asks for two screens each
        // time.
        const char* name;
        const char* multiscreen;  // null: not set
        cmsmain::DisplaySource first;
        cmsmain::DisplaySource second;
        // Monitor windows as name@screen, so "Wall@2" is the second entry of the view file.
        std::vector<std::string> opened;
        bool devicesStart;
    };
    const cmsmain::DisplaySource large{0, 0, 1280, 1024};
    // The setting decides whether the second display counts at all. When it does, 1280x720 is
    // refused, as 720 is below 768, and the whole program closes. A first display that is too
    // small closes it whatever the second offers.
    const Case cases[] = {
        {"setting absent", nullptr, large, {1280, 0, 1920, 1080}, {}, true},
        {"large second display", "Y", large, {1280, 0, 1920, 1080}, {"Wall@2"}, true},
        {"second display of 1280x720", "Y", large, {1280, 0, 1280, 720}, {}, false},
        {"first display of 1280x720", nullptr, {0, 0, 1280, 720}, {1280, 0, 1920, 1080}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFixture f;
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
        if (c.multiscreen) {
            key.WriteString("EnableMultiscreen", c.multiscreen);
        } else {
            // The value has to be absent, not empty, for the cases with a null setting.
            key.DeleteValue("EnableMultiscreen");
        }
        f.displays = {c.first, c.second};
        CMS_CONFIG_SET views;
        views.CONFIG_DATA.MONITOR_LIST = {{"Desk", 1, cms::kScreenMain, {POS_SET_DATA{}}},
                                          {"Wall", 2, cms::kScreenMonitor, {POS_SET_DATA{}}}};
        f.WriteViews(views);
        TFORM_Main* w = f.OpenAndShow();
        // Without the setting the window knows one display although two are attached.
        EXPECT_EQ(w->Displays().Count(), c.multiscreen ? 2 : 1);
        EXPECT_EQ(f.monitors, c.opened);
        EXPECT_EQ(!f.streams.empty(), c.devicesStart);
        if (c.devicesStart) {
            EXPECT_EQ(w->windowTitle(), "Desk");
            EXPECT_TRUE(f.dialogs.boxes.empty());
        } else {
            // The box is put up after the show has returned, so the test has to wait for it.
            EXPECT_TRUE(velmora::test::WaitFor([&] { return !f.dialogs.boxes.empty(); }));
            EXPECT_EQ(f.dialogs.boxes,
                      (std::vector<std::string>{
                          "Resolution: Please Adjust Monitor Resolution larger than 1024x768\nPress OK to Close CMS"}));
            // The order matters: the first call lets the close run, which posts the deletion, and
            // the second delivers it.
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(f.window) << "the window closed without asking";
            EXPECT_TRUE(cmsmain::TerminateRequested());
            // The program's end asked Qt to leave every loop, which holds
            // for each loop started after it; the next case is a program of
            // its own, so one loop run of the application takes that back.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            // The quit is queued before the loop starts, otherwise exec would not return.
            QCoreApplication::exec();
        }
    }
}

}  // namespace
