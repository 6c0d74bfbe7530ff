// The main window's commands that are not layouts, views or tree commands:
// the button bar, the quit sequence, the refresh of every device, the entry
// into the local setup with the profile's lock, the program-wide key and
// mouse hook, the form's Shift keys and the one-second clock; and the side
// panels: the camera preview, playback, the e-map, event-to-zoom,
// minimizing, the alarm-popup switch and the tree's menu.
#include "cmsmain/TFORM_Main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>

#include <ctime>

#include "cmsmain/Dialogs.h"
#include "cmsmain/DvrTree.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/MainCommands.h"
#include "cmsmain/PlaybackOpening.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_Map.h"
#include "cmsmain/TFORM_SetupMenu.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "libcms/config/DvrListCommit.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/version/VersionSettings.h"
#include "platform/NamedLock.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

// Clicks, keys and clock ticks become calls on the video grid, the devices, the log and the child
// windows here. Setup, refresh and quit share setupRunning_ and refreshRunning_: a long run raises
// its flag, lets events run, and the other entries turn away until the flag falls. As the window
// can be closed or destroyed during such a run, the long methods hold a QPointer to it and test
// that before touching a member again. The layout saved under LastViewName() carries the grid
// across a refresh, so it has to be saved before the windows are cleared.
Q_DECLARE_LOGGING_CATEGORY(lcMain)

namespace {

// Has to run before siLang1 is asked for "Refresh1", which BuildToolbarControls() does for the
// menu entry. IDS_117 is used later, when playback is opened with no DVR configured.
void RegisterToolbarTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"IDS_117", "No available server"},
        {"Refresh1", "&Refresh Connecting"},
    });
}

// The event-log trimming counts the clock's ticks over the whole program
// run, whichever main window is open.
int g_trimCounter = cmsmain::kTrimEveryTicks;

// The hook's view of the program's events, for the window that installed it.
class AppHookFilter final : public QObject {
public:
    explicit AppHookFilter(TFORM_Main* window) : window_(window) {}
    // Returning true stops the event before its receiver sees it; false lets it go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override { return window_->AppMessageHook(watched, event); }

private:
    // Not owned. The window owns this filter through appHook_, so the filter must not be kept
    // anywhere that outlives the window.
    TFORM_Main* window_;
};

// The control code of Ctrl with a letter (Ctrl+Q 0x11), 0 for other keys.
unsigned ControlCode(const QKeyEvent& key) {
    // Ctrl together with Alt gives 0, so characters typed with AltGr, which Windows reports as
    // Ctrl+Alt, are not taken for control codes.
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier)) return 0;
    if (key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return 0;
    // Qt's letter keys run in sequence from Key_A = 0x41, so Ctrl+A gives 1, Ctrl+Q gives 0x51 -
    // 0x41 + 1 = 0x11 and Ctrl+Z gives 26.
    return static_cast<unsigned>(key.key() - Qt::Key_A + 1);
}

// 0 means the hook has no use for the key; AppMessageHook() then passes the event on.
unsigned VirtualKey(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Escape: return cmsmain::kVkEscape;
        case Qt::Key_F1: return cmsmain::kVkF1;
        default: return 0;
    }
}

}  // namespace

int TFORM_Main::TrimmingCounter() { return g_trimCounter; }

// ---- building ----

