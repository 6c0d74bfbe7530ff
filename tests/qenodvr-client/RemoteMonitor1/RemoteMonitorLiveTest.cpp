// The monitor window's split layouts, placement, drops, the enlarged window,
// its menus and its views, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFixture.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "support/WaitFor.h"

namespace {

using monitor_test::MonitorFixture;
using qenodvr::CameraCode;

// The cast checks nothing and adjusts no pointer, so it relies on the control really being a
// QTreeWidget at that address.
QTreeWidget* Tree(TFORM_RemoteMonitor* w) { return reinterpret_cast<QTreeWidget*>(w->TREEVIEW_Server); }

TEST(RemoteMonitorLive, StoringTheArrangementChangesNoLayout) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->ClickSplitButton(7);
    // Swaps inside the view only. The window's own position table learns of it when the
    // arrangement is stored, two lines down.
    f.View()->SwapWindow(0, 5);
    const std::size_t modes = f.View()->ScreenMode();
    // A special value in place of a split code: the view's present order goes into the table for
    // the current layout and the call returns 1. A request for the layout already shown returns 0.
    EXPECT_EQ(w->ChangeSplit(qenodvr::kStoreSplitOnly), 1);
    EXPECT_EQ(w->SplitCode(), 7);
    EXPECT_EQ(static_cast<std::size_t>(f.View()->ScreenMode()), modes);
    EXPECT_EQ(w->m_Live.m_PositionTable.Arrangement(7, 0), 5);
    EXPECT_EQ(w->m_Live.m_PositionTable.Arrangement(7, 5), 0);
    EXPECT_EQ(w->ChangeSplit(7), 0) << "the current layout";
}

TEST(RemoteMonitorLive, ASavingDvrsCamerasHiddenByFourWindowsComeBackWithSixteen) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    // One flag per DVR, all off at first. Only DVR 2 saves, so DVR 1 shows the difference
    // throughout the test.
    std::array<int32_t, MAX_SERVERS> saving{};
    saving[1] = 1;
    w->SetNetworkSaving(saving);
    w->ClickSplitButton(7);
    // Windows 0 to 7 show DVR 1 and 8 to 15 show DVR 2, each with the camera of the window's own
    // number.
    for (int window = 0; window < 16; ++window) w->AssignCamera(window < 8 ? 0 : 1, window, window);
    // Drops the calls made while placing the cameras, so the count below covers the change of
    // layout alone.
    f.streams[1]->calls.clear();

    w->ClickSplitButton(1);
    // These windows are hidden by the four-window layout too, but their DVR does not save, so they
    // keep their cameras.
    for (int window = 4; window < 8; ++window) EXPECT_EQ(f.Code(window), CameraCode(0, window)) << window;
    for (int window = 8; window < 16; ++window) {
        EXPECT_EQ(f.Code(window), 0) << window;
        // The window's code moves to the restore list when its camera is stopped. There -1 means
        // nothing to bring back, which differs from 0, the code of an empty window.
        EXPECT_EQ(w->m_RestoreList[window], CameraCode(1, window)) << window;
    }
    // Windows 8 to 15 give one call for each of the eight stopped cameras.
    EXPECT_EQ(f.streams[1]->CountOf("SetMonitorCH"), 8u) << "DVR 2 stops the hidden cameras";

    w->ClickSplitButton(7);
    for (int window = 0; window < 16; ++window) {
        EXPECT_EQ(f.Code(window), CameraCode(window < 8 ? 0 : 1, window)) << window;
        // An entry is used up once its camera is back, so a later change of layout cannot bring it
        // back a second time.
        EXPECT_EQ(w->m_RestoreList[window], -1) << window;
    }
}

