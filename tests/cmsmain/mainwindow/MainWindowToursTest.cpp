// Camera tours and the digital zoom of the main window, with tovik's live
// streams against simulated DVRs on loopback; the window's timers, and with
// them the tours, run on a manual clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "LoopbackFixture.h"
#include "controls/TImageBtn.h"
#include "libcms/config/VelmoraXml.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerOrderSet.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerSetup.h"
#include "qenodvr-client/libqenodvr/TFORM_SequncerGroupConfig.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"
#include "tovik/remote/CRemoteSequencer.h"

namespace {

using namespace std::chrono_literals;
using main_test::LoopbackFixture;
using qenodvr::CameraCode;

// One DVR of 16 cameras whose "[Last]" view holds the tours given.
struct TourFixture : LoopbackFixture {
    // The view file is written here because the window has to find its "[Last]" view when Show
    // builds it. Without an argument the sixteen groups are empty and no tour can start.
    explicit TourFixture(const std::array<SEQUENCER_GROUP, 16>& groups = {}) {
        CMS_CONFIG_SET views;
        USER_MONITOR_DATA screen;
        screen.NAME = "CMS Main";
        screen.SCREEN_ID = 1;
        screen.POS_SET_LIST = {qenodvr::EmptyView("[Last]")};
        screen.POS_SET_LIST[0].SEQUENCER_GROUP = groups;
        views.CONFIG_DATA.MONITOR_LIST = {screen};
        WriteViews(views);
    }
    // The simulated DVR's address, which a tour entry must carry to belong to this DVR.
    std::string Host() const { return servers[0]->Address(); }
    // Moves the manual clock in a single step and then handles what the timers have posted, so a
    // tour's seconds pass without waiting.
    void Advance(std::chrono::milliseconds time) {
        clock.Advance(time);
        QApplication::processEvents();
    }
    // Asks the grid where each of its 64 channels stands, so a whole arrangement can be compared
    // in one go.
    std::array<long, 64> Positions() const {
        std::array<long, 64> p{};
        for (long i = 0; i < 64; ++i) window->VCL_Monitor->get_PosCH(i, &p[static_cast<std::size_t>(i)]);
        return p;
    }
    long SplitWindows() const {
        long n = 0;
        window->VCL_Monitor->GetSplitWindows(&n);
        return n;
    }
    // Reads the file afresh and returns a reference into stored. The next call overwrites what an
    // earlier reference points to, so finish with one result before asking for another.
    const POS_SET_DATA& StoredLastView() {
        // Emptied first, so nothing from an earlier reading can pass for the file's present
        // content.
        stored = CMS_CONFIG_SET{};
        EXPECT_EQ(LoadConfigSetFromXml((root / profile / "Velmora.xml").string(), &stored), cms::ConfigSetLoad::Read);
        return stored.CONFIG_DATA.MONITOR_LIST.at(0).POS_SET_LIST.at(0);
    }
    CMS_CONFIG_SET stored;
};

// An entry is host, camera and seconds to stay. Window 0 changes between cameras 0 and 1 after 15
// seconds each, window 1 has camera 5 alone for 20, and the other groups stay empty.
std::array<SEQUENCER_GROUP, 16> TwoTours(const std::string& host) {
    std::array<SEQUENCER_GROUP, 16> groups{};
    groups[0][0] = {host, 0, 15};
    groups[0][1] = {host, 1, 15};
    groups[1][0] = {host, 5, 20};
    return groups;
}

}  // namespace

