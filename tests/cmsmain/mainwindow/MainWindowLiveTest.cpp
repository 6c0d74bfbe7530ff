// The main window's live video on the offscreen platform: split buttons,
// the tree's camera nodes and drags, drops, menus, the enlarged window,
// saved views and the restore after minimize, over recording streams.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <QTableWidget>

#include <atomic>
#include <memory>

#include "MainWindowFixture.h"
#include "support/WaitFor.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/DvrTreeWidget.h"
#include "cmsmain/TFORM_QuickTag.h"
#include "controls/TImageBtn.h"
#include "tovik/view/CameraMime.h"
#include "tovik/view/MultiChannelView.h"

namespace {

using device_test::RecordingStream;
using main_test::MainFixture;
using std::chrono::milliseconds;

// Counts the threads that asked a device for its API version, and their
// ends. A thread ends after it has handed its answer to the window's event
// queue, so once every asking thread has ended, one pass of the event loop
// brings every answer in.
struct VersionQueries {
    // Threads are counted, not calls: a thread that asks twice adds one.
    std::atomic<int> asked{0};
    // Shared with the threads, since the object that counts a thread's end runs as that thread
    // dies and may do so after this struct is gone.
    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);

    void Wrap(cmsmain::MainWindowServices& s) {
        // The initializer copies the service's present query before the member is replaced, so the
        // wrapper can still call it. It also holds a pointer to this struct, which therefore has
        // to outlive the window's threads.
        s.queryApiVersion = [this, ask = s.queryApiVersion](const cmsmain::DeviceAddress& address,
                                                            std::stop_token stop) {
            struct AtThreadEnd {
                std::shared_ptr<std::atomic<int>> ended;
                ~AtThreadEnd() {
                    // The pointer is null until the thread's first question has been noted below.
                    if (ended) ++*ended;
                }
            };
            // One mark for each thread, destroyed when the thread ends. That destruction is the
            // signal that the answer has already been handed over.
            thread_local AtThreadEnd mark;
            if (!mark.ended) {
                mark.ended = ended;
                ++asked;
            }
            return ask(address, stop);
        };
    }
    // True as well before anyone has asked, when both are 0. A test must therefore also compare
    // asked with the number of questions it expects.
    bool AllAnswered() const { return *ended == asked; }
};

// Three DVRs on their own hosts; DVR 1 has no name (no node), DVR 2 is
// disabled in the profile.
struct LiveFixture : MainFixture {
    LiveFixture() {
        for (int i = 0; i < 3; ++i) config->DVR[i].IP = "127.0.0." + std::to_string(i + 11);
        config->DVR[0].CAM_COUNT = 16;
        // Aliases count from 1 and camera numbers from 0, so camera 2 is "Lobby 3".
        for (int c = 0; c < 16; ++c) config->DVR[0].ALIAS_NAME[c] = "Lobby " + std::to_string(c + 1);
        config->DVR[0].MOTION_ALARM[3] = 1;
        // The stream reports the same 16 cameras as the profile; a different number would give the
        // DVR's node the mismatch image.
        onStream = [](RecordingStream& s) { s.cameraCount = 16; };
    }
    TFORM_Main* Show(int level = 1) {
        TFORM_Main* w = OpenAndShow(level);
        // The grid is looked up after the show, which creates it. A test that opens the window
        // itself has to set this member before it uses Status, CellOf or Hover.
        view = qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget);
        return w;
    }
    // The device's data link is up.
    void Connect(int dvr) {
        // The state comes before the event, so that a handler asking the stream during the event
        // finds it ready.
        streams[dvr]->state = STREAM_STATE_READY;
        streams[dvr]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
        QApplication::processEvents();
    }
    void Place(int dvr, int camera, int window) {
        window_()->AssignCameraToWindow(dvr, camera, window_()->CameraAlias(dvr, camera), window);
    }
    TFORM_Main* window_() { return window.data(); }
    // The windows' timers run on the manual clock.
    void Advance(milliseconds ms) {
        clock.Advance(ms);
        QApplication::processEvents();
    }
    int NodeImage(int dvr, int camera) { return cmsmain::NodeImage(window_()->GetCameraNode(dvr, camera)); }
    int NodeSelected(int dvr, int camera) {
        return cmsmain::NodeSelectedImage(window_()->GetCameraNode(dvr, camera));
    }
    long Status(int ch) {
        // Without a grid the answer is -1, which keeps a check from touching a null pointer.
        return view ? view->Canvas(ch).windowState : -1;
    }
    QPoint CellOf(int position) const { return view->CellRect(position).center(); }
    // Puts the pointer over a position of the grid.
    void Hover(int position) {
        QTest::mouseMove(view, CellOf(position));
        // The move is also sent directly, so the grid has handled it when Hover returns. The drop
        // handler takes no position: it works with the window the pointer was last over.
        QMouseEvent move(QEvent::MouseMove, CellOf(position), view->mapToGlobal(CellOf(position)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }

    tovik::view::MultiChannelView* view = nullptr;
};

TImageBtn* SplitButton(TFORM_Main* w, int i) {
    // Maps 0 to 9 onto the buttons numbered 1 to 10; there is no range check.
    TImageBtn* buttons[] = {w->IMAGEBTN_1, w->IMAGEBTN_2, w->IMAGEBTN_3, w->IMAGEBTN_4, w->IMAGEBTN_5,
                            w->IMAGEBTN_6, w->IMAGEBTN_7, w->IMAGEBTN_8, w->IMAGEBTN_9, w->IMAGEBTN_10};
    return buttons[i];
}

TEST(MainWindowLive, TheSplitButtonsSwitchTheLayoutAndKeepTheLastView) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    ASSERT_NE(f.view, nullptr);
    EXPECT_EQ(w->SplitMode(), 12);
    EXPECT_TRUE(w->IMAGEBTN_10->Down()) << "the first show chooses 64 windows";
    // A button's Tag is its layout number, not a count of windows, and the numbers 8 and 9 are
    // skipped: the seventh button is layout 7 with 16 windows, the eighth is layout 10 with 25.
    const int tags[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12};
    const char* hints[] = {"4 splits", "6 splits", "8 splits", "9 splits", "10 splits",
                           "13 splits", "16 splits", "25 splits", "36 splits", "64 splits"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(SplitButton(w, i)->Tag, tags[i]);
        EXPECT_EQ(SplitButton(w, i)->toolTip().toStdString(), hints[i]);
    }

    f.Connect(0);
    f.Place(0, 5, 0);
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    EXPECT_EQ(w->SplitMode(), 7);
    EXPECT_EQ(f.view->ScreenMode(), 7);
    EXPECT_TRUE(w->IMAGEBTN_7->Down());
    EXPECT_FALSE(w->IMAGEBTN_10->Down());
    // The first number is the camera, the second turns it on or off and the third selects the
    // picture size for the layout. Camera 5 stays in window 0 and is requested again at a new size
    // with each layout.
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(5,1,0)")) << "OVGA for each of 16 windows";
    QTest::mouseClick(w->IMAGEBTN_1, Qt::LeftButton);
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(5,1,2)")) << "2SIF for each of four";

    // The layout left each time was kept as "[Last]" in the view file.
    CMS_CONFIG_SET stored;
    ASSERT_EQ(LoadConfigSetFromXml((f.root / f.profile / "Velmora.xml").string(), &stored), cms::ConfigSetLoad::Read);
    const POS_SET_DATA& last = stored.CONFIG_DATA.MONITOR_LIST.at(0).POS_SET_LIST.at(0);
    EXPECT_EQ(last.NAME, "[Last]");
    // The layout went from 12 to 7 to 1. "[Last]" holds the one that the latest click left, 7, and
    // not the 1 now on screen.
    EXPECT_EQ(last.SPLIT_MODE, 7);
    EXPECT_EQ(last.POS[0], (POS_DATA{"127.0.0.11", 5}));
}

