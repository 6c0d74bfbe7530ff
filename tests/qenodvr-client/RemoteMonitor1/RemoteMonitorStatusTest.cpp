// The monitor window's status half on the offscreen platform over recording
// streams: the status passes and the rows and sounds they give, the status
// grids and their menus, the camera menu's motion switch, the output answers
// and minimising.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "qenodvr-client/RemoteMonitor1/MonitorFixture.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "support/WaitFor.h"

namespace {

using monitor_test::MonitorFixture;

// Set in the status word of an enabled camera. A word that gains it gives an "Enable" row, and one
// that loses it gives "Disable".
constexpr uint32_t kOn = CHANNEL_SIGNAL_ENABLEFLAG;
// Rising gives "Motion Event Detected" and falling gives "Motion Event Stop".
constexpr uint32_t kMotion = 0x20;
constexpr uint32_t kRecording = 0x40;

// Switches on all three alarm sounds under different file names, so the list of played sounds
// tells which alarm rang. With a rangeOption of 1, motion counts only for cameras shown in the
// window; with 0 it counts for every camera.
MONITOR_FORM_CONFIG Sounding(int rangeOption) {
    MONITOR_FORM_CONFIG config;
    config.EnableAlarmMotion = 1;
    config.AlarmMotion = "motion.wav";
    config.EnableAlarmNosignal = 1;
    config.AlarmNosignal = "nosignal.wav";
    config.EnableAlarmSignalfail = 1;
    config.AlarmSignalfail = "fail.wav";
    config.RangeOption = rangeOption;
    return config;
}

// The DVR reports a status; the window's pass runs from its own queue.
void Report(MonitorFixture& f, int dvr, std::initializer_list<uint32_t> words, uint32_t dido = 0) {
    // Zeroed first, so a camera without a word in the list is reported as disabled, with no other
    // bit set.
    DEVICE_STATUS status{};
    int c = 0;
    // There is no bounds check: the caller must not give more words than ChannelStatus holds.
    for (uint32_t w : words) status.ChannelStatus[c++] = w;
    status.Dido = dido;
    // Stored before the event fires, so that the pass finds the new status and not the previous
    // one.
    f.streams[dvr]->status = status;
    f.streams[dvr]->FireDeviceStatusChanged();
    // Runs the queued pass before returning, so a test can check rows and sounds straight after
    // Report().
    QApplication::processEvents();
}

// Collects the message column of the event list from its first row to its last, so back() is the
// newest message. The count is capped at kEventRows, the number of rows the list can hold.
std::vector<std::string> Messages(TFORM_RemoteMonitor* w) {
    std::vector<std::string> rows;
    for (int r = 0; r < int(std::min<std::int64_t>(w->m_EventRing->Count(), remotemonitor::kEventRows)); ++r) {
        rows.push_back(w->m_EventRing->Cell(r, 7).toStdString());
    }
    return rows;
}

TEST(RemoteMonitorStatus, EachStatusPassListsItsEventsAndSoundsAsTheSettingsSay) {
    using Rows = std::vector<std::string>;
    using Sounds = std::vector<std::string>;
    // One status change and what it must give. The pass compares `after` with `before`, so the
    // expected rows come from bits that differ and not from bits that are merely set.
    struct Case {
        const char* name;
        int rangeOption;
        unsigned long api;
        std::vector<uint32_t> before;  // empty: the window's first status
        std::vector<uint32_t> after;
        uint32_t diDoBefore;
        uint32_t diDoAfter;
        Rows rows;
        Sounds sounds;
    };
    // Bit 1 means no signal: clearing it gives the "success" row, setting it gives the alarm. Bit
    // 2 is a capture failure, listed for API 140 but no longer for 141. In the case with Dido
    // 0x00010002, the upper half holds the inputs and the lower half the outputs: bit 16 is DI 1
    // and bit 1 is DO 2. That case also shows that the range option holds back motion but not line
    // crossing (0x4000).
    const Case cases[] = {
        {"motion on a shown camera", 0, 743, {kOn, kOn}, {kOn | kMotion, kOn}, 0, 0,
         {"DVR#1:DVR1: Motion Event Detected on Camera:[1]D1 cam1"}, {"motion.wav"}},
        {"motion on a camera not shown, every camera counting", 0, 743, {kOn, kOn}, {kOn, kOn | kMotion}, 0, 0,
         {"DVR#1:DVR1: Motion Event Detected on Camera:[2]D1 cam2"}, {"motion.wav"}},
        {"only shown cameras count: motion elsewhere gives nothing, detections, inputs and outputs do", 1, 743,
         {kOn, kOn}, {kOn, kOn | kMotion | 0x4000}, 0, 0x00010002,
         {"DVR#1:DVR1: Line Crossing on Camera:[2]D1 cam2", "DVR#1:DVR1: DI:[1] alarm on",
          "DVR#1:DVR1: DO:[2] alarm on"},
         {}},
        {"the first status counts every set bit as rising", 0, 743, {}, {kOn | kRecording, kOn}, 0, 0,
         {"DVR#1:DVR1: Camera :[1]D1 cam1 Enable", "DVR#1:DVR1: Record Start on Camera:[1]D1 cam1",
          "DVR#1:DVR1: Camera :[2]D1 cam2 Enable"},
         {}},
        {"no signal, then back", 0, 743, {kOn | 1, kOn}, {kOn, kOn | 1}, 0, 0,
         {"DVR#1:DVR1: Signal success detect on Camera:[1]D1 cam1",
          "DVR#1:DVR1: No Signal on Camera:[2]D1 cam2"},
         {"nosignal.wav"}},
        {"a capture failure of an old DVR, and motion ending", 0, 140, {kOn | kMotion, kOn}, {kOn, kOn | 2}, 0, 0,
         {"DVR#1:DVR1: Motion Event Stop on Camera:[1]D1 cam1", "DVR#1:DVR1: Signal fail on Camera:[2]D1 cam2"},
         {"fail.wav"}},
        {"newer DVRs report no capture failures", 0, 141, {kOn, kOn}, {kOn, kOn | 2}, 0, 0, {}, {}},
        {"a disabled camera", 0, 743, {kOn, kOn}, {0, kOn}, 0, 0, {"DVR#1:DVR1: Camera:[1]D1 cam1 Disable"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, because the window keeps the last handled status and would
        // otherwise compare with the case before.
        MonitorFixture f(1, 4, 4);
        f.streams[0]->apiVersion = c.api;
        const MONITOR_FORM_CONFIG config = Sounding(c.rangeOption);
        TFORM_RemoteMonitor* w = f.Open(&config);
        // Only the first camera is shown, in window 0. The second stays hidden, which is what the
        // range option cases depend on.
        w->AssignCamera(0, 0, 0);
        // With no `before`, the window compares `after` with its zeroed table, so every set bit
        // counts as rising.
        if (!c.before.empty()) {
            DEVICE_STATUS first{};
            std::copy(c.before.begin(), c.before.end(), first.ChannelStatus);
            first.Dido = c.diDoBefore;
            f.streams[0]->status = first;
            f.streams[0]->FireDeviceStatusChanged();
            QApplication::processEvents();
            // The baseline status gives rows of its own, such as "Enable". They are dropped here,
            // leaving only what the change itself causes.
            w->m_EventRing->Clear();
            f.sounds.played.clear();
        }
        DEVICE_STATUS next{};
        std::copy(c.after.begin(), c.after.end(), next.ChannelStatus);
        next.Dido = c.diDoAfter;
        f.streams[0]->status = next;
        f.streams[0]->FireDeviceStatusChanged();
        QApplication::processEvents();
        EXPECT_EQ(Messages(w), c.rows);
        EXPECT_EQ(f.sounds.played, c.sounds);
    }
}

TEST(RemoteMonitorStatus, AStreamOfMoreThanSixtyFourCamerasIsIgnoredUntilItsCountIsSane) {
    MonitorFixture f(1, 4, 4);
    TFORM_RemoteMonitor* w = f.Open();
    // One more than the limit of 64.
    f.streams[0]->cameraCount = 65;
    Report(f, 0, {kOn});
    EXPECT_TRUE(Messages(w).empty());
    // The handled status must stay at zero while the stream is ignored. Had it moved, the same
    // word sent again below would show no change and give no "Enable" row.
    EXPECT_EQ(w->m_HandledStatus[0].ChannelStatus[0], 0u) << "neither table moves";
    f.streams[0]->cameraCount = 4;
    Report(f, 0, {kOn});
    EXPECT_EQ(Messages(w), (std::vector<std::string>{"DVR#1:DVR1: Camera :[1]D1 cam1 Enable"}));
}

// Both windows listen to the same stream and show the same camera, in window 0 of one and window 5
// of the other. Each keeps its own event list, while the sounds of both end up in the fixture's
// one list, hence two entries.
TEST(RemoteMonitorStatus, TheSameCameraInTwoMonitorWindowsGivesARowAndASoundInEach) {
    MonitorFixture f(1, 4, 4);
    const MONITOR_FORM_CONFIG config = Sounding(1);
    TFORM_RemoteMonitor* first = f.Open(&config);
    // Made without a parent, so the test has to delete it, and must do so before the fixture whose
    // services and devices it uses goes away.
    auto* second = new TFORM_RemoteMonitor(nullptr, f.Services());
    second->Setup(1, &config, f.devices);
    first->AssignCamera(0, 2, 0);
    second->AssignCamera(0, 2, 5);
    Report(f, 0, {kOn, kOn, kOn});
    // Only the sounds are cleared. The "Enable" rows of the first report stay, which is why the
    // checks look at the last row.
    f.sounds.played.clear();
    Report(f, 0, {kOn, kOn, kOn | kMotion});
    const std::vector<std::string> row = {"DVR#1:DVR1: Motion Event Detected on Camera:[3]D1 cam3"};
    EXPECT_EQ(Messages(first).back(), row.front());
    EXPECT_EQ(Messages(second).back(), row.front());
    EXPECT_EQ(f.sounds.played, (std::vector<std::string>{"motion.wav", "motion.wav"}));
    delete second;
}

// The motion switch belongs to the camera in the shared device list, while each window draws its
// own mark. The window that was clicked updates its mark at once; the other one reads the switch
// only when its next status pass runs.
TEST(RemoteMonitorStatus, MotionDetectOffInOneWindowClearsTheMarkInEveryMonitorWindowOnTheNextPass) {
    MonitorFixture f(1, 4, 4);
    TFORM_RemoteMonitor* first = f.Open();
    auto* second = new TFORM_RemoteMonitor(nullptr, f.Services());
    second->Setup(1, nullptr, f.devices);
    first->AssignCamera(0, 1, 0);
    second->AssignCamera(0, 1, 3);
    // The switch has to be on before the report, or the motion bit would leave no mark to clear.
    f.devices[0]->SetCameraMotion(1, 1);
    Report(f, 0, {kOn, kOn | kMotion});
    auto mark = [](TFORM_RemoteMonitor* w, int ch) {
        return qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget)->Canvas(ch).motionMark;
    };
    ASSERT_EQ(mark(first, 0), 1);
    ASSERT_EQ(mark(second, 3), 1);

    // Names the window the camera menu acts on, in place of a right click on window 0.
    first->m_PopupWindow = 0;
    first->POPUPMENU_CameraPopup();
    EXPECT_TRUE(first->On3->isChecked());
    first->Off3Click();
    EXPECT_EQ(f.devices[0]->GetCameraMotion(1), 0);
    EXPECT_EQ(mark(first, 0), 0) << "at once where it was switched";
    EXPECT_EQ(Messages(first).back(), "DVR#1:DVR1: User Stop Motion Event Detect on Camera:D1 cam2");
    EXPECT_EQ(first->m_EventRing->Cell(int(first->m_EventRing->Count() - 1), 6), "Set");
    // The motion bit is still set in this report, so the mark goes because the switch is off and
    // not because the motion ended.
    Report(f, 0, {kOn, kOn | kMotion});
    EXPECT_EQ(mark(second, 3), 0) << "the other window on its next pass";

    first->On3Click();
    EXPECT_EQ(f.devices[0]->GetCameraMotion(1), 1);
    EXPECT_EQ(Messages(first).back(), "DVR#1:DVR1: User Start Motion Event Detect on Camera:D1 cam2");
    // A window whose camera went meanwhile changes nothing.
    first->RemoveAllCameras();
    // Window 0 holds no camera any more, so the click finds nothing to switch and the value stays
    // at 1.
    first->Off3Click();
    EXPECT_EQ(f.devices[0]->GetCameraMotion(1), 1);
    delete second;
}

TEST(RemoteMonitorStatus, ClearAllLeavesOneNumberedClearingRowInEachList) {
    MonitorFixture f(1, 4, 4);
    TFORM_RemoteMonitor* w = f.Open();
    Report(f, 0, {kOn, kOn});
    f.streams[0]->FireError(RMMSG_E_HELLO_COMMAND, 2);
    // There must be more than one row beforehand, or the single row after clearing would prove
    // nothing.
    ASSERT_GT(w->m_EventRing->Count(), 1);
    w->ClearAll1Click();
    ASSERT_EQ(w->m_EventRing->Count(), 1);
    // The numbering starts again at 1 with the clearing row.
    EXPECT_EQ(w->m_EventRing->Cell(0, 0), "1");
    EXPECT_EQ(w->m_EventRing->Cell(0, 6), "Clear");
    EXPECT_EQ(w->m_EventRing->Cell(0, 7), "User Clear All Log");
    EXPECT_EQ(w->m_EventRing->Cell(0, 3), "") << "no DVR time";
    // The clearing row belongs to no camera, so a click on it has nothing to select.
    EXPECT_FALSE(w->m_EventRowCamera[0].valid);
    w->ConnectLogClearAllClick();
    ASSERT_EQ(w->m_ConnectRing->Count(), 1);
    EXPECT_EQ(w->m_ConnectRing->Cell(0, 0), "1");
    EXPECT_EQ(w->m_ConnectRing->Cell(0, 2), "User Clear All Log");

    // "Auto Scroll" shows the list's tag.
    w->Off1Click();
    // A tag of 0 means auto scroll is off and 1 means it is on. The event list and the connect log
    // each have their own tag and their own pair of menu items.
    EXPECT_EQ(w->m_EventListTag, 0);
    EXPECT_TRUE(w->Off1->isChecked());
    EXPECT_FALSE(w->On1->isChecked());
    w->On2Click();
    EXPECT_EQ(w->m_ConnectLogTag, 1);
    EXPECT_TRUE(w->On2->isChecked());
}

TEST(RemoteMonitorStatus, TheChannelGridListsEveryWindowAndTheTabBlinksWhileAShownCameraHasNoSignal) {
    MonitorFixture f(1, 4, 4);
    // The figures are set on camera index 2, which is shown in window 1, so they must turn up in
    // grid row 1: rows follow windows, not cameras.
    f.streams[0]->streamStatus.CamStatus[2].Frames = 120;
    f.streams[0]->streamStatus.CamStatus[2].FPS = 12.5;
    f.streams[0]->streamStatus.TotalReceivedBytes = 25600;
    TFORM_RemoteMonitor* w = f.Open();
    w->AssignCamera(0, 2, 1);
    w->InitStatusGrids();
    // A cell that was never filled has no item, so it reads as empty text instead of following a
    // null pointer.
    auto cell = [&](int r, int c) {
        QTableWidgetItem* item = w->STRINGGRID_CH->item(r, c);
        return item ? item->text().toStdString() : std::string();
    };
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "Not Set");
    EXPECT_FALSE(w->STRINGGRID_CH->isRowHidden(0)) << "rows are never hidden";
    EXPECT_EQ(cell(1, 1), "D1 cam3");
    EXPECT_EQ(cell(1, 2), "120");
    EXPECT_EQ(cell(1, 3), "12.50");
    // One row for each possible window, whatever the current split shows.
    EXPECT_EQ(w->STRINGGRID_CH->rowCount(), 64);
    w->UpdateConnectStatus(0);
    // 25600 bytes are exactly 25 times 1024.
    EXPECT_EQ(w->LABEL_ConnectionReceived->text(), "25k");
    EXPECT_EQ(w->LABEL_ConnectionStatus->text(), "Connected");

    // Remembered so that the end of the test can tell that blinking gives the tab its earlier
    // colour back.
    const QColor plain = w->PAGECONTROL_Log->tabBar()->tabTextColor(0);
    Report(f, 0, {kOn, kOn, kOn | 1});
    // The fixture's clock is moved by hand, so each step of one second gives one blink tick: on,
    // off, on.
    f.clock.Advance(std::chrono::seconds(1));
    QApplication::processEvents();
    EXPECT_TRUE(w->EventTabHighlighted());
    f.clock.Advance(std::chrono::seconds(1));
    QApplication::processEvents();
    EXPECT_FALSE(w->EventTabHighlighted());
    f.clock.Advance(std::chrono::seconds(1));
    QApplication::processEvents();
    // The signal comes back while the tab is lit, so the next tick has to switch the highlight off
    // and not just stop blinking.
    ASSERT_TRUE(w->EventTabHighlighted());
    Report(f, 0, {kOn, kOn, kOn});
    f.clock.Advance(std::chrono::seconds(1));
    QApplication::processEvents();
    EXPECT_FALSE(w->EventTabHighlighted());
    EXPECT_EQ(w->PAGECONTROL_Log->tabBar()->tabTextColor(0), plain);
}

TEST(RemoteMonitorStatus, AClickOnAnEventRowSelectsItsCameraAndItsWindow) {
    MonitorFixture f(2, 4, 4);
    TFORM_RemoteMonitor* w = f.Open();
    w->AssignCamera(1, 3, 2);
    // Sets the baseline. The next report then differs only in the motion bit of camera index 3,
    // which makes its row the last one.
    Report(f, 1, {kOn, kOn, kOn, kOn});
    Report(f, 1, {kOn, kOn, kOn, kOn | kMotion});
    const int row = int(w->m_EventRing->Count() - 1);
    ASSERT_EQ(w->m_EventRing->Cell(row, 7), "DVR#2:DVR2: Motion Event Detected on Camera:[4]D2 cam4");
    // The handler is called directly, without a click position, so the row has to be made current
    // first.
    w->STRINGGRID_MonitorEvent->setCurrentIndex(w->m_EventRing->index(row, 0));
    ASSERT_TRUE(w->STRINGGRID_MonitorEventMouseDown(Qt::LeftButton));
    EXPECT_EQ(w->m_EventListTag, 0) << "auto scroll goes off";
    EXPECT_EQ(w->m_PreviewDvr, 1);
    EXPECT_EQ(w->m_PreviewCamera, 3);
    EXPECT_EQ(w->TREEVIEW_Server->currentItem(), qenodvr::FindCameraNode(w->TREEVIEW_Server, 1, 3));
    // The channel grid has a row for each window, so camera 3 of the second DVR, shown in window
    // 2, selects row 2.
    EXPECT_EQ(w->STRINGGRID_CH->currentRow(), 2);

    // A row without a camera takes nothing.
    w->ClearAll1Click();
    w->STRINGGRID_MonitorEvent->setCurrentIndex(w->m_EventRing->index(0, 0));
    EXPECT_FALSE(w->STRINGGRID_MonitorEventMouseDown(Qt::LeftButton));
}

TEST(RemoteMonitorStatus, MinimisedTheWindowLetsItsCamerasGoAndRestoredItShowsThemInTheSameWindows) {
    MonitorFixture f(2, 4, 4);
    TFORM_RemoteMonitor* w = f.Open();
    w->AssignCamera(0, 1, 0);
    w->AssignCamera(1, 3, 2);
    // A copy, as minimising sets the window's own codes to 0.
    const auto codes = w->m_WindowCode;
    w->IMAGEBTN_MinimizeClick();
    QApplication::processEvents();
    EXPECT_EQ(w->m_MinimiseState, 2);
    // A code of 0 means that the window shows no camera.
    for (int ch = 0; ch < TOVIK_MAX_CHANNEL; ++ch) EXPECT_EQ(w->m_WindowCode[ch], 0) << ch;
    w->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w->m_MinimiseState, 0);
    EXPECT_EQ(w->m_WindowCode, codes);
}

