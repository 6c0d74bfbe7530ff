// The monitor window's construction, set-up, running lists and device
// events, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFixture.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"

namespace {

using monitor_test::MonitorFixture;

// Reads column 0 of the direct children in tree order, so a test can compare a whole branch at
// once. The strings are std::string because gtest prints those readably when a comparison fails.
std::vector<std::string> NodeTexts(const QTreeWidgetItem* node) {
    std::vector<std::string> texts;
    for (int i = 0; i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
    return texts;
}

// Builds the window directly, without the fixture's Open(), so these are the values from before
// any set-up or display.
TEST(RemoteMonitor, ANewWindowHasItsDesignsTimersDefaultsAndOneWindowSplit) {
    MonitorFixture f;
    TFORM_RemoteMonitor w(nullptr, f.Services());
    EXPECT_EQ(w.windowTitle(), "Monitor");
    EXPECT_TRUE(w.TimerRunning(remotemonitor::kTimerDateTime));
    EXPECT_TRUE(w.TimerRunning(remotemonitor::kTimerCheck));
    EXPECT_FALSE(w.TimerRunning(remotemonitor::kTimerCalculate));
    EXPECT_FALSE(w.TimerRunning(remotemonitor::kTimerSequencer));
    // A split code names a layout and is not a window count. In these tests 1 has four windows, 4
    // has nine, 7 has sixteen and 12 has sixty-four.
    EXPECT_EQ(w.SplitCode(), 1);
    EXPECT_EQ(w.m_Config, MONITOR_FORM_CONFIG{});
    // Camera numbers count from 0, so an empty position needs -1. The first and the last of the 64
    // positions are checked.
    EXPECT_EQ(w.m_CurrentView.POS[0].CAM, -1);
    EXPECT_EQ(w.m_CurrentView.POS[63].CAM, -1);
    // An untouched arrangement is the identity: in each split type position 5 shows window 5.
    for (int t = 0; t < qenodvr::kSplitTypes; ++t) EXPECT_EQ(w.m_Live.m_PositionTable.Arrangement(t, 5), 5);
    EXPECT_EQ(w.PAGECONTROL_Log->currentIndex(), 0);
    // The window has not been shown, so isVisible() would be false for any child. isVisibleTo()
    // asks whether the button would appear once its parent does.
    EXPECT_FALSE(w.IMAGEBTN_MotiontoZoom->isVisibleTo(&w));
    // What a monitor window has not: no quick select, no view buttons.
    EXPECT_EQ(w.findChild<QObject*>("COMBOBOX_QuickSelect"), nullptr);
    EXPECT_EQ(w.findChild<QObject*>("Button_Save"), nullptr);
}

TEST(RemoteMonitor, SetUpWithoutSettingsItKeepsTheDefaultsAndListsTheDvrsOnce) {
    MonitorFixture f;
    // Set before Open(), because set-up lists the DVRs in the tree and takes the image and the
    // camera nodes from the stream's state and count at that moment.
    f.streams[1]->state = STREAM_STATE_CONNECTING;
    f.streams[1]->cameraCount = 0;
    TFORM_RemoteMonitor* w = f.Open(nullptr);
    EXPECT_EQ(w->m_Config, MONITOR_FORM_CONFIG{});
    // The index counts from 0, while the tree and the logs print it plus one: index 1 is "[2]
    // DVR2".
    EXPECT_EQ(f.devices[1]->index, 1);
    QTreeWidget* tree = reinterpret_cast<QTreeWidget*>(w->TREEVIEW_Server);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* connected = tree->topLevelItem(0);
    EXPECT_EQ(connected->text(0), "[1] DVR1");
    // Image 0 marks a connected DVR and 7 one that is connecting or stopped. On camera nodes the
    // tests below expect 9 for a camera placed in a window and 10 for one that cannot be played.
    EXPECT_EQ(qenodvr::NodeImage(connected), 0);
    EXPECT_EQ(connected->childCount(), 16);
    EXPECT_EQ(connected->child(2)->text(0).toStdString(), MonitorFixture::Name(0, 2));
    EXPECT_EQ(qenodvr::NodeSelectedImage(connected->child(2)), 11);
    QTreeWidgetItem* connecting = tree->topLevelItem(1);
    EXPECT_EQ(connecting->text(0), "[2] DVR2");
    EXPECT_EQ(qenodvr::NodeImage(connecting), 7);
    EXPECT_EQ(connecting->childCount(), 0);

    // A second set-up is a caller's fault: the window stays as it was.
    std::vector<CDvrDevice*> others = {f.devices[1]};
    MONITOR_FORM_CONFIG changed;
    // Differs from the default 0, so a configuration taken over by the refused call would show in
    // the last check.
    changed.RangeOption = 1;
    w->Setup(2, &changed, others);
    // The failed assertion is recorded and the test runs on, which lets it inspect the window
    // afterwards.
    EXPECT_EQ(f.assertions.failed.size(), 1u);
    EXPECT_NE(f.assertions.failed.front().find("m_DvrDevices.size() == 0"), std::string::npos);
    // The refused list holds one device. A size of 1 would mean it replaced the old list, 3 that
    // it was appended.
    EXPECT_EQ(w->m_DvrDevices.size(), 2u);
    EXPECT_EQ(w->m_Config.RangeOption, 0);
}

TEST(RemoteMonitor, ShownItCoversThePrimaryDisplayInSixtyFourWindowsUntilPlacedOnItsOwn) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    EXPECT_EQ(w->SplitCode(), 12);
    // The window and its view use the same split codes, and the two have to agree after a change
    // of layout.
    EXPECT_EQ(f.View()->ScreenMode(), 12);
    EXPECT_TRUE(w->IMAGEBTN_Split64->Down());
    EXPECT_TRUE(w->TimerRunning(remotemonitor::kTimerCalculate));
    // The window is 1280 wide and starts at x = 1280, so it lies one full width to the right of
    // the origin.
    EXPECT_EQ(w->geometry(), QRect(1280, 0, 1280, 1024));
    EXPECT_EQ(w->windowTitle(), "Monitor 2");
    EXPECT_FALSE(w->PAGECONTROL_Log->isTabVisible(1));
    // A hidden tab keeps its index, so index 1 still finds the page that the line above expects to
    // be invisible.
    EXPECT_EQ(w->PAGECONTROL_Log->widget(1)->objectName(), "TAB_ConnectingStatus");

    // On a primary display below 1024 x 768 the window says so and stays
    // as it was built.
    MonitorFixture small;
    // The width just meets the 1024 limit and the height misses 768 by 48, so one short side is
    // enough for the message. The size has to be set before Open(), which reads it.
    small.primary = QRect(0, 0, 1024, 720);
    TFORM_RemoteMonitor* s = small.Open();
    EXPECT_EQ(small.dialogs.boxes,
              (std::vector<std::string>{"Resolution: Please Adjust Monitor Resolution larger than 1024x768"}));
    EXPECT_EQ(s->SplitCode(), 1);
    EXPECT_FALSE(s->TimerRunning(remotemonitor::kTimerCalculate));
    // Delivers the events still waiting, the close request among them. Without this pass the
    // window would be visible simply because the request had not arrived yet.
    QApplication::processEvents();
    EXPECT_TRUE(s->isVisible()) << "its close request is refused";
}

TEST(RemoteMonitor, EveryCloseRequestIsRefusedOnceTheMainWindowSaysSo) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    // QWidget::close() returns false when the close event is ignored. The window's own close
    // button is tried next and must end the same way.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    w->IMAGEBTN_Close->OnClick(w->IMAGEBTN_Close);
    EXPECT_TRUE(w->isVisible());

