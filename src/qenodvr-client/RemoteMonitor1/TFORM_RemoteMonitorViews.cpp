// The monitor window's views as the main window applies and captures them,
// its camera and tree menus, and its toolbar commands.
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

#include <QAction>
#include <QLabel>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "controls/Dialogs.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"

namespace {

// The menu owns the action it returns, so callers keep the pointer without deleting it. The object
// name lets the action be found by name through Qt's object tree.
QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

}  // namespace

// Each menu is a child of the window and is destroyed with it. The window is also the context
// object of each connection, so no handler can run after it is gone.
void TFORM_RemoteMonitor::BuildMenus() {
    POPUPMENU_Camera = new QMenu(this);
    POPUPMENU_Camera->setObjectName("POPUPMENU_Camera");
    Camera = AddItem(POPUPMENU_Camera, "Camera", "Camera");
    POPUPMENU_Camera->addSeparator();
    Enable = AddItem(POPUPMENU_Camera, "Enable", "Enable");
    Enable->setCheckable(true);
    Disable = AddItem(POPUPMENU_Camera, "Disable", "Disable");
    Disable->setCheckable(true);
    Event2Zoom = AddItem(POPUPMENU_Camera, "Event2Zoom", "Event To Zoom");
    Event2Zoom->setVisible(false);
    StopAll1 = AddItem(POPUPMENU_Camera, "StopAll1", "Stop All");
    connect(Disable, &QAction::triggered, this, [this] { DisableClick(); });
    connect(StopAll1, &QAction::triggered, this, [this] { StopAll1Click(); });

    POPUPMENU_Refresh = new QMenu(this);
    POPUPMENU_Refresh->setObjectName("POPUPMENU_Refresh");
    MENUITEM_AddAll = AddItem(POPUPMENU_Refresh, "MENUITEM_AddAll", "Add all");
    VoiceCall = AddItem(POPUPMENU_Refresh, "VoiceCall", "Two way audio");
    Refresh1 = AddItem(POPUPMENU_Refresh, "Refresh1", "Refresh Connecting");
    StopAll2 = AddItem(POPUPMENU_Refresh, "StopAll2", "Stop All");
    // aboutToShow is emitted before the menu appears, so the handler can set which items are
    // visible for the node now current in the tree.
    connect(POPUPMENU_Refresh, &QMenu::aboutToShow, this, [this] { POPUPMENU_RefreshPopup(); });
    connect(MENUITEM_AddAll, &QAction::triggered, this, [this] { MENUITEM_AddAllClick(); });
    connect(StopAll2, &QAction::triggered, this, [this] { StopAll1Click(); });
    // "Refresh Connecting" is the main window's; the window has no handler
    // of its own.
    connect(Refresh1, &QAction::triggered, this, [this] {
        if (refreshConnecting_) refreshConnecting_();
    });

    POPUPMENU_Sequence = new QMenu(this);
    POPUPMENU_Sequence->setObjectName("POPUPMENU_Sequence");
    for (const char* item : {"1", "4", "16", "Setup"}) POPUPMENU_Sequence->addAction(item);
    POPUPMENU_PtzControl = new QMenu(this);
    POPUPMENU_PtzControl->setObjectName("POPUPMENU_PtzControl");
    POPUPMENU_DigitalZoom = new QMenu(this);
    POPUPMENU_DigitalZoom->setObjectName("POPUPMENU_DigitalZoom");
}

// ---- the camera menu and the tree menu ----

void TFORM_RemoteMonitor::DisableClick() { m_Live.DisableWindow(m_PopupWindow); }

