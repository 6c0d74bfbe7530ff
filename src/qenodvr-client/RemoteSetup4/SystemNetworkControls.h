#pragma once

// The system and network pages' controls the generation-4 and generation-3
// forms both have. A form derives from it, so the controls keep the names
// the form is designed with; the groups are built by SetupSheets.h and
// filled by SetupPages.h. Each form declares what only its generation has
// (and its own "LABEL_DS": generation 3's record page has one too).

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TCSpinEdit;

namespace remotesetup4 {

struct SystemNetworkControls {
    // System.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* LABEL_Date = nullptr;
    QLabel* LABEL_Time = nullptr;
    QLabel* LABEL_TZ = nullptr;
    QCheckBox* CHECKBOX_Daylight = nullptr;
    QGroupBox* GROUPBOX_DiskRecycle = nullptr;
    TCSpinEdit* CSPINEDIT_Recycle = nullptr;
    QGroupBox* GROUPBOX_Security = nullptr;
    QLabel* LABEL_ColorAdjustValue = nullptr;
    QLabel* LABEL_MonitorPasswdValue = nullptr;
    QLabel* LABEL_PlaybackPasswdValue = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QComboBox* COMBOBOX_Watchdog = nullptr;

    // Network.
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
};

}  // namespace remotesetup4
