// The monitor window's operator commands over the device layer's shared
// parts: events-to-zoom and its rules (qenodvr::EventZoom), the camera tours
// of the window's own groups (qenodvr::TourRunner), de-interlacing, the
// output dialog and two-way audio.
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "controls/Dialogs.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/AlarmRules.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"
#include "qenodvr-client/libqenodvr/TFORM_DoControl.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerSetup.h"
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"

namespace seq = qenodvr::sequencer;

namespace {

// Period of the by-rule pass: SyncEventZoom arms the timer with it, so the alarm rules are asked
// for about once a second while that mode is on.
constexpr unsigned kMotion2ZoomTimerMs = 1000;

// The texts go in under the same form name that siLang1 carries, which is how RunSequencerItem
// finds IDS_161. A text added here needs that name and an id of its own.
void RegisterCommandTexts() {
    platform::RegisterTexts("TFORM_RemoteMonitor", {
        {"IDS_161", "Please setup sequencer."},
    });
}

// The menu owns the action it returns, so callers keep a plain pointer and must not delete it. The
// pointer dies with the menu, or when the menu is cleared.
QAction* AddMenuItem(QMenu* menu, const char* name, const char* text, bool checkable = false) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}

}  // namespace

// Call this once, after the other builders: it uses the buttons, menus, the frame and the tab
// control without testing them for null. A second call would connect existing objects such as
// VoiceCall and PageControl1 again, and each click would then run its handler twice.
void TFORM_RemoteMonitor::BuildCommandControls() {
    RegisterCommandTexts();

    // Events-to-zoom: the button's menu, and Lock and Unlock under the
    // camera menu's "Event To Zoom".
    POPUPMENU_Motion2Zoom = new QMenu(this);
    POPUPMENU_Motion2Zoom->setObjectName("POPUPMENU_Motion2Zoom");
    Motion2Zoom_Full = AddMenuItem(POPUPMENU_Motion2Zoom, "Motion2Zoom_Full", "1");
    Motion2Zoom_4Split = AddMenuItem(POPUPMENU_Motion2Zoom, "Motion2Zoom_4Split", "4");
    Motion2Zoom_8Split = AddMenuItem(POPUPMENU_Motion2Zoom, "Motion2Zoom_8Split", "8");
    Motion2Zoom_Auto = AddMenuItem(POPUPMENU_Motion2Zoom, "Motion2Zoom_Auto", "Event To Zoom (Auto)");
    // The argument is the number of windows to use; the Auto item passes a constant of EventZoom
    // in its place. Naming the window as context drops the connections when it is destroyed, so
    // the captured pointer is not used afterwards.
    connect(Motion2Zoom_Full, &QAction::triggered, this, [this] { EnterEventZoom(1); });
    connect(Motion2Zoom_4Split, &QAction::triggered, this, [this] { EnterEventZoom(4); });
    connect(Motion2Zoom_8Split, &QAction::triggered, this, [this] { EnterEventZoom(8); });
    connect(Motion2Zoom_Auto, &QAction::triggered, this,
            [this] { EnterEventZoom(qenodvr::EventZoom::kAutoWindows); });
    auto* lockMenu = new QMenu(this);
    lockMenu->setObjectName("Event2ZoomMenu");
    Event2Zoom_Lock = AddMenuItem(lockMenu, "Event2Zoom_Lock", "Lock", true);
    Event2Zoom_Unlock = AddMenuItem(lockMenu, "Event2Zoom_Unlock", "Unlock", true);
    // This turns the camera menu's entry into a submenu. The action does not take ownership of the
    // menu, which is why lockMenu was given the window as its parent.
    Event2Zoom->setMenu(lockMenu);
    connect(Event2Zoom_Lock, &QAction::triggered, this, [this] { Event2Zoom_LockClick(); });
    connect(Event2Zoom_Unlock, &QAction::triggered, this, [this] { Event2Zoom_UnlockClick(); });
    IMAGEBTN_MotiontoZoom->OnClick = [this](QObject*) { IMAGEBTN_MotiontoZoomClick(); };

    // Tours of the window's own groups.
    POPUPMENU_Sequence->clear();
    // Clearing the menu deletes the actions it owned, so the members have to point at new ones
    // before anything else reads them.
    MENUITEM_Seq1 = AddMenuItem(POPUPMENU_Sequence, "MENUITEM_Seq1", "1");
    MENUITEM_Seq4 = AddMenuItem(POPUPMENU_Sequence, "MENUITEM_Seq4", "4");
    MENUITEM_Seq16 = AddMenuItem(POPUPMENU_Sequence, "MENUITEM_Seq16", "16");
    MENUITEM_SeqSetup = AddMenuItem(POPUPMENU_Sequence, "MENUITEM_SeqSetup", "Setup");
    connect(MENUITEM_Seq1, &QAction::triggered, this, [this] { MENUITEM_Seq1Click(); });
    connect(MENUITEM_Seq4, &QAction::triggered, this, [this] { MENUITEM_Seq4Click(); });
    connect(MENUITEM_Seq16, &QAction::triggered, this, [this] { MENUITEM_Seq16Click(); });
    connect(MENUITEM_SeqSetup, &QAction::triggered, this, [this] { MENUITEM_SeqSetupClick(); });

    // The camera menu's outputs and de-interlacing; the tree menu's call.
    DOControl1 = new QAction("DO Control", POPUPMENU_Camera);
    DOControl1->setObjectName("DOControl1");
    // This and the de-interlace submenu are both inserted directly before StopAll1, so the order
    // becomes DO Control, De-interlace, then StopAll1's entry.
    POPUPMENU_Camera->insertAction(StopAll1, DOControl1);
    auto* deinterlace = new QMenu("De-interlace", POPUPMENU_Camera);
    deinterlace->setObjectName("Deinterlace");
    Deinterlace_Enable = AddMenuItem(deinterlace, "Deinterlace_Enable", "Enable", true);
    Deinterlace_Disable = AddMenuItem(deinterlace, "Deinterlace_Disable", "Disable", true);
    POPUPMENU_Camera->insertMenu(StopAll1, deinterlace);
    connect(DOControl1, &QAction::triggered, this, [this] { DOControl1Click(); });
    connect(Deinterlace_Enable, &QAction::triggered, this, [this] { Deinterlace_EnableClick(); });
    connect(Deinterlace_Disable, &QAction::triggered, this, [this] { Deinterlace_DisableClick(); });
    connect(VoiceCall, &QAction::triggered, this, [this] { VoiceCallClick(); });
    // The marks depend on the window the menu was opened for, so they are worked out anew at each
    // opening. m_PopupWindow must therefore be set before the menu is shown.
    connect(POPUPMENU_Camera, &QMenu::aboutToShow, this, [this] { ShowCommandMarks(); });

    // Digital zoom on the enlarged window.
    TFRAME_DigitalZoom1->OnShape1MouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) {
        zoomPage_.FrameMouseMove(x, y);
    };
    // The activated signal comes only from a choice by the user. Setting the box from code does
    // not emit it, so such a change cannot loop back into RateChanged.
    connect(COMBOBOX_DigitalRate, &QComboBox::activated, this, [this] { COMBOBOX_DigitalRateChange(); });
    IMAGEBTN_ZoomIn->OnClick = [this](QObject*) { ZoomIn1Click(); };
    IMAGEBTN_ZoomOut->OnClick = [this](QObject*) { ZoomOut1Click(); };
    ZoomIn1 = AddMenuItem(POPUPMENU_DigitalZoom, "ZoomIn1", "Zoom In");
    ZoomOut1 = AddMenuItem(POPUPMENU_DigitalZoom, "ZoomOut1", "Zoom Out");
    POPUPMENU_DigitalZoom->addSeparator();
    OriginalSize1 = AddMenuItem(POPUPMENU_DigitalZoom, "OriginalSize1", "Original Size");
    ChangetoPTZControl1 = AddMenuItem(POPUPMENU_DigitalZoom, "ChangetoPTZControl1", "Change to PTZ Controler");
    ExitDigitalZoomMode1 = AddMenuItem(POPUPMENU_DigitalZoom, "ExitDigitalZoomMode1", "Exit Digital Zoom Mode");
    DigitalZoom1 = AddMenuItem(POPUPMENU_PtzControl, "DigitalZoom1", "Digital Zoom");
    connect(ZoomIn1, &QAction::triggered, this, [this] { ZoomIn1Click(); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { ZoomOut1Click(); });
    connect(OriginalSize1, &QAction::triggered, this, [this] { OriginalSize1Click(); });
    connect(ChangetoPTZControl1, &QAction::triggered, this, [this] { ChangetoPTZControl1Click(); });
    connect(ExitDigitalZoomMode1, &QAction::triggered, this, [this] { ExitDigitalZoomMode1Click(); });
    connect(DigitalZoom1, &QAction::triggered, this, [this] { DigitalZoom1Click(); });
    connect(POPUPMENU_DigitalZoom, &QMenu::aboutToShow, this, [this] { POPUPMENU_DigitalZoomPopup(); });
    // The signal comes for a click on a tab and for setCurrentWidget alike, so this is the one
    // place that tells the zoom page about a switch. It is not sent when the requested page is
    // already in front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TABSHEET_Ptz) TABSHEET_PtzShow();
        if (PageControl1->currentWidget() == TABSHEET_DigitalZoom) TABSHEET_DigitalZoomShow();
    });
}