TEST(MainWindowLive, AConnectedDeviceListsItsCamerasAndAStoppedOneLosesThem) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    QTreeWidgetItem* node = w->GetDvrNode(0);
    ASSERT_EQ(node->childCount(), 16);
    EXPECT_EQ(node->child(2)->text(0), "Lobby 3");
    EXPECT_EQ(cmsmain::NodeImage(node), 0);
    // A camera that is in no window has image 8, and 11 while its node is selected. Placed in a
    // window it changes to 9.
    EXPECT_EQ(f.NodeImage(0, 2), 8);
    EXPECT_EQ(f.NodeSelected(0, 2), 11);
    EXPECT_TRUE(w->TREEVIEW_Server->toolTip().isEmpty() == false) << "the disabled DVR keeps the hint";

    // Another camera count than configured.
    f.streams[0]->cameraCount = 8;
    f.Connect(0);
    EXPECT_EQ(cmsmain::NodeImage(node), 6);

    f.streams[0]->cameraCount = 16;
    f.Connect(0);
    f.Place(0, 2, 7);
    f.Place(0, 3, 9);
    EXPECT_EQ(f.NodeImage(0, 2), 9);
    // The second argument is the camera, so the error marks the node of camera 3 and leaves camera
    // 2 playing in window 7.
    f.streams[0]->FireError(RMMSG_E_CHANNEL_PLAY, 3);
    EXPECT_EQ(f.NodeImage(0, 3), 10) << "the DVR refused to play it";
    // Leaving a window would normally put the node back to the idle image; the refusal has to stay
    // visible.
    w->RemoveCameraFromWindow(0, 3);
    EXPECT_EQ(f.NodeImage(0, 3), 10) << "kept when the camera leaves its window";

    f.streams[0]->FireError(RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(cmsmain::NodeImage(node), 7);
    EXPECT_EQ(f.Status(7), STATUS_STOP);
    // The window is emptied, 0 meaning no camera, while the restore table remembers what was in
    // it. That table is what brings the camera back on the next connection.
    EXPECT_EQ(w->m_WindowCamera[7], 0);
    EXPECT_EQ(w->m_WindowCameraRestore[7], qenodvr::CameraCode(0, 2));

    // Connected again: the camera comes back into its window.
    f.Connect(0);
    EXPECT_EQ(w->m_WindowCamera[7], qenodvr::CameraCode(0, 2));
    // Placed, but waiting for its first picture.
    EXPECT_EQ(f.Status(7), STATUS_WAIT);
    EXPECT_EQ(f.NodeImage(0, 2), 9);
}

