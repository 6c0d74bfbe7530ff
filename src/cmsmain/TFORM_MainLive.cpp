// The main window's live video: split layouts, camera placement, the device
// tree's camera nodes and drags, drops on the video grid, the enlarged
// window, the window menus, the device handlers' share of it and the
// restore after minimize.
#include "cmsmain/TFORM_Main.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "cmsmain/Dialogs.h"
#include "cmsmain/DvrTree.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/DvrTreeWidget.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "platform/ComRuntime.h"
#include "qenodvr-client/libqenodvr/DeviceQueries.h"
#include "qenodvr-client/libqenodvr/GridInputEvents.h"
#include "qenodvr-client/libqenodvr/LiveVideoGrid.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/view/MultiChannelView.h"

// Placement is decided by m_Live; the methods here pass user actions and device events to it and
// keep the tree icons, the channel grid, the menus and the quick-select box in step. A tree or
// event-list selection is held in m_SelectedDvr and m_SelectedCamera until a drop on the grid uses
// it. A device status is first stored in latestStatus_ and a message is posted; HandleDeviceStatus
// then compares it with what was last logged and last drawn. Windows can be filled before their
// DVR is connected, and RestoreDeviceWindows starts their cameras later. BuildLiveControls creates
// the menus and buttons the other methods use without a check.
Q_DECLARE_LOGGING_CATEGORY(lcMain)

namespace {

// The split buttons in button order: their split type and window count.
struct SplitButtonSpec {
    // A pointer to the form's field lets one constant table both create the buttons and find them
    // again through this->*member.
    TImageBtn* TFORM_Main::*member;
    const char* name;
    // Goes into the button's Tag and on to SetSplitMode. It is not the position in the table: the
    // numbers jump from 7 to 10, so the eighth button has type 10.
    int type;
    // Also picks the skin: 25 windows load "main/split_25".
    int windows;
};
constexpr SplitButtonSpec kSplitButtons[] = {
    {&TFORM_Main::IMAGEBTN_1, "IMAGEBTN_1", 1, 4},     {&TFORM_Main::IMAGEBTN_2, "IMAGEBTN_2", 2, 6},
    {&TFORM_Main::IMAGEBTN_3, "IMAGEBTN_3", 3, 8},     {&TFORM_Main::IMAGEBTN_4, "IMAGEBTN_4", 4, 9},
    {&TFORM_Main::IMAGEBTN_5, "IMAGEBTN_5", 5, 10},    {&TFORM_Main::IMAGEBTN_6, "IMAGEBTN_6", 6, 13},
    {&TFORM_Main::IMAGEBTN_7, "IMAGEBTN_7", 7, 16},    {&TFORM_Main::IMAGEBTN_8, "IMAGEBTN_8", 10, 25},
    {&TFORM_Main::IMAGEBTN_9, "IMAGEBTN_9", 11, 36},   {&TFORM_Main::IMAGEBTN_10, "IMAGEBTN_10", 12, 64},
};


// Property on PANEL_Control: 1 while the panel is shown for an enlarged camera, otherwise 0.
constexpr const char* kPanelTag = "Tag";

// The menu owns the action, so the pointer is good only as long as the menu lives.
QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

}  // namespace

// ---- controls ----

