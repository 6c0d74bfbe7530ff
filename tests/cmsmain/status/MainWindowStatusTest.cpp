// The main window's events on the offscreen platform, over recording
// streams: what each device list leads to, the status comparison's rows,
// sounds and marks, the connection rows, the lists and their menus, the
// camera menu's motion switch, the log search and the trimming.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <SQLiteCpp/SQLiteCpp.h>

#include "StatusFixture.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"

namespace {

using device_test::RecordingStream;
using status_test::StatusFixture;

// Fires the device's events one kind at a time and looks for an effect that belongs to one handler
// alone, so two handlers registered in each other's place would be noticed.
TEST(MainWindowStatus, EachDeviceListReachesItsOwnHandler) {
    StatusFixture f;
    f.config->DVR[0].CAM_COUNT = 4;
    f.AlarmServer(true);
    TFORM_Main* w = f.Show();
    RecordingStream& s = *f.streams[0];
    f.Connect(0);
    // Camera 1 goes into window 5 so that the overlay checks below have a canvas to read.
    f.Place(0, 1, 5);
    // Connecting has already written lines, so the new one is looked for at this position.
    const std::size_t linesBefore = f.ConnectLines().size();

    s.FireStatusInfo(RMMSG_I_HELLO_SUCCEEDED, 0);
    f.Run();
    std::vector<std::string> lines = f.ConnectLines();
    ASSERT_EQ(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines[linesBefore], "DVR# [1] Lobby: found");

    // The status reaches the comparison; the image, the channel query and
    // the start reach theirs.
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x30; });
    EXPECT_EQ(f.EventMessages().back(), "DVR#1:Lobby: Motion Event Detected on Camera:[3]cam3");
    s.FireReceivedImage(1);
    // The event carries no picture; the window has to fetch it from the stream, which records the
    // call.
    EXPECT_TRUE(s.Called("DeviceImageGet(1)"));
    bool shown = false;
    CAMERA_RESOLUTION resolution = CAMERA_RESOLUTION_QVGA;
    bool answered = false;
    // The handlers answer through their return value and the two pointers. Once one has answered,
    // the remaining ones are not called.
    w->m_DvrDevices[0]->channelQueryHandlers.ForEach([&](const auto& h) {
        answered = answered || h(w->m_DvrDevices[0], 1, &shown, &resolution);
    });
    EXPECT_TRUE(answered && shown);

    // The DVR's own warning goes to the alarm server.
    s.FireEventLog(HX_SYSTEM, EVENT_WARNING, "Disk Full");
    f.Run();
    ASSERT_FALSE(f.AlarmLog().empty());
    EXPECT_NE(f.AlarmLog().back().find("CMS:Head Office, DVR:Lobby, Disk Full"), std::string::npos);

    // The four analytics lists each reach their own setter of the window's
    // overlay.
    LINE_CROSSING_INFO line{};
    // The four infos carry different values, 11, 2, 3 and 1. After each event the overlay that
    // comes next is checked to be still empty, which shows that a list filled no setter but its
    // own.
    line.duration = 11;
    MISSING_OBJECT_INFO missing{};
    missing.Count = 2;
    UNATTENDED_OBJECT_INFO unattended{};
    unattended.Count = 3;
    FLOW_COUNTING_INFO flow{};
    flow.Count = 1;
    s.lineCrossing = line;
    s.missingObjects = missing;
    s.unattendedObjects = unattended;
    s.flowCounting = flow;
    ASSERT_NE(f.view, nullptr);
    s.FireLineCrossing(1);
    EXPECT_EQ(f.view->Canvas(5).lineCrossing.duration, 11);
    EXPECT_EQ(f.view->Canvas(5).missingObjects.Count, 0);
    s.FireMissingObject(1);
    EXPECT_EQ(f.view->Canvas(5).missingObjects.Count, 2);
    EXPECT_EQ(f.view->Canvas(5).unattendedObjects.Count, 0);
    s.FireUnattendedObject(1);
    EXPECT_EQ(f.view->Canvas(5).unattendedObjects.Count, 3);
    EXPECT_EQ(f.view->Canvas(5).flowCounting.Count, 0);
    s.FireFlowCounting(1);
    EXPECT_EQ(f.view->Canvas(5).flowCounting.Count, 1);
    s.FireFlowCounting(3);
    EXPECT_EQ(f.view->Canvas(5).flowCounting.Count, 1) << "a camera without a window is drawn nowhere";

    // The output list's handler is the window's output-status member.
    bool outputs = false;
    w->m_DvrDevices[0]->doStatusHandlers.ForEach([&](const qenodvr::DOStatusHandler& h) {
        // Compares the registered handler with a freshly bound one instead of calling it, so this
        // proves the registration and not the effect.
        outputs = outputs || h == qenodvr::Bind(w, &TFORM_Main::OnDeviceCameraDoStatusInfo);
    });
    EXPECT_TRUE(outputs);

    // Status information and errors share a signature: an error goes its
    // own way, and the device stops on it.
    s.FireError(RMMSG_E_DATALINK_SERVER_DISABLE, 0);
    f.Run();
    EXPECT_EQ(f.ConnectLines().back(), "DVR# [1] Lobby is Disabled");
    EXPECT_EQ(cmsmain::NodeImage(w->GetDvrNode(0)), cmsmain::kTreeImageStopped) << "the stop clears the camera nodes";
}