TEST(MainWindowLive, ACameraDraggedFromTheTreeIsPlacedInTheWindowItIsDroppedOn) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    auto* tree = static_cast<cmsmain::DvrTreeWidget*>(w->TREEVIEW_Server);
    QTreeWidgetItem* node = w->GetCameraNode(0, 2);
    ASSERT_NE(node, nullptr);
    // Qt starts no drag for an item without mime data, so null is the way to refuse one.
    EXPECT_EQ(tree->mimeData({w->GetDvrNode(0)}), nullptr) << "a DVR node does not drag";

    // The drag starts from the camera's node: it carries DVR and camera and
    // makes them the selection; the grid takes it from the tree.
    tree->setCurrentItem(node);
    // Called by hand in place of a real drag. It takes the tree's current node as the selection,
    // so the current item must be set first.
    w->TREEVIEW_ServerStartDrag();
    // The caller owns what mimeData returns.
    std::unique_ptr<QMimeData> data(tree->mimeData({node}));
    tovik::view::CameraRef dragged;
    ASSERT_TRUE(tovik::view::ReadCameraRef(data.get(), &dragged));
    EXPECT_EQ(dragged, (tovik::view::CameraRef{0, 2}));
    EXPECT_EQ(w->m_SelectedDvr, 0);
    EXPECT_EQ(w->m_SelectedCamera, 2);
    EXPECT_TRUE(w->VCL_MonitorDragOver(tree));

    // Let go over window 7.
    f.Hover(7);
    w->VCL_MonitorDragDrop();
    EXPECT_EQ(w->m_WindowCamera[7], qenodvr::CameraCode(0, 2));
    EXPECT_EQ(f.Status(7), STATUS_WAIT);
    EXPECT_EQ(f.view->Canvas(7).cameraName, "Lobby 3");
    EXPECT_EQ(f.NodeImage(0, 2), 9);
    EXPECT_EQ(w->m_CurrentCamera, 2);
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(2,1,0)"));

    // A DVR node's drag places nothing.
    tree->setCurrentItem(w->GetDvrNode(0));
    w->TREEVIEW_ServerStartDrag();
    // -1 stands for no camera. The drop below sees it and leaves window 8 empty, although DVR 0 is
    // still selected.
    EXPECT_EQ(w->m_SelectedCamera, -1);
    f.Hover(8);
    w->VCL_MonitorDragDrop();
    EXPECT_EQ(w->m_WindowCamera[8], 0);
}

TEST(MainWindowLive, DragsAreJudgedByWhereTheyComeFromAndDropsOnAConnectingDvrAreRefused) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    QObject stranger;
    EXPECT_FALSE(w->VCL_MonitorDragOver(w->TREEVIEW_Server)) << "nothing selected in the tree";
    w->TREEVIEW_Server->setCurrentItem(w->GetCameraNode(0, 4));
    // Sets the selection that a drag would set. The rulings below then depend on where the drag
    // comes from and on the DVR's state.
    w->SelectPreviewCamera(0, 4);
    EXPECT_TRUE(w->VCL_MonitorDragOver(w->TREEVIEW_Server));
    EXPECT_TRUE(w->VCL_MonitorDragOver(w->STRINGGRID_MonitorEvent));
    EXPECT_FALSE(w->VCL_MonitorDragOver(&stranger));
    EXPECT_FALSE(w->VCL_MonitorDragOver(w->STRINGGRID_CH)) << "only the event rows among the grids";

    // The hello is held: a camera of the connecting DVR is refused at once,
    // an event row's drop reaches the window and is told to wait.
    f.streams[0]->state = STREAM_STATE_CONNECTING;
    EXPECT_FALSE(w->VCL_MonitorDragOver(w->TREEVIEW_Server));
    EXPECT_TRUE(w->VCL_MonitorDragOver(w->STRINGGRID_MonitorEvent));
    f.Hover(3);
    // Accepting the drag did not promise a placement: the drop checks the state again, and window
    // 3 stays empty.
    w->VCL_MonitorDragDrop();
    // The box comes once the drop's handler is done.
    EXPECT_TRUE(velmora::test::WaitFor([&] { return !f.dialogs.boxes.empty(); }));
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: DVR Connecting,please wait.."}));
    EXPECT_EQ(w->m_WindowCamera[3], 0);

    f.streams[0]->state = STREAM_STATE_READY;
    // The pointer has not moved since the refused drop, so this one is for window 3 again.
    w->VCL_MonitorDragDrop();
    EXPECT_EQ(w->m_WindowCamera[3], qenodvr::CameraCode(0, 4));
    // Dropped on another window: it moves.
    f.Hover(5);
    w->VCL_MonitorDragDrop();
    // A camera occupies one window at a time, so placing it in window 5 empties window 3.
    EXPECT_EQ(w->m_WindowCamera[3], 0);
    EXPECT_EQ(w->m_WindowCamera[5], qenodvr::CameraCode(0, 4));
}

