// The main window and its monitor window on two screens of a real X server,
// with tovik's live streams against simulated DVRs on loopback. The test
// starts an Xvfb of two screens and runs the cases of MonitorScreensOnX in a
// process of its own on it; on any other platform those cases are skipped.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "LoopbackFixture.h"
#include "MainWindowFixture.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QuickTag.h"
#include "controls/TImageBtn.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/EventZoom.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "support/WaitFor.h"
#include "support/XvfbSupport.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/MultiChannelView.h"

namespace {

using namespace std::chrono_literals;
using qenodvr::CameraCode;

// The parent run puts this variable in the child's environment. OnTwoScreens tests whether it is
// set, so its value "1" has no meaning of its own.
constexpr const char* kChildMark = "VELMORA_TWO_SCREENS";
using main_test::kEnabled;

bool OnTwoScreens() { return qEnvironmentVariableIsSet(kChildMark); }

// Two simulated DVRs, and the main window of a profile with a main screen
// and a monitor screen on the second display.
struct ScreensFixture : main_test::MainFixture {
    // Everything here has to be in place before a test calls OpenAndShow: the DVRs' addresses in
    // the config, the multiscreen setting, the view file and the adjusted services.
    ScreensFixture() {
        const std::vector<std::pair<std::string, int>> dvrs = {{"Lobby", 16}, {"Gate", 4}};
        // The UUIDs are built from the names, giving "{DVR-Lobby}" and "{DVR-Gate}". The alarm
        // test names its DVR by the second one, so a change to this pattern must be made there
        // too.
        servers =
            main_test::StartLoopbackDvrs(*config, dvrs, [&](std::size_t i) { return "{DVR-" + dvrs[i].first + "}"; });

        platform::RegistryKey key;
        EXPECT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
        key.WriteString("EnableMultiscreen", "Y");
        WriteScreens({});
        displays = cmsmain::QtDisplays();
        adjust = [](cmsmain::MainWindowServices& s) {
            s.makeMonitorWindow = nullptr;
            s.queryPtz = nullptr;  // the windows ask the DVRs themselves
            // Hands out a new stream object. detach() gives up this function's reference, so the
            // caller owns it; if no object could be made the result is E_FAIL and *out is left
            // alone.
            s.streams = [](IRemoteMonitorStream** out) {
                auto stream = platform::MakeComObject<RemoteMonitorStream>();
                if (!stream) return E_FAIL;
                *out = stream.detach();
                return S_OK;
            };
        };
    }
    ~ScreensFixture() {
        // The window goes first, while the DVRs it is connected to still answer. The servers are
        // stopped after that, and a test that never opened a window skips the quit.
        if (window) Quit();
        for (auto& s : servers) s->Stop();
    }

