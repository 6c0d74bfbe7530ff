#pragma once

// The generation-3 remote setup window (API 141, 142 and 561): the frame
// over tovik's RemoteSetup with its six pages (RemoteSetup3Frame). It
// reads the DVR's firmware version beside its product and shows "Remote DO
// Control" by it, lists cameras by their type from API 140 (every channel
// below), and asks "Do you want to quit?" on every "Back". GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"
#include "qenodvr-client/RemoteSetup4/SetupPages.h"

class QCheckBox;
class QGroupBox;
class TCSpinEdit;
namespace controls {
class TogglePanel;
}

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
    void BUTTON_CopyCamClick() override;

    // System (page 4).
    QGroupBox* GroupBox1 = nullptr;
    QLabel* LABEL_Date = nullptr;
    QLabel* LABEL_Time = nullptr;
    QLabel* LABEL_TZ = nullptr;
    QLabel* LABEL_DS = nullptr;
    QCheckBox* CHECKBOX_Daylight = nullptr;
    QGroupBox* GROUPBOX_DiskRecycle = nullptr;
    TCSpinEdit* CSPINEDIT_Recycle = nullptr;
    QGroupBox* GROUPBOX_Security = nullptr;
    QLabel* LABEL_PlaybackPasswdValue = nullptr;
    QLabel* LABEL_ColorAdjustValue = nullptr;
    QLabel* LABEL_MonitorPasswdValue = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QComboBox* COMBOBOX_Watchdog = nullptr;
    QGroupBox* GroupBox12 = nullptr;
    QComboBox* COMBOBOX_DialMode = nullptr;
    std::array<QLineEdit*, 3> EDIT_DialNumber{};
    QGroupBox* GroupBox5 = nullptr;
    QLabel* LABEL_Tvout = nullptr;
    QComboBox* COMBOBOX_TVOUT = nullptr;
    void ShowSystem() override;
    bool SaveSystem() override;
    void CSPINEDIT_RecycleChange();

    // Network (page 5).
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LABEL_IP = nullptr;
    QLabel* LABEL_NetMask = nullptr;
    QLabel* LABEL_Gateway = nullptr;
    QLabel* LABEL_DNS = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QComboBox* COMBOBOX_RemoteMonitor = nullptr;
    TCSpinEdit* CSPINEDIT_NetworkPort = nullptr;
    QLabel* LABEL_MonitorFrameRate = nullptr;
    QComboBox* COMBOBOX_MonitorFrameRate = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* LABEL_DDNS = nullptr;
    QGroupBox* GROUPBOX_PPPoE = nullptr;
    QLabel* LABEL_PPPoE = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QComboBox* COMBOBOX_SambaEnabled = nullptr;
    QWidget* PANEL_NetworkShare = nullptr;
    QLineEdit* EDIT_PCName = nullptr;
    QLineEdit* EDIT_WorkGroup = nullptr;
    QLineEdit* EDIT_NetPassword = nullptr;
    // The shared cameras: PANEL_SAMBA1 to PANEL_SAMBA16.
    std::array<controls::TogglePanel*, kMaxCameras> PANEL_SAMBA{};
    void ShowNetwork() override;
    bool SaveNetwork() override;
    void CSPINEDIT_NetworkPortChange();
    void COMBOBOX_SambaEnabledChange();
    void PANEL_SAMBA1Click(QObject* sender);
    // The exports text the panels make: "1" for a shown panel that is on.
    std::string ExportsShown() const;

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
    void BuildSystemSheet();
    void BuildNetworkSheet();
    // The values the system and network pages could not read.
    remotesetup4::KeptValues kept_;
};