// Fits the tree menu to the current node and remembers that node's DVR in m_MenuDvr, which
// MENUITEM_AddAllClick reads later. With no current node, m_MenuDvr keeps its old value, but "Add
// all" is hidden so the menu cannot act on it.
void TFORM_RemoteMonitor::POPUPMENU_RefreshPopup() {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    // The count rises before any early return, so each opening outdates the answers still on their
    // way. If the menu opens as query 5 and again as 6, the answer to 5 finds 5 != 6 and leaves
    // the item alone.
    ++menuQuery_;
    VoiceCall->setVisible(false);
    if (!node) {
        MENUITEM_AddAll->setVisible(false);
        return;
    }
    m_MenuNode = node;
    m_MenuDvr = qenodvr::NodeDvr(node);
    // "Add all" is offered on a node that is not a camera, and only while that DVR's stream is
    // ready.
    MENUITEM_AddAll->setVisible(!qenodvr::IsCameraNode(node) &&
                                m_Live.StreamStateOf(m_MenuDvr) == STREAM_STATE_READY);
    // The DVR is asked for its API version without the window waiting: the
    // item shows once the answer comes, if the menu is still that one.
    if (!m_Live.Device(m_MenuDvr)) return;
    const uint64_t query = menuQuery_;
    // A query function supplied through services_ takes precedence; the library's own query is the
    // fallback when none is set.
    qenodvr::ApiVersionQuery ask = services_.queryApiVersion;
    if (!ask) {
        ask = [](const qenodvr::DeviceAddress& dvr, std::stop_token stop) {
            return qenodvr::QueryApiVersion(dvr, stop);
        };
    }
    // The job holds its own copies of the query function and the address, so it reads nothing from
    // the window while it runs. Only the second function, which takes the answer, touches the
    // menu.
    deviceQueries_.Run<bool>([ask, address = AddressOf(m_MenuDvr)](
                                 std::stop_token stop) { return qenodvr::OffersTwoWayAudio(ask(address, stop)); },
                             [this, query](bool offered) {
                                 ++versionAnswers_;
                                 // Closing the menu does not change menuQuery_, so the number
                                 // alone would let a late answer through; the visibility test
                                 // covers that case.
                                 if (query == menuQuery_ && POPUPMENU_Refresh->isVisible()) {
                                     VoiceCall->setVisible(offered);
                                 }
                             });
}