// ---- digital zoom ----

int TFORM_RemoteMonitor::ZoomChannel() const {
    // The camera numbers start at -1 and are tested before WindowOf, so a negative number is never
    // looked up.
    if (m_ExclusiveMode == 0 || m_ZoomDvr < 0 || m_ZoomCamera < 0) return -1;
    return m_Live.WindowOf(m_ZoomDvr, m_ZoomCamera);
}

// The toolbar buttons, the rate box and the popup menu share these handlers; the zoom state itself
// is kept in zoomPage_.
void TFORM_RemoteMonitor::COMBOBOX_DigitalRateChange() { zoomPage_.RateChanged(); }
void TFORM_RemoteMonitor::ZoomIn1Click() { zoomPage_.ZoomIn(); }
void TFORM_RemoteMonitor::ZoomOut1Click() { zoomPage_.ZoomOut(); }
void TFORM_RemoteMonitor::OriginalSize1Click() { zoomPage_.OriginalSize(); }
// Only the page is switched here. The tab control's change signal then runs TABSHEET_PtzShow or
// TABSHEET_DigitalZoomShow, so calling those here too would report the page twice.
void TFORM_RemoteMonitor::ChangetoPTZControl1Click() { PageControl1->setCurrentWidget(TABSHEET_Ptz); }
void TFORM_RemoteMonitor::DigitalZoom1Click() { PageControl1->setCurrentWidget(TABSHEET_DigitalZoom); }
// The flag tells the zoom page which side is in front: true for the PTZ page, false for the
// digital-zoom page.
void TFORM_RemoteMonitor::TABSHEET_PtzShow() { zoomPage_.PageShown(true); }
void TFORM_RemoteMonitor::TABSHEET_DigitalZoomShow() { zoomPage_.PageShown(false); }