void TFORM_Main::BuildToolbarControls() {
    RegisterToolbarTexts();
    auto add = [this](const char* name, const char* skin, const char* hint) { return AddCommandButton(name, skin, hint); };
    IMAGEBTN_Sequencer = add("IMAGEBTN_Sequencer", "main/toolbar_sequencer", "Sequencer Mode");
    IMAGEBTN_Full = add("IMAGEBTN_Full", "main/toolbar_fullscreen", "Fullscreen");
    IMAGEBTN_SnapShot = add("IMAGEBTN_SnapShot", "main/toolbar_snapshot", "Snapshot");
    IMAGEBTN_Playback = add("IMAGEBTN_Playback", "main/toolbar_playback", "Playback");
    IMAGEBTN_Emap = add("IMAGEBTN_Emap", "main/toolbar_emap", "Emap");
    IMAGEBTN_MotiontoZoom = add("IMAGEBTN_MotiontoZoom", "main/toolbar_events_to_zoom", "Events To Zoom");
    IMAGEBTN_Minimize = add("IMAGEBTN_Minimize", "main/toolbar_minimize", "Minimization");

    IMAGEBTN_Sequencer->OnClick = [this](QObject* sender) { IMAGEBTN_SequencerClick(sender); };
    IMAGEBTN_Full->OnClick = [this](QObject* sender) { IMAGEBTN_FullClick(sender); };
    IMAGEBTN_SnapShot->OnClick = [this](QObject* sender) { IMAGEBTN_SnapShotClick(sender); };
    // IMAGEBTN_Setup and IMAGEBTN_Close are not made in this method, so they must exist before it
    // runs. The same goes for PANEL_BUTTON, PANEL_RIGHT, POPUPMENU_Refresh and
    // CHECKBOX_Alarmpopup.
    IMAGEBTN_Setup->OnClick = [this](QObject* sender) { IMAGEBTN_SetupClick(sender); };
    IMAGEBTN_Close->OnClick = [this](QObject* sender) { IMAGEBTN_CloseClick(sender); };
    IMAGEBTN_Playback->OnClick = [this](QObject* sender) { IMAGEBTN_PlaybackClick(sender); };
    IMAGEBTN_Emap->OnClick = [this](QObject* sender) { IMAGEBTN_EmapClick(sender); };
    IMAGEBTN_MotiontoZoom->OnClick = [this](QObject*) { IMAGEBTN_MotiontoZoomClick(); };
    IMAGEBTN_Minimize->OnClick = [this](QObject* sender) { IMAGEBTN_MinimizeClick(sender); };
    for (TImageBtn* button : {IMAGEBTN_Emap, IMAGEBTN_Playback, IMAGEBTN_MotiontoZoom, IMAGEBTN_Setup, IMAGEBTN_Full}) {
        // The button's own FMouseDown runs first, then a right press is undone by
        // IMAGEBTN_SetupMouseDown(), so a right click leaves no pressed picture behind. The button
        // is captured by value because the loop variable is gone when the handler runs.
        button->OnMouseDown = [this, button](QObject* sender, controls::MouseButton b, controls::ShiftState shift, int x,
                                             int y) {
            button->FMouseDown(sender, b, shift, x, y);
            if (b == controls::MouseButton::Right) IMAGEBTN_SetupMouseDown(sender, Qt::RightButton);
        };
    }

    Refresh1 = new QAction(siLang1.q("Refresh1"), POPUPMENU_Refresh);
    Refresh1->setObjectName("Refresh1");
    // The entry goes directly above StopAll2. Qt would append it at the end if StopAll2 were not
    // in this menu.
    POPUPMENU_Refresh->insertAction(StopAll2, Refresh1);
    connect(Refresh1, &QAction::triggered, this, [this] { Refresh1Click(); });

    POPUPMENU_Sequence = new QMenu(this);
    POPUPMENU_Sequence->setObjectName("POPUPMENU_Sequence");
    BuildTourControls();

    PANEL_Preview = new QWidget(PANEL_RIGHT);
    PANEL_Preview->setObjectName("PANEL_Preview");
    // A grey edge around the black picture, so the panel shows on the black
    // form before its first picture.
    PANEL_Preview->setAutoFillBackground(true);
    QPalette edge = PANEL_Preview->palette();
    edge.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    PANEL_Preview->setPalette(edge);
    TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(PANEL_Preview, clock_);
    TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    TFRAME_DvrSnapshot1->OnLoad = [this](QObject* sender, int ret) { DVRSnapshot1Load(sender, ret); };

    // clicked() comes from the operator's click and not from setChecked(), so code that sets the
    // box does not open or hide the popup through this handler.
    connect(CHECKBOX_Alarmpopup, &QCheckBox::clicked, this, [this] { CHECKBOX_AlarmpopupClick(); });
    appHook_ = std::make_unique<AppHookFilter>(this);
    // Installed on the application, the filter sees events for every widget of the program,
    // dialogs included. AppMessageHook() therefore has to check for itself whether a key belongs
    // to this form.
    qApp->installEventFilter(appHook_.get());
}

// PANEL_BUTTON owns the new button through Qt's parent link. The button has no position yet: a new
// one must also be added to the list in ArrangeToolbarAndPanels().
TImageBtn* TFORM_Main::AddCommandButton(const char* name, const char* skin, const char* hint) {
    auto* button = new TImageBtn(PANEL_BUTTON);
    button->setObjectName(name);
    controls::LoadButtonSkin(*button, skin);
    button->setToolTip(hint);
    return button;
}