    TFORM_RemoteMonitor plain(nullptr, f.Services());
    plain.show();
    EXPECT_TRUE(plain.close()) << "only the main window's hand-over refuses closes";
}

TEST(RemoteMonitor, TheConnectingLogIsARingOfTenThousandLines) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    for (int i = 0; i < 10001; ++i) w->AddConnectLog("IDS_133", {1, "DVR1"});
    EXPECT_EQ(w->m_ConnectRing->rowCount(), 10000);
    EXPECT_EQ(w->m_ConnectRing->Cell(0, 0), "10001") << "the 10001st line overwrites the first";
    EXPECT_EQ(w->m_ConnectRing->Cell(1, 0), "2");
    EXPECT_EQ(w->m_ConnectRing->Cell(0, 2), "DVR# [1] DVR1: Connecting");
    // After the wrap the newest line is at the top of the grid, so auto scroll has to follow the
    // written row and not the last one.
    EXPECT_EQ(w->STRINGGRID_Connectlog->currentIndex().row(), 0) << "auto scroll follows the new line";

    w->AddConnectLog(nullptr, {});
    // Count() is the number of lines ever written and grows past the capacity, while rowCount()
    // stops at 10000.
    EXPECT_EQ(w->m_ConnectRing->Count(), 10001) << "a null format writes nothing";
    ASSERT_EQ(f.assertions.failed.size(), 1u);
    EXPECT_NE(f.assertions.failed.front().find("MsgFmt != nullptr"), std::string::npos);
}