TEST(MainWindowLive, TheMenusOfferWhatTheWindowAndTheNodeAllow) {
    // Declared before the fixture and so destroyed after it, because the wrapped query keeps a
    // pointer to it.
    VersionQueries versions;
    LiveFixture f;
    // The services are adjusted while the window is being made, so this has to come before Show.
    f.adjust = [&](cmsmain::MainWindowServices& s) { versions.Wrap(s); };
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Place(0, 3, 6);

    w->VCL_MonitorMouseDown(6, 6);
    EXPECT_TRUE(w->POPUPMENU_Camera->isVisible());
    EXPECT_TRUE(w->Enable->isChecked());
    EXPECT_FALSE(w->Disable->isChecked());
    EXPECT_EQ(w->Info->text(), "[1] Lobby");
    EXPECT_EQ(w->Camera->text(), "Lobby 4");
    EXPECT_FALSE(w->Event2Zoom->isVisible());
    w->POPUPMENU_Camera->hide();
    // The menu's Disable entry acts on the window the menu was opened for. It empties the window
    // and clears its saved camera too, so that nothing puts the camera back later.
    w->Disable->trigger();
    EXPECT_EQ(w->m_WindowCamera[6], 0);
    EXPECT_EQ(w->m_SavedWindowCamera[6], -1);
    w->VCL_MonitorMouseDown(6, 6);
    EXPECT_FALSE(w->POPUPMENU_Camera->isVisible()) << "an empty window has no menu";

    struct Case {
        const char* what;
        QTreeWidgetItem* node;
        STREAM_STATE state;
        bool server, addAll, disableMonitor;
        const char* caption;
    } cases[] = {
        {"nothing selected", nullptr, STREAM_STATE_READY, false, false, false, ""},
        {"connected DVR", w->GetDvrNode(0), STREAM_STATE_READY, true, true, true, "[1] Lobby"},
        {"connecting DVR", w->GetDvrNode(0), STREAM_STATE_CONNECTING, true, false, false, "[1] Lobby"},
        {"camera", w->GetCameraNode(0, 1), STREAM_STATE_READY, true, false, false, "[1] Lobby"},
    };
    // The version questions asked so far: each menu on a node asks one.
    int questions = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Again without an event: the nodes stay in place and their pointers remain valid, and the
        // menu alone judges the state.
        f.streams[0]->state = c.state;
        w->TREEVIEW_Server->setCurrentItem(c.node);
        w->POPUPMENU_RefreshPopup();
        // Adds 1 when there is a node. The menu without a selection asks no device, which leaves
        // three questions after the four cases.
        questions += c.node != nullptr;
        EXPECT_EQ(w->Server->isVisible(), c.server);
        EXPECT_EQ(w->AddAll1->isVisible(), c.addAll);
        EXPECT_EQ(w->DisableMonitor1->isVisible(), c.disableMonitor);
        EXPECT_FALSE(w->VoiceCall->isVisible()) << "until the device has answered";
        if (c.server) {
            EXPECT_EQ(w->Server->text().toStdString(), c.caption);
        }
    }

    // "Two Way Audio" for a DVR of API version 700 and later, once it answered.
    for (unsigned long version : {699ul, 700ul}) {
        SCOPED_TRACE(version);
        // The menus above asked on threads of their own: the answer changes
        // only once none of them still reads it.
        ASSERT_TRUE(velmora::test::WaitFor([&] { return versions.asked == questions && versions.AllAnswered(); }));
        f.apiVersion = version;
        w->TREEVIEW_Server->setCurrentItem(w->GetDvrNode(0));
        // The menu is really opened here, so a late answer has to change a menu that is already on
        // screen.
        w->POPUPMENU_Refresh->popup(QPoint(10, 10));
        ++questions;
        // No events have been processed since the question, so an answer cannot have come in yet,
        // however fast the thread was.
        EXPECT_FALSE(w->VoiceCall->isVisible()) << "not before the answer";
        // Every question, this one's included, has been asked and answered
        // (an earlier menu's thread may ask late).
        ASSERT_TRUE(velmora::test::WaitFor([&] { return versions.asked == questions && versions.AllAnswered(); }));
        // Every thread has ended and its answer is in the queue, so a single pass brings them all
        // in.
        QApplication::processEvents();
        EXPECT_EQ(w->VoiceCall->isVisible(), version >= 700);
        w->POPUPMENU_Refresh->hide();
    }
}

TEST(MainWindowLive, AddAllFillsTheEmptyWindowsAndDisableMonitorEmptiesTheDvrs) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Connect(2);  // shown in the tree but disabled in the profile: no camera nodes
    ASSERT_EQ(w->GetDvrNode(2)->childCount(), 0);
    // Written straight into the table, past the usual placement, to make all windows look occupied
    // by another DVR. Four are then freed.
    for (int ch = 0; ch < 64; ++ch) w->m_WindowCamera[ch] = qenodvr::CameraCode(2, 0);
    for (int ch : {10, 20, 30, 40}) w->m_WindowCamera[ch] = 0;
    f.Place(0, 0, 10);  // camera 0 is shown already
    w->TREEVIEW_Server->setCurrentItem(w->GetDvrNode(0));
    // The menu's popup handler runs before the click, as it does when an operator opens the menu
    // on this node.
    w->POPUPMENU_RefreshPopup();
    w->AddAllClick();
    // Window 10 already has camera 0, so cameras 1, 2 and 3 take the free windows 20, 30 and 40 in
    // ascending order. Camera 4 finds no window left and keeps the idle image.
    EXPECT_EQ(w->m_WindowCamera[20], qenodvr::CameraCode(0, 1));
    EXPECT_EQ(w->m_WindowCamera[30], qenodvr::CameraCode(0, 2));
    EXPECT_EQ(w->m_WindowCamera[40], qenodvr::CameraCode(0, 3));
    EXPECT_EQ(f.NodeImage(0, 3), 9);
    EXPECT_EQ(f.NodeImage(0, 4), 8);

    w->DisableMonitor1Click();
    // These four held the cameras of DVR 0, the node the menu was opened on.
    for (int ch : {10, 20, 30, 40}) EXPECT_EQ(w->m_WindowCamera[ch], 0) << ch;
}