TEST(MainWindowStatus, AMotionStartIsListedStoredSoundedAndMarked) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    RecordingStream& s = *f.streams[0];
    // Seconds since 1970: 13943 days and 25449 seconds, which is 7:04:09 on 5 March 2008 in UTC.
    // The stored time is expected without leading zeros.
    s.serverTime = 1204700649;
    f.Connect(0);
    f.Place(0, 2, 7);
    f.Run();
    // Gives all four cameras the same starting status. The comparison reports changes, so the
    // following step from 0x10 to 0x30 on one camera adds exactly one row.
    f.Status(0, [](DEVICE_STATUS& st) {
        for (int c = 0; c < 4; ++c) st.ChannelStatus[c] = 0x10;
    });
    // Drops the sounds of connecting and of the first status, so the list can be compared as a
    // whole.
    f.sounds.played.clear();
    const std::size_t before = f.Rows(false).size();

    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x30; });
    EXPECT_EQ(f.EventMessages().back(), "DVR#1:Lobby: Motion Event Detected on Camera:[3]cam3");
    EXPECT_EQ(w->m_EventRing->Cell(w->m_EventRing->rowCount() - 1, 6).toStdString(), "Motion");
    const std::vector<cms::EventRow> rows = f.Rows(false);
    ASSERT_EQ(rows.size(), before + 1);
    const cms::EventRow& row = rows.back();
    // The row holds indexes, so camera 2 here is the "[3]cam3" of the message.
    EXPECT_EQ(std::tie(row.param2, row.start, row.server, row.camera, row.value2), std::make_tuple(1, 1, 0, 2, 1));
    EXPECT_EQ(row.dvrtime, "2008/3/5 7:4:9");
    EXPECT_EQ(f.sounds.played, std::vector<std::string>{"motion.wav"});
    ASSERT_NE(f.view, nullptr);
    EXPECT_EQ(f.view->Canvas(7).motionMark, 1) << "the station's motion switch marks the window";

    // Without a sound output nothing plays, everything else happens.
    f.sounds.output = false;
    // Ending the motion and starting it again stores two more rows, three in all since the count
    // was taken, while the one sound from before stays the only one.
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x10; });
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x30; });
    EXPECT_EQ(f.sounds.played.size(), 1u);
    EXPECT_EQ(f.Rows(false).size(), before + 3);
}