TEST(RemoteMonitor, TheEventListIsARingOfAThousandRowsWithTheDvrsClockInUtc) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    // Set before the row is added, since the row takes the DVR's time when it is written. Two
    // seconds before midnight on a leap day, a conversion to local time would show unless the zone
    // is UTC itself.
    f.streams[1]->serverTime = 1709251198;  // 2024-02-29 23:59:58 UTC
    // The arguments are text, DVR, event code and camera, with DVR and camera counted from 0. The
    // row prints both plus one: DVR 1 becomes "2" and camera 4 becomes "5".
    w->AddEventRow("motion", 1, 1, 4);
    qenodvr::LogRing* ring = w->m_EventRing;
    EXPECT_EQ(ring->Cell(0, 0), "1");
    EXPECT_EQ(ring->Cell(0, 1), "");
    EXPECT_EQ(ring->Cell(0, 3), "2024-02-29 23:59:58");
    EXPECT_EQ(ring->Cell(0, 4), "2");
    EXPECT_EQ(ring->Cell(0, 5), "5");
    EXPECT_EQ(ring->Cell(0, 6), "Motion");
    EXPECT_EQ(ring->Cell(0, 7), "motion");
    // This table runs parallel to the ring, row by row, and keeps the numbers counted from 0, so a
    // row leads back to its camera without parsing its cells.
    EXPECT_EQ(w->m_EventRowCamera[0].valid, 1);
    EXPECT_EQ(w->m_EventRowCamera[0].dvr, 1);
    EXPECT_EQ(w->m_EventRowCamera[0].camera, 4);

    // Camera -1 stands for no camera. The same plus-one rule prints it as "0", so the valid flag
    // and not the cell tells such a row apart.
    w->AddEventRow("cleared", 0, 12, -1);
    EXPECT_EQ(ring->Cell(1, 3), "") << "the clearing row has no DVR time";
    EXPECT_EQ(ring->Cell(1, 5), "0");
    EXPECT_EQ(ring->Cell(1, 6), "Clear");
    EXPECT_EQ(w->m_EventRowCamera[1].valid, 0) << "a row without a camera points at nothing";

    // Starts at 2 because two rows exist already. The 999 rows added here make 1001, and the last
    // goes to row 1000 % 1000 = 0.
    for (int i = 2; i < 1001; ++i) w->AddEventRow("x", 0, 14, 0);
    EXPECT_EQ(ring->rowCount(), 1000);
    EXPECT_EQ(ring->Cell(0, 0), "1001") << "the 1001st row overwrites the first";
    EXPECT_EQ(ring->Cell(0, 6), "Detection");
}