TEST(MainWindowLive, AnEnlargedWindowShowsTheControlPanelAndStopsSavingDvrsUntilLeft) {
    LiveFixture f;
    // With this mode on, the DVR is asked to send just the enlarged camera: the other one leaves
    // its window until the enlarged view ends.
    f.config->DVR[0].NETWORK_SAVING_MODE = 1;
    f.ptzCameras = 1;
    f.presets = 6;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Place(0, 0, 0);
    f.Place(0, 1, 1);
    // The second argument is 1 to enlarge the window and 0 to leave it again.
    w->VCL_MonitorExclusive(0, 1);
    EXPECT_TRUE(w->PANEL_Control->isVisibleTo(w));
    EXPECT_EQ(w->PANEL_Control->property("Tag").toInt(), 1);
    EXPECT_EQ(w->m_ExclusiveCamera, 0);
    EXPECT_EQ(w->m_CurrentDvr, 0);
    EXPECT_EQ(w->m_WindowCamera[1], 0);
    // Camera 1 is switched off at the DVR, not merely hidden behind the enlarged window.
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(1,0,4)"));
    EXPECT_TRUE(w->PANEL_PtzNoSupport->isVisibleTo(w)) << "no pad until the DVR says the camera has PTZ";
    ASSERT_TRUE(velmora::test::WaitFor([&] {
        // The DVR's answer arrives through the event queue, so the poll has to run the queue
        // itself.
        QApplication::processEvents();
        return w->PANEL_PTZPOS->isVisibleTo(w);
    }));
    EXPECT_FALSE(w->PANEL_PtzNoSupport->isVisibleTo(w));
    // Six presets enable the buttons with index 0 to 5; index 6 is the first one without a preset.
    EXPECT_TRUE(w->SPEEDBUTTON_preset[5]->isEnabled());
    EXPECT_FALSE(w->SPEEDBUTTON_preset[6]->isEnabled());
    EXPECT_EQ(w->LABEL_Max->text(), "Preset Points:6");

    w->VCL_MonitorExclusive(0, 0);
    EXPECT_FALSE(w->PANEL_Control->isVisibleTo(w));
    EXPECT_EQ(w->m_ExclusiveCamera, -1);
    // The camera that had to make room returns to its own window.
    EXPECT_EQ(w->m_WindowCamera[1], qenodvr::CameraCode(0, 1));
}

// Answers the name dialog with a name and the default box.
std::function<int(QDialog&)> NameAs(const char* name, bool makeDefault, std::vector<std::string>* seen = nullptr) {
    // The lambda keeps copies of the two pointers, so the name and the list must live as long as
    // the handler is installed.
    return [=](QDialog& d) {
        auto* tag = qobject_cast<TFORM_QuickTag*>(&d);
        // Another kind of dialog is answered as if cancelled.
        if (!tag) return int(QDialog::Rejected);
        // Noted before anything is changed, so the list shows what the dialog offered: "Night*" is
        // the name Night with the default box ticked.
        if (seen) seen->push_back(tag->EDIT_Name->text().toStdString() + (tag->CHECKBOX_Default->isChecked() ? "*" : ""));
        tag->EDIT_Name->setText(name);
        tag->CHECKBOX_Default->setChecked(makeDefault);
        tag->Button1Click();
        // A name that the dialog refuses leaves its result at Rejected, which then counts as a
        // cancel.
        return tag->result();
    };
}

std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

