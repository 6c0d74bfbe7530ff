// The monitor window's split layouts and camera placement: the split
// buttons and keys, assignment on the window's own tables, the device tree,
// the preview, drags and drops, the enlarged window and full screen, and the
// devices' questions and stops.
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/LiveVideoGrid.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "qenodvr-client/libqenodvr/WindowKeys.h"

namespace {

// The split buttons of PANEL_BUTTON in button order: member, name, split
// code, window count.
struct SplitButtonSpec {
    // A pointer to member keeps the table constant and shared by all windows of this class, while
    // this->*member reaches the button of one particular window.
    TImageBtn* TFORM_RemoteMonitor::*member;
    const char* name;
    int code;
    int windows;
};
// Row order matters as well as content: SplitButton searches by code, but FormKeyDown indexes the
// rows by command.button - 1. The codes cannot serve as indexes because they jump from 7 to 10, so
// code 10 sits in row 7 counted from 0.
constexpr SplitButtonSpec kSplitButtons[] = {
    {&TFORM_RemoteMonitor::IMAGEBTN_Split4, "IMAGEBTN_Split4", 1, 4},
    {&TFORM_RemoteMonitor::IMAGEBTN_2, "IMAGEBTN_2", 2, 6},
    {&TFORM_RemoteMonitor::IMAGEBTN_3, "IMAGEBTN_3", 3, 8},
    {&TFORM_RemoteMonitor::IMAGEBTN_4, "IMAGEBTN_4", 4, 9},
    {&TFORM_RemoteMonitor::IMAGEBTN_5, "IMAGEBTN_5", 5, 10},
    {&TFORM_RemoteMonitor::IMAGEBTN_6, "IMAGEBTN_6", 6, 13},
    {&TFORM_RemoteMonitor::IMAGEBTN_Split16, "IMAGEBTN_Split16", 7, 16},
    {&TFORM_RemoteMonitor::IMAGEBTN_Split25, "IMAGEBTN_Split25", 10, 25},
    {&TFORM_RemoteMonitor::IMAGEBTN_Split36, "IMAGEBTN_Split36", 11, 36},
    {&TFORM_RemoteMonitor::IMAGEBTN_Split64, "IMAGEBTN_Split64", 12, 64},
};

// Runs the button's mouse-leave handling before raising it, then draws it, since callers in this
// file pair each SetDown with a Draw. A null button is ignored, so callers need no check of their
// own.
void ReleaseButton(TImageBtn* button) {
    if (!button) return;
    button->FMouseLeave(button);
    button->SetDown(false);
    button->Draw();
}

}  // namespace

