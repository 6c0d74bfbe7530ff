#pragma once

// The generation-3 remote setup window (API 141, 142 and 561): the frame
// over tovik's RemoteSetup with its six pages (RemoteSetup3Frame). It
// reads the DVR's firmware version beside its product and shows "Remote DO
// Control" by it, lists cameras by their type from API 140 (every channel
// below), and asks "Do you want to quit?" on every "Back". GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"
#include "qenodvr-client/RemoteSetup4/SetupPages.h"
#include "qenodvr-client/RemoteSetup4/SystemNetworkControls.h"
#include "qenodvr-client/RemoteSetup4/UsersPage.h"

class QCheckBox;
class QGroupBox;
class QScrollArea;
class QTreeWidget;
class TCSpinEdit;
namespace controls {
class TogglePanel;
}

class TDVRRemoteSetup : public RemoteSetup3Frame,
                        public remotesetup4::UsersPage,
                        public remotesetup4::SystemNetworkControls {
    Q_OBJECT

public:
    explicit TDVRRemoteSetup(QWidget* owner = nullptr);
    ~TDVRRemoteSetup() override;

    static const qenodvr::SetupFrameProfile kProfile;

    // The record page's detection and schedule buttons.
    QPushButton* BITBTN_Detect = nullptr;
    QPushButton* Schedule = nullptr;
    void BITBTN_DetectClick();
    void ScheduleClick();
    void BUTTON_CopyCamClick() override;

    // Users (page 1): the users page's controls and handlers (UsersPage);
    // LABEL_PTZ, CHECKBOX_Playback, CHECKBOX_remoteevent and PANEL_expire
    // are the frame's.
    void FillUser() override;
    void ShowUser() override;
    int SaveUser() override;
    // Whether the DVR keeps "export_log" (asked for the shown account).
    bool IsExport();

    // System (page 4); the controls generation 4 has too are
    // SystemNetworkControls'. "Daylight Saving" (the record page's LABEL_DS
    // is its signature).
    QLabel* LABEL_DS = nullptr;
    QGroupBox* GroupBox12 = nullptr;
    QComboBox* COMBOBOX_DialMode = nullptr;
    std::array<QLineEdit*, 3> EDIT_DialNumber{};
    QGroupBox* GroupBox5 = nullptr;
    QLabel* LABEL_Tvout = nullptr;
    QComboBox* COMBOBOX_TVOUT = nullptr;
    void ShowSystem() override;
    bool SaveSystem() override;
    void CSPINEDIT_RecycleChange();

    // Network (page 5); the controls generation 4 has too are
    // SystemNetworkControls'.
    // The shared cameras: PANEL_SAMBA1 to PANEL_SAMBA16.
    std::array<controls::TogglePanel*, kMaxCameras> PANEL_SAMBA{};
    void ShowNetwork() override;
    bool SaveNetwork() override;
    void CSPINEDIT_NetworkPortChange();
    void COMBOBOX_SambaEnabledChange();
    void PANEL_SAMBA1Click(QObject* sender);
    // The exports text the panels make: "1" for a shown panel that is on.
    std::string ExportsShown() const;
    remotesetup4::ShareControls Share() const;

    // DI/DO (page 2); COMBOBOX_DIDOType is the frame's.
    QComboBox* COMBOBOX_DIDO = nullptr;
    QWidget* PANEL_DIDOState = nullptr;
    QWidget* PANEL_DIDOStateTitle = nullptr;
    std::array<QWidget*, kMaxCameras> PANEL_DIDOStateRow{};
    std::array<QComboBox*, kMaxCameras> COMBOBOX_DIStatus{};
    // The DO half of a status row: its state and hold time.
    std::array<QWidget*, kMaxCameras> PANEL_DOHalf{};
    std::array<QComboBox*, kMaxCameras> COMBOBOX_DOStatus{};
    std::array<QComboBox*, kMaxCameras> COMBOBOX_DODuration{};
    QGroupBox* GROUPBOX_DIDOType = nullptr;
    QWidget* PANEL_DIDOPanel = nullptr;
    QWidget* PANEL_DIDOSetTitle = nullptr;
    QLabel* PANEL_F1 = nullptr;
    QLabel* PANEL_F2 = nullptr;
    std::array<QWidget*, kMaxCameras> PANEL_DIDOSet{};
    std::array<QPushButton*, kMaxCameras> PANEL_TITLE{};
    // A grid row's cells, "PANEL_r_c" once the grid is built.
    std::array<QWidget*, kMaxCameras> PANEL_Body{};
    // The link type the grid was filled with; it is saved under this one.
    int ShownDIDOType = -1;
    void FillDIDO() override;
    void ShowDIDO() override;
    void SaveDIDO() override;
    void SaveDIDOType() override;
    void BuildDIDOGrid(int rows, int columns);
    void ShowDIDOType();
    void COMBOBOX_DIDOChange();
    void COMBOBOX_DIDOTypeChange();
    void PANEL_1_1Click(QObject* sender);
    void PANEL_TITLE1Click(QObject* sender);
    // Cell (row, column), from 1; null outside the grid.
    controls::TogglePanel* DidoCell(int row, int column) const;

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
    void BuildUserPage();
    void BuildDidoSheet();
    // The grid's rows as written back, element by element.
    std::array<std::string, kMaxCameras> DidoLinkTexts(bool transposed) const;
    remotesetup4::KeptValues didoKept_;
    std::array<bool, kMaxCameras> didoLinkRead_{};
    std::array<std::string, kMaxCameras> didoLinkShown_{};
    void BuildSystemSheet();
    void BuildNetworkSheet();
    // The values the system and network pages could not read.
    remotesetup4::KeptValues kept_;
};