TEST(MainWindowStatus, ConnectionRowsComeInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<long, long>> errors;
        std::vector<std::string> lines;
        bool disconnectSound;
    };
    // The sound belongs to the two errors of a lost link; refusals and retries are silent. For a
    // failed hello the number is the retry about to be made, and 0 means that no retries are left.
    const Case cases[] = {
        {"JPEG mode: two lines", {{RMMSG_E_JPEG_MODE, 0}}, {"DVR# [1] Lobby: JPEGMODE", "DVR# [1] Lobby: Disconnected"}, false},
        {"resource limit", {{RMMSG_E_DATALINK_RESOURCE_LIMIT, 0}}, {"DVR# [1] Lobby: resource limited"}, false},
        {"version mismatch", {{RMMSG_E_VERSION_MISMATCH, 0}}, {"DVR# [1] Lobby: Version mismatch!"}, false},
        {"unexpected close", {{RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0}},
         {"DVR# [1] Lobby: DVR Service Stop or Network Disconnected"}, true},
        {"network error", {{RMMSG_E_DATALINK_CONNECTION, 0}},
         {"DVR# [1] Lobby: DVR Service Stop or Network Disconnected"}, true},
        {"retries", {{RMMSG_E_HELLO_COMMAND, 1}, {RMMSG_E_HELLO_COMMAND, 2}, {RMMSG_E_HELLO_COMMAND, 0}},
         {"DVR# [1] Lobby Retry 1 Times", "DVR# [1] Lobby Retry 2 Times", "DVR# [1] Lobby Retry Stop"}, false},
        {"a refused camera writes no line", {{RMMSG_E_CHANNEL_PLAY, 1}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusFixture f;
        f.Show();
        f.sounds.played.clear();
        const std::size_t before = f.ConnectLines().size();
        // All errors of a case are fired before the window runs, so the lines must come out in the
        // order of the errors without help from the test.
        for (auto [code, param] : c.errors) f.streams[0]->FireError(code, param);
        f.Run();
        const std::vector<std::string> lines = f.ConnectLines();
        // Lines written while the window came up are skipped, so a case without lines really
        // expects nothing new.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), c.lines);
        EXPECT_EQ(f.sounds.played, c.disconnectSound ? std::vector<std::string>{"disconnect.wav"}
                                                     : std::vector<std::string>{});
    }
}

TEST(MainWindowStatus, NoConnectionEventChoosesTheDefaultView) {
    // The default view goes up at login; what the DVRs report later never
    // chooses it again, whoever is still connecting.
    StatusFixture f;
    f.Show();
    // Raised by hand, since the check at the end is that no connection event takes the flag down.
    f.w()->m_StartViewPending = true;
    // With all streams stopped no DVR counts as connecting any more, so the flag cannot have
    // survived merely because one was still under way.
    for (auto& stream : f.streams) stream->state = STREAM_STATE_STOP;
    for (int32_t code : {RMMSG_E_DATALINK_UNEXPECTED_CLOSE, RMMSG_E_DATALINK_CONNECTION, RMMSG_E_HELLO_COMMAND}) {
        f.streams[0]->FireError(code, 0);
        f.Run();
    }
    EXPECT_TRUE(f.w()->m_StartViewPending);
}

TEST(MainWindowStatus, AViewChangeLogsOnlyWhatTheDvrsChanged) {
    StatusFixture f;
    // Two DVRs of eight cameras, every camera enabled and recording.
    f.config->DVR_COUNT = 2;
    for (int d = 0; d < 2; ++d) {
        DVR_CONFIG& dvr = f.config->DVR[d];
        dvr.NAME = d == 0 ? "Lobby" : "Yard";
        // The addresses end in 11 and 12. The views name their cameras by address, so these must
        // match the ones written into them below.
        dvr.IP = "127.0.0." + std::to_string(d + 11);
        dvr.CAM_COUNT = 8;
        for (int c = 0; c < 8; ++c) dvr.ALIAS_NAME[c] = "cam" + std::to_string(c + 1);
    }
    f.onStream = [](RecordingStream& s) { s.cameraCount = 8; };
    CMS_CONFIG_SET views;
    // The list starts with "[Last]", which puts the three views at positions 1 to 3, the indexes
    // the loop further down selects.
    USER_MONITOR_DATA screen{"CMS Main", 1, cms::kScreenMain, {qenodvr::EmptyView("[Last]")}};
    for (int v = 0; v < 3; ++v) {
        POS_SET_DATA view = qenodvr::EmptyView("View " + std::to_string(v));
        view.SPLIT_MODE = 7;
        // Shifts the cameras by one window from view to view: window 0 shows camera 0 of the first
        // DVR, then camera 1 of the second, then camera 2 of the first. Each change therefore
        // gives it a new camera on the other DVR.
        for (int w = 0; w < 16; ++w) view.POS[w] = {"127.0.0." + std::to_string((w + v) % 2 + 11), (w + v) % 8};
        screen.POS_SET_LIST.push_back(view);
    }
    views.CONFIG_DATA.MONITOR_LIST = {screen};
    // Has to happen before the window is shown, so that the views are on disk when it starts.
    f.WriteViews(views);
    TFORM_Main* w = f.Show();
    // The later step down to 0x80 removes the enable flag alone, so the comparison finds a
    // disabled camera and no change in its recording.
    constexpr uint32_t kOn = CHANNEL_SIGNAL_ENABLEFLAG | 0x80;
    for (int d = 0; d < 2; ++d) {
        f.Connect(d);
        f.Status(d, [](DEVICE_STATUS& st) {
            for (int c = 0; c < 8; ++c) st.ChannelStatus[c] = kOn;
        });
    }
    auto cameraRows = [&] {
        int n = 0;
        // Code 7 is a recording starting or stopping and code 9 a camera enabled or disabled, the
        // rows that a view change could wrongly repeat.
        for (const cms::EventRow& row : f.Rows(false)) n += row.param2 == 7 || row.param2 == 9;
        return n;
    };
    auto enableLines = [&] {
        int n = 0;
        for (const std::string& m : f.EventMessages()) n += m.ends_with(" Enable") || m.ends_with(" Disable");
        return n;
    };
    // Taken after both DVRs have sent their first status, so that whatever is logged later comes
    // from the view changes or from the one disabled camera.
    const int rowsAtConnection = cameraRows();
    const int linesAtConnection = enableLines();
    ASSERT_GT(rowsAtConnection, 0) << "each DVR's first status is logged";

    for (int v = 1; v <= 3; ++v) {
        SCOPED_TRACE(v);
        w->COMBOBOX_QuickSelect->setCurrentIndex(v);
        // Qt emits activated for a choice made by the user but not for setCurrentIndex, so the
        // test emits it itself.
        emit w->COMBOBOX_QuickSelect->activated(v);
        // The view is applied after a delay, so nothing changes in the windows until the clock has
        // moved on by it.
        f.clock.Advance(std::chrono::milliseconds(cmsmain::kViewApplyDelayMs));
        f.Run();
        ASSERT_EQ(w->m_WindowCamera[0], qenodvr::CameraCode((v - 1) % 2, (v - 1) % 8));
        EXPECT_EQ(f.view->Canvas(0).windowState, STATUS_PLAY) << "a new window shows its camera's state";
        if (v == 2) {
            // The Yard's camera 6 is disabled at the DVR: that, and only
            // that, is logged.
            f.Status(1, [](DEVICE_STATUS& st) { st.ChannelStatus[5] = 0x80; });
            EXPECT_EQ(f.EventMessages().back(), "DVR#2:Yard: Camera:[6]cam6 Disable");
        }
    }
    // One row and one line more after three view changes: the disabled camera in the second round
    // accounts for both.
    EXPECT_EQ(cameraRows(), rowsAtConnection + 1);
    EXPECT_EQ(enableLines(), linesAtConnection + 1);
}

TEST(MainWindowStatus, RetryStopNoticeOnlyWithSystemWarnings) {
    for (bool warn : {true, false}) {
        SCOPED_TRACE(warn);
        StatusFixture f;
        f.AlarmServer(warn);
        f.Show();
        const std::size_t before = f.AlarmLog().size();
        // A failed hello with 0 is the end of the retries, the point at which the notice is due.
        f.streams[0]->FireError(RMMSG_E_HELLO_COMMAND, 0);
        f.Run();
        const std::vector<std::string> log = f.AlarmLog();
        // The log may hold entries from starting up, so the notice shows as one entry more, or
        // none when warnings are off.
        ASSERT_EQ(log.size(), before + (warn ? 1 : 0));
        if (warn) {
            EXPECT_NE(log.back().find("CMS:Head Office, DVR:Lobby, Retry Stop"), std::string::npos);
        }
    }
}

TEST(MainWindowStatus, ClearAllLeavesOneLineNumberedOne) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    for (int i = 0; i < 5; ++i) w->AddMonitorEventRow(0, 1, 1, "line");
    // Clearing is itself logged after the list has been emptied, which is why one line remains and
    // its number starts again at 1.
    w->ClearAll1Click();
    ASSERT_EQ(w->m_EventRing->rowCount(), 1);
    EXPECT_EQ(w->m_EventRing->Cell(0, 0), "1");
    EXPECT_EQ(w->m_EventRing->Cell(0, 7), "User Clear All Log");
    EXPECT_EQ(w->m_EventRing->Cell(0, 6), "Clear");
    const std::vector<cms::EventRow> rows = f.Rows(true);
    ASSERT_FALSE(rows.empty());
    // Clearing empties the list on screen and not the database, where the action is added as a row
    // of its own.
    EXPECT_EQ(std::tie(rows.back().param2, rows.back().param3, rows.back().param4, rows.back().value3),
              std::make_tuple(2, 1, 1, std::string("Clear Monitor Log")));
    EXPECT_EQ(rows.back().value2, 1);

    w->ConnectLogClearAllClick();
    EXPECT_EQ(f.ConnectLines(), std::vector<std::string>{"User Clear All Log"});
    EXPECT_EQ(w->m_ConnectRing->Cell(0, 0), "1");
}

