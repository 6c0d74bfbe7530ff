// The main window with tovik's live streams against simulated DVRs on
// loopback, on the offscreen platform: what the operator sees in the video
// grid and the tree, and what the DVRs are asked to play.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>
#include <QTest>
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
#include "cmsmain/DvrTreeNodes.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "support/WaitFor.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/MultiChannelView.h"

namespace {

using namespace std::chrono_literals;
using velmora::test::WaitFor;

using main_test::kEnabled;
using main_test::LoopbackFixture;

// Cameras and windows get different numbers (3 in window 7, 5 in window 1), so code that mixed up
// the two indexes would fail here. What is drawn is read from marks in the pictures, what was
// asked for from the DVR's side.
TEST(MainWindowLoopback, ADroppedCameraWaitsThenPlaysItsOwnAdvancingPicturesAtEachLayoutsSize) {
    LoopbackFixture f;
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);

    f.Drop(0, 3, 7);
    EXPECT_EQ(f.view->Canvas(7).windowState, STATUS_WAIT);
    // Until the pictures come the window never reads "Disable".
    bool disabled = false;
    // Declared outside the wait because the marks of the first picture are the baseline for the
    // camera and counter checks below.
    std::optional<dvrsim::FrameMarks> first;
    // The condition also takes a sample: each poll looks at the canvas state before it reads the
    // marks, so the poll that ends the wait is sampled as well. A disabled reading once seen stays
    // recorded.
    ASSERT_TRUE(f.Until([&] {
        const CChannelCanvas& c = f.view->Canvas(7);
        disabled |= c.windowState == STATUS_PLAY && c.cameraStatus == CAMERA_STATUS_DISABLE;
        first = f.Marks(7);
        return first.has_value();
    }));
    EXPECT_FALSE(disabled);
    EXPECT_EQ(first->camera, 3);
    // A poll may find no marks, so they are tested before the counter. If the first picture
    // carried 12, one with at least 17 is needed; a frozen picture never gets there.
    ASSERT_TRUE(f.Until([&] {
        const auto later = f.Marks(7);
        return later && later->counter >= first->counter + 5;
    })) << "the counter advances";
    EXPECT_EQ(f.view->Canvas(7).Width(), f.view->ChannelPictureSize(7).width()) << "scaled to its window";
    // The whole list is compared, so a second request for the camera, even at the same size, would
    // fail as well.
    EXPECT_EQ(f.Resolutions(0, 3), (std::vector<std::string>{"OVGA"}));

    // In the four-window layout camera 5 in window 1 plays at 2SIF; enlarged,
    // at XGA.
    f.Drop(0, 5, 1);
    QTest::mouseClick(w->IMAGEBTN_1, Qt::LeftButton);
    // The drop accounts for the first entry and the layout change for the next. Reading the last
    // entry before there are two could still give the size of the old layout.
    ASSERT_TRUE(f.Until([&] { return f.Resolutions(0, 5).size() >= 2; }));
    EXPECT_EQ(f.Resolutions(0, 5).back(), "2SIF/2CIF");
    f.DoubleClick(1);
    ASSERT_EQ(w->m_ExclusiveCamera, 5);
    ASSERT_TRUE(f.Until([&] { return f.Resolutions(0, 5).back() == "XGA"; }));
    ASSERT_TRUE(f.Until([&] { return f.Marks(1).has_value(); }));
    EXPECT_EQ(f.Marks(1)->camera, 5);
}