TEST(RemoteMonitor, ConnectionNoticesGoToTheConnectingLogAndALostFlowSoundsOnce) {
    MonitorFixture f;
    MONITOR_FORM_CONFIG config;
    config.AlarmDisconnect = "gone.wav";
    TFORM_RemoteMonitor* w = f.Open(&config);
    // Finds the newest line from the running count, also after a wrap: with 10001 lines written it
    // reads row 0. It needs at least one line in the ring.
    auto last = [&] { return w->m_ConnectRing->Cell(int((w->m_ConnectRing->Count() - 1) % 10000), 2).toStdString(); };
    // A camera the DVR cannot play is marked in the tree.
    f.streams[0]->FireError(RMMSG_E_CHANNEL_PLAY, 3);
    QTreeWidgetItem* node = qenodvr::FindCameraNode(reinterpret_cast<QTreeWidget*>(w->TREEVIEW_Server), 0, 3);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(qenodvr::NodeImage(node), 10);

    f.streams[1]->FireError(RMMSG_E_HELLO_COMMAND, 3);
    EXPECT_EQ(last(), "DVR# [2] DVR2 Retry 3 Times");
    f.streams[1]->FireError(RMMSG_E_HELLO_COMMAND, 0);
    EXPECT_EQ(last(), "DVR# [2] DVR2 Retry Stop");
    f.streams[0]->FireStatusInfo(RMMSG_I_DATALINK_START, 0);
    EXPECT_EQ(last(), "DVR# [1] DVR1: Connecting");
    // Retries and a starting link are logged without a sound. The list being empty here ties the
    // next sound to the lost link alone.
    EXPECT_TRUE(f.sounds.played.empty());

    f.streams[0]->FireError(RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0);
    EXPECT_EQ(last(), "DVR# [1] DVR1: DVR Service Stop or Network Disconnected");
    EXPECT_EQ(f.sounds.played, (std::vector<std::string>{"gone.wav"}));
    EXPECT_FALSE(w->IMAGEBTN_Playback->isEnabled());

    f.sounds.output = false;
    f.streams[0]->FireError(RMMSG_E_DATALINK_CONNECTION, 0);
    EXPECT_EQ(f.sounds.played.size(), 1u) << "no sound without a sound output";

}

TEST(RemoteMonitor, ALateDvrFillsItsNodesWithItsDeviceNamesAndGetsTheViewAgain) {
    // Two DVRs with four cameras, of which the first two have names. The other two nodes stay
    // blank but are still created.
    MonitorFixture f(2, 4, 2);
    f.streams[1]->state = STREAM_STATE_CONNECTING;
    f.streams[1]->cameraCount = 0;
    TFORM_RemoteMonitor* w = f.Open();
    POS_SET_DATA view;
    view.SPLIT_MODE = 1;
    // Position p shows window p in each split type, so the view changes which cameras are shown
    // and not their order.
    for (int t = 0; t < qenodvr::kSplitTypes; ++t) {
        for (int p = 0; p < qenodvr::kPositions; ++p) view.DRAWER_SPLIT[t][p] = p;
    }
    view.POS[0] = {"10.0.0.2", 3};
    view.POS[1] = {"10.0.0.1", 1};
    w->ApplyView(view);
    // Code 0 means an empty window. The entry for the missing DVR is passed over without holding
    // up the next one, whose camera is placed at once.
    EXPECT_EQ(f.Code(0), 0) << "the DVR has no cameras yet";
    EXPECT_EQ(f.Code(1), qenodvr::CameraCode(0, 1));

    // Count and state have to be in place before the notice is fired, because its handler uses
    // them to build the nodes and to place the view's cameras.
    f.streams[1]->cameraCount = 4;
    f.streams[1]->state = STREAM_STATE_READY;
    f.streams[1]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
    QTreeWidgetItem* dvrNode = qenodvr::FindDvrNode(reinterpret_cast<QTreeWidget*>(w->TREEVIEW_Server), 1);
    EXPECT_EQ(NodeTexts(dvrNode), (std::vector<std::string>{"D2 cam1", "D2 cam2", "", ""}));
    EXPECT_EQ(qenodvr::NodeImage(dvrNode), 0);
    EXPECT_EQ(f.Code(0), qenodvr::CameraCode(1, 3)) << "the view is applied again";
    EXPECT_EQ(f.Code(1), qenodvr::CameraCode(0, 1));
    EXPECT_EQ(qenodvr::NodeImage(dvrNode->child(3)), 9);
    // Row 0 holds the first line ever written, so opening the window and applying the view logged
    // nothing before this notice.
    EXPECT_EQ(w->m_ConnectRing->Cell(0, 2), "DVR# [2] DVR2: Connected");
}