// PANEL_BUTTON and TREEVIEW_Server must exist before this runs. The Minimize and Playback buttons
// get no click handler here; BuildStatusControls sets theirs through the same members, so it has
// to run after this method.
void TFORM_RemoteMonitor::BuildLiveControls() {
    // The object name is more than a label: IMAGEBTN_Split4Click finds the toolbar's buttons by
    // the prefix "IMAGEBTN", so a button added under another prefix would stay down when a split
    // is chosen.
    auto add = [this](const char* name, const char* skin, const char* hint) {
        auto* button = new TImageBtn(PANEL_BUTTON);
        button->setObjectName(name);
        controls::LoadButtonSkin(*button, skin);
        button->setToolTip(hint);
        return button;
    };
    for (const SplitButtonSpec& spec : kSplitButtons) {
        // The skin name is built from the window count, for example "main/split_16" for code 7.
        // The temporary string lives until the call to add has returned, which is as long as the
        // pointer from c_str is used.
        TImageBtn* button = add(spec.name, ("main/split_" + std::to_string(spec.windows)).c_str(), "");
        button->setToolTip(QString("%1 splits").arg(spec.windows));
        // All the split buttons share one click handler, and the Tag is how it learns which split
        // was pressed.
        button->Tag = spec.code;
        button->OnClick = [this](QObject* sender) { IMAGEBTN_Split4Click(sender); };
        this->*spec.member = button;
    }
    IMAGEBTN_Full = add("IMAGEBTN_Full", "main/toolbar_fullscreen", "Fullscreen");
    IMAGEBTN_Full->OnClick = [this](QObject*) { IMAGEBTN_FullClick(); };
    IMAGEBTN_Sequencer = add("IMAGEBTN_Sequencer", "main/toolbar_sequencer", "Sequencer Mode");
    IMAGEBTN_Sequencer->OnClick = [this](QObject*) { IMAGEBTN_SequencerClick(); };
    IMAGEBTN_SnapShot = add("IMAGEBTN_SnapShot", "main/toolbar_snapshot", "Snapshot");
    IMAGEBTN_SnapShot->OnClick = [this](QObject*) { IMAGEBTN_SnapShotClick(); };
    IMAGEBTN_MotiontoZoom = add("IMAGEBTN_MotiontoZoom", "main/toolbar_events_to_zoom", "Events To Zoom");
    IMAGEBTN_Minimize = add("IMAGEBTN_Minimize", "main/toolbar_minimize", "Minimization");
    IMAGEBTN_Playback = add("IMAGEBTN_Playback", "main/toolbar_playback", "Playback");
    IMAGEBTN_Setup = add("IMAGEBTN_Setup", "main/toolbar_setup", "Setup");
    IMAGEBTN_Setup->OnClick = [this](QObject*) { IMAGEBTN_SetupClick(); };
    IMAGEBTN_Close = add("IMAGEBTN_Close", "main/toolbar_quit", "Quit");
    IMAGEBTN_Close->OnClick = [this](QObject*) { close(); };
    // The design shows the events-to-zoom button only once the main window
    // has handed the window over.
    IMAGEBTN_MotiontoZoom->hide();

    TREEVIEW_Server->OnMouseDown = [this](QTreeWidgetItem* node) { TREEVIEW_ServerMouseDown(node); };
    TREEVIEW_Server->OnStartDrag = [this] { TREEVIEW_ServerStartDrag(); };
    TREEVIEW_Server->OnMouseUp = [this](Qt::MouseButton button, const QPoint& at) {
        TREEVIEW_ServerMouseUp(button, at);
    };
    // The clicked item and column are dropped from the signal because the handler works from the
    // tree's current item. That also lets VCL_MonitorSelectChannel call the same handler without a
    // click.
    connect(TREEVIEW_Server, &QTreeWidget::itemClicked, this, [this] { TREEVIEW_ServerClick(); });
}

// ---- split layouts ----

int TFORM_RemoteMonitor::SplitWindowCount(int code) { return qenodvr::SplitWindowCount(code); }

int TFORM_RemoteMonitor::ChangeSplit(int code) { return m_Live.SetSplitMode(code) ? 1 : 0; }

// Gives null for a code that has no row, such as 8 or 9, so callers have to test the result.
TImageBtn* TFORM_RemoteMonitor::SplitButton(int code) const {
    for (const SplitButtonSpec& spec : kSplitButtons) {
        if (spec.code == code) return this->*spec.member;
    }
    return nullptr;
}

// The order counts: the sequencer and the event zoom are ended first so that neither goes on under
// the new layout, then the buttons are raised, the split is changed, the pressed button goes down
// and cameras are requested for the new number of windows.
void TFORM_RemoteMonitor::IMAGEBTN_Split4Click(QObject* sender) {
    auto* pressed = qobject_cast<TImageBtn*>(sender);
    // The handler needs the button itself for its Tag, so a sender of another type, or null, ends
    // the call before anything has changed.
    if (!pressed) return;
    if (SequencerRunning()) IMAGEBTN_SequencerClick();
    if (m_EventZoom.On()) LeaveEventZoomForSplit();
    const int code = pressed->Tag;
    // This raises the other toolbar buttons too, not just the splits, which is why the pressed
    // button is set down only after the loop.
    for (TImageBtn* button : PANEL_BUTTON->findChildren<TImageBtn*>()) {
        if (button->objectName().startsWith("IMAGEBTN")) ReleaseButton(button);
    }
    ChangeSplit(code);
    pressed->SetDown(true);
    pressed->Draw();
    RequestWindowCameras(SplitWindowCount(code));
}