void TFORM_RemoteMonitor::MENUITEM_AddAllClick() {
    if (SequencerRunning()) {
        cmsmain::ShowMessage(this, siLang1("IDS_71"), siLang1("IDS_192"));
        return;
    }
    // The DVR's node is looked up again by number instead of through m_MenuNode, and nothing is
    // added if the tree no longer has it.
    QTreeWidgetItem* dvrNode = FindDvrNode(m_MenuDvr);
    if (!dvrNode) return;
    std::vector<int> cameras;
    for (int i = 0; i < dvrNode->childCount(); ++i) {
        QTreeWidgetItem* node = dvrNode->child(i);
        // The tree icon serves as the record of what is on screen. With four cameras of which two
        // carry the shown icon, only the other two are passed on.
        if (qenodvr::NodeSelectedImage(node) != qenodvr::kTreeImageCameraShown) {
            cameras.push_back(qenodvr::NodeCamera(node));
        }
    }
    // The callback captures this local copy, so it marks the right DVR's nodes even if another
    // menu opening has changed m_MenuDvr by the time it runs.
    const int dvr = m_MenuDvr;
    m_Live.AddAll(dvr, cameras, [this, dvr](int camera) {
        SetCameraNodeIcon(dvr, camera, qenodvr::kTreeImageCameraShown);
        if (VCL_MonitorWidget) VCL_MonitorWidget->update();
    });
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_RemoteMonitor::StopAll1Click() {
    // The tour must stop before the cameras are removed, because stopping it puts the saved layout
    // back and would otherwise refill the windows just cleared.
    if (SequencerRunning()) IMAGEBTN_SequencerClick();
    RemoveAllCameras();
    InitStatusGrids();
}

// ---- the toolbar ----

void TFORM_RemoteMonitor::IMAGEBTN_SequencerClick() {
    // The button works as a toggle. When it is up, the click only opens the tour menu; when it is
    // down, the click ends the tour and restores the split and cameras saved for it. StopAll1Click
    // and ApplyCurrentView call this for the second effect.
    if (!IMAGEBTN_Sequencer->Down()) {
        // Event-to-zoom is left as soon as the tour menu is asked for, even if the user then picks
        // nothing from it.
        if (m_EventZoom.On()) {
            m_EventZoom.Leave(true);
            IMAGEBTN_MotiontoZoom->SetDown(false);
            IMAGEBTN_MotiontoZoom->Draw();
        }
        POPUPMENU_Sequence->popup(QCursor::pos());
        return;
    }
    IMAGEBTN_Sequencer->FMouseLeave(IMAGEBTN_Sequencer);
    IMAGEBTN_Sequencer->SetDown(false);
    IMAGEBTN_Sequencer->Draw();
    // Mode 0 means no tour: CaptureView stores it as SEQ_MODE, and ApplyCurrentView starts nothing
    // for it.
    m_SequencerMode = 0;
    tours_.Stop();
    SetTimerEnabled(remotemonitor::kTimerSequencer, false, 3000);
    if (VCL_MonitorWidget) VCL_MonitorWidget->setEnabled(true);
    if (VCL_Monitor) VCL_Monitor->ChangeScreenMode(m_SeqSavedSplit);
    ClickSplitButton(m_SeqSavedSplit);
    m_Live.PutBackLayout(m_SeqSavedPositions, m_SeqSavedCodes);
}

// The caption of a preset button is its preset number: a button reading "3" writes 3 into the
// entry and sends preset 3. A sender that is not a push button is ignored.
void TFORM_RemoteMonitor::SPEEDBUTTON_Click(QObject* sender) {
    auto* button = qobject_cast<QPushButton*>(sender);
    if (!button || !ptzWorker_ || m_ZoomDvr < 0 || m_ZoomCamera < 0) return;
    EDIT_Preset->setText(button->text());
    const qenodvr::DeviceAddress address = AddressOf(m_ZoomDvr);
    ptzWorker_->Command({m_ZoomDvr, m_ZoomCamera, address.host, address.port, address.user, address.password},
                        qenodvr::kPtzPreset, button->text().toLong());
}

// ---- the PTZ pad ----

void TFORM_RemoteMonitor::PtzPadPressed(int command) {
    // Pad commands go to the zoomed camera. A negative DVR or camera number means there is none,
    // and the press is dropped.
    if (!ptzWorker_ || m_ZoomDvr < 0 || m_ZoomCamera < 0) return;
    const qenodvr::DeviceAddress address = AddressOf(m_ZoomDvr);
    ptzWorker_->Command({m_ZoomDvr, m_ZoomCamera, address.host, address.port, address.user, address.password}, command,
                        qenodvr::PtzPadSpeed(pad_));
}

void TFORM_RemoteMonitor::SPEEDBUTTON_LeftClick() { PtzPadPressed(qenodvr::kPtzLeft); }
void TFORM_RemoteMonitor::SPEEDBUTTON_RightClick() { PtzPadPressed(qenodvr::kPtzRight); }
void TFORM_RemoteMonitor::SPEEDBUTTON_UpClick() { PtzPadPressed(qenodvr::kPtzUp); }
void TFORM_RemoteMonitor::SPEEDBUTTON_DownClick() { PtzPadPressed(qenodvr::kPtzDown); }
void TFORM_RemoteMonitor::SPEEDBUTTON_FocusInClick() { PtzPadPressed(qenodvr::kPtzFocusNear); }
// This is the counterpart of SPEEDBUTTON_FocusInClick and moves the focus, not the zoom; zooming
// out is SPEEDBUTTON_ZoomoutClick.
void TFORM_RemoteMonitor::SPEEDBUTTON_OutClick() { PtzPadPressed(qenodvr::kPtzFocusFar); }
void TFORM_RemoteMonitor::SPEEDBUTTON_AFClick() { PtzPadPressed(qenodvr::kPtzAutoFocus); }
void TFORM_RemoteMonitor::SPEEDBUTTON_ZoominClick() { PtzPadPressed(qenodvr::kPtzZoomIn); }
void TFORM_RemoteMonitor::SPEEDBUTTON_ZoomoutClick() { PtzPadPressed(qenodvr::kPtzZoomOut); }
void TFORM_RemoteMonitor::SPEEDBUTTON_AutopanStartClick() { PtzPadPressed(qenodvr::kPtzAutoPanStart); }
void TFORM_RemoteMonitor::SPEEDBUTTON_AutopanStopClick() { PtzPadPressed(qenodvr::kPtzAutoPanStop); }

void TFORM_RemoteMonitor::EDIT_PresetChange() {
    const qenodvr::PresetEntryCheck check =
        qenodvr::CheckPresetEntry(EDIT_Preset->text().toStdString(), m_MaxPresetPoint);
    // The flags are tested independently, and clearing comes first so that the over-maximum text
    // remains if both are set.
    if (check.clearMessage) LABEL_Msg->clear();
    if (check.overMaximum) LABEL_Msg->setText(siLang1.q("IDS_156"));
    if (check.emptyEntry) EDIT_Preset->clear();
}

void TFORM_RemoteMonitor::BUTTON_PTZGOClick() {
    // The entry was checked as it was typed; only a text that is no number
    // is refused here, and nothing is sent for it.
    long preset = 0;
    const std::string text = EDIT_Preset->text().toStdString();
    // The text is tested before the camera, so a bad entry is reported even when no camera is
    // zoomed.
    if (!qenodvr::ParseWholeNumber(text, preset)) {
        cmsmain::ShowMessage(this, "\"" + text + "\" is not a whole number", siLang1("IDS_192"));
        return;
    }
    if (!ptzWorker_ || m_ZoomDvr < 0 || m_ZoomCamera < 0) return;
    const qenodvr::DeviceAddress address = AddressOf(m_ZoomDvr);
    ptzWorker_->Command({m_ZoomDvr, m_ZoomCamera, address.host, address.port, address.user, address.password},
                        qenodvr::kPtzPreset, preset);
}

void TFORM_RemoteMonitor::EDIT_PresetKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // Its box may run while the window closes.
    const QPointer<TFORM_RemoteMonitor> self(this);
    BUTTON_PTZGOClick();
    // The guarded pointer turns null once the window is destroyed; without the test, EDIT_Preset
    // would be read from a deleted object.
    if (self) EDIT_Preset->setFocus();
}