TEST(MainWindowTours, FourWindowsTourTheirGroupsAndStoppingBringsTheLayoutBack) {
    // The address is written out because servers belongs to the fixture, which does not exist
    // until the groups are given to it.
    TourFixture f(TwoTours("127.0.0.1"));
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    // Camera 9 in window 3 and the swap below make an arrangement unlike the default, so a tour
    // that only reset the grid would fail the comparison.
    f.Drop(0, 9, 3);
    w->VCL_Monitor->SwapWindow(0, 5);
    const auto windows = w->m_WindowCamera;
    const auto positions = f.Positions();

    // Each round starts the same tour and ends it another way, which also shows that a tour can
    // start again after each kind of ending.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        w->MENUITEM_Seq4->trigger();
        ASSERT_EQ(w->m_SequencerMode, 4);
        EXPECT_TRUE(w->IMAGEBTN_Sequencer->Down());
        EXPECT_EQ(f.SplitWindows(), 4);
        EXPECT_EQ(w->SplitMode(), 7) << "the layout to come back to";
        EXPECT_EQ(w->m_WindowCamera[0], CameraCode(0, 0)) << "each tour's first camera at once";
        EXPECT_EQ(w->m_WindowCamera[1], CameraCode(0, 5));
        EXPECT_EQ(w->m_WindowCamera[2], 0);
        EXPECT_EQ(w->m_WindowCamera[3], 0);
        f.Advance(15s);
        // After 15 seconds window 0 goes from camera 0 to 1, and after 30 it is back at 0. Window
        // 1 passes its 20 seconds in between without a visible change.
        EXPECT_EQ(w->m_WindowCamera[0], CameraCode(0, 1));
        EXPECT_EQ(w->m_WindowCamera[1], CameraCode(0, 5)) << "a tour of one camera keeps it";
        f.Advance(15s);
        EXPECT_EQ(w->m_WindowCamera[0], CameraCode(0, 0));
        EXPECT_EQ(w->m_WindowCamera[2], 0);
        // The cameras are streamed over loopback in real time, which the manual clock does not
        // drive, so the test waits until just cameras 0 and 5 play.
        ASSERT_TRUE(f.Until([&] { return f.Played(0) == std::vector<int>{0, 5}; }));

        // The button, Esc and a right double click end the tour.
        if (run == 0) w->IMAGEBTN_SequencerClick(w->IMAGEBTN_Sequencer);
        // Esc goes to the main window as a ready-made event, without regard to which widget has
        // the focus.
        if (run == 1) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
        }
        if (run == 2) {
            // The double click is aimed at the middle of the first cell and sent to the grid
            // itself.
            const QPoint at = f.view->CellRect(0).center();
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, f.view->mapToGlobal(at), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(f.view, &twice);
        }
        EXPECT_EQ(w->m_SequencerMode, 0);
        EXPECT_EQ(w->Sequencer(), nullptr);
        EXPECT_FALSE(w->IMAGEBTN_Sequencer->Down());
        EXPECT_EQ(w->SplitMode(), 7);
        EXPECT_EQ(f.SplitWindows(), 16);
        EXPECT_EQ(w->m_WindowCamera, windows) << "cameras and empty windows as before";
        EXPECT_EQ(f.Positions(), positions);
        // Thirty seconds is longer than either stay of 15 or 20, so a timer left running would
        // have changed a window by now.
        f.Advance(30s);
        EXPECT_EQ(w->m_WindowCamera, windows) << "no tour runs on";
    }
}

TEST(MainWindowTours, EntriesOfOtherDvrsOrCamerasStayOutOfTheTour) {
    std::array<SEQUENCER_GROUP, 16> groups{};
    groups[0][0] = {"10.9.9.9", 0, 15};
    // The host is right, but the DVR has only 16 cameras, so number 70 cannot be shown. Of group 0
    // only camera 4 is left.
    groups[0][1] = {"127.0.0.1", 70, 15};
    groups[0][2] = {"127.0.0.1", 4, 15};
    groups[2][0] = {"10.9.9.9", 1, 15};
    TourFixture f(groups);
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    EXPECT_TRUE(w->HasSequencerEntries(4));
    w->MENUITEM_Seq4->trigger();
    ASSERT_EQ(w->m_SequencerMode, 4);
    EXPECT_EQ(w->m_WindowCamera[0], CameraCode(0, 4));
    EXPECT_EQ(w->m_WindowCamera[2], 0) << "a group of another DVR's cameras leaves its window empty";
    // Three stays of 15 seconds: if the two dropped entries still took their turn, window 0 would
    // lose camera 4 on the way.
    f.Advance(45s);
    EXPECT_EQ(w->m_WindowCamera[0], CameraCode(0, 4));
}