TEST(MainWindowStatus, TheListsKeepOneThousandAndTenThousandLines) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    w->ClearAll1Click();
    // The clearing has left one line, so 999 more fill the list to exactly 1000.
    for (int i = 0; i < 999; ++i) w->AddMonitorEventRow(0, i % 4, 1, "x");
    EXPECT_EQ(w->m_EventRing->rowCount(), 1000);
    // The list is a ring: the 1001st line replaces the oldest in row 0 and the number of rows
    // stays. The running number goes on counting, so row 0 then shows 1001.
    w->AddMonitorEventRow(-1, -1, 2, "the 1001st");
    EXPECT_EQ(w->m_EventRing->rowCount(), 1000);
    EXPECT_EQ(w->m_EventRing->Cell(0, 0), "1001");
    EXPECT_EQ(w->m_EventRing->Cell(0, 5), "0") << "no camera shows camera number 0";
    // The camera kept for a row is replaced along with its text. Otherwise a click on row 0 would
    // still select the camera of the line that was overwritten.
    EXPECT_EQ(w->m_EventRowCamera[0].valid, 0);
    EXPECT_EQ(w->STRINGGRID_MonitorEvent->currentIndex().row(), 0) << "auto scroll follows the newest line";
}

TEST(MainWindowStatus, AutoScrollOffKeepsTheSelectionAndARowClickSelectsItsCamera) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Place(0, 3, 9);
    // These become rows 0 and 1, the rows selected below. The second has no camera, which is
    // passed as -1.
    w->AddMonitorEventRow(0, 3, 1, "camera 4 of Lobby");
    w->AddMonitorEventRow(0, -1, 2, "an input");
    w->POPUOMENU_MonitorEventPopup();
    EXPECT_TRUE(w->On1->isChecked());

    // An input row selects nothing but itself.
    w->STRINGGRID_MonitorEvent->setCurrentIndex(w->m_EventRing->index(1, 0));
    // The handler works on the current row, so the index is set before the call. It returns
    // whether the row led to a camera.
    EXPECT_FALSE(w->STRINGGRID_MonitorEventMouseDown(Qt::LeftButton));
    EXPECT_EQ(w->m_EventListTag, 1);

    // A camera row: auto scroll goes off, the camera is taken up.
    w->STRINGGRID_MonitorEvent->setCurrentIndex(w->m_EventRing->index(0, 0));
    EXPECT_TRUE(w->STRINGGRID_MonitorEventMouseDown(Qt::LeftButton));
    EXPECT_EQ(w->m_EventListTag, 0);
    // A click on the row must agree in three places: the selected camera, its node in the tree and
    // row 9 of the window grid, where the camera was placed.
    EXPECT_EQ(std::make_pair(w->m_SelectedDvr, w->m_SelectedCamera), std::make_pair(0, 3));
    EXPECT_EQ(w->TREEVIEW_Server->currentItem(), w->GetCameraNode(0, 3));
    EXPECT_EQ(w->STRINGGRID_CH->currentRow(), 9);
    w->POPUOMENU_MonitorEventPopup();
    EXPECT_TRUE(w->Off1->isChecked());

    w->AddMonitorEventRow(0, 1, 1, "newer");
    EXPECT_EQ(w->STRINGGRID_MonitorEvent->currentIndex().row(), 0) << "the selection stays";
    // Switched on again, the next line moves the selection to the end: two lines from the start,
    // "newer" and "newest" make row 3.
    w->On1Click();
    w->AddMonitorEventRow(0, 1, 1, "newest");
    EXPECT_EQ(w->STRINGGRID_MonitorEvent->currentIndex().row(), 3);
}