TEST(RemoteMonitor, PicturesReachOnlyTheWindowsOfThisGridAndOnlyTheZoomedDvrsTheZoomFrame) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    f.streams[0]->imageWidth = 352;
    f.streams[0]->imageHeight = 240;
    // Colours are alpha, red, green, blue: DVR 1 sends plain blue and DVR 2 plain red, so one
    // pixel tells whose picture arrived.
    f.streams[0]->imageColour = 0xff0000ff;
    f.streams[1]->imageWidth = 352;
    f.streams[1]->imageHeight = 240;
    f.streams[1]->imageColour = 0xffff0000;
    // Both DVRs show their camera 1, so comparing the camera number alone could not tell the
    // zoomed one from the other.
    w->AssignCamera(0, 1, 0);
    w->AssignCamera(1, 1, 1);
    f.Fire(0, 2);
    // A picture without a window is not even fetched from the stream.
    EXPECT_EQ(f.streams[0]->CountOf("DeviceImageGet"), 0u) << "camera 3 has no window here";
    f.Fire(0, 1);
    EXPECT_EQ(f.streams[0]->CountOf("DeviceImageGet"), 1u);
    EXPECT_EQ(f.View()->Canvas(0).windowState, STATUS_PLAY) << "the view itself turns a waiting window to PLAY";

    w->VCL_MonitorExclusive(0, 1);
    EXPECT_EQ(w->m_ZoomDvr, 0);
    EXPECT_EQ(w->m_ZoomCamera, 1);
    // Gives 0, which is neither DVR's colour, while the zoom frame has no picture yet. The "not
    // red" check therefore also holds for an empty frame.
    auto centre = [&] {
        const QImage& picture = w->TFRAME_DigitalZoom1->Picture();
        return picture.isNull() ? QRgb(0) : picture.pixel(picture.width() / 2, picture.height() / 2);
    };
    f.Fire(1, 1);
    EXPECT_NE(centre(), QRgb(0xffff0000)) << "DVR 2's camera 2 is not the zoomed one";
    // The zoomed camera's own picture does get through, which shows that the frame was able to
    // take pictures when it left out the red one.
    f.Fire(0, 1);
    EXPECT_EQ(centre(), QRgb(0xff0000ff));
}

TEST(RemoteMonitor, AClickOrAKeyInTheViewLeavesFullScreenWhateverTheWindowShows) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    w->IMAGEBTN_FullClick();
    EXPECT_TRUE(w->m_FullScreen);
    EXPECT_TRUE(w->IMAGEBTN_Full->Down());
    // The view's geometry is relative to the window, so full screen means the window's rect() from
    // (0, 0), wherever the window lies on the desktop.
    EXPECT_EQ(w->VCL_MonitorWidget->geometry(), w->rect());
    w->VCL_MonitorMouseDown(0, 5);  // an empty window
    EXPECT_FALSE(w->m_FullScreen);
    EXPECT_FALSE(w->IMAGEBTN_Full->Down());
    // Out of full screen the view keeps its margin and leaves room for the panels: 1280 - 232 =
    // 1048 wide and 1024 - 173 = 851 high.
    EXPECT_EQ(w->VCL_MonitorWidget->geometry(), QRect(10, 10, 1280 - 232, 1024 - 173));

    w->IMAGEBTN_FullClick();
    w->VCL_MonitorKeyUp();
    EXPECT_FALSE(w->m_FullScreen);

    // A right double click in the view leaves it too, and the view never
    // sees that click.
    w->IMAGEBTN_FullClick();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // True means the event is used up here, false that it goes on to the view. The same event is
    // passed twice, so only the full-screen state can explain the two answers.
    EXPECT_TRUE(w->ViewWindowProc(&twice));
    EXPECT_FALSE(w->m_FullScreen);
    EXPECT_FALSE(w->ViewWindowProc(&twice)) << "out of full screen it goes on to the view";
}

TEST(RemoteMonitor, ShiftWithADigitPressesItsSplitButton) {
    MonitorFixture f;
    TFORM_RemoteMonitor* w = f.Open();
    // The window opens with split code 12, so it has to leave that layout first for Shift+0 to
    // change anything.
    w->ClickSplitButton(1);
    ASSERT_EQ(w->SplitCode(), 1);
    // With Shift held, Qt reports the symbol on the key and not the digit: on a US keyboard
    // Shift+0 arrives as a right parenthesis and Shift+4 as a dollar sign.
    QTest::keyClick(w, Qt::Key_ParenRight, Qt::ShiftModifier);
    EXPECT_EQ(w->SplitCode(), 12) << "Shift+0: 64 windows";
    EXPECT_EQ(f.View()->ScreenMode(), 12);
    QTest::keyClick(w, Qt::Key_Dollar, Qt::ShiftModifier);
    EXPECT_EQ(w->SplitCode(), 4) << "Shift+4: 9 windows";
    QTest::keyClick(w, Qt::Key_5);
    EXPECT_EQ(w->SplitCode(), 4) << "only with Shift";
}

}  // namespace