TEST(MainWindowTours, ATourWithoutEntriesAsksForTheSetupWhoseOkSavesTheView) {
    TourFixture f;
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    EXPECT_FALSE(w->HasSequencerEntries(16));

    // Cancel keeps the view file as it was.
    std::vector<std::string> opened;
    // Notes the name of each dialog and cancels it, so the list shows that the setup was the only
    // one opened.
    f.dialogs.dialog = [&](QDialog& d) {
        opened.push_back(d.objectName().toStdString());
        return int(QDialog::Rejected);
    };
    w->MENUITEM_Seq16->trigger();
    EXPECT_EQ(w->m_SequencerMode, 0);
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: Please setup sequencer."}));
    EXPECT_EQ(opened, (std::vector<std::string>{"FORM_SequencerSetup"}));
    // Looks at the file and not at the window, because a cancelled setup must not reach the disk.
    EXPECT_FALSE(qenodvr::sequencer::HasEntries(f.StoredLastView().SEQUENCER_GROUP, 16));

    // OK: window 1's tour gets cameras 3 and 4, and the view is saved.
    f.dialogs.dialog = [&](QDialog& d) {
        // One hook serves three dialogs and tells them apart by object name. Clicking a window's
        // button in the setup opens the camera choice, so the hook is entered again while its
        // first call is still running.
        const std::string name = d.objectName().toStdString();
        if (name == "FORM_SequencerSetup") {
            auto& setup = dynamic_cast<TFORM_SequencerSetup&>(d);
            setup.show();
            // The third choice is the split into 16 windows, whose buttons are used next; in the
            // saved view it shows as SEQ_SPLIT 7.
            setup.COMBOBOX_SelSplit->setCurrentIndex(2);
            setup.BUTTON_Split16[1]->click();
            return int(QDialog::Accepted);
        }
        if (name == "FORM_SequncerGroupConfig") {
            auto& cameras = dynamic_cast<TFORM_SequncerGroupConfig&>(d);
            cameras.show();
            cameras.StringGrid1SelectCell(1, 3);
            cameras.StringGrid1SelectCell(1, 4);
            cameras.BitBtn1Click();
            // Returns the result the dialog's own OK handler has set, so a refusal by the dialog
            // would not be taken for an OK.
            return cameras.result();
        }
        return int(QDialog::Accepted);  // the order
    };
    w->Setup2Click();
    const POS_SET_DATA& saved = f.StoredLastView();
    EXPECT_EQ(saved.SEQ_SPLIT, 7);
    // Nothing in the test enters a time, so the 15 seconds are what the dialogs give a newly
    // chosen camera.
    EXPECT_EQ(saved.SEQUENCER_GROUP[1][0], (SEQUENCER_EVENT{f.Host(), 3, 15}));
    EXPECT_EQ(saved.SEQUENCER_GROUP[1][1], (SEQUENCER_EVENT{f.Host(), 4, 15}));

    w->MENUITEM_Seq16->trigger();
    EXPECT_EQ(w->m_SequencerMode, 16);
    // Window 1 starts with camera 3, the first of its group, and window 0 stays empty because only
    // one group was filled.
    EXPECT_EQ(w->m_WindowCamera[1], CameraCode(0, 3));
    EXPECT_EQ(w->m_WindowCamera[0], 0);
}