TEST(RemoteMonitorLive, EnlargingAWindowStopsTheSavingDvrsOtherCamerasUntilItIsLeft) {
    MonitorFixture f;
    f.ptzCameras = 8;
    f.presets = 5;
    TFORM_RemoteMonitor* w = f.Open();
    std::array<int32_t, MAX_SERVERS> saving{};
    saving[0] = 1;
    w->SetNetworkSaving(saving);
    w->ClickSplitButton(7);
    for (int window = 0; window < 6; ++window) w->AssignCamera(0, window, window);
    w->AssignCamera(1, 0, 6);
    // Window 12 lies apart from the others and shows camera 9, so the checks below cannot mix up
    // window and camera numbers there.
    w->AssignCamera(0, 9, 12);

    // The second argument is 1 to enlarge the window and 0 to leave it again.
    w->VCL_MonitorExclusive(3, 1);
    EXPECT_EQ(f.Code(3), CameraCode(0, 3));
    for (int window : {0, 1, 2, 4, 5, 12}) EXPECT_EQ(f.Code(window), 0) << window;
    EXPECT_EQ(f.Code(6), CameraCode(1, 0)) << "DVR 2 saves nothing";
    EXPECT_TRUE(f.streams[0]->Called("SetPostProcessLevel(3,10)"));
    EXPECT_EQ(w->PANEL_Control->property("Tag").toInt(), 1);
    EXPECT_FALSE(w->PANEL_Control->isHidden());
    // The PTZ answer comes from the window's worker, not from the GUI thread.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return w->PANEL_PTZPOS->isVisibleTo(w); }));
    // Five presets enable the buttons with index 0 to 4, so 4 and 5 are the two sides of the
    // limit.
    EXPECT_TRUE(w->SPEEDBUTTON_preset[4]->isEnabled());
    EXPECT_FALSE(w->SPEEDBUTTON_preset[5]->isEnabled());

    // Left in the four-window layout, only its windows get theirs back.
    w->ChangeSplit(1);
    w->VCL_MonitorExclusive(3, 0);
    for (int window = 0; window < 4; ++window) EXPECT_EQ(f.Code(window), CameraCode(0, window)) << window;
    // Windows 5 and 12 are outside the four-window layout and their DVR still saves, so leaving
    // the enlarged window does not start their cameras.
    EXPECT_EQ(f.Code(5), 0);
    EXPECT_EQ(f.Code(12), 0);
    EXPECT_EQ(w->m_ZoomDvr, -1);
    EXPECT_EQ(w->PANEL_Control->property("Tag").toInt(), 0);
}

TEST(RemoteMonitorLive, ADropOnAConnectingDvrChangesNothingAndAShownCameraMovesWhenDropped) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->ClickSplitButton(7);
    w->AssignCamera(0, 3, 2);
    QTreeWidgetItem* node = qenodvr::FindCameraNode(Tree(w), 0, 3);
    Tree(w)->setCurrentItem(node);
    // The drag takes its camera from the tree's current node, so the node has to be made current
    // first.
    w->TREEVIEW_ServerStartDrag();
    EXPECT_EQ(w->m_PreviewCamera, 3);
    EXPECT_TRUE(w->VCL_MonitorDragOver(w->TREEVIEW_Server));

    // The state changes after the drag has begun and been accepted, which leaves the refusal to
    // the drop itself.
    f.streams[0]->state = STREAM_STATE_CONNECTING;
    // The drop handler takes no window argument. It uses the one under the pointer, so the hover
    // has to come before it.
    f.Hover(7);
    w->VCL_MonitorDragDrop();
    // The box comes once the drop's handler is done.
    EXPECT_TRUE(velmora::test::WaitFor([&] { return !f.dialogs.boxes.empty(); }));
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: DVR Connecting,please wait.."}));
    EXPECT_EQ(f.Code(2), CameraCode(0, 3));
    EXPECT_EQ(f.Code(7), 0);

    // The box ended that drag; the operator drags the camera again.
    f.streams[0]->state = STREAM_STATE_READY;
    Tree(w)->setCurrentItem(node);
    w->TREEVIEW_ServerStartDrag();
    f.Hover(7);
    w->VCL_MonitorDragDrop();
    EXPECT_EQ(f.Code(2), 0) << "the old window is emptied first";
    EXPECT_EQ(f.Code(7), CameraCode(0, 3));
    EXPECT_EQ(f.View()->Canvas(7).cameraName, MonitorFixture::Name(0, 3));
    // The window waits until its first picture comes. The name is set at once, without a picture.
    EXPECT_EQ(f.View()->Canvas(7).windowState, STATUS_WAIT);
    EXPECT_EQ(qenodvr::NodeImage(node), 9);

    w->VCL_MonitorExclusive(7, 1);
    EXPECT_FALSE(w->VCL_MonitorDragOver(w->TREEVIEW_Server)) << "no drops on an enlarged window";
}