TEST(RemoteMonitorStatus, AnOutputErrorWhileADoErrorBoxIsOpenShowsNoSecondBox) {
    MonitorFixture f(1, 4, 4);
    f.Open();
    QWidget open;
    open.setWindowTitle("DO ERROR");
    open.show();
    f.streams[0]->FireDOStatusInfo(7, 0, 1);
    // Boxes come from calls the status handler posts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    // Once the window is hidden, its title no longer holds boxes back.
    open.hide();
    // Two errors one after the other, with just one box expected between them.
    f.streams[0]->FireDOStatusInfo(7, 0, 1);
    f.streams[0]->FireDOStatusInfo(4096, 0, 1);
    EXPECT_TRUE(velmora::test::WaitFor([&] { return !f.dialogs.boxes.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"DO ERROR: Event Interval Is  Small than 1 sec"}));
}

TEST(RemoteMonitorStatus, DetectionsDrawTheirFiguresOnlyInTheWindowShowingTheCamera) {
    MonitorFixture f(1, 4, 4);
    TFORM_RemoteMonitor* w = f.Open();
    LINE_CROSSING_INFO info{};
    // An arbitrary non-zero duration, which tells a canvas that got the figures from one still at
    // 0.
    info.duration = 11;
    f.streams[0]->lineCrossing = info;
    auto view = [&] { return qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget); };
    // The camera is in no window yet, so this detection must leave every canvas untouched.
    f.streams[0]->FireLineCrossing(2);
    for (int ch = 0; ch < TOVIK_MAX_CHANNEL; ++ch) ASSERT_EQ(view()->Canvas(ch).lineCrossing.duration, 0) << ch;
    w->AssignCamera(0, 2, 4);
    f.streams[0]->FireLineCrossing(2);
    EXPECT_EQ(view()->Canvas(4).lineCrossing.duration, 11);
}