TEST(MainWindowLive, SavedViewsAreSavedChosenRenamedAndDeleted) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    QTest::mouseClick(w->IMAGEBTN_7, Qt::LeftButton);
    f.Place(0, 4, 2);
    f.Place(0, 5, 3);

    f.dialogs.dialog = NameAs("Night", true);
    w->IMAGEBTN_SaveClick();
    EXPECT_EQ(Items(w->COMBOBOX_QuickSelect), (std::vector<std::string>{"[Last]", "Night"}));
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentIndex(), 1) << "selected, not applied";
    EXPECT_EQ(w->ConfigSet().CONFIG_DATA.DEF_POS, "Night");

    // Choosing it: the windows empty, and 800 ms later the view is there.
    w->StopAll1Click();
    QTest::mouseClick(w->IMAGEBTN_1, Qt::LeftButton);
    w->COMBOBOX_QuickSelect->setCurrentIndex(1);
    // Setting the index in code only selects the entry; the handler that applies a view is called
    // separately.
    w->COMBOBOX_QuickSelectChange();
    EXPECT_EQ(w->m_WindowCamera[2], 0);
    // 799 ms and then 1 more: the view goes up at 800 ms and not before.
    f.Advance(milliseconds(799));
    EXPECT_EQ(w->m_WindowCamera[2], 0);
    f.Advance(milliseconds(1));
    EXPECT_EQ(w->m_WindowCamera[2], qenodvr::CameraCode(0, 4));
    EXPECT_EQ(w->m_WindowCamera[3], qenodvr::CameraCode(0, 5));
    EXPECT_EQ(w->SplitMode(), 7);
    EXPECT_EQ(f.NodeImage(0, 4), 9) << "the tree shows the placed cameras";
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentIndex(), 1);
    EXPECT_TRUE(w->Button_Rename->isEnabled());

    // Saving under the same name asks first; Cancel keeps the old view.
    f.dialogs.boxes.clear();
    // The name dialog still answers "Night", which is now in use, so the save has to ask before it
    // replaces the view.
    f.dialogs.answer = QMessageBox::Cancel;
    w->IMAGEBTN_SaveClick();
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Warning: Do you want to overwrite ?"}));

    // Renaming to a name in use is refused; renaming keeps the default.
    f.dialogs.answer = QMessageBox::Yes;
    f.dialogs.dialog = NameAs("Gate", false);
    w->IMAGEBTN_SaveClick();
    // Selects "Night" without applying it; the rename works on the selected entry.
    w->COMBOBOX_QuickSelect->setCurrentIndex(1);
    std::vector<std::string> offered;
    f.dialogs.boxes.clear();
    f.dialogs.dialog = NameAs("Gate", true, &offered);
    w->IMAGEBTN_RenameClick();
    EXPECT_EQ(offered, (std::vector<std::string>{"Night*"}));
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{"Velmora: Tag name duplicated!"}));
    // The refused rename changes neither the names nor their order.
    EXPECT_EQ(Items(w->COMBOBOX_QuickSelect), (std::vector<std::string>{"[Last]", "Night", "Gate"}));

    // Deleting the default view clears the default; "[Last]" stays.
    w->COMBOBOX_QuickSelect->setCurrentIndex(1);
    w->IMAGEBTN_DelClick();
    EXPECT_EQ(Items(w->COMBOBOX_QuickSelect), (std::vector<std::string>{"[Last]", "Gate"}));
    // "Night" was the default, and a default must not name a view that no longer exists.
    EXPECT_EQ(w->ConfigSet().CONFIG_DATA.DEF_POS, "");
    w->COMBOBOX_QuickSelect->setCurrentIndex(0);
    // "[Last]" cannot be deleted: the list stays as it is, and the box merely ends with nothing
    // selected.
    w->IMAGEBTN_DelClick();
    EXPECT_EQ(Items(w->COMBOBOX_QuickSelect), (std::vector<std::string>{"[Last]", "Gate"}));
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentIndex(), -1);

    CMS_CONFIG_SET stored;
    ASSERT_EQ(LoadConfigSetFromXml((f.root / f.profile / "Velmora.xml").string(), &stored), cms::ConfigSetLoad::Read);
    EXPECT_EQ(stored.CONFIG_DATA.MONITOR_LIST.at(0).POS_SET_LIST.size(), 2u) << "each change is written";
}

TEST(MainWindowLive, AViewOnlyLoginChoosesViewsButCannotChangeThem) {
    LiveFixture f;
    TFORM_Main* w = f.Show(2);
    w->COMBOBOX_QuickSelect->setCurrentIndex(0);
    w->IMAGEBTN_SaveClick();
    w->IMAGEBTN_RenameClick();
    w->IMAGEBTN_DelClick();
    // One refusal for each of the three changes, and no name dialog or question in between.
    EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>(3, "Velmora: Permission Deny")));
    // Applying a view is still allowed at this level, and the choice stays selected once the delay
    // has run out.
    w->COMBOBOX_QuickSelectChange();
    f.Advance(milliseconds(800));
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentIndex(), 0);
}

TEST(MainWindowLive, TheNameDialogRefusesEmptyAndReservedNames) {
    main_test::Answers dialogs;
    // The second argument adds a reserved word beside "[Last]", the name for the last view in
    // another language.
    TFORM_QuickTag tag(nullptr, "[Letzte]");
    tag.Button1Click();
    EXPECT_EQ(tag.result(), QDialog::Rejected);
    for (const char* reserved : {"[Last]", "[Letzte]"}) {
        tag.EDIT_Name->setText(reserved);
        // The reserved word is cleared as soon as it is set, before its box has appeared.
        EXPECT_TRUE(tag.EDIT_Name->text().isEmpty()) << reserved;
    }
    // A word of the same kind that was not given to this dialog is an ordinary name.
    tag.EDIT_Name->setText("[Dernier]");
    EXPECT_EQ(tag.EDIT_Name->text(), "[Dernier]");
    // The reserved names' boxes come once the edit's handler is done.
    EXPECT_TRUE(velmora::test::WaitFor([&] { return dialogs.boxes.size() == 3; }));
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Velmora: Tag name empty",
                                                       "Velmora: System resverd word, try other",
                                                       "Velmora: System resverd word, try other"}));
    // Accepted now, where the first click with an empty name was refused.
    tag.Button1Click();
    EXPECT_EQ(tag.result(), QDialog::Accepted);
}

// A view file whose default view "Start" shows camera 7 of DVR 0 and
// camera 1 of DVR 2 in the 4-window layout, beside "[Last]".
CMS_CONFIG_SET StartViews(const std::string& defaultView) {
    CMS_CONFIG_SET views;
    USER_MONITOR_DATA screen;
    screen.NAME = "CMS Main";
    screen.SCREEN_ID = 1;
    // The two views share a layout but differ in their cameras, 3 and 2 against 7 and 1, so a
    // stored camera tells which view it came from. The addresses are those of DVR 0 and DVR 2.
    POS_SET_DATA last = qenodvr::EmptyView("[Last]");
    last.SPLIT_MODE = 1;
    last.POS[0] = {"127.0.0.11", 3};
    last.POS[1] = {"127.0.0.13", 2};
    POS_SET_DATA start = qenodvr::EmptyView("Start");
    start.SPLIT_MODE = 1;
    start.POS[0] = {"127.0.0.11", 7};
    start.POS[1] = {"127.0.0.13", 1};
    screen.POS_SET_LIST = {last, start};
    views.CONFIG_DATA.MONITOR_LIST = {screen};
    // An empty name means that there is no default view.
    views.CONFIG_DATA.DEF_POS = defaultView;
    return views;
}