// Camera c goes into window c. What the DVR is playing and what the windows are assigned are
// checked separately, since enlarging and minimising may change the first but must leave the
// second alone.
TEST(MainWindowLoopback, EnlargingStopsASavingDvrsOtherCamerasAndMinimisingStopsEveryOne) {
    LoopbackFixture f;
    f.config->DVR[0].NETWORK_SAVING_MODE = 1;
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    for (int c : {0, 1, 2}) f.Drop(0, c, c);
    // All three have to play before the enlarging, or the later wait for camera 1 alone could be
    // met by streams that had not started yet.
    ASSERT_TRUE(f.Until([&] { return f.Played(0) == std::vector<int>{0, 1, 2}; }));

    // The same double-click enters and leaves the enlarged view.
    f.DoubleClick(1);
    ASSERT_TRUE(f.Until([&] { return f.Played(0) == std::vector<int>{1}; })) << "only the enlarged camera";
    f.DoubleClick(1);
    ASSERT_TRUE(f.Until([&] { return f.Played(0) == std::vector<int>{0, 1, 2}; })) << "back when left";
    for (int c : {0, 1, 2}) EXPECT_EQ(w->m_WindowCamera[c], qenodvr::CameraCode(0, c));

    w->MinimizeWindow();
    QApplication::processEvents();
    ASSERT_TRUE(f.Until([&] { return f.Played(0).empty(); })) << "nothing plays while minimised";
    w->showNormal();
    QApplication::processEvents();
    // The test moves the view timer itself, after the events of the restore have been handled.
    f.AdvanceViewTimer();
    ASSERT_TRUE(f.Until([&] { return f.Played(0) == std::vector<int>{0, 1, 2}; }));
    for (int c : {0, 1, 2}) EXPECT_EQ(w->m_WindowCamera[c], qenodvr::CameraCode(0, c)) << "the same windows";
    // The list of played cameras shows only what the DVR was asked for; the marks show that
    // pictures reach a window again.
    ASSERT_TRUE(f.Until([&] { return f.Marks(2).has_value(); }));
}

// The minute passes on the fixture's clock in sixty steps of one second. Each step must bring one
// more finished snapshot before the next is taken, so requests cannot pile up unnoticed.
TEST(MainWindowLoopback, AMinuteOfPreviewAndLiveVideoAsksTheDvrOncePerSnapshot) {
    LoopbackFixture f;
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    f.Drop(0, 3, 7);  // plays camera 3 and shows it in the preview
    ASSERT_TRUE(f.Until([&] { return f.Marks(7).has_value(); }));
    dvrsim::DvrServer& dvr = *f.servers[0];
    // Counts 401 answers over all paths, live video included, not just those to snapshots.
    auto refused = [&] {
        const auto all = dvr.Requests();
        return std::count_if(all.begin(), all.end(), [](const dvrsim::JournalEntry& e) { return e.status == 401; });
    };
    auto snapshots = [&](int status) {
        const auto all = dvr.Requests("/qaxil/misc/channel-snapshot");
        return static_cast<int>(
            std::count_if(all.begin(), all.end(), [&](const dvrsim::JournalEntry& e) { return e.status == status; }));
    };
    // A snapshot is shown, and the next one asked for a second later.
    auto shown = [&](int count) {
        // The count comes from the DVR's side and the last status from the preview's, which may
        // lag behind it. Both must agree before the clock moves on. The count is compared for
        // equality, so a surplus snapshot fails too.
        return snapshots(200) == count && snapshots(0) == 0 && w->TFRAME_DvrSnapshot1->LastStatus() == 200;
    };
    ASSERT_TRUE(f.Until([&] { return snapshots(0) == 0; }));
    const int shownBefore = snapshots(200);
    // With no snapshot answered yet there is nothing for the preview to have shown, so the wait is
    // skipped.
    ASSERT_TRUE(shownBefore == 0 || f.Until([&] { return shown(shownBefore); }));
    // Taken after connecting and the first picture, so refusals from those steps belong to the
    // baseline.
    const auto refusedBefore = refused();
    for (int second = 1; second <= 60; ++second) {
        f.clock.Advance(1s);
        // With one snapshot shown before, second 1 waits for the 2nd and second 60 for the 61st.
        ASSERT_TRUE(f.Until([&] { return shown(shownBefore + second); })) << second;
    }
    // Counts requests of every status, so one that was refused and repeated would show up here.
    EXPECT_EQ(dvr.Requests("/qaxil/misc/channel-snapshot").size(), static_cast<std::size_t>(shownBefore + 60))
        << "one request per snapshot";
    EXPECT_EQ(refused(), refusedBefore) << "the DVR asked for its credentials only before";
    ASSERT_TRUE(f.Marks(7).has_value()) << "the live picture plays on";
}