void TFORM_RemoteMonitor::ExitDigitalZoomMode1Click() {
    // The current layout again: the enlarged window ends.
    ChangeSplit(m_Live.m_SplitMode);
}

void TFORM_RemoteMonitor::POPUPMENU_DigitalZoomPopup() {
    // isHidden reports only that the panel itself was hidden. isVisible would also be false when a
    // parent of the panel is not showing, such as a tab page that is not in front.
    ChangetoPTZControl1->setVisible(PANEL_PTZPOS && !PANEL_PTZPOS->isHidden());
}

void TFORM_RemoteMonitor::ZoomAfterGridInput(qenodvr::ZoomAction action) {
    // Input that arrives while the zoom page is not active is dropped whole, a press to remember
    // included.
    if (!ZoomPageActive()) return;
    switch (action) {
        case qenodvr::ZoomAction::kRememberPress: zoomPage_.RememberPress(); break;
        // The view hook already held a click to its time after the press.
        case qenodvr::ZoomAction::kStepAtClick: zoomPage_.StepAtClick(true); break;
        case qenodvr::ZoomAction::kPanAtDrag: zoomPage_.PanAtDrag(); break;
        case qenodvr::ZoomAction::kNone: break;
    }
}

// ---- events-to-zoom ----

void TFORM_RemoteMonitor::SyncEventZoom() {
    // The button follows On() but the timer follows the mode: events-to-zoom in a mode other than
    // by-rule shows a pressed button with no timer running. Call this after each successful Enter
    // and each Leave, or the two go out of step with m_EventZoom.
    IMAGEBTN_MotiontoZoom->SetDown(m_EventZoom.On());
    IMAGEBTN_MotiontoZoom->Draw();
    SetTimerEnabled(remotemonitor::kTimerMotion2Zoom, m_EventZoom.Mode() == qenodvr::EventZoom::kByRule,
                    kMotion2ZoomTimerMs);
}

