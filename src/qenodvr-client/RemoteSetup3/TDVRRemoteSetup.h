#pragma once

// The generation-3 remote setup window (API 141, 142 and 561): the frame
// over tovik's RemoteSetup with its six pages (RemoteSetup3Frame). It
// reads the DVR's firmware version beside its product and shows "Remote DO
// Control" by it, lists cameras by their type from API 140 (every channel
// below), and asks "Do you want to quit?" on every "Back". GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

class QCheckBox;

class TDVRRemoteSetup : public RemoteSetup3Frame {
    Q_OBJECT

public:
    explicit TDVRRemoteSetup(QWidget* owner = nullptr);
    ~TDVRRemoteSetup() override;

    static const qenodvr::SetupFrameProfile kProfile;

    // The users page's permission grid: "CHECKBOX_", the row (1 to 6), an
    // underscore and the camera (1 to 16); null where the page has none.
    std::array<std::array<QCheckBox*, kMaxCameras>, 6> m_permissionBox{};

    // The record page's detection and schedule buttons.
    QPushButton* BITBTN_Detect = nullptr;
    QPushButton* Schedule = nullptr;
    void BITBTN_DetectClick();
    void ScheduleClick();

    // The alarm notice page (TDVRRemoteSetupAlarm.cpp): the sources some
    // notice has, rebuilt by every list fill.
    std::array<bool, kMaxCameras> UsedCamera{};
    std::array<bool, kMaxCameras> UsedDI{};
    bool UsedSysErr = false;
    bool UsedSysWarn = false;
    void SaveAlarmSender() override;
    void ShowAlarmList();
    // Hides the dialog's sources the DVR lacks and takes the used ones.
    void PrepareAlarmDialog();

protected:
    AlarmNoticeDialog* MakeAlarmDialog() override;
    AlarmNoticeDialog* AlarmDialog() const override;
    void ForgetAlarmDialog() override;
    void ListAlarmNotices() override { ShowAlarmList(); }
    void PrepareNoticeDialog() override { PrepareAlarmDialog(); }
    void FillNoticeDialog(int position) override;

private:
    void LookUpPermissionBoxes();
    remotesetup3::alarm::UsedSources Used() const;
};
