// The main window's event-to-zoom: the "Events To Zoom" menu, the rule
// timer, the call-ups and their locks, over the grid's qenodvr::EventZoom.

#include <chrono>

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QMenu>

#include "cmsmain/TFORM_Main.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"

namespace {

QAction* AddMenuItem(QMenu* menu, const char* name, const char* text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

}  // namespace

void TFORM_Main::EventZoomAdapter::EventZoomCameraImage(int dvr, int camera, int image) {
    window->SetCameraNodeIcon(dvr, camera, image, image);
}

void TFORM_Main::EventZoomAdapter::EventZoomSplit(int type) {
    // The mode copy, the button and the rule timer are brought up to date before the split
    // changes, because the click handler below runs further window code.
    window->SyncEventZoom();
    // The change goes through the split button carrying this type, as if the operator had clicked
    // it; SetSplitMode steps in when no such button exists.
    for (TImageBtn* button : window->PANEL_BUTTON->findChildren<TImageBtn*>()) {
        if (button->objectName().startsWith("IMAGEBTN") && button->Tag == type) {
            window->IMAGEBTN_1Click(button);
            return;
        }
    }
    window->SetSplitMode(type);
}

void TFORM_Main::BuildEventZoomControls() {
    POPUPMENU_Motion2Zoom = new QMenu(this);
    POPUPMENU_Motion2Zoom->setObjectName("POPUPMENU_Motion2Zoom");
    Motion2Zoom_Auto = AddMenuItem(POPUPMENU_Motion2Zoom, "Motion2Zoom_Auto", "Event To Zoom (Auto)");
    QMenu* byRule = POPUPMENU_Motion2Zoom->addMenu("Event To Zoom (By Rule)");
    byRule->setObjectName("Motion2Zoom_ByRuleMenu");
    // This is the submenu's own action, so it gets no click handler. The labels 1, 4 and 8 are the
    // window counts given to EnterEventZoom.
    Motion2Zoom_ByRule = byRule->menuAction();
    Motion2Zoom_ByRule->setObjectName("Motion2Zoom_ByRule");
    Motion2Zoom_Full = AddMenuItem(byRule, "Motion2Zoom_Full", "1");
    Motion2Zoom_4Split = AddMenuItem(byRule, "Motion2Zoom_4Split", "4");
    Motion2Zoom_8Split = AddMenuItem(byRule, "Motion2Zoom_8Split", "8");
    connect(Motion2Zoom_Auto, &QAction::triggered, this, [this] { Motion2Zoom_AutoClick(); });
    connect(Motion2Zoom_Full, &QAction::triggered, this, [this] { Motion2Zoom_FullClick(); });
    connect(Motion2Zoom_4Split, &QAction::triggered, this, [this] { Motion2Zoom_4SplitClick(); });
    connect(Motion2Zoom_8Split, &QAction::triggered, this, [this] { Motion2Zoom_8SplitClick(); });

    // The camera menu's "Event To Zoom" entry carries Lock and Unlock; their
    // checks follow the window's lock whenever the menu opens.
    auto* lockMenu = new QMenu(this);
    lockMenu->setObjectName("Event2ZoomMenu");
    Event2Zoom_Lock = AddMenuItem(lockMenu, "Event2Zoom_Lock", "Lock");
    Event2Zoom_Lock->setCheckable(true);
    Event2Zoom_Unlock = AddMenuItem(lockMenu, "Event2Zoom_Unlock", "Unlock");
    Event2Zoom_Unlock->setCheckable(true);
    if (Event2Zoom) Event2Zoom->setMenu(lockMenu);
    connect(Event2Zoom_Lock, &QAction::triggered, this, [this] { Event2Zoom_LockClick(); });
    connect(Event2Zoom_Unlock, &QAction::triggered, this, [this] { Event2Zoom_UnlockClick(); });
    if (POPUPMENU_Camera) connect(POPUPMENU_Camera, &QMenu::aboutToShow, this, [this] { ShowEventZoomLock(); });

    // The adapter needs its window before Attach hands it over. Attach also gets VCL_Monitor's
    // pointer as it is now, so this build step has to follow the creation of the grid.
    eventZoomAdapter_.window = this;
    m_EventZoom.Attach(&m_Live, VCL_Monitor.get(), &eventZoomAdapter_);
}

// Brings what depends on the mode in line with m_EventZoom, which holds the true one: the copy
// that LogDeviceStatus reads, the button, and the timer, which is enabled in rule mode alone.
void TFORM_Main::SyncEventZoom() {
    m_EventZoomMode = m_EventZoom.Mode();
    const bool down = m_EventZoom.On();
    if (IMAGEBTN_MotiontoZoom) {
        IMAGEBTN_MotiontoZoom->SetDown(down);
        IMAGEBTN_MotiontoZoom->Draw();
    }
    SetTimerEnabled(cmsmain::kTimerMotion2Zoom, m_EventZoom.Mode() == qenodvr::EventZoom::kByRule,
                    cmsmain::kMotion2ZoomTimerMs);
}

uint32_t TFORM_Main::TickCount() const {
    using namespace std::chrono;
    // The count is cut to 32 bits and wraps after about 49.7 days, so elapsed time has to be taken
    // as an unsigned difference: from 4294967290 to 10 is 16 ms.
    return static_cast<uint32_t>(duration_cast<milliseconds>(clock_.Now().time_since_epoch()).count());
}

void TFORM_Main::IMAGEBTN_MotiontoZoomClick() {
    COMBOBOX_QuickSelect->setCurrentIndex(-1);
    Button_Delete->setEnabled(false);
    Button_Rename->setEnabled(false);
    if (m_EventZoom.On()) {
        LeaveEventZoom();
        return;
    }
    m_Live.SetSplitMode(qenodvr::kStoreSplitOnly);
    // A running tour fills the same windows, so it ends before the menu opens, even if the
    // operator then picks nothing.
    if (SequencerRunning()) StopSequencer();
    POPUPMENU_Motion2Zoom->popup(QCursor::pos());
}

void TFORM_Main::EnterEventZoom(int windows) {
    // One mode cannot replace another directly; the zoom has to be left first.
    if (m_EventZoom.On()) return;
    m_EventZoom.Enter(windows);
    SyncEventZoom();
}

void TFORM_Main::LeaveEventZoom() {
    if (!m_EventZoom.On()) return;
    m_EventZoom.Leave(true);
    SyncEventZoom();
}

// Unlike LeaveEventZoom this passes false and does not ask whether the zoom is on, so button and
// timer are synced in either case.
void TFORM_Main::EndEventZoom() {
    m_EventZoom.Leave(false);
    SyncEventZoom();
}

void TFORM_Main::SaveLayoutForEventZoom() { m_EventZoom.SaveLayout(); }

void TFORM_Main::Motion2Zoom_AutoClick() { EnterEventZoom(qenodvr::EventZoom::kAutoWindows); }
void TFORM_Main::Motion2Zoom_FullClick() { EnterEventZoom(1); }
void TFORM_Main::Motion2Zoom_4SplitClick() { EnterEventZoom(4); }
void TFORM_Main::Motion2Zoom_8SplitClick() { EnterEventZoom(8); }

int TFORM_Main::EventZoomViewMode() const { return m_EventZoom.Windows(); }

void TFORM_Main::StartViewEventZoom(int zoomMode) {
    if (qenodvr::EventZoom::ScreenModeFor(zoomMode) >= 0) EnterEventZoom(zoomMode);
}

void TFORM_Main::TIMER_Motion2ZoomTimer() {
    if (m_EventZoom.Mode() == qenodvr::EventZoom::kByRule) PostSelf(cmsmain::WM_CMS_ALARM_RULES, 0);
}

void TFORM_Main::ApplyAlarmRules() {
    // Asked again here because the mode may have changed while the timer's message was waiting.
    if (m_EventZoom.Mode() != qenodvr::EventZoom::kByRule) return;
    qenodvr::RulePassInputs in;
    in.rules = &configSet_.ALARM.RULE_LIST;
    in.dvrs = dvrList_.get();
    // The pass covers the DVRs that have both a profile entry and a device: a count of 20 with 16
    // devices gives 16, and no profile gives 0. The lookups below do not check their index and
    // rely on this.
    in.dvrCount = std::min<int>(config_ ? config_->DVR_COUNT : 0, static_cast<int>(m_DvrDevices.size()));
    in.screenName = windowTitle().toStdString();
    in.current = [this](int dvr) -> const DEVICE_STATUS* { return &latestStatus_[std::size_t(dvr)]; };
    in.previous = [this](int dvr) -> const DEVICE_STATUS* { return &handledStatus_[std::size_t(dvr)]; };
    in.motionSwitch = [this](int dvr, int camera) { return (*dvrList_)[std::size_t(dvr)].MOTION_ALARM[std::size_t(camera)] != 0; };
    in.now = TickCount();
    m_EventZoom.ApplyRules(in);
}

void TFORM_Main::ZoomCameraByRule(int dvr, int camera, int duration) { m_EventZoom.ZoomCameraByRule(dvr, camera, duration); }

// LogDeviceStatus works through a list of steps made earlier, so a zoom may be asked for after the
// automatic mode has ended; it is then ignored.
void TFORM_Main::ZoomCameraAuto(int dvr, int camera) {
    if (m_EventZoom.Mode() == qenodvr::EventZoom::kAuto) m_EventZoom.ZoomCameraAuto(dvr, camera);
}

void TFORM_Main::HandleZoomExpired(int dvr, int camera) { m_EventZoom.HandleZoomExpired(dvr, camera); }

void TFORM_Main::ShowEventZoomLock() {
    if (m_EventZoom.Mode() != qenodvr::EventZoom::kByRule) return;
    const bool locked = m_EventZoom.Locked(m_PopupWindow);
    Event2Zoom_Lock->setChecked(locked);
    Event2Zoom_Unlock->setChecked(!locked);
}

void TFORM_Main::Event2Zoom_LockClick() {
    m_EventZoom.Lock(m_PopupWindow);
    // Qt has already toggled the checkable item when triggered arrives, so both checks are set
    // outright; choosing Lock twice leaves it checked.
    Event2Zoom_Lock->setChecked(true);
    Event2Zoom_Unlock->setChecked(false);
}

void TFORM_Main::Event2Zoom_UnlockClick() {
    m_EventZoom.Unlock(m_PopupWindow);
    Event2Zoom_Unlock->setChecked(true);
    Event2Zoom_Lock->setChecked(false);
}

void TFORM_Main::PurgeAlarmRuleEvents() {
    qenodvr::PurgeRuleEvents(configSet_.ALARM.RULE_LIST, *dvrList_, config_ ? config_->DVR_COUNT : 0);
}