// Goes through the real click handler, so a split chosen in code has the same side effects as one
// chosen by the operator. A code without a button does nothing.
void TFORM_RemoteMonitor::ClickSplitButton(int code) {
    if (TImageBtn* button = SplitButton(code)) IMAGEBTN_Split4Click(button);
}

// The timer is switched off before the event zoom is left, so no further tick is due for a mode
// that is ending. The caller then sets the split the operator asked for.
void TFORM_RemoteMonitor::LeaveEventZoomForSplit() {
    ReleaseButton(IMAGEBTN_MotiontoZoom);
    SetTimerEnabled(remotemonitor::kTimerMotion2Zoom, false, 1000);
    m_EventZoom.Leave(false);
}

// Commands are looked up by the key's unshifted character, because with Shift held the typed
// character differs from the one on the key. Keys without Shift are left alone.
void TFORM_RemoteMonitor::FormKeyDown(int, Qt::KeyboardModifiers shift, char32_t unshifted) {
    if (!(shift & Qt::ShiftModifier)) return;
    const qenodvr::ShiftKeyCommand command = qenodvr::ShiftKeyCommandFor(unshifted);
    if (command.kind == qenodvr::ShiftKeyCommand::kSequencer) {
        IMAGEBTN_SequencerClick();
    } else if (command.kind == qenodvr::ShiftKeyCommand::kSplit) {
        // command.button counts from 1 and the table from 0: button 7 takes row 6,
        // IMAGEBTN_Split16. The index is not checked here, so ShiftKeyCommandFor must not name
        // more buttons than the table has rows.
        IMAGEBTN_Split4Click(this->*kSplitButtons[command.button - 1].member);
    }
}

// ---- placement ----

void TFORM_RemoteMonitor::AssignCamera(int dvr, int camera, int window) {
    // Indexes beyond the tables are a caller's fault; a camera beyond the
    // stream's count or a window outside the grid is not.
    const bool inTables = dvr >= 0 && dvr < MAX_SERVERS && camera >= -1 && camera < TOVIK_MAX_CHANNEL;
    // MONITOR_CHECK is reached only when an index lies outside the tables, and a false result ends
    // the call. Camera -1 counts as inside, and the window is passed on unchecked.
    if (!inTables && !MONITOR_CHECK(0)) return;
    m_Live.AssignCamera(dvr, camera, window);
}

int TFORM_RemoteMonitor::RemoveCamera(int dvr, int camera) { return m_Live.RemoveCameraFromWindow(dvr, camera); }

void TFORM_RemoteMonitor::RemoveAllCameras() { m_Live.ClearAllWindows(); }

void TFORM_RemoteMonitor::ReleaseDisplacedCameras(int code) { m_Live.ReleaseDisplacedCameras(code); }

void TFORM_RemoteMonitor::RequestWindowCameras(int count) { m_Live.RequestWindowCameras(count); }

void TFORM_RemoteMonitor::CameraShown(int dvr, int camera) { SetCameraNodeIcon(dvr, camera, qenodvr::kTreeImageCameraShown); }

void TFORM_RemoteMonitor::CameraHidden(int dvr, int camera) {
    QTreeWidgetItem* node = qenodvr::FindCameraNode(TREEVIEW_Server, dvr, camera);
    // A camera refused by its DVR keeps that mark when it leaves its window; the hidden icon would
    // cover it up. Testing the selected image is enough, because SetCameraNodeIcon writes the same
    // image to both states.
    if (!node || qenodvr::NodeSelectedImage(node) == qenodvr::kTreeImageCameraRefused) return;
    qenodvr::SetNodeImages(node, qenodvr::kTreeImageCameraHidden, qenodvr::kTreeImageCameraHiddenSelected);
}

void TFORM_RemoteMonitor::ChannelRowChanged(int window, bool select) { UpdateStringGridCH(window, select); }

// The message carries just the device index, so the status itself has to be in m_LatestStatus
// before this is called, as HandleDeviceStatusChanged does.
void TFORM_RemoteMonitor::PostDeviceStatus(int dvr) {
    messages_.Post(remotemonitor::WM_CMS_DEVICE_STATUS, 0, dvr);
}

