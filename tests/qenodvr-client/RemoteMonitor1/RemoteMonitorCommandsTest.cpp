// The monitor window's events-to-zoom, tours and de-interlacing on the
// offscreen platform over recording streams and a manual clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFixture.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/EventZoom.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"

namespace {

using monitor_test::MonitorFixture;
using qenodvr::CameraCode;

// The plain status given to each camera. Further bits, such as the 0x20 for motion, are added on
// top of it.
constexpr uint32_t kCommandsOn = CHANNEL_SIGNAL_ENABLEFLAG;

// Two DVRs with UUIDs, 4 cameras each.
MonitorFixture TwoDvrs() {
    // The UUIDs are set before the devices are made, because alarm events name their DVR by UUID.
    // The fixture is built directly in the caller's variable; this matters because its assertion
    // callback holds the address of its own member, which a copy or move would leave behind.
    return MonitorFixture(2, 4, 4, [](DEVICEINFO& info, int d) { info.uuid = d == 0 ? "{DVR-Lobby}" : "{DVR-Gate}"; });
}

// Makes an event in which an input of the DVR calls up one of its cameras. Input and camera both
// count from 0.
CMS_ALARM_EVENT InputEvent(int input, int camera, int duration, const std::string& uuid) {
    CMS_ALARM_EVENT e;
    e.SOURCE_TYPE = 1;
    e.SOURCE_ARG = input;
    e.ACTION_TYPE = 1;
    e.ACTION_ARG = camera;
    e.DURATION = duration;
    e.DVR_UUID = uuid;
    return e;
}

// The screen is the caption of the window the rule is meant for. The fixture's windows are called
// "Monitor 2".
CMS_ALARM_RULE InputRule(const std::string& screen, std::vector<CMS_ALARM_EVENT> events) {
    CMS_ALARM_RULE r;
    r.RULE_INFO.NO = 1;
    r.RULE_INFO.NAME = "inputs";
    r.RULE_INFO.STAT = 1;
    r.RULE_INFO.MONITOR = screen;
    r.RULE_INFO.TYPE = 1;
    r.INTERVAL = 5;
    r.EVENT_LIST = std::move(events);
    return r;
}

// The DVR's inputs change; the status pass and the rule pass run.
void Inputs(MonitorFixture& f, int dvr, uint32_t inputs) {
    DEVICE_STATUS status{};
    for (int c = 0; c < 4; ++c) status.ChannelStatus[c] = kCommandsOn;
    // The inputs take the upper 16 bits, one bit each: a mask of 0x2 becomes 0x20000 and means
    // input 1.
    status.Dido = inputs << 16;
    f.streams[dvr]->status = status;
    // The notice carries no data, so the new status must already be stored in the stream. The
    // second of clock time that follows lets the timed rule pass run.
    f.streams[dvr]->FireDeviceStatusChanged();
    f.clock.Advance(std::chrono::seconds(1));
    QApplication::processEvents();
    QApplication::processEvents();
}

TEST(RemoteMonitorCommands, ARuleOfThisScreenCallsItsCameraUpAndAnUnknownUuidIsSkipped) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    w->SetAlarmRules({InputRule("Another screen", {InputEvent(0, 3, 10, "{DVR-Gate}")}),
                      InputRule("Monitor 2", {InputEvent(0, 1, 10, "{DVR-Gone}"), InputEvent(0, 2, 10, "{DVR-Gate}")})});
    w->EnterEventZoom(4);
    ASSERT_EQ(w->m_EventZoom.Mode(), qenodvr::EventZoom::kByRule);
    EXPECT_TRUE(w->IMAGEBTN_MotiontoZoom->Down());
    EXPECT_TRUE(w->TimerRunning(remotemonitor::kTimerMotion2Zoom));

