// Generation 3's alarm notice page: its dialog's single source panels,
// hidden one by one, and a stored source mark that selects on any non-zero
// digit.
#include <QCheckBox>

#include "controls/TogglePanel.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3Alarm.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"

namespace alarm3 = remotesetup3::alarm;

void TDVRRemoteSetup::SaveAlarmSender() { WriteAlarmSenders(); }

// Filling the list also yields the sources that some notice uses. They are kept in the members so
// that Used() can hand them to the dialog later, which makes them as fresh as the last list fill.
void TDVRRemoteSetup::ShowAlarmList() {
    const alarm3::UsedSources used = FillAlarmList();
    UsedCamera = used.camera;
    UsedDI = used.di;
    UsedSysErr = used.sysErr;
    UsedSysWarn = used.sysWarn;
}

alarm3::UsedSources TDVRRemoteSetup::Used() const {
    alarm3::UsedSources used;
    used.camera = UsedCamera;
    used.di = UsedDI;
    used.sysErr = UsedSysErr;
    used.sysWarn = UsedSysWarn;
    return used;
}

void TDVRRemoteSetup::PrepareAlarmDialog() {
    TFORM_K7RSUI3Alarm* dialog = FORM_K7RSUI3Alarm;
    if (!dialog) return;
    // Panels are only hidden here and never shown again. A source beyond the end of m_CameraType
    // has no known type and stays visible.
    for (int n = 0; n < alarm3::kSources; ++n) {
        if (std::size_t(n) < m_CameraType.size() && m_CameraType[std::size_t(n)] == qenodvr::setupframe::kNoCamera)
            dialog->PANEL_MOTION[std::size_t(n)]->hide();
    }
    const int diCount = AlarmDiCount();
    // With four inputs, panels 0 to 3 stay and those from 4 on are hidden.
    for (int n = diCount; n < alarm3::kSources; ++n) dialog->PANEL_DI[std::size_t(n)]->hide();
    TakeUsedSources(*dialog, Used());
}

AlarmNoticeDialog* TDVRRemoteSetup::MakeAlarmDialog() {
    // The window is the dialog's parent. ForgetAlarmDialog clears the global pointer, which
    // PrepareAlarmDialog and FillNoticeDialog test before use.
    FORM_K7RSUI3Alarm = new TFORM_K7RSUI3Alarm(this);
    return FORM_K7RSUI3Alarm;
}

AlarmNoticeDialog* TDVRRemoteSetup::AlarmDialog() const { return FORM_K7RSUI3Alarm; }

void TDVRRemoteSetup::ForgetAlarmDialog() { FORM_K7RSUI3Alarm = nullptr; }

void TDVRRemoteSetup::FillNoticeDialog(int position) {
    if (FORM_K7RSUI3Alarm) FillAlarmDialog(*FORM_K7RSUI3Alarm, position, Used(), alarm3::MarkReading::kNonZero);
}