    // The two screens' views, and the profile's alarm rules.
    void WriteScreens(const std::vector<CMS_ALARM_RULE>& rules) {
        // The order of the list matters: "Desk" is entry 0 and "Wall" entry 1, and the save test
        // reads the monitor's views with at(1). Calling this again before the window opens
        // replaces the file the constructor wrote, which is how a test adds alarm rules.
        CMS_CONFIG_SET views;
        views.CONFIG_DATA.MONITOR_LIST = {{"Desk", 1, cms::kScreenMain, {qenodvr::EmptyView("[Last]")}},
                                          {"Wall", 2, cms::kScreenMonitor, {qenodvr::EmptyView("[Last]")}}};
        views.ALARM.RULE_LIST = rules;
        WriteViews(views);
    }
    // A time-out is returned as false and fails nothing here, so the caller chooses between ASSERT
    // and EXPECT.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
        return velmora::test::WaitFor(done, limit);
    }
    // Gives null without a main window, with no or several monitor windows, or with one of another
    // type. "Refresh Connecting" replaces the monitor window, so a pointer taken before it must be
    // fetched again.
    TFORM_RemoteMonitor* Monitor() const {
        return window && window->m_MonitorWindows.size() == 1
                   ? dynamic_cast<TFORM_RemoteMonitor*>(window->m_MonitorWindows.front())
                   : nullptr;
    }
    static QTreeWidget* Tree(TFORM_RemoteMonitor* m) { return reinterpret_cast<QTreeWidget*>(m->TREEVIEW_Server); }
    static tovik::view::MultiChannelView* View(QWidget* grid) {
        return qobject_cast<tovik::view::MultiChannelView*>(grid);
    }
    // Both windows list the DVR's cameras.
    bool Connected(int dvr) {
        // A DVR's node has camera children while it is connected: a dropped flow empties it and
        // the reconnection fills it again. The monitor window and its node are looked up anew in
        // each poll, because a refresh may replace them during the wait.
        return Until([&] {
            TFORM_RemoteMonitor* m = Monitor();
            QTreeWidgetItem* node = m ? qenodvr::FindDvrNode(Tree(m), dvr) : nullptr;
            return window->GetDvrNode(dvr) && window->GetDvrNode(dvr)->childCount() > 0 && node &&
                   node->childCount() > 0;
        });
    }
    // A camera dragged from the monitor window's tree onto one of its
    // positions.
    void DropOnMonitor(int dvr, int camera, int position) {
        TFORM_RemoteMonitor* m = Monitor();
        // The drag handler takes no argument, so the camera has to be the tree's current item
        // before the drag starts. DVRs, cameras and positions all count from 0.
        Tree(m)->setCurrentItem(qenodvr::FindCameraNode(Tree(m), dvr, camera));
        m->TREEVIEW_ServerStartDrag();
        // In a void helper a failed ASSERT leaves just the helper, and the test goes on without
        // the drop. The checks after the call have to notice that.
        ASSERT_TRUE(m->VCL_MonitorDragOver(m->TREEVIEW_Server));
        // VCL_MonitorDragDrop is given no position; the target is the cell hovered last, so this
        // must come before the drop.
        main_test::HoverCell(View(m->VCL_MonitorWidget), position);
        m->VCL_MonitorDragDrop();
    }
    // The same steps as DropOnMonitor on the main window's own tree and grid. DropOnMain(0, 3, 7)
    // puts the Lobby's camera 4 into the eighth window.
    void DropOnMain(int dvr, int camera, int position) {
        window->TREEVIEW_Server->setCurrentItem(window->GetCameraNode(dvr, camera));
        window->TREEVIEW_ServerStartDrag();
        ASSERT_TRUE(window->VCL_MonitorDragOver(window->TREEVIEW_Server));
        main_test::HoverCell(View(window->VCL_MonitorWidget), position);
        window->VCL_MonitorDragDrop();
    }
    // The marks the simulator drew into the picture a grid's window shows.
    static std::optional<dvrsim::FrameMarks> Marks(QWidget* grid, int ch) {
        const CChannelCanvas& c = View(grid)->Canvas(ch);
        // A picture counts while its window plays and the camera's status is normal. A frame left
        // in the bitmap after a stop is therefore not taken for live video.
        if (c.windowState != STATUS_PLAY || c.cameraStatus != CAMERA_STATUS_NORMAL) return std::nullopt;
        // The DVR's picture size changes with the layout, so each picture is brought to one size
        // and to grey before the marks are read. Unreadable marks give nullopt, which the callers
        // treat as "not yet".
        const QImage grey = c.bitmap.convertToFormat(QImage::Format_Grayscale8)
                                .scaled(352, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        dvrsim::FrameMarks marks;
        if (!dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) {
            return std::nullopt;
        }
        return marks;
    }
    // Live pictures of the camera: its marks, advancing.
    bool PlaysLive(QWidget* grid, int ch, int camera) {
        std::optional<dvrsim::FrameMarks> first;
        if (!Until([&] { return (first = Marks(grid, ch)).has_value(); })) return false;
        // Another camera's marks fail at once, without further waiting: the first readable picture
        // must already be of the right camera.
        if (first->camera != camera) return false;
        // One readable frame could be a still picture, so the counter has to grow by at least 3:
        // after a first reading of 40, 43 or more passes. A poll that reads no marks just waits
        // on.
        return Until([&] {
            const auto later = Marks(grid, ch);
            return later && later->counter >= first->counter + 3;
        });
    }
    // Flow requests the DVR let in (each first asks for the login).
    int FlowsOpened(int dvr) const {
        const auto opens = servers[dvr]->Requests("/qaxil/crm/dataflow/open");
        return int(std::count_if(opens.begin(), opens.end(), [](const auto& e) { return e.status == 200; }));
    }
    // Collects the sizes asked for one camera, which the "Camera" header names counting from 0.
    // back() is taken as the latest request, so callers first wait until the list is not empty.
    std::vector<std::string> Resolutions(int dvr, int camera) const {
        std::vector<std::string> out;
        for (const auto& e : servers[dvr]->Requests("/qaxil/crm/control/config")) {
            if (e.Header("Camera") == std::to_string(camera)) out.push_back(e.Header("Resolution"));
        }
        return out;
    }
    void Choose(const std::string& view) {
        const int index = window->COMBOBOX_QuickSelect->findText(QString::fromStdString(view));
        // findText gives -1 for a view that is not in the list, which would otherwise clear the
        // selection.
        ASSERT_GE(index, 0);
        window->COMBOBOX_QuickSelect->setCurrentIndex(index);
        window->COMBOBOX_QuickSelectChange();
        // The chosen view is applied after a delay measured on the fixture's clock, so the clock
        // is moved by exactly that delay instead of waiting in real time.
        clock.Advance(std::chrono::milliseconds(cmsmain::kViewApplyDelayMs));
        QApplication::processEvents();
    }

    std::vector<std::unique_ptr<dvrsim::DvrServer>> servers;
};

TEST(MonitorScreens, RunOnTwoScreensOfAnXServer) {
    if (OnTwoScreens()) GTEST_SKIP() << "this is the run on the two screens";
    // Declared before the child process, so it is destroyed after it and the display outlasts the
    // program that draws on it.
    xvfb_test::XServer x({"1280x1024x24", "1280x1024x24"});
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb does not start";
    QProcess child;
    QProcessEnvironment env = xvfb_test::DisplayEnvironment(x.display());
    env.insert(kChildMark, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same executable. The filter leaves out the present test, and the skip
    // above also stops the program from starting itself again without end.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MonitorScreensOnX.*"});
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(300000)) << "the run on the two screens does not end";
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    // Skipped cases also end with exit status 0, so the exit status alone does not show that
    // anything ran. The number is that of the MonitorScreensOnX cases and has to follow when one
    // is added or removed.
    EXPECT_NE(output.find("[  PASSED  ] 5 tests"), std::string::npos) << output;
}

TEST(MonitorScreensOnX, ItOpensOnTheSecondScreenAndACameraInBothGridsPlaysAtTheLargerSize) {
    if (!OnTwoScreens()) GTEST_SKIP() << "runs on the X server of MonitorScreens.RunOnTwoScreensOfAnXServer";
    ASSERT_GE(QGuiApplication::screens().size(), 2) << "Qt sees one screen: the Xvfb gave it no second screen";
    ScreensFixture f;
    TFORM_Main* w = f.OpenAndShow();
    ASSERT_TRUE(f.Connected(0));
    ASSERT_TRUE(f.Connected(1));
    TFORM_RemoteMonitor* m = f.Monitor();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), "Wall");
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->screen(), QGuiApplication::screens().at(1));
    EXPECT_EQ(w->screen(), QGuiApplication::screens().at(0));
    // One data flow per DVR, whatever the windows show.
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(f.FlowsOpened(d), 1) << d;
        EXPECT_EQ(f.servers[d]->Live().OpenFlowCount(), 1u) << d;
    }

    // Camera 4 of the Lobby in a 16-window layout here and a 4-window one
    // there: the DVR plays it at the larger size, and both show it.
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    f.DropOnMain(0, 3, 7);
    ASSERT_TRUE(f.Until([&] { return !f.Resolutions(0, 3).empty(); }));
    // The size for a window of the 16-window layout. It is checked before the monitor shows the
    // camera, so that the later change can be put down to the second drop.
    EXPECT_EQ(f.Resolutions(0, 3).back(), "OVGA");
    m->ClickSplitButton(1);
    f.DropOnMonitor(0, 3, 2);
    EXPECT_EQ(m->m_WindowCode[2], CameraCode(0, 3));
    ASSERT_TRUE(f.Until([&] { return f.Resolutions(0, 3).back() == "2SIF/2CIF"; }));
    EXPECT_TRUE(f.PlaysLive(m->VCL_MonitorWidget, 2, 3)) << "a drop gives live frames";
    EXPECT_TRUE(f.PlaysLive(w->VCL_MonitorWidget, 7, 3));
    // The second window's picture comes over the flow that was already open, not over one of its
    // own.
    EXPECT_EQ(f.servers[0]->Live().OpenFlowCount(), 1u);
}