void TFORM_Main::BuildLiveControls() {
    for (const SplitButtonSpec& spec : kSplitButtons) {
        auto* button = new TImageBtn(PANEL_BUTTON);
        // The parent panel and the "IMAGEBTN" prefix are how IMAGEBTN_1Click finds the buttons it
        // has to release.
        button->setObjectName(spec.name);
        controls::LoadButtonSkin(*button, "main/split_" + std::to_string(spec.windows));
        button->setToolTip(QString("%1 splits").arg(spec.windows));
        button->Tag = spec.type;
        // All the split buttons share this handler, which reads the layout from the sender's Tag.
        button->OnClick = [this](QObject* sender) { IMAGEBTN_1Click(sender); };
        this->*spec.member = button;
    }

    // The enlarged window's control panel: the PTZ page (TFORM_MainPtz.cpp).
    PANEL_Control->setProperty(kPanelTag, 0);
    PANEL_Control->hide();
    BuildPtzControls();

    POPUPMENU_Camera = new QMenu(this);
    POPUPMENU_Camera->setObjectName("POPUPMENU_Camera");
    Info = AddItem(POPUPMENU_Camera, "Info", "Info");
    Camera = AddItem(POPUPMENU_Camera, "Camera", "Camera");
    POPUPMENU_Camera->addSeparator();
    Enable = AddItem(POPUPMENU_Camera, "Enable", "Enable");
    // Enable and Disable are a pair of marks set by VCL_MonitorMouseDown before the menu opens.
    Enable->setCheckable(true);
    Disable = AddItem(POPUPMENU_Camera, "Disable", "Disable");
    Disable->setCheckable(true);
    Event2Zoom = AddItem(POPUPMENU_Camera, "Event2Zoom", "Event To Zoom");
    // Shown by VCL_MonitorMouseDown only while m_EventZoomMode is not 0.
    Event2Zoom->setVisible(false);
    StopAll1 = AddItem(POPUPMENU_Camera, "StopAll1", "Stop All");
    connect(Enable, &QAction::triggered, this, [this] { EnableClick(); });
    connect(Disable, &QAction::triggered, this, [this] { DisableClick(); });
    connect(StopAll1, &QAction::triggered, this, [this] { StopAll1Click(); });

    POPUPMENU_Refresh = new QMenu(this);
    POPUPMENU_Refresh->setObjectName("POPUPMENU_Refresh");
    Server = AddItem(POPUPMENU_Refresh, "Server", "Server");
    AddAll1 = AddItem(POPUPMENU_Refresh, "AddAll1", "Add all");
    DisableMonitor1 = AddItem(POPUPMENU_Refresh, "DisableMonitor1", "Disable Monitor");
    VoiceCall = AddItem(POPUPMENU_Refresh, "VoiceCall", "Two Way Audio");
    StopAll2 = AddItem(POPUPMENU_Refresh, "StopAll2", "Stop All");
    connect(POPUPMENU_Refresh, &QMenu::aboutToShow, this, [this] { POPUPMENU_RefreshPopup(); });
    connect(AddAll1, &QAction::triggered, this, [this] { AddAllClick(); });
    connect(DisableMonitor1, &QAction::triggered, this, [this] { DisableMonitor1Click(); });
    connect(StopAll2, &QAction::triggered, this, [this] { StopAll1Click(); });

    // An unchecked cast: TREEVIEW_Server must have been created as a DvrTreeWidget.
    auto* tree = static_cast<cmsmain::DvrTreeWidget*>(TREEVIEW_Server);
    tree->OnMouseDown = [this](QTreeWidgetItem* node) { TREEVIEW_ServerMouseDown(node); };
    tree->OnStartDrag = [this] { TREEVIEW_ServerStartDrag(); };
    tree->OnMouseUp = [this](Qt::MouseButton button, const QPoint& at) { TREEVIEW_ServerMouseUp(button, at); };
    connect(TREEVIEW_Server, &QTreeWidget::itemClicked, this, [this] { TREEVIEW_ServerClick(); });

    COMBOBOX_QuickSelect->installEventFilter(this);
    connect(COMBOBOX_QuickSelect, &QComboBox::activated, this, [this] { COMBOBOX_QuickSelectChange(); });
    Button_Save->OnClick = [this](QObject*) { IMAGEBTN_SaveClick(); };
    Button_Rename->OnClick = [this](QObject*) { IMAGEBTN_RenameClick(); };
    Button_Delete->OnClick = [this](QObject*) { IMAGEBTN_DelClick(); };
}

void TFORM_Main::ArrangeLiveControls() {
    // The split buttons in one row under the toolbar's commands.
    int i = 0;
    for (const SplitButtonSpec& spec : kSplitButtons) {
        TImageBtn* button = this->*spec.member;
        // 36 pixels of button and a gap of 2: the third one starts at 76. The counter moves on
        // even for a missing button, so the others keep their places.
        if (button) button->setGeometry(i * 38, 50, 36, 36);
        ++i;
    }
    ArrangePtzControls();
    ArrangeZoomControls();
    // The cameras come scaled to their windows: a new grid size asks for
    // them anew.
    if (VCL_MonitorWidget && VCL_MonitorWidget->size() != gridSize_) {
        // Remembered before the request, so that arranging again at the same size asks for
        // nothing.
        gridSize_ = VCL_MonitorWidget->size();
        RequestWindowCameras(qenodvr::SplitWindowCount(m_Live.m_SplitMode));
    }
}

// ---- split layouts ----

void TFORM_Main::IMAGEBTN_1Click(QObject* sender) {
    auto* pressed = qobject_cast<TImageBtn*>(sender);
    if (!pressed) return;
    // The sequencer and a running event zoom are ended before the layout changes under them.
    if (SequencerRunning()) StopSequencer();
    if (m_EventZoomMode == 1 || m_EventZoomMode == 2) EndEventZoom();
    const int type = pressed->Tag;
    // The buttons act as a radio group: all are released first, then the pressed one goes down.
    // The name test passes over other image buttons on the same panel.
    for (TImageBtn* button : PANEL_BUTTON->findChildren<TImageBtn*>()) {
        if (!button->objectName().startsWith("IMAGEBTN")) continue;
        button->FMouseLeave(button);
        button->SetDown(false);
        button->Draw();
    }
    SetSplitMode(type);
    pressed->SetDown(true);
    pressed->Draw();
    const int selected = COMBOBOX_QuickSelect->currentIndex();
    // A layout picked by hand no longer matches the named view, so the box is cleared. While a
    // view is being applied its name stays, except for the last-view entry. Setting the index in
    // code does not emit activated, so no view is loaded by this.
    if (!m_ViewApplying || (selected >= 0 && COMBOBOX_QuickSelect->itemText(selected).toStdString() == LastViewName())) {
        COMBOBOX_QuickSelect->setCurrentIndex(-1);
    }
    // Asked for only after the new mode is set, with the window count of that mode.
    RequestWindowCameras(qenodvr::SplitWindowCount(type));
}

bool TFORM_Main::SetSplitMode(int type) { return m_Live.SetSplitMode(type); }

void TFORM_Main::ReleaseDisplacedCameras(int type) { m_Live.ReleaseDisplacedCameras(type); }

void TFORM_Main::RequestWindowCameras(int count) { m_Live.RequestWindowCameras(count); }