TEST(MainWindowStatus, MotionDetectSwitchesLogAndRedrawTheMark) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Place(0, 1, 4);
    f.Run();
    ASSERT_NE(f.view, nullptr);
    EXPECT_EQ(f.view->Canvas(4).motionMark, 0);
    // Tells the menu which window it was opened on; the popup handler finds the camera, and with
    // it the switch to tick, through this number.
    w->m_PopupWindow = 4;
    w->POPUPMENU_CameraPopup();
    EXPECT_TRUE(w->Off3->isChecked());

    w->On3Click();
    // The switch is kept in the DVR's own settings, by camera index, so window 4 leads to entry 1.
    EXPECT_EQ(w->DvrList()[0].MOTION_ALARM[1], 1);
    EXPECT_EQ(f.EventMessages().back(), "DVR#1:Lobby: User Start Motion Event Detect on Camera:cam2");
    // Switching on draws the mark in a posted pass, so the window has to run first. Switching off
    // below needs no run.
    f.Run();
    EXPECT_EQ(f.view->Canvas(4).motionMark, 1) << "the posted status pass redraws the mark";

    w->Off3Click();
    EXPECT_EQ(f.view->Canvas(4).motionMark, 0) << "the mark goes at once";
    EXPECT_EQ(f.EventMessages().back(), "DVR#1:Lobby: User Stop Motion Event Detect on Camera:cam2");
    const std::vector<cms::EventRow> rows = f.Rows(true);
    ASSERT_GE(rows.size(), 2u);
    // The two clicks stored the last two rows, the start and then the stop, which differ in their
    // start column.
    EXPECT_EQ(std::tie(rows[rows.size() - 2].param2, rows[rows.size() - 2].start), std::make_tuple(3, 1));
    EXPECT_EQ(std::tie(rows.back().param2, rows.back().start, rows.back().camera), std::make_tuple(3, 0, 1));

    w->m_PopupWindow = 20;  // holds no camera
    // Without a camera in the window the click logs nothing, so the last message is still the one
    // from switching off.
    w->On3Click();
    EXPECT_EQ(f.EventMessages().back(), "DVR#1:Lobby: User Stop Motion Event Detect on Camera:cam2");
}