// Places everything from the form's current size, with the sizes of the panels fixed and the tree
// and log taking what is left. At 1920 x 1080 the right column starts at x = 1708 and the bottom
// band at y = 927; the log is 1688 - 480 - 10 = 1198 wide and the commands run from x = 1218 to
// 1698, 10 short of the column.
void TFORM_Main::ArrangeToolbarAndPanels() {
    const int w = width();
    const int h = height();

    // The right-hand column: logo, DVR tree, the camera preview and the
    // enlarged window's control panel.
    constexpr int kPreviewHeight = 152;
    constexpr int kControlHeight = 280;
    PANEL_RIGHT->setGeometry(w - 212, 10, 202, std::max(0, h - 20));
    IMAGE_Logo->setGeometry(0, 0, 202, 60);
    // The tree gets the height the fixed panels leave. With h = 1080 the column is 1060 high and
    // the tree 1060 - 70 - 8 - 152 - 8 - 280 = 542; the preview then starts at 620 and the control
    // panel at 780, ending exactly at 1060. The floor of 60 takes hold when h is below 598.
    const int treeHeight = std::max(60, PANEL_RIGHT->height() - 70 - 8 - kPreviewHeight - 8 - kControlHeight);
    PANEL_Tree->setGeometry(0, 70, 202, treeHeight);
    TREEVIEW_Server->setGeometry(0, 0, 202, treeHeight);
    PANEL_Preview->setGeometry(0, 70 + treeHeight + 8, 202, kPreviewHeight);
    // One pixel smaller than the panel on each side, which is what leaves its grey edge visible.
    TFRAME_DvrSnapshot1->setGeometry(1, 1, 200, 150);
    PANEL_Control->setGeometry(0, PANEL_Preview->y() + kPreviewHeight + 8, 202, kControlHeight);

    // The bottom band: the log pages, then the commands.
    constexpr int kButtonsWidth = 480;
    const int bottom = h - 153;
    const int videoWidth = std::max(0, w - 232);
    PAGECONTROL_Log->setGeometry(10, bottom, std::max(0, videoWidth - kButtonsWidth - 10), 143);
    PANEL_BUTTON->setGeometry(std::max(0, 10 + videoWidth - kButtonsWidth), bottom, kButtonsWidth, 143);
    int x = 0;
    for (TImageBtn* button : {IMAGEBTN_Sequencer, IMAGEBTN_Full, IMAGEBTN_SnapShot, IMAGEBTN_Playback, IMAGEBTN_Emap,
                              IMAGEBTN_MotiontoZoom, IMAGEBTN_Minimize, IMAGEBTN_Setup, IMAGEBTN_Close}) {
        // A button that does not exist still uses up its 48 pixels, so the others keep their
        // places. Nine slots end at 8 * 48 + 44 = 428, inside the 480 of the panel.
        if (button) button->setGeometry(x, 0, 44, 44);
        x += 48;
    }
    ArrangeLiveControls();
    COMBOBOX_QuickSelect->setGeometry(0, 92, 160, 24);
    x = 166;
    for (TImageBtn* button : {Button_Save, Button_Rename, Button_Delete}) {
        button->setGeometry(x, 90, 28, 28);
        x += 32;
    }
    CHECKBOX_Alarmpopup->setGeometry(0, 122, 260, 20);
    LABEL_Time->setGeometry(270, 94, 210, 18);
    LABEL_Version->setGeometry(270, 122, 210, 18);
}

// Sets the pressed state from code; a null button is ignored. Releasing also runs the button's
// leave handler, and Draw() comes last so that the picture shows both changes.
void TFORM_Main::PressButton(TImageBtn* button, bool down) {
    if (!button) return;
    button->SetDown(down);
    if (!down) button->FMouseLeave(button);
    button->Draw();
}

// ---- the sequencer button ----