void TFORM_Main::SaveLastView() {
    const int selected = COMBOBOX_QuickSelect->currentIndex();
    SaveMonitorViews(LastViewName());
    // Puts the user's choice back, whatever the save did to the box; this does not emit activated
    // either.
    COMBOBOX_QuickSelect->setCurrentIndex(selected);
}

// ---- placement ----

void TFORM_Main::AssignCameraToWindow(int dvr, int camera, const std::string& name, int window) {
    m_Live.AssignCameraToWindow(dvr, camera, name, window);
}

int TFORM_Main::RemoveCameraFromWindow(int dvr, int camera) { return m_Live.RemoveCameraFromWindow(dvr, camera); }

void TFORM_Main::ClearAllWindows() { m_Live.ClearAllWindows(); }

std::string TFORM_Main::CameraAlias(int dvr, int camera) const { return m_Live.CameraAlias(dvr, camera); }


void TFORM_Main::StopAll1Click() {
    // Stopped first, so that it is not still running over the emptied windows.
    if (SequencerRunning()) StopSequencer();
    ClearAllWindows();
}

void TFORM_Main::CameraShown(int dvr, int camera) {
    // Any camera that comes up ends the hold that MinimiseRestore sets when it clears the windows.
    lastViewHeld_ = false;
    SetCameraNodeIcon(dvr, camera, cmsmain::kTreeImageCameraShown, cmsmain::kTreeImageCameraShown);
}

void TFORM_Main::CameraHidden(int dvr, int camera) {
    QTreeWidgetItem* node = GetCameraNode(dvr, camera);
    // A refused camera keeps its icon when it leaves its window; the node's selected image serves
    // as the record of that state.
    if (!node || cmsmain::NodeSelectedImage(node) == cmsmain::kTreeImageCameraRefused) return;
    cmsmain::SetNodeImages(node, cmsmain::kTreeImageCameraHidden, cmsmain::kTreeImageCameraHiddenSelected);
}

// Unlike CameraHidden, this also wipes the refused icons.
void TFORM_Main::ResetCameraIcons() {
    for (int i = 0; i < TREEVIEW_Server->topLevelItemCount(); ++i) {
        QTreeWidgetItem* dvrNode = TREEVIEW_Server->topLevelItem(i);
        for (int c = 0; c < dvrNode->childCount(); ++c) {
            cmsmain::SetNodeImages(dvrNode->child(c), cmsmain::kTreeImageCameraHidden,
                                   cmsmain::kTreeImageCameraHiddenSelected);
        }
    }
}

void TFORM_Main::ChannelRowChanged(int window, bool select) { UpdateStringGridCH(window, select ? 1 : 0); }

// Blank statuses make the next pass see every difference as new and draw it. handledStatus_ is
// left alone, so nothing is logged a second time.
void TFORM_Main::ShowStatusAnew() { shownStatus_.fill(DEVICE_STATUS{}); }

// Only queues the message, so a caller in the middle of a change is not re-entered by the status
// pass.
void TFORM_Main::PostDeviceStatus(int dvr) { PostSelf(cmsmain::WM_CMS_DEVICE_STATUS, dvr); }

// ---- the device tree ----

QTreeWidgetItem* TFORM_Main::GetCameraNode(int dvr, int camera) const {
    return qenodvr::FindCameraNode(TREEVIEW_Server, dvr, camera);
}

void TFORM_Main::SetCameraNodeIcon(int dvr, int camera, int image, int selectedImage) {
    if (QTreeWidgetItem* node = GetCameraNode(dvr, camera)) cmsmain::SetNodeImages(node, image, selectedImage);
}

void TFORM_Main::FillCameraNodes(int dvr) {
    QTreeWidgetItem* dvrNode = GetDvrNode(dvr);
    if (!dvrNode || dvr < 0 || dvr >= MAX_SERVERS) return;
    // A node that lost its children never stays under the menu.
    if (m_MenuNode && m_MenuNode->parent() == dvrNode) m_MenuNode = nullptr;
    const DVR_CONFIG& slot = (*dvrList_)[dvr];
    // The stored count is bounded before it serves as an offset into the alias names.
    const std::vector<std::string> names(slot.ALIAS_NAME.begin(),
                                         slot.ALIAS_NAME.begin() + cmsmain::BoundedCount(slot.CAM_COUNT));
    // The callback tells which cameras are in a window, so rebuilt nodes can show it at once.
    qenodvr::FillCameraNodes(dvrNode, dvr, names, [this, dvr](int c) { return m_CameraWindow[dvr][c] > 0; });
}

void TFORM_Main::ClearCameraNodes(int dvr) {
    QTreeWidgetItem* dvrNode = GetDvrNode(dvr);
    if (!dvrNode) return;
    // Must come before the nodes are cleared, as it reads the parent of the node the menu may
    // still point to.
    if (m_MenuNode && m_MenuNode->parent() == dvrNode) m_MenuNode = nullptr;
    qenodvr::ClearCameraNodes(dvrNode);
}