TEST(RemoteMonitorStatus, AChannelQueryIsAnsweredFromTheWindowOfThatDvrsCameraOnly) {
    MonitorFixture f(2, 4, 4);
    TFORM_RemoteMonitor* w = f.Open();
    // Both DVRs show their camera index 2, so a lookup by camera number alone would find window 0.
    // The windows have to differ in size for the answer to reveal which one was used.
    w->ClickSplitButton(2);  // six windows: the first is large
    w->AssignCamera(0, 2, 0);
    w->AssignCamera(1, 2, 3);
    CAMERA_RESOLUTION large{}, small{};
    w->VCL_Monitor->GetChannelResolution(0, &large);
    w->VCL_Monitor->GetChannelResolution(3, &small);
    // With equal sizes the comparison below could not tell the right window from the wrong one.
    ASSERT_NE(large, small);
    bool shown = false;
    CAMERA_RESOLUTION answered{};
    ASSERT_TRUE(w->HandleChannelQuery(f.devices[1], 2, &shown, &answered));
    EXPECT_TRUE(shown);
    EXPECT_EQ(answered, small);
    EXPECT_FALSE(w->HandleChannelQuery(f.devices[1], 1, &shown, &answered)) << "not shown here";
    // `shown` was true from the query before, so a refused query has to reset it as well as return
    // false.
    EXPECT_FALSE(shown);
}

}  // namespace