TEST(MonitorScreensOnX, QuickSelectAndSaveViewCarryTheMonitorsLayoutThroughTheViewFile) {
    if (!OnTwoScreens()) GTEST_SKIP() << "runs on the X server of MonitorScreens.RunOnTwoScreensOfAnXServer";
    ScreensFixture f;
    TFORM_Main* w = f.OpenAndShow();
    ASSERT_TRUE(f.Connected(0));
    ASSERT_TRUE(f.Connected(1));
    TFORM_RemoteMonitor* m = f.Monitor();
    // Split code 4 is the layout of nine windows, which has a position 5; the four-window layout
    // of code 1 ends at position 3.
    m->ClickSplitButton(4);
    f.DropOnMonitor(1, 2, 5);
    ASSERT_EQ(m->m_WindowCode[5], CameraCode(1, 2));

    // Set before the save, because the name dialog opens and is answered inside that click. Any
    // other dialog is rejected, so an unexpected question cannot hang the test.
    f.dialogs.dialog = [](QDialog& d) {
        auto* tag = qobject_cast<TFORM_QuickTag*>(&d);
        if (!tag) return int(QDialog::Rejected);
        tag->EDIT_Name->setText("Evening");
        tag->Button1Click();
        return tag->result();
    };
    w->IMAGEBTN_SaveClick();
    CMS_CONFIG_SET read;
    // The view is read back from the file, not from the window, to show that the save reached the
    // disk.
    ASSERT_EQ(LoadConfigSetFromXml((f.root / f.profile / "Velmora.xml").string(), &read), cms::ConfigSetLoad::Read);
    const std::vector<POS_SET_DATA>& wall = read.CONFIG_DATA.MONITOR_LIST.at(1).POS_SET_LIST;
    const auto evening =
        std::find_if(wall.begin(), wall.end(), [](const POS_SET_DATA& v) { return v.NAME == "Evening"; });
    ASSERT_NE(evening, wall.end());
    EXPECT_EQ(evening->SPLIT_MODE, 4);
    EXPECT_EQ(evening->POS[5], (POS_DATA{"127.0.0.2", 2}));

    // The windows are emptied and the layout changed first, so that neither can still be right by
    // chance when "Evening" is chosen. A window code of 0 means an empty window.
    m->StopAll1Click();
    m->ClickSplitButton(12);
    ASSERT_EQ(m->m_WindowCode[5], 0);
    // The choice is made in the main window's list, yet it is the monitor window that must change.
    f.Choose("Evening");
    EXPECT_EQ(m->SplitCode(), 4);
    EXPECT_EQ(m->m_WindowCode[5], CameraCode(1, 2));
    EXPECT_TRUE(f.PlaysLive(m->VCL_MonitorWidget, 5, 2));
}