void TFORM_RemoteMonitor::EventZoomCameraImage(int dvr, int camera, int image) { SetCameraNodeIcon(dvr, camera, image); }

void TFORM_RemoteMonitor::EventZoomSplit(int code) { ClickSplitButton(code); }

// ---- the device tree ----

QTreeWidgetItem* TFORM_RemoteMonitor::FindDvrNode(int dvr) const { return qenodvr::FindDvrNode(TREEVIEW_Server, dvr); }

void TFORM_RemoteMonitor::SetDvrNodeIcon(int dvr, int image, int selected) {
    if (QTreeWidgetItem* node = FindDvrNode(dvr)) qenodvr::SetNodeImages(node, image, selected);
}

// Uses one image for the selected and the unselected state, unlike CameraHidden, which sets a
// pair. A camera without a node in the tree is skipped.
void TFORM_RemoteMonitor::SetCameraNodeIcon(int dvr, int camera, int index) {
    if (QTreeWidgetItem* node = qenodvr::FindCameraNode(TREEVIEW_Server, dvr, camera)) {
        qenodvr::SetNodeImages(node, index, index);
    }
}

void TFORM_RemoteMonitor::ClearCameraNodes(int dvr) {
    QTreeWidgetItem* dvrNode = FindDvrNode(dvr);
    if (!dvrNode) return;
    // The remembered menu node may be one of the children about to go, and the pointer would then
    // dangle. FillCameraNodes takes the same step before it rebuilds the list.
    if (m_MenuNode && m_MenuNode->parent() == dvrNode) m_MenuNode = nullptr;
    qenodvr::ClearCameraNodes(dvrNode);
}

void TFORM_RemoteMonitor::FillCameraNodes(int dvr) {
    QTreeWidgetItem* dvrNode = FindDvrNode(dvr);
    CDvrDevice* device = m_Live.Device(dvr);
    if (!dvrNode || !device) return;
    if (m_MenuNode && m_MenuNode->parent() == dvrNode) m_MenuNode = nullptr;
    // The stream's camera count, bounded to the tables; names beyond the
    // device's list are empty.
    std::vector<std::string> names;
    // One name is added for each camera up to the count, so a camera's place in the list is its
    // index. The callback below relies on this when it reads m_ViewCH[dvr][c] to tell whether the
    // camera is shown.
    for (int c = 0; c < m_Live.CameraCount(dvr); ++c) names.push_back(device->GetCameraAlias(c));
    qenodvr::FillCameraNodes(dvrNode, dvr, names, [this, dvr](int c) { return m_ViewCH[dvr][c] > 0; });
}

void TFORM_RemoteMonitor::TREEVIEW_ServerMouseDown(QTreeWidgetItem* node) {
    if (node) TREEVIEW_Server->setCurrentItem(node);
}

void TFORM_RemoteMonitor::TREEVIEW_ServerMouseUp(Qt::MouseButton button, const QPoint& global) {
    if (button != Qt::RightButton) return;
    // itemAt expects viewport coordinates while the event brings global ones. Without the mapping,
    // the row found would depend on where the window stands on the screen.
    QTreeWidgetItem* node = TREEVIEW_Server->itemAt(TREEVIEW_Server->viewport()->mapFromGlobal(global));
    TREEVIEW_Server->setCurrentItem(node);
    // A click on empty space clears the current item but leaves m_MenuNode at its earlier value,
    // and the menu opens in either case.
    if (node) m_MenuNode = node;
    POPUPMENU_Refresh->popup(global);
}

// The drag's camera travels in m_PreviewDvr and m_PreviewCamera, which VCL_MonitorDragDrop reads
// at the end. Dragging a node that is not a camera sets -1, and the drop then does nothing.
void TFORM_RemoteMonitor::TREEVIEW_ServerStartDrag() {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    if (!node) return;
    if (qenodvr::IsCameraNode(node)) {
        SelectPreviewCamera(qenodvr::NodeDvr(node), qenodvr::NodeCamera(node));
    } else {
        m_PreviewCamera = -1;
    }
}