    // Sets input 0 of the second DVR, which the rules of both screens listen for. Only the one for
    // this window may act, and it must go on after the event whose UUID no device has.
    Inputs(f, 1, 0x1);
    EXPECT_EQ(w->m_ViewCH[1][2], 1) << "the rule of this window's caption, past the unknown UUID";
    EXPECT_EQ(w->m_ViewCH[1][3], 0) << "another screen's rule does nothing here";
    EXPECT_EQ(w->m_ViewCH[1][1], 0);

    // Every reserved window busy: the next call-up holds a hidden window and
    // its node shows image 12.
    w->SetAlarmRules({InputRule("Monitor 2", {InputEvent(1, 0, 10, "{DVR-Lobby}"), InputEvent(1, 1, 10, "{DVR-Lobby}"),
                                              InputEvent(1, 2, 10, "{DVR-Lobby}"), InputEvent(1, 3, 10, "{DVR-Lobby}")})});
    // One input now asks for four cameras while the camera called up before still holds a window.
    // Three find room, and camera 3, the last in the list, is left over.
    Inputs(f, 0, 0x2);
    int shown = 0;
    // Values 1 to 4 stand for the reserved windows. The camera that found none has a value outside
    // that range and is not counted.
    for (int c = 0; c < 4; ++c) shown += w->m_ViewCH[0][c] >= 1 && w->m_ViewCH[0][c] <= 4;
    EXPECT_EQ(shown, 3) << "three of the four reserved windows were free";
    QTreeWidgetItem* busy = qenodvr::FindCameraNode(w->TREEVIEW_Server, 0, 3);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(qenodvr::NodeImage(busy), 12);

    // Leaving with the button gives the layout from before back.
    w->IMAGEBTN_MotiontoZoomClick();
    EXPECT_EQ(w->m_EventZoom.Mode(), qenodvr::EventZoom::kOff);
    EXPECT_FALSE(w->TimerRunning(remotemonitor::kTimerMotion2Zoom));
}

TEST(RemoteMonitorCommands, MotionDetectOffStopsMotionRulesAndAutoZoomForThatCamera) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    w->EnterEventZoom(qenodvr::EventZoom::kAutoWindows);
    ASSERT_EQ(w->m_EventZoom.Mode(), qenodvr::EventZoom::kAuto);
    // Cameras 1 and 2 later get the same motion bit, so this switch is the only difference between
    // them.
    f.devices[0]->SetCameraMotion(2, 0);
    f.devices[0]->SetCameraMotion(1, 1);
    DEVICE_STATUS status{};
    for (int c = 0; c < 4; ++c) status.ChannelStatus[c] = kCommandsOn;
    f.streams[0]->status = status;
    // The first notice is without motion, so the second one is a change from quiet to motion. The
    // clock is not advanced in between: in this mode the status notice alone is enough to call a
    // camera up.
    f.streams[0]->FireDeviceStatusChanged();
    QApplication::processEvents();
    status.ChannelStatus[1] |= 0x20;
    status.ChannelStatus[2] |= 0x20;
    f.streams[0]->status = status;
    f.streams[0]->FireDeviceStatusChanged();
    QApplication::processEvents();
    EXPECT_GE(w->m_ViewCH[0][1], 1) << "motion with the switch on is called up";
    EXPECT_EQ(w->m_ViewCH[0][2], 0) << "the switch off keeps it out";
}