TEST(MonitorScreensOnX, ADroppedFlowStopsTheMonitorsWindowsAndTheReconnectionBringsTheViewBack) {
    if (!OnTwoScreens()) GTEST_SKIP() << "runs on the X server of MonitorScreens.RunOnTwoScreensOfAnXServer";
    ScreensFixture f;
    f.OpenAndShow();
    ASSERT_TRUE(f.Connected(0));
    TFORM_RemoteMonitor* m = f.Monitor();
    POS_SET_DATA view = qenodvr::EmptyView("Door");
    view.SPLIT_MODE = 1;
    view.POS[1] = {"127.0.0.1", 6};
    m->ApplyView(view);
    ASSERT_TRUE(f.PlaysLive(m->VCL_MonitorWidget, 1, 6));

    f.servers[0]->Live().DropFlows();
    // The DVR's node itself stays through the loss and the reconnection, so one pointer serves for
    // both waits. Its image is 7 while the flow is lost and 0 once it is back.
    QTreeWidgetItem* node = qenodvr::FindDvrNode(f.Tree(m), 0);
    ASSERT_TRUE(f.Until([&] { return qenodvr::NodeImage(node) == 7; }));
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(f.View(m->VCL_MonitorWidget)->Canvas(1).windowState, STATUS_STOP);
    EXPECT_EQ(m->m_WindowCode[1], 0);

    ASSERT_TRUE(f.Until([&] { return qenodvr::NodeImage(node) == 0 && node->childCount() == 16; }));
    EXPECT_EQ(m->m_WindowCode[1], CameraCode(0, 6)) << "the window's view is applied again";
    EXPECT_TRUE(f.PlaysLive(m->VCL_MonitorWidget, 1, 6));
}