void TFORM_RemoteMonitor::TREEVIEW_ServerClick() {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    if (TREEVIEW_Server->topLevelItemCount() == 0 || !node) return;
    if (!qenodvr::IsCameraNode(node)) {
        m_PreviewCamera = -1;
        TFRAME_DvrSnapshot1->Pause();
        return;
    }
    TFRAME_DvrSnapshot1->Start();
    const int dvr = qenodvr::NodeDvr(node);
    const int camera = qenodvr::NodeCamera(node);
    SelectPreviewCamera(dvr, camera);
    const int window = m_Live.WindowOf(dvr, camera);
    if (window < 0) return;
    // A camera can have a window that the present layout does not show. The view and the channel
    // grid are moved only if one of the positions holds that window.
    for (int p = 0; p < qenodvr::kPositions; ++p) {
        if (m_Live.PosCH(p) != window) continue;
        if (VCL_Monitor) VCL_Monitor->PosSelectCH(window);
        STRINGGRID_CH->setCurrentCell(window, 0);
        return;
    }
}

void TFORM_RemoteMonitor::SelectPreviewCamera(int dvr, int camera) {
    const int ServerNo = dvr;
    // A negative index is ordinary input and is dropped quietly, while one beyond the device list
    // goes through MONITOR_CHECK. In both cases the earlier preview stays as it was.
    if (ServerNo < 0 || !MONITOR_CHECK(ServerNo < (int)m_DvrDevices.size())) return;
    m_PreviewDvr = dvr;
    m_PreviewCamera = camera;
    const qenodvr::DeviceAddress address = AddressOf(dvr);
    TFRAME_DvrSnapshot1->SetServer(address.host, static_cast<int>(address.port), address.user, address.password);
    TFRAME_DvrSnapshot1->SetChannel(camera);
}

// Returns an address with empty fields when there is no such device, so callers can pass it on
// without a null test.
qenodvr::DeviceAddress TFORM_RemoteMonitor::AddressOf(int dvr) const {
    const CDvrDevice* device = m_Live.Device(dvr);
    if (!device) return {};
    return {device->host, device->port, device->user, device->password};
}

std::string TFORM_RemoteMonitor::HostOf(int dvr) const {
    const CDvrDevice* device = m_Live.Device(dvr);
    return device ? device->host : std::string();
}

// ---- the view's events ----

bool TFORM_RemoteMonitor::VCL_MonitorDragOver(QObject* source) {
    qenodvr::CameraDragState state;
    state.treeSelection = TREEVIEW_Server->currentItem() != nullptr;
    state.exclusive = m_ExclusiveMode != 0;
    state.eventList = STRINGGRID_MonitorEvent;
    state.tree = TREEVIEW_Server;
    // When a camera is dragged, m_PreviewDvr was set as the drag began, so this asks about the DVR
    // of the dragged camera and not of whatever lies under the mouse.
    state.selectedDvrReady = m_Live.StreamStateOf(m_PreviewDvr) == STREAM_STATE_READY;
    return qenodvr::AcceptsCameraDrag(source, state);
}