namespace {

// The window with camera 6 of the DVR enlarged and the zoom page showing.
struct ZoomFixture : TourFixture {
    // The steps depend on each other: the DVR must be connected before a camera is dropped, the
    // camera must be in window 2 before the double click enlarges it, and only then is the zoom
    // page opened.
    TFORM_Main* Enlarge() {
        TFORM_Main* w = Show();
        EXPECT_TRUE(Connected(0));
        QTest::mouseClick(w->IMAGEBTN_4, Qt::LeftButton);
        Drop(0, 6, 2);
        DoubleClick(2);
        EXPECT_EQ(w->m_ExclusiveCamera, 6);
        w->DigitalZoom1Click();
        return w;
    }
    // The rate the grid really draws with, as against Item, which reads the list on the page.
    // Comparing both shows that the two keep in step.
    long Rate() const {
        long rate = 0;
        window->VCL_Monitor->get_StretchImageRate(window->ZoomChannel(), &rate);
        return rate;
    }
    std::string Item() const { return window->COMBOBOX_DigitalRate->currentText().toStdString(); }
    // A left press and release in the middle of the grid, `held` apart on
    // the window's clock.
    void Click(std::chrono::milliseconds held, QPoint at = {}) {
        // A null point stands for the middle of the grid, so the corner (0, 0) cannot be clicked
        // through this helper.
        if (at.isNull()) at = view->rect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        // Only the manual clock counts for the length of the press, so 399, 400 and 401 ms can be
        // told apart however slow the machine is.
        Advance(held);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(MainWindowZoom, AClickStepsTheRateADragPansAndExactly400MsDoesNeither) {
    ZoomFixture f;
    TFORM_Main* w = f.Enlarge();
    ASSERT_EQ(w->PAGECONTROL_Control->currentWidget(), w->TABSHEET_DigitalZoom);
    EXPECT_EQ(f.Item(), "100%");
    EXPECT_TRUE(w->IMAGEBTN_ZoomIn->Down());

    // Below 400 ms the release is a click and steps the rate, here from 100% to 125%. Above 400 ms
    // it is a drag, and the rate must stay.
    f.Click(399ms);
    EXPECT_EQ(f.Item(), "125%");
    EXPECT_EQ(f.Rate(), 125);
    f.Click(400ms);
    EXPECT_EQ(f.Item(), "125%") << "exactly 400 ms is neither a step nor a pan";

    float before[2] = {};
    w->TFRAME_DigitalZoom1->GetZoomCenter(&before[0], &before[1]);
    f.Click(401ms);
    EXPECT_EQ(f.Item(), "125%") << "a pan keeps the rate";

    // No step past either end of the list.
    w->COMBOBOX_DigitalRate->setCurrentIndex(15);
    // The handler is called by hand after the index is set, so the chosen rate takes effect. Index
    // 15 is the last entry, 1600%.
    w->COMBOBOX_DigitalRateChange();
    f.Click(100ms);
    EXPECT_EQ(f.Item(), "1600%");
    w->ZoomOut1Click();
    EXPECT_TRUE(w->IMAGEBTN_ZoomOut->Down());
    EXPECT_FALSE(w->IMAGEBTN_ZoomIn->Down());
    f.Click(100ms);
    EXPECT_EQ(f.Item(), "1400%");
    w->OriginalSize1Click();
    EXPECT_EQ(f.Item(), "100%");
    EXPECT_TRUE(w->IMAGEBTN_ZoomOut->Down()) << "the tool stays";
    // The zoom-out tool is still chosen and 100% is the first entry, so this click tries to go
    // below the list and must change nothing.
    f.Click(100ms);
    EXPECT_EQ(f.Item(), "100%");
}

TEST(MainWindowZoom, ADragMovesTheCentreAwayFromTheReleaseWithinThePicture) {
    ZoomFixture f;
    TFORM_Main* w = f.Enlarge();
    w->COMBOBOX_DigitalRate->setCurrentIndex(4);  // 200%
    w->COMBOBOX_DigitalRateChange();
    const QRect grid = f.view->rect();
    const QPoint press(grid.center());
    // The release lies an eighth of the grid's width to the left at the same height, so only the
    // horizontal centre may move.
    const QPoint release(grid.center().x() - grid.width() / 8, grid.center().y());
    QTest::mousePress(f.view, Qt::LeftButton, {}, press);
    QApplication::processEvents();
    // Copied now because the release overwrites m_ZoomPress with the moved centre.
    const float pressed[2] = {w->m_ZoomPress[0], w->m_ZoomPress[1]};
    QTest::mouseMove(f.view, release);
    // Held for more than 400 ms, otherwise the release would step the rate and not move the
    // picture.
    f.Advance(600ms);
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, release);
    QApplication::processEvents();
    float x = 0, y = 0;
    w->TFRAME_DigitalZoom1->GetZoomCenter(&x, &y);
    EXPECT_GT(w->m_ZoomPress[0], pressed[0]) << "dragged left, the centre goes right";
    EXPECT_NEAR(w->m_ZoomPress[1], pressed[1], 1.0f);
    EXPECT_NEAR(x, w->m_ZoomPress[0], 1.0f) << "the overview follows";

    // Far beyond the picture: the centre stops at its edge.
    for (int i = 0; i < 4; ++i) {
        // Each drag runs from the lower right corner to the upper left and pushes the centre right
        // and down. Four of them are more than the picture has room for.
        QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(grid.right() - 2, grid.bottom() - 2));
        QApplication::processEvents();
        QTest::mouseMove(f.view, QPoint(grid.left() + 2, grid.top() + 2));
        f.Advance(600ms);
        QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(grid.left() + 2, grid.top() + 2));
        QApplication::processEvents();
    }
    // The centre is counted in percent of the picture, so 100 in both directions is its lower
    // right corner.
    EXPECT_FLOAT_EQ(w->m_ZoomPress[0], 100.0f);
    EXPECT_FLOAT_EQ(w->m_ZoomPress[1], 100.0f);
}