TEST(RemoteMonitorLive, AddAllFillsEveryEmptyWindowInPositionOrderEvenBeyondANineWindowLayout) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->ClickSplitButton(4);
    // DVR 2 takes window 1, so DVR 1's cameras move up by one from there: camera 0 goes to window
    // 0, camera 1 to window 2 and camera 15 to window 16.
    w->AssignCamera(1, 0, 1);
    Tree(w)->setCurrentItem(qenodvr::FindDvrNode(Tree(w), 0));
    // Runs the menu's pop-up handler without opening the menu. It works from the tree's current
    // node, so the order of these calls matters.
    w->POPUPMENU_RefreshPopup();
    EXPECT_TRUE(w->MENUITEM_AddAll->isVisible());
    w->MENUITEM_AddAllClick();
    EXPECT_EQ(f.Code(0), CameraCode(0, 0));
    EXPECT_EQ(f.Code(1), CameraCode(1, 0)) << "a shown window is passed";
    // Windows 9 to 16 are hidden by the nine-window layout and are filled all the same.
    for (int window = 2; window < 17; ++window) EXPECT_EQ(f.Code(window), CameraCode(0, window - 1)) << window;
    EXPECT_EQ(f.Code(17), 0) << "the cameras ran out";
    for (int c = 0; c < 16; ++c) EXPECT_EQ(qenodvr::NodeImage(qenodvr::FindCameraNode(Tree(w), 0, c)), 9);

    // Set directly, without starting a sequence. Any mode but 0 would do only as far as the click
    // handler refuses it, and 4 is refused with the message below.
    w->m_SequencerMode = 4;
    w->MENUITEM_AddAllClick();
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: Please leave Sequencer Mode"}));
    w->m_SequencerMode = 0;
}

TEST(RemoteMonitorLive, TheTreeMenuOffersTwoWayAudioOnlyForDvrsAboveApi699) {
    // The two sides of the limit, each with a new fixture so that no earlier answer carries over.
    for (unsigned long version : {699ul, 700ul}) {
        SCOPED_TRACE(version);
        MonitorFixture f;
        f.apiVersion = version;
        TFORM_RemoteMonitor* w = f.Open();
        Tree(w)->setCurrentItem(qenodvr::FindCameraNode(Tree(w), 1, 2));
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        w->POPUPMENU_Refresh->popup(QPoint(10, 10));
        EXPECT_FALSE(w->MENUITEM_AddAll->isVisible()) << "not on a camera";
        EXPECT_EQ(w->m_MenuDvr, 1);
        // The DVR's version arrives later than the menu opens. Without the wait, the item's
        // visibility would be read before it is decided.
        ASSERT_TRUE(velmora::test::WaitFor([&] { return w->VersionAnswers() == 1; }));
        EXPECT_EQ(w->VoiceCall->isVisible(), version > 699);
        w->POPUPMENU_Refresh->hide();
    }
}

TEST(RemoteMonitorLive, AViewCapturedFromTheWindowPutsEverythingBackWhenApplied) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->ClickSplitButton(7);
    w->AssignCamera(0, 2, 0);
    w->AssignCamera(1, 5, 3);
    w->AssignCamera(0, 7, 9);
    // After the swap a window's number and its position differ, which lets the test see which of
    // the two a view stores.
    f.View()->SwapWindow(0, 3);
    // The sequencer's part of a view comes from m_CurrentView, as the windows themselves hold none
    // of it.
    w->m_CurrentView.SEQ_SPLIT = 7;
    w->m_CurrentView.SEQUENCER_GROUP[2][0] = {"10.0.0.2", 4, 10};
    POS_SET_DATA view;
    view.NAME = "Night";
    w->CaptureView(view);
    EXPECT_EQ(view.NAME, "Night") << "the name is the caller's";
    EXPECT_EQ(view.SPLIT_MODE, 7);
    // Cameras are stored by window and not by position: window 0 keeps its entry although it now
    // stands at position 3. The swap appears in DRAWER_SPLIT alone.
    EXPECT_EQ(view.POS[0], (POS_DATA{"10.0.0.1", 2}));
    EXPECT_EQ(view.POS[3], (POS_DATA{"10.0.0.2", 5}));
    EXPECT_EQ(view.POS[1], (POS_DATA{"", -1}));
    EXPECT_EQ(view.DRAWER_SPLIT[7][0], 3);
    EXPECT_EQ(view.SEQ_SPLIT, 7);
    EXPECT_EQ(view.SEQUENCER_GROUP[2][0].DVR, "10.0.0.2");

    // Changes the layout and empties the windows, so that what is found afterwards can only come
    // from the view.
    w->ClickSplitButton(1);
    w->StopAll1Click();
    w->ApplyView(view);
    EXPECT_EQ(w->SplitCode(), 7);
    EXPECT_EQ(f.Code(0), CameraCode(0, 2));
    EXPECT_EQ(f.Code(3), CameraCode(1, 5));
    EXPECT_EQ(f.Code(9), CameraCode(0, 7));
    // Starts at a value no window has, so a call that wrote nothing would fail the check.
    long shown = -1;
    f.View()->get_PosCH(0, &shown);
    EXPECT_EQ(shown, 3) << "the arrangement comes back with the cameras";
    POS_SET_DATA again;
    w->CaptureView(again);
    // Capturing leaves the name alone, so it is copied over. The comparison then covers all the
    // rest of the view.
    again.NAME = view.NAME;
    EXPECT_EQ(again, view);
}