void TFORM_Main::IMAGEBTN_SequencerClick(QObject*) {
    // This click works as a switch: with no tour running it opens the tour menu, otherwise it ends
    // the tour and restores the grid. Either way no saved layout is selected any more, so there is
    // nothing for Delete and Rename to act on.
    COMBOBOX_QuickSelect->setCurrentIndex(-1);
    Button_Delete->setEnabled(false);
    Button_Rename->setEnabled(false);
    if (m_SequencerMode == 0) {
        if (m_EventZoomMode == 1 || m_EventZoomMode == 2) IMAGEBTN_MotiontoZoomClick();
        // popup() returns at once, so m_SequencerMode is still 0 when this handler ends. Opening
        // the menu does not by itself start a tour.
        POPUPMENU_Sequence->popup(QCursor::pos());
        return;
    }
    PressButton(IMAGEBTN_Sequencer, false);
    m_SequencerMode = 0;
    StopSequencerObject();

    // The grid comes back as it was before the tour, cameras included.
    const PreSequencerLayout before = m_PreSequencerLayout;
    if (VCL_MonitorWidget) VCL_MonitorWidget->setEnabled(true);
    if (VCL_Monitor) VCL_Monitor->ChangeScreenMode(before.splitMode);
    for (TImageBtn* button : {IMAGEBTN_1, IMAGEBTN_2, IMAGEBTN_3, IMAGEBTN_4, IMAGEBTN_5, IMAGEBTN_6, IMAGEBTN_7,
                              IMAGEBTN_8, IMAGEBTN_9, IMAGEBTN_10}) {
        // The split button whose Tag matches the earlier mode is clicked from code, so the split
        // goes through the same handler as an operator's choice.
        if (button && button->Tag == before.splitMode) IMAGEBTN_1Click(button);
    }
    // Comes after the split has been restored, as the saved positions and cameras belong to that
    // split.
    m_Live.PutBackLayout(before.positions, before.windowCamera);
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

// The test is needed because the same click with m_SequencerMode at 0 would open the tour menu
// instead of stopping anything. Calling this with no tour running does nothing.
void TFORM_Main::StopSequencer() {
    if (m_SequencerMode != 0) IMAGEBTN_SequencerClick(IMAGEBTN_Sequencer);
}

// ---- full screen, snapshot, quit ----

void TFORM_Main::IMAGEBTN_FullClick(QObject*) {
    // An e-map viewer that takes the command ends it here: m_FullScreen and the button stay as
    // they were.
    if (StretchEmapViewer()) return;
    PressButton(IMAGEBTN_Full, true);
    m_FullScreen = true;
    if (VCL_MonitorWidget) {
        VCL_MonitorWidget->setGeometry(0, 0, width(), height());
        VCL_MonitorWidget->raise();
        ArrangeLiveControls();
    }
    // A negative DVR or camera means no camera is shown exclusively, and a negative window means
    // the camera is not in the grid. In both cases no window's stretching is changed.
    if (m_ExclusiveDvr >= 0 && m_ExclusiveCamera >= 0 && VCL_Monitor) {
        const int window = m_Live.WindowOf(m_ExclusiveDvr, m_ExclusiveCamera);
        if (window >= 0) VCL_Monitor->SetStretchImage(window, VARIANT_FALSE);
    }
    ResetDigitalZoom();
}

void TFORM_Main::LeaveFullScreen() {
    FormResize();
    PressButton(IMAGEBTN_Full, false);
}

void TFORM_Main::IMAGEBTN_SnapShotClick(QObject*) {
    PressButton(IMAGEBTN_SnapShot, true);
    if (FORM_AlarmPopup) {
        // The flag goes up before the popup is hidden, the same pair as in setup and playback.
        // Ticking the alarm-popup box clears it again.
        FORM_AlarmPopup->SuppressNextShow = true;
        FORM_AlarmPopup->hide();
    }
    // Released before the viewer opens, because Exec() returns only when the viewer is closed and
    // the button would look pressed all that time.
    PressButton(IMAGEBTN_SnapShot, false);
    TFORM_SnapShot viewer(this);
    viewer.siLang1.SetLanguage(siLang1.language());
    viewer.Init(VCL_Monitor.get());
    cmsmain::CurrentDialogs().Exec(viewer);
}

void TFORM_Main::IMAGEBTN_CloseClick(QObject*) {
    // The devices are being stopped and started again: the quit waits for
    // the operator's next click.
    if (refreshRunning_ || setupRunning_) return;
    QuitMainWindow(true);
}

void TFORM_Main::QuitMainWindow(bool ask) {
    // Alarm popups are switched off while the question is on screen, so none opens over it. Both
    // ways out put the operator's value back; a new early return must do the same.
    const int32_t popups = registryConfig_.EnableAlarmPopup;
    registryConfig_.EnableAlarmPopup = 0;
    if (FORM_AlarmPopup) FORM_AlarmPopup->hide();
    if (ask) {
        QMessageBox box(QMessageBox::Question, "System Message", "Do you want to exit ?",
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        if (cmsmain::CurrentDialogs().Exec(box) != QMessageBox::Yes) {
            registryConfig_.EnableAlarmPopup = popups;
            return;
        }
    }
    // Event-to-zoom ends where it stands: unlocking its windows would take
    // every camera out of the grid before "[Last]" records it.
    m_EventZoom.SwitchOff();
    SyncEventZoom();
    // Saved while the cameras are still in their windows and before the tour and playback are
    // taken down. The next start can only bring back what is recorded at this point.
    SaveMonitorViews(LastViewName());
    StopSequencer();
    ArmExitWatchdog();
    // Playback is told to close and then destroyed before the main window's own close is queued,
    // so it does not outlive its owner.
    if (m_PlaybackWindow) {
        m_PlaybackWindow->CloseClick();
        m_PlaybackWindow.reset();
    }
    // Closing from inside the first show, or from a handler of the close
    // itself, waits for the event loop.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    // The queued close() has not run yet, so it finds the operator's setting and not the temporary
    // 0.
    registryConfig_.EnableAlarmPopup = popups;
}

// True means the window is closing, or that its close has now been queued. False means a setup or
// refresh is under way and nothing was started, so the caller has to try again later.
bool TFORM_Main::EndWithoutAsking() {
    if (closing_ || closed_) return true;
    if (refreshRunning_ || setupRunning_) return false;
    QuitMainWindow(false);
    return true;
}

// ---- refresh ----

void TFORM_Main::Refresh1Click() {
    // A click during a setup or refresh is dropped without a message; it is not remembered for
    // later.
    if (refreshRunning_ || setupRunning_) return;
    if (SequencerRunning()) {
        cmsmain::ShowMessage(this, "Please leave Sequencer Mode", "Velmora");
        IMAGEBTN_Setup->setEnabled(true);
        return;
    }
    LogCmsEvent(2, 2, "Refresh");
    RefreshConnections(true);
}

// Stops every device, connects again from the DVR list and loads the layout back. It can return
// with the window destroyed, so a caller that goes on must hold its own QPointer, as
// IMAGEBTN_SetupClick() does.
void TFORM_Main::RefreshConnections(bool saveFirst) {
    const QPointer<TFORM_Main> alive(this);
    // A call made while another refresh is running leaves the flag up at its end. Only the call
    // that raised it lowers it, so the guard holds until the outermost refresh is done.
    const bool outer = !refreshRunning_;
    refreshRunning_ = true;
    // The layout must be recorded before ClearAllWindows(), since a save after it would store an
    // empty grid.
    if (saveFirst) {
        PANEL_BUTTON->setEnabled(false);
        SaveMonitorViews(LastViewName());
    }
    ClearAllWindows();
    // The devices stop one by one and may report their loss meanwhile; the
    // grid comes back from "[Last]" once they are started again.
    lastViewHeld_ = true;
    SetSplitMode(m_Live.m_SplitMode);
    // The stops let events run: the window may be closed meanwhile, and
    // then its own close stops the devices.
    const std::vector<CDvrDevice*> devices = m_DvrDevices;
    // Stopping works on a copy of the list, so it stays valid if m_DvrDevices changes while events
    // run.
    if (!closing_ && !closed_) StopDvrDevices(devices);
    // This test must come before closing_ and closed_ are read: they are members, and reading them
    // from a destroyed window is undefined. The same order is repeated after each step that can
    // run events.
    if (!alive) return;
    if (!closing_ && !closed_) {
        IMAGEBTN_Setup->setEnabled(false);
        COMBOBOX_QuickSelect->setCurrentIndex(-1);
        BUTTON_ServerClick();
    }
    if (!alive) return;
    if (!closing_ && !closed_) {
        IMAGEBTN_Setup->setEnabled(true);
        // The conditions are evaluated from left to right: without screens nothing is loaded, and
        // alive is tested again after BuildMonitorScreens() before the members are read.
        if (BuildMonitorScreens() && alive && !closing_ && !closed_) LoadDefaultSelect();
    }
    if (!alive) return;
    PANEL_BUTTON->setEnabled(true);
    if (outer) refreshRunning_ = false;
}

// ---- the setup entry and the profile's lock ----

void TFORM_Main::LogCmsEvent(int code, int subKind, const std::string& text) {
    LogEvent(qenodvr::kLogStation, code, subKind, 0, 1, -1, -1, 0, 1, {}, {}, text);
}

// Mind the sense of the result: false means the lock is now held, true means it is not and the
// caller must stop. The lock is kept in m_ProfileMutex until ReleaseProfileMutex(). If it cannot
// be made at all, the program is also asked to end.
bool TFORM_Main::TakeProfileMutex(const std::string& profileName) {
    auto lock = std::make_unique<platform::NamedLock>(cms::ProfileLockName(profileName));
    switch (lock->Acquire()) {
        case platform::NamedLock::Outcome::kAcquired:
            m_ProfileMutex = std::move(lock);
            return false;
        case platform::NamedLock::Outcome::kHeldElsewhere:
            return true;
        case platform::NamedLock::Outcome::kCannotMake:
            break;
    }
    cmsmain::ShowMessage(this, "System init error. ErrorCode = 0", "Velmora");
    cmsmain::RequestTerminate();
    return true;
}

// Returns 0 when a lock was released and 1 when none was held. The name is not looked at, because
// the window holds one lock at a time.
int TFORM_Main::ReleaseProfileMutex(const std::string&) {
    if (!m_ProfileMutex) return 1;
    m_ProfileMutex.reset();
    return 0;
}

bool TFORM_Main::HoldsProfileMutex() const { return m_ProfileMutex != nullptr; }

// Runs the setup on a copy of the DVR list, takes the result over if it differs, then restarts the
// devices. The order matters: rights, tour and lock are checked before anything is changed, and
// the profile's lock is held until the refresh has finished with the new list.
void TFORM_Main::IMAGEBTN_SetupClick(QObject*) {
    // A setup or refresh under way lets events run: a second one waits.
    if (setupRunning_ || refreshRunning_) return;
    if (FORM_AlarmPopup) {
        FORM_AlarmPopup->SuppressNextShow = true;
        FORM_AlarmPopup->hide();
    }
    LogCmsEvent(2, 11, "Enter System Setup");
    IMAGEBTN_Setup->setEnabled(false);
    // Level 1 alone may enter. A refusal here still writes the leaving entry, so the log's enter
    // and leave entries stay paired.
    if (accessLevel_ != 1) {
        cmsmain::ShowMessage(this, "Permission Deny", "Velmora");
        IMAGEBTN_Setup->setEnabled(true);
        LogCmsEvent(2, 12, "Leave System Setup");
        return;
    }
    if (SequencerRunning()) {
        cmsmain::ShowMessage(this, "Please leave Sequencer Mode", "Velmora");
        IMAGEBTN_Setup->setEnabled(true);
        LogCmsEvent(2, 12, "Leave System Setup");
        return;
    }
    // True is the refusal: the profile's lock was not obtained.
    if (TakeProfileMutex(profileName_)) {
        cmsmain::ShowMessage(this, "Please close backup program", "Velmora");
        IMAGEBTN_Setup->setEnabled(true);
        return;
    }
    const QPointer<TFORM_Main> alive(this);
    // Raised only after the checks, so the refusals above need not lower it. From here on quit,
    // refresh and a second setup turn away until it is cleared at the end.
    setupRunning_ = true;

    SaveMonitorViews(LastViewName());
    COMBOBOX_QuickSelect->setCurrentIndex(-1);
    SetSplitMode(m_Live.m_SplitMode);
    PressButton(IMAGEBTN_Setup, true);

    // The setup edits this copy, while *dvrList_ keeps the old state to compare with afterwards.
    auto working = std::make_unique<DVR_LIST>(*dvrList_);
    // The count is bounded by the size of the DVR table; without a configuration it is 0.
    int dvrCount = config_ ? std::clamp(config_->DVR_COUNT, 0, MAX_SERVERS) : 0;
    bool changed = false;
    LoadRegistryConfig();
    // The call carries pointers to locals of this method, so the setup must be finished with them
    // when it returns. The set is the live configSet_, whose edits take effect directly; the
    // monitor list is a copy that is written back below, and an empty one leaves the old list in
    // place.
    cmsmain::SetupMenuCall call;
    call.owner = this;
    call.viewFile = profileFolder_ / "Velmora.xml";
    call.set = &configSet_;
    call.dvrs = working.get();
    call.changed = &changed;
    call.dvrCount = &dvrCount;
    call.multiScreen = !singleScreen_;
    call.language = siLang1.language();
    call.monitors = configSet_.CONFIG_DATA.MONITOR_LIST;
    if (services_.setupMenu) {
        services_.setupMenu(call);
    } else {
        cmsmain::RunSetupMenu(call);
    }
    // The setup runs its own event loop, in which the window can be destroyed. Only locals may be
    // used before this test.
    if (!alive) return;
    if (!call.monitors.empty()) configSet_.CONFIG_DATA.MONITOR_LIST = call.monitors;

    // Handed over after every setup, changed or not, because the setup edits the GSM data in
    // configSet_ directly.
    if (alarmServer_) {
        const CMS_GSM_DATA& gsm = configSet_.GSM_DATA;
        alarmServer_->ConfigureAlarmServer(gsm.PHONE1, gsm.PHONE2, gsm.PHONE3, gsm.COM_PORT, gsm.BAUDRATE,
                                           std::to_string(gsm.DURATION));
    }
    // Read again, since the setup may have stored new settings since the first read.
    LoadRegistryConfig();
    {
        // Keeps the box's signals quiet while its state follows the setting. Allowing popups only
        // makes the box usable and does not tick it; forbidding them unticks and disables it.
        QSignalBlocker quiet(CHECKBOX_Alarmpopup);
        if (registryConfig_.EnableAlarmPopup != 0) {
            CHECKBOX_Alarmpopup->setEnabled(true);
        } else {
            CHECKBOX_Alarmpopup->setChecked(false);
            CHECKBOX_Alarmpopup->setEnabled(false);
        }
    }

    // Both conditions are needed: a setup that reports a change but leaves an equal list writes no
    // file and keeps the preview as it is.
    if (changed && CompareDvrList(*working, *dvrList_) != 0) {
        *dvrList_ = *working;
        // The event window has its own copy of the list, which would otherwise go on with the old
        // devices.
        if (FORM_Event && FORM_Event->DvrList) *FORM_Event->DvrList = *dvrList_;
        // The window keeps its own copy of the profile from here on.
        if (!ownConfig_) ownConfig_ = std::make_unique<CMS_CONFIG>(config_ ? *config_ : CMS_CONFIG{});
        cms::CommitDvrList(*ownConfig_, *working, dvrCount);
        // After the first change config_ points into ownConfig_, so later setups build on the
        // window's copy.
        config_ = ownConfig_.get();
        cms::ConfigError error;
        // A failed write is shown to the operator, but the new list stays in use for this run.
        if (!SaveDataToXml((profileFolder_ / "server.xml").string(), ownConfig_.get(), &error)) {
            cmsmain::ShowMessage(this, error.Message(), siLang1("IDS_192"), cmsmain::Dialogs::Icon::kError);
        }
        SaveMonitorViews(LastViewName());
        PurgeAlarmRuleEvents();
        if (m_SelectedCamera >= 0) {
            QTreeWidgetItem* node = GetDvrNode(m_SelectedDvr);
            if (!node || cmsmain::NodeImage(node) != cmsmain::kTreeImageConnected) {
                TFRAME_DvrSnapshot1->Stop();
            } else {
                // Copied first, because m_SelectedDvr is set to -1 next. That makes
                // SelectPreviewCamera() see a different DVR and pass the address and login on
                // again, even though the same camera is chosen.
                const int dvr = m_SelectedDvr;
                const int camera = m_SelectedCamera;
                m_SelectedDvr = -1;  // the DVR's address may have changed
                SelectPreviewCamera(dvr, camera);
            }
        }
    }

    PressButton(IMAGEBTN_Setup, false);
    IMAGEBTN_Setup->setEnabled(true);
    SaveMonitorViews(LastViewName());
    // Every device starts again from the list, whether or not it changed.
    LogCmsEvent(2, 2, "Refresh");
    RefreshConnections(true);
    if (!alive) return;
    if (!closing_ && !closed_ && COMBOBOX_QuickSelect->count() > 0) {
        COMBOBOX_QuickSelect->setCurrentIndex(0);
        COMBOBOX_QuickSelectChange();
    }
    // The device rows follow the DVR list the setup may have changed.
    if (!closing_ && !closed_) InitStatusGrids();
    LogCmsEvent(2, 12, "Leave System Setup");
    ReleaseProfileMutex(profileName_);
    setupRunning_ = false;
    if (m_FormMap) {
        // The first click closes the open e-map and the second opens it again, so it is built anew
        // after the setup.
        IMAGEBTN_EmapClick(IMAGEBTN_Emap);
        IMAGEBTN_EmapClick(IMAGEBTN_Emap);
    }
}

// ---- keys, the program-wide hook and the clock ----

void TFORM_Main::FormKeyDown(int, Qt::KeyboardModifiers shift, char32_t unshifted) {
    // Only Shift combinations count. The character without Shift is what decides, because Shift
    // changes the typed one: on a US keyboard Shift+1 arrives as an exclamation mark.
    if (!(shift & Qt::ShiftModifier)) return;
    const cmsmain::ShiftKeyCommand command = cmsmain::ShiftKeyCommandFor(unshifted);
    if (command.kind == cmsmain::ShiftKeyCommand::kSequencer) {
        IMAGEBTN_SequencerClick(IMAGEBTN_Sequencer);
    } else if (command.kind == cmsmain::ShiftKeyCommand::kSplit) {
        TImageBtn* buttons[] = {IMAGEBTN_1, IMAGEBTN_2, IMAGEBTN_3, IMAGEBTN_4, IMAGEBTN_5,
                                IMAGEBTN_6, IMAGEBTN_7, IMAGEBTN_8, IMAGEBTN_9, IMAGEBTN_10};
        // command.button counts from 1 and must lie in 1 to 10: button 3 takes buttons[2], which
        // is IMAGEBTN_3.
        IMAGEBTN_1Click(buttons[command.button - 1]);
    }
}

// Turns a right double click or a key into a HookInput, lets DecideAppMessage() choose the action
// and carries it out. The result says whether the event is swallowed; events the hook has no use
// for return false early.
bool TFORM_Main::AppMessageHook(QObject* watched, QEvent* event) {
    cmsmain::HookInput input;
    unsigned code = 0;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
        input = cmsmain::HookInput::kRightDoubleClick;
    } else if (type == QEvent::KeyPress) {
        // A key goes up the parents of the widget it was meant for; the hook
        // acts on its first delivery only.
        auto* receiver = qobject_cast<QWidget*>(watched);
        // Qt offers an ignored key to the parent with the same event object, for example from an
        // edit field to its panel and then to the form. The address alone is not enough, as a
        // later key press can reuse it; the new receiver must also be an ancestor of the last one.
        const bool passedUp = event == lastHookEvent_ && receiver && lastHookReceiver_ &&
                              receiver != lastHookReceiver_ && receiver->isAncestorOf(lastHookReceiver_);
        lastHookEvent_ = event;
        lastHookReceiver_ = receiver;
        if (passedUp) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift commands work only for keys meant for this form or a widget inside it.
        // isAncestorOf() is false across windows, so typing in a dialog does not change the split.
        if (receiver && (receiver == this || isAncestorOf(receiver))) {
            FormKeyDown(key->key(), key->modifiers(), qenodvr::UnshiftedCharacter(*key));
        }
        if ((code = ControlCode(*key)) != 0) {
            input = cmsmain::HookInput::kControlChar;
        } else if ((code = VirtualKey(*key)) != 0) {
            input = cmsmain::HookInput::kKeyDown;
        } else {
            return false;
        }
    } else {
        return false;
    }

    // Taken after FormKeyDown(), which may just have stopped the tour, so the decision rests on
    // the present state.
    cmsmain::HookState state;
    state.fullScreen = m_FullScreen;
    state.sequencerRunning = SequencerRunning();
    state.alarmPopupExists = FORM_AlarmPopup != nullptr;
    const cmsmain::HookDecision decision = cmsmain::DecideAppMessage(input, code, state);
    switch (decision.action) {
        case cmsmain::HookAction::kLeaveFullScreen: LeaveFullScreen(); break;
        case cmsmain::HookAction::kStopSequencer: StopSequencer(); break;
        case cmsmain::HookAction::kShowVersion: {
            // Not inside the filter: the key's receiver may go while the
            // box is up.
            const std::string text = "Velmora " + GetProductVersion() + " (" + GetBuildDate() + ")";
            cmsmain::PostMessage(this, text, "Velmora");
            break;
        }
        case cmsmain::HookAction::kShowAlarmPopup:
            if (FORM_AlarmPopup) FORM_AlarmPopup->ShowAt(x(), y(), width(), height());
            break;
        case cmsmain::HookAction::kNone: break;
    }
    return decision.handled;
}

void TFORM_Main::Timer1Timer() {
    ClockTick();
    // The trim counter is shared by the whole program run, while the health countdown belongs to
    // this window. A new main window therefore does not restart the trimming interval.
    const cmsmain::ClockTickOutcome tick =
        cmsmain::CountClockTick(g_trimCounter, m_HealthCountdown, registryConfig_.HealthCheck);
    if (tick.trim) {
        ++trimmingRuns_;
        BUTTON_LogGCClick();
    }
    if (tick.healthPass) {
        // The pass visits every device whose stream is ready and, as
        // designed, does nothing for it.
        ++healthPasses_;
    }
}

// ---- the side panels ----

void TFORM_Main::IMAGEBTN_PlaybackClick(QObject*) {
    if (m_PlaybackWindow) {
        QWidget* window = m_PlaybackWindow->Widget();
        // A minimized playback window is brought back with its contents. In any other state the
        // old one is destroyed below and a new one is made.
        if (window && window->isMinimized()) {
            window->showMaximized();
            return;
        }
        m_PlaybackWindow.reset();
    }
    if (FORM_AlarmPopup) {
        FORM_AlarmPopup->SuppressNextShow = true;
        FORM_AlarmPopup->hide();
    }
    if (!services_.playbackWindow) {
        qCInfo(lcMain, "this program has no playback window");
        return;
    }
    m_PlaybackWindow = services_.playbackWindow(this, siLang1.language());
    if (!m_PlaybackWindow) return;
    if (!config_ || config_->DVR_COUNT <= 0) {
        cmsmain::ShowMessage(this, siLang1("IDS_117"), siLang1("IDS_192"));
        return;
    }
    const int dvr = m_CurrentDvr;
    const int camera = m_CurrentCamera;
    // 0 stands for no start time. It is replaced by the DVR's own clock, not this computer's, and
    // only when the device has a stream that is not stopped and both queries succeed.
    std::time_t start = 0;
    if (CDvrDevice* device = m_Live.Device(dvr); device && device->stream) {
        STREAM_STATE state = STREAM_STATE_STOP;
        unsigned long clock = 0;
        if (SUCCEEDED(device->stream->get_StreamState(&state)) && state != STREAM_STATE_STOP &&
            SUCCEEDED(device->stream->get_ServerTime(&clock))) {
            start = static_cast<std::time_t>(clock);
        }
    }
    FillPlaybackWindow(*dvrList_, start, camera, dvr);
    // Filling lets pending messages run, and one of them may have closed the playback window.
    if (!m_PlaybackWindow) return;
    if (QWidget* window = m_PlaybackWindow->Widget()) window->show();
    MinimizeWindow();
}

void TFORM_Main::FillPlaybackWindow(const DVR_LIST& dvrs, std::time_t dvrTime, int camera, int dvr) {
    cmsmain::ProcessPendingMessages();
    // Fetched after the pending messages, as a pointer taken before them could belong to a window
    // that is already destroyed.
    cmsmain::PlaybackWindow* window = m_PlaybackWindow.get();
    if (!window) return;
    cmsmain::PlaybackStart start{dvr, camera, std::nullopt};
    // A time of 0 leaves start.time empty, so the window is filled without a start time. Otherwise
    // the DVR's clock value is taken as local time.
    if (dvrTime != 0) start.time = cms::CmsTime::FromLocal(dvrTime);
    cmsmain::FillPlaybackWindow(*window, dvrs, start);
}

void TFORM_Main::IMAGEBTN_EmapClick(QObject*) {
    // Disabled until the viewer is fully opened or closed, so a second click cannot arrive
    // halfway. Each path out of this method has to enable it again.
    IMAGEBTN_Emap->setEnabled(false);
    if (m_FormMap) {
        CloseEmapViewer();
        PressButton(IMAGEBTN_Emap, false);
        IMAGEBTN_Emap->setEnabled(true);
        PANEL_Preview->show();
        TFRAME_DvrSnapshot1->Start();
        return;
    }
    // Opening reads emap.xml first and says so when it holds no map.
    if (!OpenEmapViewer()) {
        IMAGEBTN_Emap->setEnabled(true);
        return;
    }
    PressButton(IMAGEBTN_Emap, true);
    // The camera preview is hidden and stopped while the e-map is open; closing the e-map shows
    // and starts it again.
    PANEL_Preview->hide();
    TFRAME_DvrSnapshot1->Stop();
    IMAGEBTN_Emap->setEnabled(true);
}

void TFORM_Main::IMAGEBTN_MinimizeClick(QObject*) { MinimizeWindow(); }

void TFORM_Main::IMAGEBTN_SetupMouseDown(QObject* sender, Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    // A sender that is not a TImageBtn gives null and is ignored.
    if (auto* picture = qobject_cast<TImageBtn*>(sender)) {
        picture->FMouseLeave(picture);
        picture->Draw();
    }
}

void TFORM_Main::CHECKBOX_AlarmpopupClick() {
    if (!FORM_AlarmPopup) return;
    if (CHECKBOX_Alarmpopup->isChecked()) {
        FORM_AlarmPopup->SuppressNextShow = false;
        FORM_AlarmPopup->ShowAt(x(), y(), width(), height());
    } else {
        FORM_AlarmPopup->SuppressNextShow = true;
        FORM_AlarmPopup->hide();
    }
}

// The address and login are passed on only when the selection changes and dvr lies within the
// table, which also protects the slot access. The selection and channel are stored in any case, so
// a negative value can stand for no camera.
void TFORM_Main::SelectPreviewCamera(int dvr, int camera) {
    if ((dvr != m_SelectedDvr || camera != m_SelectedCamera) && dvr >= 0 && dvr < MAX_SERVERS) {
        const DVR_CONFIG& slot = (*dvrList_)[dvr];
        TFRAME_DvrSnapshot1->SetServer(slot.IP, slot.PORT, slot.USER_NAME, slot.USER_PASSWD);
    }
    m_SelectedDvr = dvr;
    m_SelectedCamera = camera;
    TFRAME_DvrSnapshot1->SetChannel(camera);
}

// Every finished load starts the next one, whatever its result, which keeps the preview running
// until Stop() is called.
void TFORM_Main::DVRSnapshot1Load(QObject*, int) { TFRAME_DvrSnapshot1->Start(); }

void TFORM_Main::TREEVIEW_ServerMouseUp(Qt::MouseButton button, const QPoint& at) {
    if (button != Qt::RightButton) return;
    // The position arrives in screen coordinates, while itemAt() expects those of the tree's
    // viewport.
    QTreeWidgetItem* node = TREEVIEW_Server->itemAt(TREEVIEW_Server->viewport()->mapFromGlobal(at));
    if (node) TREEVIEW_Server->setCurrentItem(node);
    // Set before the menu opens, because popup() returns at once and the entry is chosen later. A
    // click on empty space stores null and leaves the current row selected, but the menu still
    // opens.
    m_MenuNode = node;
    POPUPMENU_Refresh->popup(at);
}