TEST(MainWindowZoom, ThePtzTabAndLeavingTheEnlargedWindowResetTheZoom) {
    ZoomFixture f;
    // Set before Enlarge, because that is where the window is shown and the DVR connects.
    f.ptzCameras = 0;
    TFORM_Main* w = f.Enlarge();
    w->COMBOBOX_DigitalRate->setCurrentIndex(9);  // 550%
    w->COMBOBOX_DigitalRateChange();
    w->ZoomOut1Click();
    EXPECT_EQ(f.Rate(), 550);

    // Without PTZ the zoom menu does not offer the PTZ page.
    w->POPUPMENU_DigitalZoomPopup();
    EXPECT_FALSE(w->ChangetoPTZControl1->isVisible());
    // The menu entry follows this panel's visibility, so showing it is enough to act as a camera
    // with PTZ.
    w->PANEL_PTZPOS->show();
    w->POPUPMENU_DigitalZoomPopup();
    EXPECT_TRUE(w->ChangetoPTZControl1->isVisible());

    // A right press on the enlarged window opens the menu of the page shown.
    QTest::mousePress(f.view, Qt::RightButton, {}, f.view->rect().center());
    EXPECT_TRUE(w->POPUPMENU_DigitalZoom->isVisible());
    w->POPUPMENU_DigitalZoom->hide();

    w->ChangetoPTZControl1Click();
    EXPECT_EQ(w->PAGECONTROL_Control->currentWidget(), w->TABSHEET_Ptz);
    // Ends the press that opened the zoom menu, so the next press begins a new click.
    QTest::mouseRelease(f.view, Qt::RightButton, {}, f.view->rect().center());
    QTest::mousePress(f.view, Qt::RightButton, {}, f.view->rect().center());
    EXPECT_TRUE(w->POPUPMENU_PtzControl->isVisible());
    w->POPUPMENU_PtzControl->hide();
    QTest::mouseRelease(f.view, Qt::RightButton, {}, f.view->rect().center());
    EXPECT_EQ(f.Item(), "100%");
    // The zoom-out tool was chosen above, so this shows that the tool is reset along with the
    // rate.
    EXPECT_TRUE(w->IMAGEBTN_ZoomIn->Down());
    EXPECT_EQ(f.Rate(), 100);

    // Clicks on the PTZ page do not zoom.
    f.Click(100ms);
    EXPECT_EQ(f.Item(), "100%");

    w->DigitalZoom1Click();
    w->COMBOBOX_DigitalRate->setCurrentIndex(3);
    w->COMBOBOX_DigitalRateChange();
    // Kept before leaving, since ZoomChannel belongs to the enlarged window and Rate, which asks
    // it again, could not be relied on afterwards.
    const int channel = w->ZoomChannel();
    w->ExitDigitalZoomMode1Click();
    EXPECT_EQ(w->m_ExclusiveMode, 0);
    EXPECT_FALSE(w->PANEL_Control->isVisible());
    EXPECT_EQ(f.Item(), "100%");
    long rate = 0;
    w->VCL_Monitor->get_StretchImageRate(channel, &rate);
    EXPECT_EQ(rate, 100);
}