TEST(MainWindowLoopback, ADropWhileTheHelloIsHeldIsAskedToWait) {
    LoopbackFixture f;
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/crm/hello";
    hold.hold = true;
    // Added before the window opens, so that the first hello already meets it.
    f.servers[0]->AddFault(hold);
    TFORM_Main* w = f.Show();
    // Once the DVR holds the hello, connecting is known to be under way and cannot finish until
    // the release below.
    ASSERT_TRUE(f.Until([&] { return f.servers[0]->Holding() == 1; }));
    // A camera comes from the event list while the DVR is still connecting.
    w->TREEVIEW_Server->setCurrentItem(w->GetDvrNode(0));
    w->SelectPreviewCamera(0, 2);
    ASSERT_TRUE(w->VCL_MonitorDragOver(w->STRINGGRID_MonitorEvent));
    // The drop itself takes no position; the window comes from the hover before it.
    f.HoverAt(4);
    w->VCL_MonitorDragDrop();
    // The box comes once the drop's handler is done.
    EXPECT_TRUE(WaitFor([&] { return !f.dialogs.boxes.empty(); }));
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: DVR Connecting,please wait.."}));
    // Zero stands for a window without a camera.
    EXPECT_EQ(w->m_WindowCamera[4], 0);
    // The refused drop must not disturb the connection: once let go, the same hello leads to a
    // connected DVR.
    f.servers[0]->Release();
    ASSERT_TRUE(f.Connected(0));
}

TEST(MainWindowLoopback, ADisabledCameraIsMarkedAndADroppedFlowReturnsItsWindowsWithTheirState) {
    LoopbackFixture f;
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    f.Drop(0, 2, 2);
    f.Drop(0, 6, 6);
    ASSERT_TRUE(f.Until([&] { return f.Marks(2).has_value() && f.Marks(6).has_value(); }));

    // The DVR disables camera 6: its node says so, its window keeps it.
    f.servers[0]->Live().SetStatusWord(6, 0);
    ASSERT_TRUE(f.Until([&] { return cmsmain::NodeImage(w->GetCameraNode(0, 6)) == 10; }));
    EXPECT_EQ(cmsmain::NodeSelectedImage(w->GetCameraNode(0, 6)), 10);
    EXPECT_EQ(w->m_WindowCamera[6], qenodvr::CameraCode(0, 6));

    // Camera 2 has lost its signal; then the flow breaks.
    f.servers[0]->Live().SetStatusWord(2, kEnabled | CHANNEL_SIGNAL_NOSIGNAL);
    // The lost signal must have reached the window before the flow breaks, since that is the state
    // expected back later.
    ASSERT_TRUE(f.Until([&] { return f.view->Canvas(2).cameraStatus == CAMERA_STATUS_NOSIGNAL; }));
    f.servers[0]->Live().DropFlows();
    ASSERT_TRUE(f.Until([&] { return cmsmain::NodeImage(w->GetDvrNode(0)) == 7; }));
    EXPECT_EQ(w->GetDvrNode(0)->childCount(), 0);
    EXPECT_EQ(f.view->Canvas(2).windowState, STATUS_STOP);
    EXPECT_EQ(w->m_WindowCamera[2], 0);

    // The stream reconnects by itself: the same windows, camera 2's state
    // at once, and pictures again in the other.
    ASSERT_TRUE(f.Until([&] { return w->m_WindowCamera[2] == qenodvr::CameraCode(0, 2); }));
    // Needs no wait of its own: both windows are expected back in the same step.
    EXPECT_EQ(w->m_WindowCamera[6], qenodvr::CameraCode(0, 6));
    ASSERT_TRUE(f.Until([&] {
        const CChannelCanvas& c = f.view->Canvas(2);
        return c.windowState == STATUS_PLAY && c.cameraStatus == CAMERA_STATUS_NOSIGNAL;
    }));
    // Camera 6 was still disabled when the flow broke, so it has to be enabled before pictures can
    // be expected.
    f.servers[0]->Live().SetStatusWord(6, kEnabled);
    ASSERT_TRUE(f.Until([&] { return f.Marks(6).has_value(); }));
}