// The fixture numbers the hosts by DVR, so a host ending in 1 is device 0 and one ending in 2 is
// device 1. Each group has one entry, and group 2 with camera 2 of the first DVR, for example,
// must show up in window 2.
TEST(RemoteMonitorCommands, GroupGOfATourPlaysInWindowGAndStoppingGivesTheLayoutBack) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    POS_SET_DATA view = qenodvr::EmptyView("Tours");
    view.SPLIT_MODE = 1;
    view.POS[0] = {"10.0.0.1", 3};
    auto entry = [](const std::string& host, int camera) {
        SEQUENCER_EVENT e;
        e.DVR = host;
        e.CAM = camera;
        e.DURATION = 15;
        return e;
    };
    view.SEQUENCER_GROUP[0][0] = entry("10.0.0.2", 1);
    view.SEQUENCER_GROUP[1][0] = entry("10.9.9.9", 0);  // a host no device has
    view.SEQUENCER_GROUP[2][0] = entry("10.0.0.1", 2);
    view.SEQUENCER_GROUP[3][0] = entry("10.0.0.2", 3);
    w->ApplyView(view);
    ASSERT_EQ(w->m_WindowCode[0], CameraCode(0, 3));

    w->MENUITEM_Seq4Click();
    ASSERT_NE(w->Sequencer(), nullptr);
    EXPECT_TRUE(w->IMAGEBTN_Sequencer->Down());
    EXPECT_EQ(w->m_WindowCode[0], CameraCode(1, 1));
    EXPECT_EQ(w->m_WindowCode[1], 0) << "an unknown host plays nothing";
    EXPECT_EQ(w->m_WindowCode[2], CameraCode(0, 2));
    EXPECT_EQ(w->m_WindowCode[3], CameraCode(1, 3));

    // Capturing the view while touring stores the cameras from before.
    POS_SET_DATA captured;
    // Window 0 is showing the tour's camera at this moment, but the view must store camera 3 of
    // the first DVR, which was there when the tour began.
    w->CaptureView(captured);
    EXPECT_EQ(captured.POS[0], (POS_DATA{"10.0.0.1", 3}));

    // A view captured while touring starts its tour again when applied.
    EXPECT_EQ(captured.SEQ_MODE, 4);
    w->ApplyView(captured);
    ASSERT_NE(w->Sequencer(), nullptr);
    EXPECT_EQ(w->m_WindowCode[0], CameraCode(1, 1));

    // The button is down during a tour, so this click ends it. Window 0 gets its camera back and
    // window 2 is empty again, as the applied view had filled only window 0.
    w->IMAGEBTN_SequencerClick();
    EXPECT_EQ(w->Sequencer(), nullptr);
    EXPECT_EQ(w->m_WindowCode[0], CameraCode(0, 3));
    EXPECT_EQ(w->m_WindowCode[2], 0);
    EXPECT_EQ(w->SplitCode(), 1);
}

TEST(RemoteMonitorCommands, ATourWithoutEntriesAsksForItsSetUpAndAViewDuringEventsToZoomEndsIt) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    // The answer must be queued before the click, because the set-up dialog opens and is answered
    // within it. Rejecting it leaves no tour running.
    f.dialogs.ThenAnswer(QDialog::Rejected);
    w->MENUITEM_Seq1Click();
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: Please setup sequencer."}));
    EXPECT_EQ(f.dialogs.runs, (std::vector<std::string>{"FORM_SequencerSetup"}));
    EXPECT_EQ(w->Sequencer(), nullptr);

    // A view of the auto mode enters it.
    POS_SET_DATA autoView = qenodvr::EmptyView("Auto");
    autoView.ZOOM_MODE = qenodvr::EventZoom::kAutoWindows;
    w->ApplyView(autoView);
    EXPECT_EQ(w->m_EventZoom.Mode(), qenodvr::EventZoom::kAuto);

    // Puts a camera into window 0 so that the plain view has something to clear. That view names
    // no cameras, so every window must end up empty.
    w->AssignCamera(0, 1, 0);
    POS_SET_DATA view = qenodvr::EmptyView("Plain");
    w->ApplyView(view);
    EXPECT_EQ(w->m_EventZoom.Mode(), qenodvr::EventZoom::kOff);
    for (int ch = 0; ch < TOVIK_MAX_CHANNEL; ++ch) EXPECT_EQ(w->m_WindowCode[ch], 0) << ch;
}