void TFORM_RemoteMonitor::IMAGEBTN_MotiontoZoomClick() {
    if (m_EventZoom.On()) {
        // Leaving gives the layout and cameras from before back.
        m_EventZoom.Leave(true);
        SyncEventZoom();
        return;
    }
    m_Live.SetSplitMode(qenodvr::kStoreSplitOnly);
    // A running tour is passed to the sequencer button's own handler before the menu opens,
    // because tours and events-to-zoom both decide which cameras the windows show.
    if (SequencerRunning()) IMAGEBTN_SequencerClick();
    // popup returns at once. The choice arrives later through EnterEventZoom, which is why that
    // method tests the state again.
    POPUPMENU_Motion2Zoom->popup(QCursor::pos());
}

void TFORM_RemoteMonitor::EnterEventZoom(int windows) {
    // On() is tested first, so Enter is not called while the mode is already on. When Enter
    // refuses, the button and the timer stay as they were.
    if (m_EventZoom.On() || !m_EventZoom.Enter(windows)) return;
    SyncEventZoom();
}

void TFORM_RemoteMonitor::TIMER_Motion2ZoomTimer() {
    // The tick only posts a message and does not evaluate the rules itself. The mode may change
    // before the message is handled, so ApplyAlarmRules checks it again.
    if (m_EventZoom.Mode() == qenodvr::EventZoom::kByRule) messages_.Post(remotemonitor::WM_CMS_ALARM_RULES, 0, 0);
}

void TFORM_RemoteMonitor::ApplyAlarmRules() {
    // A message posted before the mode was left can still arrive, and the device list for the
    // rules may not exist yet; in both cases the pass does nothing.
    if (m_EventZoom.Mode() != qenodvr::EventZoom::kByRule || !ruleDvrs_) return;
    qenodvr::RulePassInputs in;
    // The inputs borrow the window's rules, device list and status arrays without copying them, so
    // they are meant for this one call and must not be kept.
    in.rules = &m_AlarmRules;
    // Only this window's devices are searched, by their DVR UUID.
    in.dvrs = ruleDvrs_.get();
    in.dvrCount = static_cast<int>(m_DvrDevices.size());
    // The window's caption doubles as the screen name the rules are given, so changing the title
    // also changes what they are compared with.
    in.screenName = windowTitle().toStdString();
    // The pass gets the latest reported status and the last handled one side by side, so it can
    // tell a new event from a standing one. Neither lookup checks its index: dvr must lie from 0
    // to MAX_SERVERS - 1.
    in.current = [this](int dvr) -> const DEVICE_STATUS* { return &m_LatestStatus[std::size_t(dvr)]; };
    in.previous = [this](int dvr) -> const DEVICE_STATUS* { return &m_HandledStatus[std::size_t(dvr)]; };
    in.motionSwitch = [this](int dvr, int camera) {
        const CDvrDevice* device = m_Live.Device(dvr);
        // A DVR number without a device counts as motion switched off.
        return device && device->GetCameraMotion(camera) != 0;
    };
    // The tick is read once, so the whole pass shares one time. It is a 32-bit millisecond count
    // that wraps after about 49.7 days, so times should be compared by unsigned difference.
    in.now = GetTickCount();
    m_EventZoom.ApplyRules(in);
}

void TFORM_RemoteMonitor::Event2Zoom_LockClick() {
    m_EventZoom.Lock(m_PopupWindow);
    // Qt flips a checkable action before it sends triggered, so choosing Lock on a locked window
    // would clear its mark. Setting both marks outright keeps exactly one of the pair checked.
    Event2Zoom_Lock->setChecked(true);
    Event2Zoom_Unlock->setChecked(false);
}

void TFORM_RemoteMonitor::Event2Zoom_UnlockClick() {
    m_EventZoom.Unlock(m_PopupWindow);
    Event2Zoom_Unlock->setChecked(true);
    Event2Zoom_Lock->setChecked(false);
}