void TFORM_Main::UpdateTreeHint() {
    // Cleared first, then set by the first DVR whose icon is neither connected nor stopped; one
    // such DVR is enough.
    TREEVIEW_Server->setToolTip(QString());
    for (int i = 0; i < TREEVIEW_Server->topLevelItemCount(); ++i) {
        const int image = cmsmain::NodeImage(TREEVIEW_Server->topLevelItem(i));
        if (image != cmsmain::kTreeImageConnected && image != cmsmain::kTreeImageStopped) {
            TREEVIEW_Server->setToolTip(siLang1.q("IDS_195"));
            return;
        }
    }
}

void TFORM_Main::SelectCameraNode(int dvr, int camera) {
    QTreeWidgetItem* node = GetCameraNode(dvr, camera);
    if (!node) return;
    // Only camera nodes get here, and these have a DVR node as parent. Selecting in code does not
    // emit itemClicked, so TREEVIEW_ServerClick does not run.
    node->parent()->setExpanded(true);
    TREEVIEW_Server->setCurrentItem(node);
}

void TFORM_Main::TREEVIEW_ServerMouseDown(QTreeWidgetItem* node) {
    // A press beside the nodes leaves the current one as it is.
    if (node) TREEVIEW_Server->setCurrentItem(node);
}

void TFORM_Main::TREEVIEW_ServerStartDrag() {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    if (TREEVIEW_Server->topLevelItemCount() == 0 || !node) return;
    if (cmsmain::IsCameraNode(node)) {
        SelectPreviewCamera(cmsmain::NodeDvr(node), cmsmain::NodeCamera(node));
    } else {
        // Dragging a DVR node carries no camera; VCL_MonitorDragDrop turns away -1.
        m_SelectedCamera = -1;
    }
}

void TFORM_Main::TREEVIEW_ServerClick() {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    if (TREEVIEW_Server->topLevelItemCount() == 0 || !node) return;
    if (!cmsmain::IsCameraNode(node)) {
        m_SelectedCamera = -1;
        // A DVR node has no single camera to preview, so the snapshot frame is stopped.
        if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
        return;
    }
    const int dvr = cmsmain::NodeDvr(node);
    const int camera = cmsmain::NodeCamera(node);
    SelectPreviewCamera(dvr, camera);
    const int window = m_Live.WindowOf(dvr, camera);
    // The camera is in no window, so there is nothing to mark in the grid or the channel list.
    if (window < 0) return;
    if (VCL_Monitor) VCL_Monitor->PosSelectCH(window);
    UpdateStringGridCH(window, 1);
}

void TFORM_Main::POPUPMENU_RefreshPopup() {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    // Counted at every opening, even without a node, so an answer still under way for an earlier
    // menu no longer matches.
    ++menuQuery_;
    if (!node) {
        for (QAction* item : {Server, DisableMonitor1, AddAll1, VoiceCall}) item->setVisible(false);
        return;
    }
    for (QAction* item : {Server, DisableMonitor1, AddAll1}) item->setVisible(true);
    // Kept for DisableMonitor1Click. FillCameraNodes and ClearCameraNodes reset it when the node
    // is about to go.
    m_MenuNode = node;
    if (!cmsmain::IsCameraNode(node)) {
        Server->setText(node->text(0));
        m_MenuDvr = cmsmain::NodeDvr(node);
        // Adding or removing all cameras is offered only while the DVR's stream is ready.
        const bool ready = m_Live.StreamStateOf(m_MenuDvr) == STREAM_STATE_READY;
        AddAll1->setVisible(ready);
        DisableMonitor1->setVisible(ready);
    } else {
        // For a camera the title is still the DVR's name, and the two commands for a whole DVR are
        // hidden.
        Server->setText(node->parent()->text(0));
        AddAll1->setVisible(false);
        m_MenuDvr = cmsmain::NodeDvr(node);
        DisableMonitor1->setVisible(false);
    }

    // The device is asked for its API version without the window waiting:
    // the item shows once the answer comes, if the menu is still that one.
    VoiceCall->setVisible(false);
    if (m_MenuDvr < 0 || m_MenuDvr >= MAX_SERVERS) return;
    const uint64_t query = menuQuery_;
    qenodvr::ApiVersionQuery ask = services_.queryApiVersion;
    // Without a query supplied through services_ the real device is asked.
    if (!ask) {
        ask = [](const cmsmain::DeviceAddress& dvr, std::stop_token stop) {
            return cmsmain::QueryApiVersion(dvr, stop);
        };
    }
    // The address is looked up while the job is set up, so the job itself reads neither m_MenuDvr
    // nor the DVR list.
    deviceQueries_.Run<bool>(
        [ask, address = AddressOf(m_MenuDvr)](std::stop_token stop) {
            return qenodvr::OffersTwoWayAudio(ask(address, stop));
        },
        [this, query](bool offered) {
            // If the menu was opened as query 5 and again as query 6, the late answer to 5 is
            // dropped. A closed menu ignores its answer too.
            if (query == menuQuery_ && POPUPMENU_Refresh->isVisible()) VoiceCall->setVisible(offered);
        });
}