TEST(RemoteMonitorLive, AViewBindsEachHostToTheFirstDeviceWithItAndAnEmptyHostToNone) {
    MonitorFixture f(3);
    // Done before Open(), so two devices share a host from the start.
    f.devices[2]->host = f.devices[1]->host;
    TFORM_RemoteMonitor* w = f.Open();
    POS_SET_DATA view;
    view.SPLIT_MODE = 1;
    for (int t = 0; t < qenodvr::kSplitTypes; ++t) {
        for (int p = 0; p < qenodvr::kPositions; ++p) view.DRAWER_SPLIT[t][p] = p;
    }
    view.POS[0] = {"10.0.0.2", 1};
    view.POS[1] = {"", 2};
    view.POS[2] = {"10.9.9.9", 3};
    w->ApplyView(view);
    EXPECT_EQ(f.Code(0), CameraCode(1, 1)) << "one camera per window: the first device with the host";
    // The third device has the same host, but its camera 1 is bound to no window.
    EXPECT_EQ(w->m_ViewCH[2][1], 0);
    EXPECT_EQ(f.Code(1), 0);
    EXPECT_EQ(f.Code(2), 0);
    // Entries without a matching device leave their windows empty and do not keep the layout from
    // being applied.
    EXPECT_EQ(w->SplitCode(), 1);
}

TEST(RemoteMonitorLive, AStoppedDvrEmptiesItsWindowsAndNodesAndItsChannelQueriesAnswerNo) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->ClickSplitButton(7);
    w->AssignCamera(0, 1, 4);
    w->AssignCamera(1, 1, 5);
    bool shown = false;
    CAMERA_RESOLUTION resolution = CAMERA_RESOLUTION_QVGA;
    EXPECT_TRUE(w->HandleChannelQuery(f.devices[1], 1, &shown, &resolution));
    EXPECT_TRUE(shown);
    // The device's own stop reaches the window through its notice. The other DVR's window must
    // come through unchanged.
    f.devices[0]->Stop();
    EXPECT_EQ(f.Code(4), 0);
    EXPECT_EQ(f.View()->Canvas(4).windowState, STATUS_STOP);
    EXPECT_EQ(f.Code(5), CameraCode(1, 1));
    QTreeWidgetItem* node = qenodvr::FindDvrNode(Tree(w), 0);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(qenodvr::NodeImage(node), 7);
    EXPECT_FALSE(w->HandleChannelQuery(f.devices[0], 1, &shown, &resolution));
    // The first query left this true, so false proves that the answer is written even when the
    // call returns false.
    EXPECT_FALSE(shown);
}

TEST(RemoteMonitorLive, ReleasedItTouchesTheDevicesNoMore) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->AssignCamera(0, 1, 0);
    // QPointer turns null when its object is destroyed, so the last check can ask about the window
    // without touching freed memory.
    const QPointer<TFORM_RemoteMonitor> alive(w);
    w->Release();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->TimerRunning(remotemonitor::kTimerCalculate));
    EXPECT_FALSE(w->TimerRunning(remotemonitor::kTimerDateTime));
    EXPECT_TRUE(w->m_DvrDevices.empty());
    // Cleared after the release, because letting go of the devices may itself call the stream.
    // Only later calls count here.
    f.streams[0]->calls.clear();
    // With a picture ready, a window still listening would fetch it and leave a call behind.
    f.streams[0]->imageWidth = 16;
    f.streams[0]->imageHeight = 16;
    f.Fire(0, 1);
    f.streams[0]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
    EXPECT_TRUE(f.streams[0]->calls.empty());
    // Deferred deletes need this explicit call, as processEvents() does not carry them out for a
    // test that runs outside an event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << "gone on a later pass of the event loop";
}

}  // namespace