TEST(MonitorScreensOnX, RefreshConnectingWhileADeviceStopRunsItsNestedLoopTouchesNoDeletedDevice) {
    if (!OnTwoScreens()) GTEST_SKIP() << "runs on the X server of MonitorScreens.RunOnTwoScreensOfAnXServer";
    ScreensFixture f;
    TFORM_Main* w = f.OpenAndShow();
    ASSERT_TRUE(f.Connected(0));
    ASSERT_TRUE(f.Connected(1));
    // A QPointer turns null when the window is deleted, which the test later waits for; a plain
    // pointer would dangle after the refresh.
    QPointer<TFORM_RemoteMonitor> old = f.Monitor();
    old->AssignCamera(0, 1, 0);
    old->AssignCamera(1, 1, 1);
    // The Lobby's flow breaks; while its device's stop runs the event loop,
    // the operator picks "Refresh Connecting" in the monitor window.
    bool clicked = false;
    struct Clicker {
        QPointer<TFORM_RemoteMonitor> window;
        bool* clicked;
        void Stopped(CDvrDevice*, uint32_t) {
            // The zero timer puts the click off to the next turn of the event loop, which is the
            // one running inside the device's stop. The lambda holds copies of both pointers and
            // so does not depend on the Clicker.
            QTimer::singleShot(0, [w = window, c = clicked] {
                // The window may be gone when the timer fires, and the flag lets one refresh
                // through however often the handler is called.
                if (w && !*c) {
                    *c = true;
                    w->Refresh1->trigger();
                }
            });
        }
    } clicker{old, &clicked};
    w->m_DvrDevices[0]->AddStoppedHandler(qenodvr::Bind(&clicker, &Clicker::Stopped));
    f.servers[0]->Live().DropFlows();
    ASSERT_TRUE(f.Until([&] { return clicked; }));
    ASSERT_TRUE(f.Until([&] { return !old; })) << "the old window goes";
    ASSERT_TRUE(f.Connected(0));
    ASSERT_TRUE(f.Connected(1));
    TFORM_RemoteMonitor* fresh = f.Monitor();
    ASSERT_NE(fresh, nullptr);
    // After the refresh both windows must work on the same new devices, not on a mix of old and
    // new.
    EXPECT_EQ(fresh->m_DvrDevices, w->m_DvrDevices);
    EXPECT_TRUE(fresh->isVisible());
    // Timers of every window keep running on the new devices.
    f.clock.Advance(5s);
    EXPECT_TRUE(f.Until([&] { return f.servers[0]->Live().OpenFlowCount() == 1u; })) << "the old flow closes";
}