void TFORM_RemoteMonitor::ShowCommandMarks() {
    // The lock marks are read back only in by-rule mode; in other modes they stay as last set.
    if (m_EventZoom.Mode() == qenodvr::EventZoom::kByRule) {
        const bool locked = m_EventZoom.Locked(m_PopupWindow);
        Event2Zoom_Lock->setChecked(locked);
        Event2Zoom_Unlock->setChecked(!locked);
    }
    // A window number outside the table, such as the initial -1, yields code 0 and so never
    // indexes the array.
    const int32_t code = m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL ? m_WindowCode[m_PopupWindow] : 0;
    if (!qenodvr::HoldsCamera(code)) return;
    const int32_t type = m_Live.Deinterlace(qenodvr::CodeDvr(code), qenodvr::CodeCamera(code));
    // Only the two types that have a menu item move the marks.
    if (type == CAMERA_DEINTERLACE_EVEN_ONLY || type == CAMERA_DEINTERLACE_DISABLE) {
        Deinterlace_Enable->setChecked(type == CAMERA_DEINTERLACE_EVEN_ONLY);
        Deinterlace_Disable->setChecked(type == CAMERA_DEINTERLACE_DISABLE);
    }
}

// ---- tours ----

void TFORM_RemoteMonitor::MENUITEM_Seq1Click() { RunSequencerItem(1); }
// The number is both the count of windows in the layout and the count of groups to play, since
// each group has a window of its own.
void TFORM_RemoteMonitor::MENUITEM_Seq4Click() { RunSequencerItem(4); }
void TFORM_RemoteMonitor::MENUITEM_Seq16Click() { RunSequencerItem(16); }

bool TFORM_RemoteMonitor::HasSequencerEntries(int groups) const {
    return seq::HasEntries(m_CurrentView.SEQUENCER_GROUP, groups);
}

void TFORM_RemoteMonitor::RunSequencerItem(int windows) {
    if (!HasSequencerEntries(windows)) {
        cmsmain::ShowMessage(this, siLang1("IDS_161"), siLang1("IDS_192"));
        // The tour does not start by itself after the setup; the operator picks the item again.
        // The window may be gone when this call returns, so nothing of it may be used afterwards.
        MENUITEM_SeqSetupClick();
        return;
    }
    // The layout goes straight to the grid control and not through ChangeSplit, because
    // StartSequencer next saves m_Live.m_SplitMode as the layout to come back to.
    if (VCL_Monitor) VCL_Monitor->ChangeScreenMode(seq::SplitCodeForWindows(windows));
    // The mode must be set before the tour starts, since HandleSequencerReady ignores every camera
    // while it is 0.
    m_SequencerMode = windows;
    StartSequencer(windows);
}

void TFORM_RemoteMonitor::StartSequencer(int groups) {
    // 1: the layout to come back to.
    m_SeqSavedSplit = m_Live.m_SplitMode;
    // This has to be a copy: m_WindowCode refers to the live table, which the removals below
    // change while the loop runs over the saved codes.
    m_SeqSavedCodes = m_WindowCode;
    for (int p = 0; p < qenodvr::kPositions; ++p) {
        const int window = m_Live.PosCH(p);
        // A position without a window is saved as its own number: if PosCH(5) gives -1, entry 5
        // becomes 5, so no negative window is stored.
        m_SeqSavedPositions[p] = window >= 0 ? window : p;
    }
    // 2: every window empties.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = m_SeqSavedCodes[w];
        if (qenodvr::HoldsCamera(code)) RemoveCamera(qenodvr::CodeDvr(code), qenodvr::CodeCamera(code));
    }
    // 3-5: the entries whose host one of this window's devices has, on the
    // window's clock; group g plays in window g.
    std::vector<std::string> hosts;
    for (const CDvrDevice* device : m_DvrDevices) hosts.push_back(device->host);
    // The tour calls back later, when the window may already be destroyed. The QPointer then reads
    // null and the camera is dropped.
    const QPointer<TFORM_RemoteMonitor> self(this);
    if (!tours_.Start(clock_, seq::TourSteps(m_CurrentView.SEQUENCER_GROUP, groups, hosts),
                      [self](long group, long dvr, long camera) {
                          if (self) self->HandleSequencerReady(group, dvr, camera);
                      })) {
        return;
    }
    IMAGEBTN_Sequencer->SetDown(true);
    IMAGEBTN_Sequencer->Draw();
}