void TFORM_RemoteMonitor::IMAGEBTN_SnapShotClick() {
    cmsmain::OwnedDialog<TFORM_SnapShot> snapshot(this);
    snapshot->siLang1.SetLanguage(siLang1.language());
    snapshot->Init(VCL_Monitor.get());
    cmsmain::CurrentDialogs().Exec(*snapshot);
}

void TFORM_RemoteMonitor::IMAGEBTN_SetupClick() {
    // No setup hook is ever installed in a monitor window.
}

// ---- views ----

void TFORM_RemoteMonitor::ApplyView(const POS_SET_DATA& view) {
    // The copy is kept because CaptureView later takes the tour groups and tour split from it.
    m_CurrentView = view;
    ApplyCurrentView();
}

void TFORM_RemoteMonitor::ApplyCurrentView() {
    // Running modes end before the cameras are removed, since ending a tour puts its saved cameras
    // back. The new tour or event-to-zoom starts last, over the view's own cameras and split.
    if (SequencerRunning()) IMAGEBTN_SequencerClick();
    if (m_EventZoom.On()) LeaveEventZoomForSplit();
    RemoveAllCameras();
    // A host names the first device with it; an empty one names none.
    m_Live.ApplyView(m_CurrentView, [this](const std::string& host) {
        if (host.empty()) return -1;
        for (std::size_t d = 0; d < m_DvrDevices.size(); ++d) {
            // The cast keeps each return of the lambda an int, as its deduced return type
            // requires; -1 stands for a host that no device has.
            if (m_DvrDevices[d]->host == host) return static_cast<int>(d);
        }
        return -1;
    });
    ClickSplitButton(m_CurrentView.SPLIT_MODE);
    // The view's tour or events-to-zoom starts again.
    const int tour = m_CurrentView.SEQ_MODE;
    if (tour == 1 || tour == 4 || tour == 16) RunSequencerItem(tour);
    const int zoom = m_CurrentView.ZOOM_MODE;
    if (zoom == 1 || zoom == 4 || zoom == 8 || zoom == qenodvr::EventZoom::kAutoWindows) EnterEventZoom(zoom);
}

void TFORM_RemoteMonitor::CaptureView(POS_SET_DATA& view) {
    view.SEQ_MODE = m_SequencerMode;
    view.ZOOM_MODE = m_EventZoom.On() ? m_EventZoom.Windows() : 0;
    // While a tour or event-to-zoom runs, each window records the camera it
    // showed before.
    qenodvr::CLiveGrid::Table saved{};
    const qenodvr::CLiveGrid::Table* codes = nullptr;
    // A running tour is considered first, so its saved codes win over those of event-to-zoom. When
    // neither runs, codes stays null and no replacement cameras are passed.
    if (SequencerRunning()) {
        codes = &m_SeqSavedCodes;
    } else if (m_EventZoom.On()) {
        for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
            const int dvr = m_EventZoom.SavedDvr(w);
            const int camera = m_EventZoom.SavedCamera(w);
            // Zero marks an empty window. DVR 0 with camera 0 is a valid pair and gets a code,
            // while DVR 2 with camera -1 gives 0.
            saved[w] = dvr >= 0 && camera >= 0 ? qenodvr::CameraCode(dvr, camera) : 0;
        }
        codes = &saved;
    }
    m_Live.CaptureView(view, [this](int dvr) { return HostOf(dvr); }, codes);
    // The tour groups and tour split are carried over from the last applied view, not read from
    // what is on screen.
    for (std::size_t g = 0; g < view.SEQUENCER_GROUP.size(); ++g) view.SEQUENCER_GROUP[g] = m_CurrentView.SEQUENCER_GROUP[g];
    view.SEQ_SPLIT = m_CurrentView.SEQ_SPLIT;
}