POS_SET_DATA StoredView(const LiveFixture& f, const std::string& name) {
    // Reads the file again instead of asking the window, so it also works after the window has
    // closed and shows what a next start would find.
    CMS_CONFIG_SET stored;
    EXPECT_EQ(LoadConfigSetFromXml((f.root / f.profile / "Velmora.xml").string(), &stored), cms::ConfigSetLoad::Read);
    for (const POS_SET_DATA& view : stored.CONFIG_DATA.MONITOR_LIST.front().POS_SET_LIST) {
        if (view.NAME == name) return view;
    }
    // A name that is not there fails the test, and the caller gets an empty view.
    ADD_FAILURE() << "no view " << name;
    return {};
}

TEST(MainWindowLive, TheDefaultViewGoesUpAtLoginAndEachDvrsWindowsStartAsItConnects) {
    LiveFixture f;
    f.config->DVR[2].ENABLED = 1;
    f.WriteViews(StartViews("Start"));
    TFORM_Main* w = f.Open();
    // The mark has to be set between construction and the show, which uses it up. That is why the
    // test does not go through Show and looks up the grid itself.
    w->m_StartViewPending = true;
    w->show();
    QApplication::processEvents();
    QApplication::processEvents();
    f.view = qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget);
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentText(), "Start") << "chosen at once, every DVR still connecting";
    EXPECT_FALSE(w->m_StartViewPending);

    // DVR 0 connects; DVR 2 says nothing: its window waits for it.
    f.Connect(0);
    f.Advance(milliseconds(cmsmain::kViewApplyDelayMs));
    EXPECT_EQ(w->m_WindowCamera[0], qenodvr::CameraCode(0, 7));
    EXPECT_EQ(w->SplitMode(), 1);
    // No camera is entered for a DVR that is not connected, yet the canvas already announces it.
    // "cam2" is camera 1 counted from 1.
    EXPECT_EQ(w->m_WindowCamera[1], 0);
    EXPECT_EQ(f.Status(1), STATUS_WAIT) << "\"Waiting ...\"";
    EXPECT_EQ(f.view->Canvas(1).cameraName, "cam2");
    // The window's table has 0 at this place, so a save that copied the table alone would lose the
    // waiting camera.
    EXPECT_EQ(StoredView(f, "[Last]").POS[1], (POS_DATA{"127.0.0.13", 1})) << "kept in \"[Last]\" while it waits";

    f.Connect(2);
    EXPECT_EQ(w->m_WindowCamera[1], qenodvr::CameraCode(2, 1)) << "started as its DVR connects";
    EXPECT_TRUE(f.streams[2]->Called("SetMonitorCH(1,1,2)"));
    // A DVR that fails later and connects again gets back only its own
    // windows; the default view is never chosen again.
    w->RemoveCameraFromWindow(0, 7);
    f.streams[2]->FireError(RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0);
    f.Connect(2);
    f.Advance(milliseconds(cmsmain::kViewApplyDelayMs));
    EXPECT_EQ(w->m_WindowCamera[0], 0);
    EXPECT_EQ(w->m_WindowCamera[1], qenodvr::CameraCode(2, 1));
}