void TFORM_RemoteMonitor::HandleSequencerReady(long group, long dvr, long camera) {
    // A camera that arrives after the tour was switched off is ignored. The group number serves as
    // a window index below, hence the range check.
    if (m_SequencerMode == 0 || group < 0 || group >= TOVIK_MAX_CHANNEL) return;
    const int32_t shown = m_WindowCode[static_cast<std::size_t>(group)];
    // The window is emptied before it is filled again. If group 2 delivers camera 5 of DVR 0, the
    // camera in window 2 is removed first and then AssignCamera(0, 5, 2) runs.
    if (qenodvr::HoldsCamera(shown)) RemoveCamera(qenodvr::CodeDvr(shown), qenodvr::CodeCamera(shown));
    AssignCamera(static_cast<int>(dvr), static_cast<int>(camera), static_cast<int>(group));
}

void TFORM_RemoteMonitor::MENUITEM_SeqSetupClick() {
    // A work copy: Cancel leaves the window's groups as they were. The
    // groups reach the view file when the main window captures this view.
    seq::Groups groups = m_CurrentView.SEQUENCER_GROUP;
    int32_t split = m_CurrentView.SEQ_SPLIT;
    // The monitor window may close while the dialog runs (its screen goes,
    // velmora ends): the dialog is its child on the heap, and the window is
    // checked before it is written to.
    const QPointer<TFORM_RemoteMonitor> self(this);
    // The dialog writes through pointers to the two local copies. It is declared after them and is
    // therefore destroyed first, an order that must be kept.
    cmsmain::OwnedDialog<TFORM_SequencerSetup> setup(this, m_DvrDevices, &groups, &split);
    setup->SetLanguage(siLang1.language());
    // Both tests come before any member is touched: after Exec the window itself may no longer
    // exist, even when the dialog was accepted.
    if (cmsmain::CurrentDialogs().Exec(*setup) != QDialog::Accepted || !self) return;
    m_CurrentView.SEQUENCER_GROUP = groups;
    m_CurrentView.SEQ_SPLIT = split;
}

// ---- outputs, de-interlacing, two-way audio ----

void TFORM_RemoteMonitor::DOControl1Click() {
    // The dialog gets all of the window's devices, not just the one whose camera was clicked. Code
    // added after Exec would need a check like the one in MENUITEM_SeqSetupClick before using the
    // window.
    cmsmain::OwnedDialog<TFORM_DoControl> dialog(this, m_DvrDevices, clock_);
    dialog->SetLanguage(siLang1.language());
    cmsmain::CurrentDialogs().Exec(*dialog);
}

void TFORM_RemoteMonitor::SetDeinterlace(int32_t type) {
    // Both marks are set from the requested type, which also undoes Qt's own toggle when the
    // active item is chosen again.
    Deinterlace_Enable->setChecked(type == CAMERA_DEINTERLACE_EVEN_ONLY);
    Deinterlace_Disable->setChecked(type == CAMERA_DEINTERLACE_DISABLE);
    const int32_t code = m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL ? m_WindowCode[m_PopupWindow] : 0;
    // One switch per camera number, whatever the DVR.
    m_Live.SwitchDeinterlace(code, type);
}

void TFORM_RemoteMonitor::Deinterlace_EnableClick() { SetDeinterlace(CAMERA_DEINTERLACE_EVEN_ONLY); }

void TFORM_RemoteMonitor::Deinterlace_DisableClick() { SetDeinterlace(CAMERA_DEINTERLACE_DISABLE); }

void TFORM_RemoteMonitor::VoiceCallClick() {
    const CDvrDevice* device = m_Live.Device(m_MenuDvr);
    // Without a device for the tree node's DVR number no dialog opens.
    if (!device) return;
    cmsmain::OwnedDialog<TFORM_VoiceCall> call(this, device->name, device->host, device->user, device->password,
                                               qenodvr::VoiceCallFactory(qenodvr::CreateVoiceCall), clock_);
    call->siLang1.SetLanguage(siLang1.language());
    cmsmain::CurrentDialogs().Exec(*call);
}