TEST(MainWindowLoopback, TheDefaultViewPlaysTheDvrsThatAnswerWhileASilentOneIsStillGreeted) {
    LoopbackFixture f({{"Lobby", 16}, {"Warehouse", 4}, {"Gate", 8}});
    CMS_CONFIG_SET views;
    USER_MONITOR_DATA screen;
    screen.NAME = "CMS Main";
    screen.SCREEN_ID = 1;
    POS_SET_DATA start = qenodvr::EmptyView("Start");
    start.SPLIT_MODE = 1;
    // The index is the window, the entry the DVR's address and the camera: window 0 takes camera 4
    // of the first DVR.
    start.POS[0] = {"127.0.0.1", 4};
    start.POS[1] = {"127.0.0.2", 1};
    start.POS[2] = {"127.0.0.3", 7};
    screen.POS_SET_LIST = {qenodvr::EmptyView("[Last]"), start};
    views.CONFIG_DATA.MONITOR_LIST = {screen};
    views.CONFIG_DATA.DEF_POS = "Start";
    f.WriteViews(views);
    dvrsim::Fault silent;
    silent.pathPrefix = "/qaxil/crm/hello";
    silent.hold = true;
    f.servers[2]->AddFault(silent);

    TFORM_Main* w = f.Open();
    // Has to be set between opening and showing, which is why this test doesn't use Show() and
    // fills in the fixture's view itself.
    w->m_StartViewPending = true;
    w->show();
    f.view = qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget);
    ASSERT_TRUE(f.Until([&] { return w->COMBOBOX_QuickSelect->currentText() == "Start"; }));
    f.AdvanceViewTimer();
    ASSERT_TRUE(f.Connected(0));
    ASSERT_TRUE(f.Connected(1));
    // Checked after the other two have connected: the DVR that is still silent has not held them
    // up.
    ASSERT_TRUE(f.Until([&] { return f.servers[2]->Holding() == 1; }));
    EXPECT_EQ(w->m_WindowCamera[0], qenodvr::CameraCode(0, 4));
    EXPECT_EQ(w->m_WindowCamera[1], qenodvr::CameraCode(1, 1));
    EXPECT_EQ(w->SplitMode(), 1);
    ASSERT_TRUE(f.Until([&] { return f.Marks(0) && f.Marks(0)->camera == 4; })) << "the Lobby's camera plays";
    EXPECT_EQ(f.view->Canvas(2).windowState, STATUS_WAIT) << "the Gate's window waits for it";

    f.servers[2]->Release();
    ASSERT_TRUE(f.Connected(2));
    EXPECT_EQ(w->m_WindowCamera[2], qenodvr::CameraCode(2, 7));
    ASSERT_TRUE(f.Until([&] { return f.Marks(2) && f.Marks(2)->camera == 7; })) << "and plays once it answers";

    // The view is never chosen again: a DVR that reconnects gets back only
    // its own windows.
    w->RemoveCameraFromWindow(0, 4);
    f.servers[1]->Live().DropFlows();
    // The loss must be seen first, or the next wait could be met by the old connection.
    ASSERT_TRUE(f.Until([&] { return cmsmain::NodeImage(w->GetDvrNode(1)) == 7; }));
    ASSERT_TRUE(f.Connected(1));
    // One more timer step gives a view that was still pending its chance to be applied, so the
    // empty window 0 below means something.
    f.AdvanceViewTimer();
    EXPECT_EQ(w->m_WindowCamera[0], 0);
    EXPECT_EQ(w->m_WindowCamera[1], qenodvr::CameraCode(1, 1));
}

}  // namespace