void TFORM_Main::AddAllClick() {
    if (SequencerRunning()) {
        cmsmain::ShowMessage(this, "Please leave Sequencer Mode", "Velmora");
        return;
    }
    QTreeWidgetItem* dvrNode = GetDvrNode(m_MenuDvr);
    if (!dvrNode) return;
    // The list is gathered before anything is placed, because placing changes the very icons that
    // tell which cameras are already shown.
    std::vector<int> cameras;
    for (int i = 0; i < dvrNode->childCount(); ++i) {
        QTreeWidgetItem* node = dvrNode->child(i);
        if (cmsmain::NodeSelectedImage(node) != cmsmain::kTreeImageCameraShown) {
            cameras.push_back(cmsmain::NodeCamera(node));
        }
    }
    m_Live.AddAll(m_MenuDvr, cameras, [this](int camera) {
        SetCameraNodeIcon(m_MenuDvr, camera, cmsmain::kTreeImageCameraShown, cmsmain::kTreeImageCameraShown);
    });
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_Main::DisableMonitor1Click() {
    if (SequencerRunning()) {
        cmsmain::ShowMessage(this, "Please leave Sequencer Mode", "Velmora");
        return;
    }
    // The command is for a DVR node; the pointer is null if its tree nodes were rebuilt in the
    // meantime.
    if (!m_MenuNode || cmsmain::IsCameraNode(m_MenuNode)) return;
    TREEVIEW_Server->setCurrentItem(m_MenuNode);
    // Child positions serve as camera numbers, 0 up to the count less one, so the nodes must stand
    // in camera order.
    const int cameras = m_MenuNode->childCount();
    for (int c = 0; c < cameras; ++c) RemoveCameraFromWindow(m_MenuDvr, c);
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

// ---- the video grid ----

bool TFORM_Main::VCL_MonitorDragOver(QObject* source) {
    // Decides nothing itself: the form's state is gathered and AcceptsCameraDrag gives the
    // verdict.
    qenodvr::CameraDragState state;
    state.treeSelection = TREEVIEW_Server->currentItem() != nullptr;
    state.exclusive = m_ExclusiveMode != 0;
    state.eventList = STRINGGRID_MonitorEvent;
    state.tree = TREEVIEW_Server;
    state.selectedDvrReady = m_Live.StreamStateOf(m_SelectedDvr) == STREAM_STATE_READY;
    return qenodvr::AcceptsCameraDrag(source, state);
}

void TFORM_Main::VCL_MonitorDragDrop() {
    // The user's own placement cancels a start view that is still waiting to be posted.
    m_StartViewPending = false;
    COMBOBOX_QuickSelect->setCurrentIndex(-1);
    // Nothing can be dropped while a window is enlarged or an event zoom holds the grid, nor
    // without a selected camera.
    if (m_ExclusiveMode != 0 || m_EventZoomMode == 1 || m_EventZoomMode == 2 || m_SelectedCamera == -1) return;
    if (!VCL_Monitor) return;
    long pos = -1;
    long window = -1;
    // The target is the window under the pointer; both values start at -1, so an unanswered call
    // counts as no window.
    VCL_Monitor->GetMousePosCH(&pos, &window);
    if (pos < 0 || window < 0) return;
    const int dvr = m_SelectedDvr;
    // Only an enabled DVR that is still connecting stops the drop. One in another state goes on to
    // DropCamera.
    if (dvr >= 0 && dvr < MAX_SERVERS && (*dvrList_)[dvr].ENABLED != 0 &&
        m_Live.StreamStateOf(dvr) == STREAM_STATE_CONNECTING) {
        // After the drop: its data lives only while the view handles it.
        cmsmain::PostMessage(this, "DVR Connecting,please wait..", "Velmora");
        return;
    }
    m_CurrentDvr = m_SelectedDvr;
    m_CurrentCamera = m_SelectedCamera;
    // The camera's name is the text of the tree's current node, which both the tree's own drag and
    // the event list have selected by now.
    if (QTreeWidgetItem* node = TREEVIEW_Server->currentItem()) {
        m_Live.DropCamera(m_SelectedDvr, m_SelectedCamera, node->text(0).toStdString(), static_cast<int>(window));
    }
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_Main::VCL_MonitorExclusive(long ch, long mode) {
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
    if (mode != 1) {
        // The digital zoom belongs to the enlarged camera, so it ends before that window is given
        // up.
        EndDigitalZoom();
        m_Live.LeaveExclusive();
        PANEL_Control->setProperty(kPanelTag, 0);
        PANEL_Control->hide();
        return;
    }
    m_Live.EnterExclusive(static_cast<int>(ch));
    // Filled in by EnterExclusive. A negative value means no camera to control, and the panel
    // stays as it was.
    if (m_ExclusiveDvr < 0) return;
    m_CurrentDvr = m_ExclusiveDvr;
    PANEL_Control->setProperty(kPanelTag, 1);
    PANEL_Control->show();
    ShowPtzPanel(m_ExclusiveDvr, m_ExclusiveCamera);
}

cmsmain::DeviceAddress TFORM_Main::AddressOf(int dvr) const {
    // An index outside the list gives an empty address instead of reading past the end.
    if (dvr < 0 || dvr >= MAX_SERVERS) return {};
    const DVR_CONFIG& slot = (*dvrList_)[dvr];
    return {slot.IP, slot.PORT, slot.USER_NAME, slot.USER_PASSWD};
}

void TFORM_Main::VCL_MonitorSelectChannel(long ch) {
    if (ch == 99 || !VCL_Monitor) return;
    // Selecting a window by hand leaves the named view, so its delete and rename buttons are
    // switched off with it.
    COMBOBOX_QuickSelect->setCurrentIndex(-1);
    Button_Delete->setEnabled(false);
    Button_Rename->setEnabled(false);
    long pos = -1;
    long window = -1;
    VCL_Monitor->GetMousePosCH(&pos, &window);
    // No window under the pointer, or one without a camera: the tree must not go on showing
    // another camera as selected.
    if (pos < 0 || window < 0 || window >= TOVIK_MAX_CHANNEL || !qenodvr::HoldsCamera(m_WindowCamera[window])) {
        TREEVIEW_Server->setCurrentItem(nullptr);
        return;
    }
    UpdateStringGridCH(static_cast<int>(ch), 1);
    const int32_t code = m_WindowCamera[window];
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    if (camera >= 0) {
        m_CurrentDvr = dvr;
        m_CurrentCamera = camera;
    }
    SelectCameraNode(dvr, camera);
    RequestWindowCameras(qenodvr::SplitWindowCount(m_Live.m_SplitMode));
}

void TFORM_Main::VCL_MonitorMouseDown(long, long ch) {
    if (SequencerRunning()) return;
    // The enlarged window has a menu of its own; in full screen the press goes on to the branch
    // below that leaves it.
    if (m_ExclusiveMode != 0 && !m_FullScreen) {
        PopupExclusiveMenu();
        return;
    }
    if (ch < 0 || ch >= TOVIK_MAX_CHANNEL) return;
    const int32_t code = m_WindowCamera[ch];
    if (!qenodvr::HoldsCamera(code)) return;
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    // The window table still names the camera, but m_Live has it in no window: the marks are set
    // to disabled and no menu opens.
    if (m_Live.WindowOf(dvr, camera) < 0) {
        Enable->setChecked(false);
        Disable->setChecked(true);
        return;
    }
    Enable->setChecked(true);
    Disable->setChecked(false);
    // The target for the menu's commands: DisableClick and the motion switch act on this window.
    m_PopupWindow = static_cast<int>(ch);
    QTreeWidgetItem* dvrNode = GetDvrNode(dvr);
    Info->setText(dvrNode ? dvrNode->text(0) : QString());
    Camera->setText(QString::fromStdString(CameraAlias(dvr, camera)));
    Event2Zoom->setVisible(m_EventZoomMode != 0);
    // In full screen the press only leaves that mode; the menu needs another one.
    if (m_FullScreen) {
        LeaveFullScreen();
        return;
    }
    POPUPMENU_Camera->popup(QCursor::pos());
}

void TFORM_Main::VCL_MonitorKeyUp() {
    if (m_FullScreen) LeaveFullScreen();
}

void TFORM_Main::DisableClick() { m_Live.DisableWindow(m_PopupWindow); }

void TFORM_Main::EnableClick() {}

bool TFORM_Main::VideoGridWndProc(QEvent* event) {
    qenodvr::GridInputState state;
    // The buttons are tested for null, as events may reach the grid while the controls do not
    // exist yet.
    state.sequencerDown = IMAGEBTN_Sequencer && IMAGEBTN_Sequencer->Down();
    state.zoomPageActive = ZoomPageActive();
    state.zoomInDown = IMAGEBTN_ZoomIn && IMAGEBTN_ZoomIn->Down();
    state.zoomOutDown = IMAGEBTN_ZoomOut && IMAGEBTN_ZoomOut->Down();
    state.pressTick = m_ZoomPressTick;
    state.nowTick = TickCount();
    // The decision rests only on the event and this snapshot of the form's state, so the changes
    // it asks for are made here afterwards.
    const qenodvr::GridDecision decision =
        qenodvr::DecideGridInput(qenodvr::GridInputOf(event), qenodvr::MouseKeysOf(event), state);
    if (decision.zoom == qenodvr::ZoomAction::kRememberPress) m_ZoomPressTick = state.nowTick;
    // The zoom reads the picture point under the pointer, which the grid
    // learns from this very event: it acts once the grid has seen it.
    if (decision.zoom != qenodvr::ZoomAction::kNone) {
        QMetaObject::invokeMethod(this, [this, action = decision.zoom] { ZoomAfterGridInput(action); },
                                  Qt::QueuedConnection);
    }
    return decision.swallow;
}

// ---- devices ----

bool TFORM_Main::HandleDeviceImage(CDvrDevice* device, int32_t camera) {
    const int dvr = device->index;
    // Both indexes come from the device side and are checked before they reach the tables; false
    // means the picture was not taken.
    if (dvr < 0 || dvr >= MAX_SERVERS || camera < 0 || camera >= TOVIK_MAX_CHANNEL) return false;
    // The enlarged camera's pictures also go to the zoom overview.
    return m_Live.RelayImage(dvr, camera,
                             [this, dvr, camera](const DEVICE_IMAGE& picture) { FeedDigitalZoom(dvr, camera, picture.Image); });
}

void TFORM_Main::HandleDeviceStatusChanged(CDvrDevice* device, const DEVICE_STATUS&, const DEVICE_STATUS& current) {
    // Watches each shown camera's enable flag for a change against latestStatus_, then stores the
    // new status and asks for a pass.
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    const int cameras = cmsmain::BoundedCount((*dvrList_)[dvr].CAM_COUNT);
    for (int c = 0; c < cameras; ++c) {
        const int window = m_Live.WindowOf(dvr, c);
        if (window < 0) continue;
        // Before the first status a camera counts as enabled. The first one can therefore mark it
        // refused, but does not restart a camera that is already running.
        const bool was = !statusKnown_[dvr] || (latestStatus_[dvr].ChannelStatus[c] & CHANNEL_SIGNAL_ENABLEFLAG);
        const bool is = current.ChannelStatus[c] & CHANNEL_SIGNAL_ENABLEFLAG;
        if (!was && is) {
            // Enabled on the DVR: the camera starts again in its window.
            RemoveCameraFromWindow(dvr, c);
            // The window number was read before the removal, so the camera returns to the same
            // place.
            AssignCameraToWindow(dvr, c, CameraAlias(dvr, c), window);
            if (VCL_MonitorWidget) VCL_MonitorWidget->update();
        } else if (was && !is) {
            SetCameraNodeIcon(dvr, c, cmsmain::kTreeImageCameraRefused, cmsmain::kTreeImageCameraRefused);
            UpdateStringGridCH(window, 1);
        }
    }
    // Stored only after the loop, which still needs the previous flags.
    latestStatus_[dvr] = current;
    statusKnown_[dvr] = true;
    // A DVR may tell its camera count only with its first status: windows
    // still waiting for its cameras start now.
    m_Live.RestoreDeviceWindows(dvr);
    PostSelf(cmsmain::WM_CMS_DEVICE_STATUS, dvr);
}

void TFORM_Main::HandleDeviceStatus(int dvr) {
    if (dvr < 0 || static_cast<std::size_t>(dvr) >= m_DvrDevices.size()) return;
    const DVR_CONFIG& slot = (*dvrList_)[dvr];
    // A count beyond the channel tables ends the pass before anything is marked as handled.
    if (slot.CAM_COUNT > TOVIK_MAX_CHANNEL) return;
    // The pass works on copies and marks the status handled first: a box
    // the logging opens may run further passes of this DVR meanwhile.
    const DEVICE_STATUS latest = latestStatus_[dvr];
    // Two baselines are kept: handled decides what is logged, shown decides what is drawn.
    // ShowStatusAnew can so force a redraw without repeating log entries.
    const DEVICE_STATUS handled = handledStatus_[dvr];
    const DEVICE_STATUS shown = shownStatus_[dvr];
    handledStatus_[dvr] = latest;
    shownStatus_[dvr] = latest;
    LogDeviceStatus(dvr, latest, handled);
    // Read after the logging, so the drawing gets the motion flags as they stand by then.
    std::array<int32_t, TOVIK_MAX_CHANNEL> marks{};
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) marks[c] = slot.MOTION_ALARM[c];
    m_Live.ShowDeviceStatus(dvr, latest, shown, slot.CAM_COUNT, marks);
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_Main::HandlePictureSize(CDvrDevice* device, int32_t camera, int32_t* width, int32_t* height) {
    const int window = m_Live.WindowOf(device->index, camera);
    // A camera in no window leaves width and height untouched.
    if (window >= 0) qenodvr::ChannelPictureSize(VCL_MonitorWidget, window, width, height);
}

bool TFORM_Main::HandleChannelQuery(CDvrDevice* device, int32_t camera, bool* shown,
                                    CAMERA_RESOLUTION* resolution) {
    return m_Live.HandleChannelQuery(device->index, camera, shown, resolution);
}

void TFORM_Main::HandleDeviceStatusInfo(CDvrDevice* device, int32_t code, int32_t) {
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    struct Row {
        int32_t code;
        int subKind;
        int detail;
    };
    // Turns a stream message into the sub-kind and detail of its log entry: a closed link is
    // logged as 3 and 9.
    static constexpr Row kRows[] = {
        {RMMSG_I_DATALINK_ERROR_RETRY, 3, 14}, {RMMSG_I_DATALINK_CLOSED, 3, 9}, {RMMSG_I_HELLO_SUCCEEDED, 1, 1},
        {RMMSG_I_DATALINK_START, 1, 3},        {RMMSG_I_DATALINK_SUCCEEDED, 2, 0},
    };
    // Codes missing from the table write no entry, but still refresh the connection row at the
    // end.
    for (const Row& row : kRows) {
        if (row.code == code) LogEvent(qenodvr::kLogStation, 1, row.subKind, row.detail, 1, dvr, -1, 0, 1);
    }
    if (code == RMMSG_I_DATALINK_SUCCEEDED) {
        const DVR_CONFIG& slot = (*dvrList_)[dvr];
        // A disabled DVR gets neither camera nodes nor a new icon.
        if (slot.ENABLED != 0) {
            FillCameraNodes(dvr);
            // If the device reports 16 cameras and 8 are stored, the mismatch icon is used, and
            // UpdateTreeHint then sets the hint as well.
            const bool mismatch = device->DeviceCameraCount() != cmsmain::BoundedCount(slot.CAM_COUNT);
            const int image = mismatch ? cmsmain::kTreeImageCountMismatch : cmsmain::kTreeImageConnected;
            SetDvrNodeIcon(dvr, image, image);
        }
        // Reads the icons, so it has to follow their change.
        UpdateTreeHint();
        // A device that connects, the first time or again, starts the
        // cameras of the windows that wait for it.
        m_Live.RestoreDeviceWindows(dvr);
    }
    UpdateConnectStatusRow(dvr);
}

void TFORM_Main::HandleDeviceConnectState(CDvrDevice* device, int32_t code, int32_t param) {
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    const std::string name = GetDvrName(dvr);
    // A connection row: its text is the first of the event's texts.
    const auto log = [&](int detail, const char* textId) {
        LogEvent(qenodvr::kLogStation, 1, 3, detail, 1, dvr, -1, 0, 1, siLang1(textId));
    };
    if (code == RMMSG_E_CHANNEL_PLAY) {
        QTreeWidgetItem* dvrNode = GetDvrNode(dvr);
        // For this message param is the camera, used as the child's position; a tree without that
        // node is left alone.
        if (dvrNode && param >= 0 && param < dvrNode->childCount()) {
            cmsmain::SetNodeImages(dvrNode->child(param), cmsmain::kTreeImageCameraRefused,
                                   cmsmain::kTreeImageCameraRefused);
        }
    }
    if (code == RMMSG_E_DATALINK_SERVER_DISABLE) log(1, "IDS_12");
    if (code == RMMSG_E_DATALINK_RESOURCE_LIMIT) log(4, "IDS_13");
    // A param above 0 reports a further retry and its number. Only the final 0 below can also send
    // a notice. The DVR is shown counted from 1.
    if (code == RMMSG_E_HELLO_COMMAND && param > 0) AddConnectLogRow(siLang1.Format("IDS_147", {dvr + 1, name, param}));
    if (code == RMMSG_E_HELLO_COMMAND && param == 0) {
        AddConnectLogRow(siLang1.Format("IDS_148", {dvr + 1, name}));
        const CMS_GSM_DATA& gsm = configSet_.GSM_DATA;
        // The notice needs both the GSM switch and its system warning option.
        if (gsm.ENABLE && gsm.SYS_WARN) {
            PostSelf(cmsmain::WM_CMS_ALARM_NOTICE, 0,
                     platform::MakePayload<SMS_MSG>(SMS_MSG{qenodvr::NoticeText(profileName_, name, "Retry Stop"),
                                                            qenodvr::kNoticeSystemWarning, dvr, 0}));
        }
    }
    if (code == RMMSG_E_VERSION_MISMATCH) log(8, "IDS_15");
    if (code == RMMSG_E_DATALINK_UNEXPECTED_CLOSE) {
        // Both ways of losing the connection log detail 10 and sound the same alarm; they differ
        // in their text.
        log(10, "IDS_16");
        PlayAlarmSound(qenodvr::AlarmSoundKind::kDisconnect);
        return;
    }
    if (code == RMMSG_E_JPEG_MODE) log(3, "IDS_17");
    if (code == RMMSG_E_DATALINK_CONNECTION) {
        // The current placement is saved as the last view before the loss is logged.
        SaveMonitorViews(LastViewName());
        log(10, "IDS_18");
        PlayAlarmSound(qenodvr::AlarmSoundKind::kDisconnect);
    }
}

void TFORM_Main::HandleDevicesStarted(CDvrDevice*) {
    // All rows are refreshed, not only that of the device passed in.
    for (std::size_t d = 0; d < m_DvrDevices.size(); ++d) UpdateConnectStatusRow(static_cast<int>(d));
}

void TFORM_Main::HandleDeviceStopped(CDvrDevice* device, uint32_t) {
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    // The windows are dealt with while the DVR's camera nodes still exist.
    m_Live.DeviceStopped(dvr);
    ClearCameraNodes(dvr);
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_Main::PostStartView() {
    // A DVR that is slow, silent or down must not hold the others' cameras
    // back: the view goes up at once, and the windows of a DVR that is not
    // connected yet wait for it.
    if (m_StartViewPending) PostSelf(cmsmain::WM_CMS_RESELECT_VIEW, 0);
}

// ---- restore after minimize ----

void TFORM_Main::MinimizeWindow() {
    // The request has three stages: 1 means asked for, 2 means minimized with the view saved, 0
    // means nothing to do. MinimiseRestore moves it on from here.
    m_MinimizeRequest = 1;
    showMinimized();
}

void TFORM_Main::MinimiseRestore() {
    if (m_MinimizeRequest == 1) {
        // The window system may take a while; the request stays at 1 until the window really is
        // minimized.
        if (!isMinimized()) return;
        // Has to come before StopAll1Click, which empties the windows this view records.
        SaveMonitorViews(siLang1("IDS_20"));
        StopAll1Click();
        // The windows come back from "[Last]" at the restore.
        lastViewHeld_ = true;
        m_MinimizeRequest = 2;
        return;
    }
    if (m_MinimizeRequest != 2 || isMinimized()) return;
    // Reset before the view is applied, so the restore happens once for each minimize.
    m_MinimizeRequest = 0;
    if (COMBOBOX_QuickSelect->count() == 0) return;
    COMBOBOX_QuickSelect->setCurrentIndex(0);
    // Called directly, because setting the index in code does not emit the signal that a user's
    // choice would.
    ApplyQuickSelect(true);
}

void TFORM_Main::FormActivate() {
    // Back over the whole display, wherever the window system put it.
    if (!isMinimized()) FormResize();
}