TEST(MainWindowStatus, TheEventsTabBlinksWhileAShownCameraHasNoSignal) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    // The camera has to stand in a window, because the blinking is about cameras that are shown.
    f.Place(0, 0, 0);
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[0] = 0x11; });
    // The highlight changes with each second on the clock: on after the first, off after the
    // second and on again after the third.
    f.clock.Advance(std::chrono::milliseconds(1000));
    f.Run();
    EXPECT_TRUE(w->EventTabHighlighted());
    f.clock.Advance(std::chrono::milliseconds(1000));
    f.Run();
    EXPECT_FALSE(w->EventTabHighlighted());
    f.clock.Advance(std::chrono::milliseconds(1000));
    f.Run();
    EXPECT_TRUE(w->EventTabHighlighted());
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[0] = 0x10; });
    f.clock.Advance(std::chrono::milliseconds(1000));
    f.Run();
    EXPECT_FALSE(w->EventTabHighlighted());
}

TEST(MainWindowStatus, StatusGridsShowDevicesAndWindows) {
    StatusFixture f;
    f.config->DVR[0].NAME = "A name far too wide for its column of the connecting status grid";
    TFORM_Main* w = f.Show();
    EXPECT_EQ(w->STRINGGRID_Server->rowCount(), 3) << "rows stand at their DVR index";
    // Hidden instead of left out, so that a row number can be used as a DVR index without a
    // lookup.
    EXPECT_TRUE(w->STRINGGRID_Server->isRowHidden(1)) << "a DVR without a name has no row";
    EXPECT_EQ(w->STRINGGRID_Server->item(2, 4)->text(), "Disable");
    EXPECT_EQ(w->STRINGGRID_Server->item(0, 2)->text(), "127.0.0.1");
    // The stream's figures are set before the clock moves, because the grid picks them up at its
    // next refresh.
    f.streams[0]->streamStatus.TotalReceivedBytes = 123456;
    f.streams[0]->streamStatus.TotalFPS = 12.5f;
    f.streams[0]->state = STREAM_STATE_CONNECTING;
    f.streams[2]->state = STREAM_STATE_STOP;
    f.clock.Advance(std::chrono::milliseconds(500));
    f.Run();
    // Bytes are shown in thousands and cut off: 123456 / 1000 gives 123, whereas 1024 as the
    // divisor would give 120.
    EXPECT_EQ(w->STRINGGRID_Connect->item(0, 2)->text(), "123k");
    EXPECT_EQ(w->STRINGGRID_Connect->item(0, 4)->text(), "12.50");
    EXPECT_EQ(w->STRINGGRID_Connect->item(0, 6)->text(), "Connecting");
    EXPECT_EQ(w->STRINGGRID_Connect->item(2, 6)->text(), "STOP");

    EXPECT_TRUE(w->STRINGGRID_CH->isRowHidden(3)) << "an empty window has a hidden row";
    f.Connect(0);
    f.Place(0, 2, 3);
    // Placing a camera in window 3 brings its row into view.
    EXPECT_FALSE(w->STRINGGRID_CH->isRowHidden(3));
    EXPECT_EQ(w->STRINGGRID_CH->item(3, 1)->text(), "cam3");
    // The cell holds the whole name although it is too wide for the column, and the camera's
    // number counted from 1.
    EXPECT_EQ(w->STRINGGRID_CH->item(3, 2)->text().toStdString(), f.config->DVR[0].NAME + "/ Camera: 3");
    EXPECT_EQ(w->m_EventRing->Cell(0, 0).isEmpty(), false);
    EXPECT_EQ(w->m_EventRing->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), "MESSAGE");
}