// "[Last]" is what the operator sees or is about to see: a grid emptied at
// login, for a view being applied, for a refresh or while minimised is
// never written over it.
TEST(MainWindowLive, LastIsNeverTheGridEmptiedToBeFilledAgain) {
    // A DVR whose connection fails makes the window react while its grid is empty, which is one of
    // the moments when "[Last]" could be overwritten.
    const auto lost = [](LiveFixture& f, int stream) {
        f.streams[stream]->FireError(RMMSG_E_DATALINK_CONNECTION, 0);
        QApplication::processEvents();
    };
    const auto quit = [](LiveFixture& f, TFORM_Main*) { f.Quit(); };
    struct Case {
        const char* name;
        std::string defaultView;
        std::function<void(LiveFixture&, TFORM_Main*)> act;
        int split;          // "[Last]" afterwards: its layout
        POS_DATA window0;   // and the camera of its first window
    };
    // The expected camera tells the source: 3 is the stored "[Last]" left untouched, 7 is the
    // start view on its way up, and 5 in layout 12 is what the operator had on screen.
    const Case cases[] = {
        {"a DVR lost before any view is chosen", "", [&](LiveFixture& f, TFORM_Main*) { lost(f, 0); }, 1,
         {"127.0.0.11", 3}},
        {"a quit before any view is chosen", "", quit, 1, {"127.0.0.11", 3}},
        {"a DVR lost while the start view is being applied", "Start",
         [&](LiveFixture& f, TFORM_Main*) { lost(f, 0); }, 1, {"127.0.0.11", 7}},
        {"a quit while the start view is being applied", "Start", quit, 1, {"127.0.0.11", 7}},
        {"a DVR lost while a refresh stops the devices", "",
         [&](LiveFixture& f, TFORM_Main* w) {
             f.Connect(0);
             f.Place(0, 5, 0);
             // DVR 1 is lost in the middle of the refresh, from inside the stop of the first
             // device.
             f.streams[0]->duringStop = [&] { lost(f, 1); };
             w->Refresh1Click();
         },
         12, {"127.0.0.11", 5}},
        {"a quit with the cameras shown", "",
         [](LiveFixture& f, TFORM_Main*) {
             f.Connect(0);
             f.Place(0, 5, 0);
             f.Quit();
         },
         12, {"127.0.0.11", 5}},
        {"a quit while minimised", "",
         [](LiveFixture& f, TFORM_Main* w) {
             f.Connect(0);
             f.Place(0, 5, 0);
             w->MinimizeWindow();
             QApplication::processEvents();
             // Makes sure the grid really is empty when the program quits; otherwise the case
             // would prove nothing.
             ASSERT_EQ(w->m_WindowCamera[0], 0);
             f.Quit();
         },
         12, {"127.0.0.11", 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveFixture f;
        f.WriteViews(StartViews(c.defaultView));
        TFORM_Main* w = f.Open();
        w->m_StartViewPending = true;
        w->show();
        QApplication::processEvents();
        QApplication::processEvents();
        c.act(f, w);
        // Some cases have closed the window by now, so the result is taken from the file and the
        // window is not touched.
        const POS_SET_DATA last = StoredView(f, "[Last]");
        EXPECT_EQ(last.SPLIT_MODE, c.split);
        EXPECT_EQ(last.POS[0], c.window0);
    }
}

TEST(MainWindowLive, MinimizingEmptiesEveryWindowAndRestoringBringsTheSameOnesBack) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Place(0, 6, 4);
    f.Place(0, 7, 5);
    // Forgets the calls that placed the cameras, so the check below sees what minimizing did.
    f.streams[0]->calls.clear();

    w->MinimizeWindow();
    QApplication::processEvents();
    // The request stands at 2 while the window is minimized and returns to 0 when it is restored.
    EXPECT_EQ(w->m_MinimizeRequest, 2);
    EXPECT_EQ(w->m_WindowCamera[4], 0);
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(6,0,0)")) << "nothing plays while minimized";

    w->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w->m_MinimizeRequest, 0);
    // The cameras return after the same 800 ms delay as a chosen view.
    f.Advance(milliseconds(800));
    EXPECT_EQ(w->m_WindowCamera[4], qenodvr::CameraCode(0, 6));
    EXPECT_EQ(w->m_WindowCamera[5], qenodvr::CameraCode(0, 7));
    EXPECT_EQ(f.NodeImage(0, 6), 9);
    // What came back is the former grid and not a named view, so nothing is selected.
    EXPECT_EQ(w->COMBOBOX_QuickSelect->currentIndex(), -1);

    // A resize without a pending request does neither.
    w->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(w->m_WindowCamera[4], qenodvr::CameraCode(0, 6));
}

TEST(MainWindowLive, EnablingACameraOnTheDvrRestartsItsWindowAndDisablingMarksItsNode) {
    LiveFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    f.Place(0, 3, 8);
    // All channels start at zero, which reads as disabled; a test sets the flag for the camera it
    // is about.
    DEVICE_STATUS status{};
    // The DVR's first status finds the camera playing: it was never
    // disabled, so it plays on without a second request.
    status.ChannelStatus[3] = CHANNEL_SIGNAL_ENABLEFLAG;
    f.streams[0]->status = status;
    f.streams[0]->calls.clear();
    f.streams[0]->FireDeviceStatusChanged();
    QApplication::processEvents();
    EXPECT_EQ(f.streams[0]->CountOf("SetMonitorCH(3,"), 0u) << "a first status enables nothing";

    // Just a change from disabled to enabled restarts a window, so the camera is disabled first
    // and the calls are cleared before it is enabled again.
    status.ChannelStatus[3] = 0;
    f.streams[0]->status = status;
    f.streams[0]->FireDeviceStatusChanged();
    QApplication::processEvents();
    status.ChannelStatus[3] = CHANNEL_SIGNAL_ENABLEFLAG;
    f.streams[0]->status = status;
    f.streams[0]->calls.clear();
    f.streams[0]->FireDeviceStatusChanged();
    QApplication::processEvents();
    // The restart takes at least two calls, one to remove and one to place. With fewer recorded
    // the expression gives 0 and the check fails.
    EXPECT_EQ(f.streams[0]->calls.size() >= 2 ? f.streams[0]->CountOf("SetMonitorCH(3,0") : 0u, 1u)
        << "removed and placed again";
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(3,1,0)"));
    EXPECT_EQ(f.Status(8), STATUS_PLAY) << "an enabled camera shows its state";
    // Comes from the motion alarm that the fixture sets for camera 3 of this DVR.
    EXPECT_EQ(f.view->Canvas(8).motionMark, 1) << "the station's motion switch";

    status.ChannelStatus[3] = 0;
    f.streams[0]->status = status;
    f.streams[0]->FireDeviceStatusChanged();
    QApplication::processEvents();
    // The same image as for a camera that the DVR refuses to play.
    EXPECT_EQ(f.NodeImage(0, 3), 10);
    EXPECT_EQ(w->m_WindowCamera[8], qenodvr::CameraCode(0, 3)) << "the window keeps the camera";
}

}  // namespace