TEST(RemoteMonitorCommands, DeinterlacingIsOneSwitchPerCameraNumberWhateverTheDvr) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    w->AssignCamera(0, 2, 0);
    w->AssignCamera(1, 2, 1);
    // Names the window the camera menu acts on, set by hand here in place of opening the menu over
    // it.
    w->m_PopupWindow = 0;
    w->Deinterlace_EnableClick();
    EXPECT_TRUE(f.streams[0]->Called("put_CameraDeinterlace(2," + std::to_string(CAMERA_DEINTERLACE_EVEN_ONLY) + ")"));
    w->m_PopupWindow = 1;
    // Both check marks are first set the wrong way round, so the test passes only if opening the
    // menu refreshes them from the shared switch.
    w->Deinterlace_Disable->setChecked(true);
    w->Deinterlace_Enable->setChecked(false);
    emit w->POPUPMENU_Camera->aboutToShow();
    EXPECT_TRUE(w->Deinterlace_Enable->isChecked()) << "camera 3 of DVR 2 shares camera 3's switch";
    EXPECT_FALSE(w->Deinterlace_Disable->isChecked());
}

}  // namespace

namespace {

TEST(RemoteMonitorZoom, TheZoomPageMagnifiesTheEnlargedWindowAndAClickStepsTheRate) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    w->AssignCamera(1, 2, 3);
    // Enlarges window 3, and the zoom page then works on that window.
    w->VCL_MonitorExclusive(3, 1);
    ASSERT_EQ(w->ZoomChannel(), 3);
    w->DigitalZoom1Click();
    ASSERT_EQ(w->PageControl1->currentWidget(), w->TABSHEET_DigitalZoom);
    EXPECT_EQ(w->COMBOBOX_DigitalRate->count(), 16);
    EXPECT_EQ(w->COMBOBOX_DigitalRate->currentText(), "100%");
    // Reads the rate from the video grid itself, so the picture is checked apart from what the
    // combo box shows.
    auto rate = [&] {
        long r = 0;
        w->VCL_Monitor->get_StretchImageRate(3, &r);
        return r;
    };
    w->COMBOBOX_DigitalRate->setCurrentIndex(4);
    // The handler is called by hand after the index is set. Index 4 is 200%, and the click further
    // down moves one step on to 250%.
    w->COMBOBOX_DigitalRateChange();
    EXPECT_EQ(rate(), 200);

    // A click into the picture steps the rate with the zoom-in tool; the
    // view hook has already held it to a click's time.
    auto* view = qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget);
    const QPoint at = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    // The manual clock must move between press and release. 100 ms is short enough to count as a
    // click.
    f.clock.Advance(std::chrono::milliseconds(100));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(w->COMBOBOX_DigitalRate->currentText(), "250%");
    EXPECT_EQ(rate(), 250);

    w->OriginalSize1Click();
    EXPECT_EQ(rate(), 100);
    // Leaving the zoom page must also put the combo box back to 100%.
    w->ChangetoPTZControl1Click();
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TABSHEET_Ptz);
    EXPECT_EQ(w->COMBOBOX_DigitalRate->currentText(), "100%");
    EXPECT_EQ(w->ChangetoPTZControl1->text(), "Change to PTZ Controler");
}

}  // namespace

namespace {

// Sends real mouse events to the buttons instead of calling their handlers, so the wiring from
// button to action is tested too.
TEST(RemoteMonitorCommands, ClicksOnTheToolbarReachTheEventsToZoomMenuAndTheSplitButtons) {
    MonitorFixture f = TwoDvrs();
    TFORM_RemoteMonitor* w = f.Open();
    ASSERT_TRUE(w->IMAGEBTN_MotiontoZoom->isVisible());
    QTest::mouseClick(w->IMAGEBTN_MotiontoZoom, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(w->POPUPMENU_Motion2Zoom->isVisible());
    // An open popup takes mouse input for itself, so it is closed before the next button is
    // clicked.
    w->POPUPMENU_Motion2Zoom->hide();
    QTest::mouseClick(w->IMAGEBTN_Split16, Qt::LeftButton);
    EXPECT_EQ(w->SplitCode(), 7);
}

}  // namespace