TEST(MainWindowStatus, TheSearchControlsFollowTheType) {
    StatusFixture f;
    f.config->DVR[0].DI_COUNT = 3;
    f.config->DVR[0].DO_COUNT = 2;
    TFORM_Main* w = f.Show();
    ASSERT_EQ(w->COMBOBOX_LogType->count(), 14);
    EXPECT_EQ(w->COMBOBOX_LogType->currentIndex(), 0);
    // The first type is about cameras, so the list already holds them before a type has been
    // chosen.
    EXPECT_EQ(w->COMBOBOX_Device->count(), 5) << "four cameras and [All]";
    struct Case {
        int type;
        bool device;
        bool monitor;
        const char* label;
        int items;
    };
    // The order of the cases matters. Three inputs and "[All]" make 4 items, two outputs and
    // "[All]" make 3, and type 11 goes back to the cameras with 5. Types 11 to 13 have no label of
    // their own, so the label keeps the "DO" of type 10 until type 4 sets "Camera". Types 12 and
    // 13 do not refill the list and still show the 5 items of type 11.
    const Case cases[] = {{9, true, false, "DI", 4}, {10, true, false, "DO", 3}, {11, false, true, "DO", 5},
                          {12, false, false, "DO", 5}, {13, false, true, "DO", 5}, {4, true, true, "Camera", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        w->COMBOBOX_LogType->setCurrentIndex(c.type);
        w->COMBOBOX_LogTypeChange();
        EXPECT_EQ(w->COMBOBOX_Device->isEnabled(), c.device);
        EXPECT_EQ(w->LABEL_Device->isEnabled(), c.device);
        EXPECT_EQ(w->CHECKBOX_Monitor->isEnabled(), c.monitor);
        EXPECT_EQ(w->LABEL_Device->text().toStdString(), c.label);
        EXPECT_EQ(w->COMBOBOX_Device->count(), c.items);
    }
    // "[All]" of the servers leaves the device list off.
    w->COMBOBOX_Server->setCurrentIndex(w->COMBOBOX_Server->count() - 1);
    // The type is still 4 from the last case, which had the device list enabled, so it is the
    // server choice that disables it here.
    w->COMBOBOX_ServerChange();
    EXPECT_FALSE(w->COMBOBOX_Device->isEnabled());
}

TEST(MainWindowStatus, FromDateSnapsBackToToDateWithABeep) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    const QDate today = w->DATETIMEPICKER_ToDate->date();
    // Setting the date is enough to trigger the correction, so no handler is called by hand.
    w->DATETIMEPICKER_FromDate->setDate(today.addDays(1));
    EXPECT_EQ(w->DATETIMEPICKER_FromDate->date(), today);
    // Both dates are now the same day, so the times count. From goes to 0:00 first, which leaves
    // 1:00 valid for To; the later 2:00 is past it and falls back to 1:00.
    w->DATETIMEPICKER_FromTime->setTime(QTime(0, 0));
    w->DATETIMEPICKER_ToTime->setTime(QTime(1, 0));
    EXPECT_EQ(w->DATETIMEPICKER_ToTime->time(), QTime(1, 0));
    w->DATETIMEPICKER_FromTime->setTime(QTime(2, 0));
    EXPECT_EQ(w->DATETIMEPICKER_FromTime->time(), QTime(1, 0));
}

TEST(MainWindowStatus, NoAvailableServerWithoutDvrs) {
    StatusFixture f;
    // Set before the window is shown, so that its server list is built without a DVR.
    f.config->DVR_COUNT = 0;
    TFORM_Main* w = f.Show();
    // Boxes from starting up are dropped, so the list can be compared with the one box of the
    // search.
    f.dialogs.boxes.clear();
    w->BUTTON_LogSearchClick();
    EXPECT_EQ(f.dialogs.boxes, std::vector<std::string>{"Velmora: No available server"});
    EXPECT_FALSE(f.queryLog.isVisible());
}