TEST(MonitorScreensOnX, TheMonitorListsItsOwnEventsBlinksCallsUpByItsScreensRuleAndMovesPtzCameras) {
    if (!OnTwoScreens()) GTEST_SKIP() << "runs on the X server of MonitorScreens.RunOnTwoScreensOfAnXServer";
    ScreensFixture f;
    CMS_ALARM_EVENT door;
    door.SOURCE_TYPE = 1;
    // Arguments count from 0: source 0 is the Gate's input 1 and action 1 its camera 2, which is
    // why the result is looked for in m_ViewCH[1][1].
    door.SOURCE_ARG = 0;
    door.ACTION_TYPE = 1;
    door.ACTION_ARG = 1;
    door.DURATION = 30;
    door.DVR_UUID = "{DVR-Gate}";
    CMS_ALARM_RULE rule;
    rule.RULE_INFO = {1, "door", 1, "Wall", 1};
    rule.INTERVAL = 5;
    rule.EVENT_LIST = {door};
    f.WriteScreens({rule});
    // The event database, and the main window logging motion of camera 6.
    struct EventLog {
        explicit EventLog(ScreensFixture& fixture) : f(fixture) {
            FORM_Event = &events;
            events.OpenEventDatabase(f.root / f.profile);
        }
        // The windows go before the database they write to.
        ~EventLog() {
            // The log is declared after the fixture, so this runs before the fixture's own
            // destructor, and the database is destroyed last of all.
            if (f.window) f.Quit();
            FORM_Event = nullptr;
        }
        ScreensFixture& f;
        TFORM_Event events;
    } log(f);
    TFORM_Event& events = log.events;
    f.config->DVR[0].SAVE_LOG[0][5] = 1;
    TFORM_Main* w = f.OpenAndShow();
    ASSERT_TRUE(f.Connected(0));
    ASSERT_TRUE(f.Connected(1));
    TFORM_RemoteMonitor* m = f.Monitor();
    m->ClickSplitButton(1);
    f.DropOnMonitor(0, 5, 0);

    // Motion on the shown camera: a row of the monitor's own list.
    const std::string motion = "DVR#1:Lobby: Motion Event Detected on Camera:[6]";
    auto listed = [&](const std::string& start) {
        for (int r = 0; r < int(std::min<std::int64_t>(m->m_EventRing->Count(), 1000)); ++r) {
            // rfind from position 0 compares the beginning alone, so text after the camera number
            // does not matter. At most 1000 rows are looked at.
            if (m->m_EventRing->Cell(r, 7).toStdString().rfind(start, 0) == 0) return true;
        }
        return false;
    };
    auto motionRows = [&] {
        cms::EventSearch all;
        all.from = {2000, 1, 1, 0, 0, 0};
        all.to = {2100, 1, 1, 0, 0, 0};
        all.param1 = 1;
        int rows = 0;
        // The comparison adds 1 or 0 per row. The wide date range takes in whatever time the test
        // runs at, and a second row written by the monitor window would show as 2.
        for (const cms::EventRow& row : events.Database().SearchEvents(all)) rows += row.param2 == 1 && row.start == 1;
        return rows;
    };
    f.servers[0]->Live().SetStatusWord(5, kEnabled | 0x20);
    EXPECT_TRUE(f.Until([&] { return listed(motion); }));
    EXPECT_TRUE(f.Until([&] { return motionRows() == 1; })) << "the database gets the main window's row only";

    // No signal on it: the event tab blinks with the window's check timer.
    f.servers[0]->Live().SetStatusWord(5, kEnabled | 1);
    // The status travels over the network in real time, so the clock moves on after the window has
    // taken it in. One second then lights the tab and the next one darkens it.
    ASSERT_TRUE(f.Until([&] { return m->m_HandledStatus[0].ChannelStatus[5] & 1; }));
    f.clock.Advance(1s);
    ASSERT_TRUE(f.Until([&] { return m->EventTabHighlighted(); }));
    f.clock.Advance(1s);
    EXPECT_TRUE(f.Until([&] { return !m->EventTabHighlighted(); }));

    // Input 1 of the Gate fires the rule of this screen: its camera 2 is
    // called up here, not in the main window.
    m->EnterEventZoom(4);
    ASSERT_EQ(m->m_EventZoom.Mode(), qenodvr::EventZoom::kByRule);
    // Bit 16 is the first input, the one the rule names as source 0.
    f.servers[1]->Live().SetDido(1u << 16);
    EXPECT_TRUE(f.Until([&] {
        // Each poll also moves the test clock by a second, since the call-up needs both the status
        // from the DVR and the windows' timers.
        f.clock.Advance(1s);
        return m->m_ViewCH[1][1] > 0;
    }));
    EXPECT_EQ(w->m_CameraWindow[1][1], 0);
    m->IMAGEBTN_MotiontoZoomClick();

    // The PTZ pad of an enlarged camera reaches the DVR at the chosen speed.
    m->VCL_MonitorExclusive(0, 1);
    ASSERT_EQ(m->m_ZoomCamera, 5);
    // isVisibleTo asks whether the panel would show within the monitor window, whatever the state
    // of that window itself.
    ASSERT_TRUE(f.Until([&] { return m->PANEL_PTZPOS->isVisibleTo(m); }));
    m->COMBOBOX_Speed->setCurrentIndex(7);
    QTest::mouseClick(m->SPEEDBUTTON_FocusIn, Qt::LeftButton);
    EXPECT_TRUE(f.Until([&] {
        for (const auto& e : f.servers[0]->Requests("/qaxil/misc/ptz")) {
            // The speed sent is the list index plus one, so index 7 gives arg0=8. Requests
            // answered with another status than 200 do not count.
            if (e.status == 200 && e.query == "channel=5&command=focus-near&arg0=8") return true;
        }
        return false;
    }));
}

}  // namespace