TEST(MainWindowZoom, TheOverviewShowsTheEnlargedCameraAndItsRectangleMovesTheZoom) {
    ZoomFixture f;
    TFORM_Main* w = f.Enlarge();
    // Pictures arrive over loopback in their own time, so the test waits until the middle of the
    // overview is no longer black.
    ASSERT_TRUE(f.Until([&] {
        const QImage& p = w->TFRAME_DigitalZoom1->Picture();
        return p.pixel(p.width() / 2, p.height() / 2) != qRgb(0, 0, 0);
    })) << "the frame draws the camera's pictures";

    w->COMBOBOX_DigitalRate->setCurrentIndex(4);  // 200%
    w->COMBOBOX_DigitalRateChange();
    QWidget* shape = w->TFRAME_DigitalZoom1->Shape1;
    QTest::mousePress(shape, Qt::LeftButton, {}, QPoint(5, 5));
    // Goes 500 pixels up and left, far past the corner, so the rectangle has to stop at the edge.
    QTest::mouseMove(shape, QPoint(5 - 500, 5 - 500));
    QTest::mouseRelease(shape, Qt::LeftButton, {}, QPoint(0, 0));
    float x = 0, y = 0;
    w->TFRAME_DigitalZoom1->GetZoomCenter(&x, &y);
    // At 200% the rectangle covers half the picture each way. Pushed into the corner it reaches
    // from 0 to 50, which puts its centre at 25. A drag in the grid has another limit, where the
    // centre itself may reach the edge.
    EXPECT_NEAR(x, 25.0f, 0.5f) << "flush with the overview's corner";
    EXPECT_NEAR(y, 25.0f, 0.5f);
    EXPECT_EQ(f.Rate(), 200);
    // The view zooms around the rectangle's centre.
    const CChannelCanvas& zoomed = f.view->Canvas(w->ZoomChannel());
    // Compared without a tolerance beyond rounding, because the grid has to take over the very
    // centre the overview reports.
    EXPECT_FLOAT_EQ(zoomed.zoomX, x);
    EXPECT_FLOAT_EQ(zoomed.zoomY, y);

    // The tab strip's hint names the tab under the mouse; a page clears it.
    QTabBar* tabs = w->PAGECONTROL_Control->tabBar();
    // The position is taken from the tab strip's own rectangles, so the test does not depend on
    // the width of the tabs.
    w->PageControl1MouseMove(tabs->tabRect(0).center());
    EXPECT_EQ(w->PAGECONTROL_Control->toolTip(), "PTZ Control");
    w->PageControl1MouseMove(tabs->tabRect(1).center());
    EXPECT_EQ(w->PAGECONTROL_Control->toolTip(), "Digital Zoom");
    w->TABSHEET_PtzMouseMove();
    EXPECT_EQ(w->PAGECONTROL_Control->toolTip(), "");
}