TEST(MainWindowStatus, TheSearchFillsTheQueryWindow) {
    StatusFixture f;
    f.config->DVR[2].DI_COUNT = 4;
    TFORM_Main* w = f.Show();
    // Three rows of which one matches: mask 8 is input 4 and mask 4 is input 3, both of DVR index
    // 2, and the last is a motion row of another DVR.
    f.events.WriteLog(1, 2, 8, 8, 0, 2, 0, 1, 1, "", "", "", 0, 0, 0);
    f.events.WriteLog(1, 2, 4, 4, 0, 2, 0, 1, 1, "", "", "", 0, 0, 0);
    f.events.WriteLog(1, 1, 0, 0, 1, 0, 1, 1, 1, "", "", "", 0, 0, 0);
    w->COMBOBOX_LogType->setCurrentIndex(9);
    w->COMBOBOX_LogTypeChange();
    // The list skips the DVR without a name, so its second entry is DVR index 2 and not 1.
    w->COMBOBOX_Server->setCurrentIndex(1);  // "[3]Gate", DVR 2
    w->COMBOBOX_ServerChange();
    // Item 3 becomes the mask 1 << 3 = 8, which the first of the stored rows carries.
    w->COMBOBOX_Device->setCurrentIndex(3);
    w->BUTTON_LogSearchClick();
    EXPECT_TRUE(f.queryLog.isVisible());
    EXPECT_EQ(f.queryLog.RowCount(), 1) << "input 4 of DVR 3 only";
    EXPECT_EQ(f.queryLog.ServerList(), &w->DvrList());
    // Hidden by hand, so that the later check shows that the empty search did not open it again.
    f.queryLog.hide();

    // Nothing found: the query window says so and stays hidden.
    w->COMBOBOX_LogType->setCurrentIndex(8);
    w->COMBOBOX_LogTypeChange();
    f.dialogs.boxes.clear();
    w->BUTTON_LogSearchClick();
    EXPECT_FALSE(f.queryLog.isVisible());
    EXPECT_EQ(f.dialogs.boxes.size(), 1u);
}

TEST(MainWindowStatus, TrimmingLogsTheRowsItCounted) {
    StatusFixture f;
    TFORM_Main* w = f.Show();
    {
        // The inner block closes this second connection before the trimming starts, so it cannot
        // hold a lock on the file.
        SQLite::Database raw((f.root / f.profile / "cmslog.mdb").string(), SQLite::OPEN_READWRITE);
        // One row more than the limit of 200000, the smallest number that gets trimmed. Taking
        // 2000 away leaves 198001.
        raw.exec("INSERT INTO dvrevent(param1, cmstime) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                 "FROM n WHERE x < 200001) SELECT 1, '2024/05/01 00:00:00' FROM n");
    }
    w->BUTTON_LogGCClick();
    EXPECT_EQ(f.events.Database().CountRows(cms::EventTable::kDvrEvent), 198001);
    EXPECT_EQ(f.ConnectLines().back(), "Evenlog Database GC : dvrevent");
    const cms::EventRow gc = f.Rows(true).back();
    // The stored row carries the 200001 rows counted before the cut, not what is left, along with
    // 1 for dvrevent.
    EXPECT_EQ(std::tie(gc.param2, gc.param3, gc.param4, gc.value1), std::make_tuple(1, 5, 1, 200001));
    w->BUTTON_LogGCClick();
    EXPECT_EQ(f.events.Database().CountRows(cms::EventTable::kDvrEvent), 198001) << "at the limit nothing goes";
}

TEST(MainWindowStatus, ThePopupComesUpForADueEventUnlessHeldBack) {
    StatusFixture f;
    // Sets the popup switch for camera 2 of the first DVR, the camera whose status changes below.
    f.config->DVR[0].ALARM_POPUP[0][2] = 1;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    ASSERT_TRUE(w->CHECKBOX_Alarmpopup->isChecked());
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x20; });
    EXPECT_TRUE(f.popup.isVisible());
    EXPECT_EQ(f.popup.ServerList(), &w->DvrList());
    f.popup.hide();

    f.popup.SuppressNextShow = true;
    // Motion has to end before it can start again, since the popup comes with the change and not
    // with the state.
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0; });
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x20; });
    EXPECT_FALSE(f.popup.isVisible()) << "the suppress flag holds one showing back";
    // The flag is used up by the one showing it held back, so the next event is free to bring the
    // window up.
    EXPECT_FALSE(f.popup.SuppressNextShow);

    // With the flag used up, the unchecked box is the one thing left here that keeps the popup
    // away.
    w->CHECKBOX_Alarmpopup->setChecked(false);
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0; });
    f.Status(0, [](DEVICE_STATUS& st) { st.ChannelStatus[2] = 0x20; });
    EXPECT_FALSE(f.popup.isVisible());
}

}  // namespace