void TFORM_RemoteMonitor::VCL_MonitorDragDrop() {
    if (m_ExclusiveMode != 0 || m_EventZoom.On() || m_PreviewCamera == -1 || !VCL_Monitor) return;
    long pos = -1;
    long window = -1;
    // The target is the window under the mouse at the moment of the drop. Both values start at -1,
    // so if the view fills in nothing the range test below ends the drop.
    VCL_Monitor->GetMousePosCH(&pos, &window);
    if (m_Live.StreamStateOf(m_PreviewDvr) != STREAM_STATE_READY) {
        // After the drop: its data lives only while the view handles it.
        cmsmain::PostMessage(this, siLang1("IDS_19"), siLang1("IDS_192"));
        return;
    }
    if (window < 0 || window >= TOVIK_MAX_CHANNEL) return;
    // With a current tree item the drop places the camera. With none it is a removal: if camera 2
    // is dropped on a window that holds camera 5, both leave their windows.
    if (TREEVIEW_Server->currentItem()) {
        m_Live.DropCamera(m_PreviewDvr, m_PreviewCamera, {}, static_cast<int>(window));
    } else {
        const int32_t code = m_WindowCode[window];
        if (qenodvr::HoldsCamera(code)) RemoveCamera(qenodvr::CodeDvr(code), qenodvr::CodeCamera(code));
        RemoveCamera(m_PreviewDvr, m_PreviewCamera);
    }
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_RemoteMonitor::VCL_MonitorSelectChannel(long ch) {
    if (ch == 99 || !VCL_Monitor) return;
    long pos = -1;
    long window = -1;
    VCL_Monitor->GetMousePosCH(&pos, &window);
    // Picking an empty window clears the tree's selection, so that the tree does not go on
    // pointing to a camera the operator has moved away from.
    if (window < 0 || window >= TOVIK_MAX_CHANNEL || !qenodvr::HoldsCamera(m_WindowCode[window])) {
        TREEVIEW_Server->setCurrentItem(nullptr);
        return;
    }
    STRINGGRID_CH->setCurrentCell(static_cast<int>(ch), 0);
    const int32_t code = m_WindowCode[window];
    if (QTreeWidgetItem* node =
            qenodvr::FindCameraNode(TREEVIEW_Server, qenodvr::CodeDvr(code), qenodvr::CodeCamera(code))) {
        node->parent()->setExpanded(true);
        TREEVIEW_Server->setCurrentItem(node);
        TREEVIEW_Server->setFocus();
    }
    // Setting the current item in code does not emit itemClicked, so the click handler is called
    // directly to bring the preview to the chosen camera.
    TREEVIEW_ServerClick();
    RequestWindowCameras(SplitWindowCount(m_Live.m_SplitMode));
}

// The tests are ordered by mode: a running sequencer swallows the press, full screen is left by
// it, and an enlarged window offers the menu of the current tab page. Only in the plain split view
// does it open the camera menu.
void TFORM_RemoteMonitor::VCL_MonitorMouseDown(long, long ch) {
    if (SequencerRunning()) return;
    if (m_FullScreen) {
        LeaveFullScreen();
        return;
    }
    if (m_ExclusiveMode != 0) {
        if (PageControl1->currentWidget() == TABSHEET_Ptz) POPUPMENU_PtzControl->popup(QCursor::pos());
        if (PageControl1->currentWidget() == TABSHEET_DigitalZoom) POPUPMENU_DigitalZoom->popup(QCursor::pos());
        return;
    }
    if (ch < 0 || ch >= TOVIK_MAX_CHANNEL) return;
    const int32_t code = m_WindowCode[ch];
    if (!qenodvr::HoldsCamera(code)) return;
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    Enable->setChecked(true);
    Disable->setChecked(false);
    Event2Zoom->setVisible(m_EventZoom.Mode() != qenodvr::EventZoom::kOff);
    // Must be set before popup, because POPUPMENU_CameraPopup runs as the menu is about to show
    // and reads this window to tick the motion entries.
    m_PopupWindow = static_cast<int>(ch);
    if (FindDvrNode(dvr)) Camera->setText(QString::fromStdString(m_Live.CameraAlias(dvr, camera)));
    POPUPMENU_Camera->popup(QCursor::pos());
}

void TFORM_RemoteMonitor::VCL_MonitorKeyUp() {
    if (m_FullScreen) LeaveFullScreen();
}

void TFORM_RemoteMonitor::LeaveFullScreen() {
    FormResize();
    ReleaseButton(IMAGEBTN_Full);
}

void TFORM_RemoteMonitor::VCL_MonitorExclusive(long ch, long mode) {
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
    if (mode != 1) {
        // The window is looked up before LeaveExclusive and before the zoom members are reset to
        // -1, since the stretch is cleared afterwards on the window that was enlarged.
        const int zoomWindow = m_Live.WindowOf(m_ZoomDvr, m_ZoomCamera);
        m_Live.LeaveExclusive();
        PANEL_Control->setProperty("Tag", 0);
        PANEL_Control->hide();
        if (zoomWindow >= 0 && VCL_Monitor) VCL_Monitor->SetStretchImage(zoomWindow, 0);
        m_ZoomDvr = m_ZoomCamera = -1;
        return;
    }
    m_Live.EnterExclusive(static_cast<int>(ch));
    // A negative device after EnterExclusive means that no camera was enlarged, so the control
    // panel stays closed and no PTZ query is sent.
    if (m_Live.m_ExclusiveDvr < 0) return;
    m_ZoomDvr = m_Live.m_ExclusiveDvr;
    m_ZoomCamera = m_Live.m_ExclusiveCamera;
    PANEL_Control->setProperty("Tag", 1);
    PANEL_Control->show();
    ShowPtzPanel(m_ZoomDvr, m_ZoomCamera);
    TFRAME_DigitalZoom1->DrawImage(QImage());
}

void TFORM_RemoteMonitor::ShowPtzPanel(int dvr, int camera) {
    // Until the DVR answers, the pad is not offered.
    PANEL_PTZPOS->hide();
    PANEL_PtzNoSupport->show();
    // Without a worker no answer can come, and the "not supported" panel set above simply stays.
    if (!ptzWorker_) return;
    const qenodvr::DeviceAddress address = AddressOf(dvr);
    // The device and camera go along with the query so that PtzStatusAnswered can tell an answer
    // for the present window from a late one.
    ptzWorker_->QueryStatus({dvr, camera, address.host, address.port, address.user, address.password});
}

void TFORM_RemoteMonitor::PtzStatusAnswered(const qenodvr::PtzStatusAnswer& answer) {
    // The operator may have left the window or enlarged another one.
    if (m_ExclusiveMode != 1 || m_ZoomDvr != answer.dvr || m_ZoomCamera != answer.camera) return;
    PANEL_PTZPOS->setVisible(answer.ptz);
    PANEL_PtzNoSupport->setVisible(!answer.ptz);
    if (!answer.ptz) {
        IMAGE_RightTop->update();
        return;
    }
    m_MaxPresetPoint = answer.presets;
    qenodvr::ShowPtzAnswer(pad_, answer.presets, siLang1.q("IDS_21"));
}

void TFORM_RemoteMonitor::IMAGEBTN_FullClick() {
    IMAGEBTN_Full->SetDown(true);
    IMAGEBTN_Full->Draw();
    m_FullScreen = true;
    if (VCL_MonitorWidget) {
        // The view is laid over the whole form and raised above its siblings. Leaving goes through
        // FormResize, which lays the form out again.
        VCL_MonitorWidget->setGeometry(0, 0, width(), height());
        VCL_MonitorWidget->raise();
    }
    const int zoomWindow = m_Live.WindowOf(m_ZoomDvr, m_ZoomCamera);
    if (zoomWindow >= 0 && VCL_Monitor) VCL_Monitor->SetStretchImage(zoomWindow, 0);
}

// ---- devices ----

bool TFORM_RemoteMonitor::HandleChannelQuery(CDvrDevice* device, int32_t camera, bool* shown,
                                             CAMERA_RESOLUTION* resolution) {
    return m_Live.HandleChannelQuery(device->index, camera, shown, resolution);
}

// A camera without a window leaves width and height as the caller passed them.
void TFORM_RemoteMonitor::HandlePictureSize(CDvrDevice* device, int32_t camera, int32_t* width, int32_t* height) {
    const int window = m_Live.WindowOf(device->index, camera);
    if (window >= 0) qenodvr::ChannelPictureSize(VCL_MonitorWidget, window, width, height);
}

void TFORM_RemoteMonitor::HandleDevicesStarted(CDvrDevice*) {
    // The pass over the devices comes from the window's own list, not from the device passed in,
    // so the outcome is the same whichever device reports the start.
    for (std::size_t d = 0; d < m_DvrDevices.size(); ++d) UpdateConnectStatus(static_cast<int>(d));
    InitStatusGrids();
}

void TFORM_RemoteMonitor::HandleDeviceStopped(CDvrDevice* device, uint32_t) {
    // The index is tested because the calls below use it for the per-device tables. The live state
    // is updated first, so the status labels and the tree are refreshed from the stopped state.
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    m_Live.DeviceStopped(dvr);
    UpdateConnectStatus(dvr);
    ClearCameraNodes(dvr);
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

