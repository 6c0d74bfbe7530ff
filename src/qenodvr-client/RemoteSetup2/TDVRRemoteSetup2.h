#pragma once

// The generation-2 remote setup window (API 122 to 140): the frame over
// tovik's RemoteSetup with its six pages (RemoteSetup3Frame), whose record
// page carries the motion-area editor fed by the snapshot's pictures and the
// week-by-hour schedule. It saves without asking for the product
// information first, leaves a channel whose camera type is empty out of the
// list, and lets a refused users page keep the tabs as the new page leaves
// them. GUI thread only.

#include <QImage>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qenodvr-client/RemoteSetup2/Users2Rules.h"
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QTabWidget;
class TFMotionSetup;
class TImageBtn;
namespace controls {
class TogglePanel;
class UpDown;
}  // namespace controls

class TDVRRemoteSetup2 : public RemoteSetup3Frame {
    Q_OBJECT

public:
    explicit TDVRRemoteSetup2(QWidget* owner = nullptr);
    ~TDVRRemoteSetup2() override;

    static const qenodvr::SetupFrameProfile kProfile;

    // The record page's own controls: the motion area, its sensitivity and
    // method, and the bottom panel's schedule and frame-rate tabs.
    TFMotionSetup* TFMOTIONSETUP_Preview = nullptr;
    QComboBox* COMBOBOX_Sensitivity = nullptr;
    QCheckBox* CHECKBOX_BW = nullptr;
    QLabel* Label21 = nullptr;
    QWidget* RADIOGROUP_MotionMethod = nullptr;
    QRadioButton* RADIOBUTTON_SetArea = nullptr;
    QRadioButton* RADIOBUTTON_ClearArea = nullptr;
    QPushButton* BUTTON_Setall = nullptr;
    QPushButton* BUTTON_ClearAll = nullptr;
    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet9 = nullptr;
    TImageBtn* IMAGEBTN_Full = nullptr;
    TImageBtn* IMAGEBTN_Motion = nullptr;
    TImageBtn* IMAGEBTN_NoRec = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* LABEL_eventrec = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* IMAGE_ScheduleSetup = nullptr;
    QWidget* TabSheet11 = nullptr;
    QWidget* PANEL_frate = nullptr;
    QComboBox* COMBOBOX_FPS = nullptr;
    QComboBox* COMBOBOX_hFPS = nullptr;
    QComboBox* COMBOBOX_lFPS = nullptr;
    QCheckBox* CHECKBOX_enable = nullptr;
    QComboBox* COMBOBOX_preRec = nullptr;
    QComboBox* COMBOBOX_postRec = nullptr;
    QCheckBox* CHECKBOX_Motion = nullptr;
    QCheckBox* CHECKBOX_DI = nullptr;
    // Below API 130, under PANEL_frate.
    QComboBox* COMBOBOX_FPS2 = nullptr;
    QComboBox* COMBOBOX_preRec2 = nullptr;
    QComboBox* COMBOBOX_postRec2 = nullptr;

    // The page camera's schedule: 168 characters, day x 24 + hour, and the
    // terminating zero.
    std::array<char, 169> m_weekHour{};
    // 0 fully recording, 1 event recording, 2 no recording: what painting
    // the grid writes.
    int m_scheduleMode = 0;
    // The grid as the press of a drag found it: each move paints its
    // rectangle over this afresh.
    std::array<char, 169> WeekHourSaved{};
    int DragStartX = 0, DragStartY = 0, DragX = 0, DragY = 0;
    // IMAGE_ScheduleSetup's Tag: 1 while a drag lasts.
    int ScheduleDragTag = 0;

    // The snapshot frame's pictures, for the area editor.
    void DVRSnapshot1ReceiveImage(const QImage& picture);

    // The record page.
    void ShowCamera(int camera) override;
    void SaveCamera(int camera) override;
    void TabSheet1Show() override;
    void ShowRecording(int camera);
    void ShowOldQuality(int camera) override;
    void ShowEnhancement(int camera) override;
    void ShowCameraControls(int camera) override;
    void ShowCameraCommon(int camera);
    void FrameRateSetup();
    void COMBOBOX_hFPSChange();
    void COMBOBOX_lFPSChange();
    void CHECKBOX_enableClick();
    void AudioSetup() override;
    void COMBOBOX_CamresChange() override;
    // The week grid: painted from m_weekHour, edited by the left button.
    void DrawSchedule();
    void IMAGE_ScheduleSetupMouseDown(Qt::MouseButton button, int x, int y);
    void IMAGE_ScheduleSetupMouseMove(int x, int y);
    void IMAGE_ScheduleSetupMouseUp();
    void BUTTON_SetallClick();
    void BUTTON_ClearAllClick();
    void RADIOGROUP_MotionMethodClick();
    void IMAGEBTN_FullClick();
    void IMAGEBTN_MotionClick();
    void IMAGEBTN_NoRecClick();
    void BUTTON_CopyCamClick() override;

    // Users (page 1): the DVR's accounts and the one shown. The frame made
    // LABEL_PTZ, CHECKBOX_Playback, CHECKBOX_remoteevent and PANEL_expire.
    QTreeWidget* LISTVIEW_User = nullptr;
    QLineEdit* EDIT_Username = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLineEdit* EDIT_RePassword = nullptr;
    QComboBox* COMBOBOX_UserType = nullptr;
    QCheckBox* CHECKBOX_DialInAccess = nullptr;
    QCheckBox* CHECKBOX_expire = nullptr;
    QLabel* LABEL_day = nullptr;
    QLineEdit* EDIT_day = nullptr;
    controls::UpDown* UPDOWN_day = nullptr;
    QLabel* LABEL_RM = nullptr;
    QLabel* LABEL_RP = nullptr;
    std::array<QWidget*, 16> PANEL_USER{};
    std::array<QLabel*, 16> LABEL_0{};
    // CHECKBOX_c_n: remote monitor, remote playback, remote camera control.
    std::array<std::array<QCheckBox*, 16>, 3> CHECKBOX_Perm{};
    QPushButton* BUTTON_AddNewUser = nullptr;
    QPushButton* BUTTON_ModifyUser = nullptr;
    QPushButton* BUTTON_DeleteUser = nullptr;
    QPushButton* BUTTON_Default = nullptr;
    // The list position of the account last selected.
    int SelectedUser = 0;
    int UserSortColumn = 1;
    // What the column headings last set, for the program's run.
    static bool AllMonitorChecked;
    static bool AllPlaybackChecked;
    static bool AllPtzChecked;
    void ShowUser() override;
    int SaveUser() override;
    void LoadUserList();
    void LISTVIEW_UserClick();
    void LISTVIEW_UserChange();
    // Asked before the selection moves to `target` (null: none); false
    // keeps the account shown.
    bool LISTVIEW_UserChanging(QObject* target);
    int CheckUser();
    void BUTTON_AddNewUserClick();
    void BUTTON_ModifyUserClick();
    void BUTTON_DeleteUserClick();
    void LABEL_RMClick();
    void LABEL_RPClick();
    void LABEL_PTZClick();
    void CHECKBOX_expireClick();

    // DI/DO (page 2): the inputs and outputs in use, their rows and the
    // link grid of the type COMBOBOX_DIDOType chooses.
    QLabel* Label73 = nullptr;
    QComboBox* COMBOBOX_DIDO = nullptr;
    QWidget* PANEL_DIDOState = nullptr;
    std::array<QWidget*, 16> PANEL_DIDOStateRow{};
    std::array<QWidget*, 16> PANEL_DOState{};
    std::array<QComboBox*, 16> COMBOBOX_DIStatus{};
    std::array<QComboBox*, 16> COMBOBOX_DOStatus{};
    std::array<QComboBox*, 16> COMBOBOX_DODuration{};
    QWidget* PANEL_DIDOPanel = nullptr;
    QLabel* PANEL_F1 = nullptr;
    QLabel* PANEL_F2 = nullptr;
    std::array<QWidget*, 16> PANEL_DIDOSet{};
    std::array<QLabel*, 16> PANEL_TITLE{};
    // PANEL_r_c: row r, column c, both from 1.
    std::array<std::array<controls::TogglePanel*, 16>, 16> PANEL_Cell{};
    QGroupBox* GROUPBOX_DIDOType = nullptr;
    // The type whose links the grid shows.
    int ShownDIDOType = 0;
    // PANEL_TITLE1's font size at the program's first grid layout.
    static int DIDOTitleFontSize;
    void ShowDIDO() override;
    void SaveDIDO() override { SaveDIDOState(); }
    void SaveDIDOType() override { SaveDIDOMap(); }
    void LoadDIDOState();
    void SaveDIDOState();
    void LayoutDIDOGrid(int rows, int columns);
    void LoadDIDOMap();
    void SaveDIDOMap();
    void COMBOBOX_DIDOChange();
    void COMBOBOX_DIDOTypeChange();
    void PANEL_1_1Click(QObject* sender);
    void PANEL_TITLE1Click(int row);

    // System (page 4). The clock, zone, serial ports and TV-out are shown
    // only; the watchdog and the voice dialer are written back.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* LABEL_Date = nullptr;
    QLabel* LABEL_Time = nullptr;
    QLabel* LABEL_TZ = nullptr;
    // "Daylight Saving" (the record page's LABEL_DS is its signature).
    QLabel* LABEL_DS = nullptr;
    QCheckBox* CHECKBOX_Daylight = nullptr;
    QLabel* LABEL_COM1 = nullptr;
    QLabel* LABEL_COM2 = nullptr;
    QLabel* LABEL_Tvout = nullptr;
    QComboBox* COMBOBOX_TVOUT = nullptr;
    QComboBox* COMBOBOX_Watchdog = nullptr;
    QGroupBox* GroupBox12 = nullptr;
    QComboBox* COMBOBOX_DialMode = nullptr;
    std::array<QLineEdit*, 3> EDIT_DialNumber{};
    // Never filled: hidden (and the picker, zone and spinners disabled).
    QDateEdit* DATETIMEPICKER_Date = nullptr;
    QComboBox* COMBOBOX_TZ = nullptr;
    controls::UpDown* UPDOWN_HH = nullptr;
    controls::UpDown* UPDOWN_NN = nullptr;
    controls::UpDown* UPDOWN_SS = nullptr;
    QLabel* LABEL_HH = nullptr;
    QLabel* LABEL_NN = nullptr;
    QLabel* LABEL_SS = nullptr;
    QGroupBox* GroupBox_Security = nullptr;
    QComboBox* COMBOBOX_Playbackpassword = nullptr;
    void ShowSystem() override;
    bool SaveSystem() override;

    // Network (page 5).
    QComboBox* COMBOBOX_RemoteMonitor = nullptr;
    QLineEdit* EDIT_Port = nullptr;
    controls::UpDown* UPDOWN_Port = nullptr;
    QLabel* LABEL_MonitorFrameRate = nullptr;
    QComboBox* COMBOBOX_MonitorFrameRate = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LABEL_IP = nullptr;
    QLabel* LABEL_NetMask = nullptr;
    QLabel* LABEL_Gateway = nullptr;
    QLabel* LABEL_DNS = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* LABEL_DDNS = nullptr;
    QGroupBox* GROUPBOX_PPPoE = nullptr;
    QLabel* LABEL_PPPoE = nullptr;
    QComboBox* COMBOBOX_SambaEnabled = nullptr;
    QLineEdit* EDIT_PCName = nullptr;
    QLineEdit* EDIT_WorkGroup = nullptr;
    QLineEdit* EDIT_NetPassword = nullptr;
    std::array<controls::TogglePanel*, 16> PANEL_SAMBA{};
    void ShowNetwork() override;
    bool SaveNetwork() override;
    void UPDOWN_PortChangingEx();
    void PANEL_SAMBA1Click(QObject* sender);

    // The alarm notice page (TDVRRemoteSetup2Alarm.cpp): 1 where some
    // notice has the source, rebuilt by every list fill.
    std::array<int, kMaxCameras> CamAlarmUsed{};
    std::array<int, kMaxCameras> DiAlarmUsed{};
    int SysErrAlarmUsed = 0;
    int SysWarnAlarmUsed = 0;
    void SaveAlarm();
    void SaveAlarmSender() override;
    void ShowAlarmNotice();
    // Hides the dialog's rows the DVR lacks and takes the used sources.
    void AlarmDialogSetup();
    // The subject's rule, for a caller that set the text itself (the memo's
    // own filter runs on typing).
    void MEMO_SubjectChange();

protected:
    AlarmNoticeDialog* MakeAlarmDialog() override;
    AlarmNoticeDialog* AlarmDialog() const override;
    void ForgetAlarmDialog() override;
    void ListAlarmNotices() override { ShowAlarmNotice(); }
    void PrepareNoticeDialog() override { AlarmDialogSetup(); }
    void FillNoticeDialog(int position) override;
    void ConnectStarting() override;
    void Loaded() override;

private:
    void BuildRecordPage();
    remotesetup3::alarm::UsedSources Used() const;
    void ScheduleMode(int mode);
    void BuildScheduleGrid(QWidget* parent);
    void BuildUsersSheet();
    // The rows of cameras 1 to 16 of a users grid: shown up to the DVR's
    // cameras, captioned with their names.
    void PrepareCameraRows(const std::array<QWidget*, 16>& rows, const std::array<QLabel*, 16>& labels);
    remotesetup2::users::Shown ShownAccount() const;
    void BuildDidoSheet();
    // Link item n (from 1) of the shown type as the grid holds it.
    std::string ItemLinks(int n) const;
    void BuildSystemSheet();
    void BuildNetworkSheet();
    void ShowEventRecording(int camera) override;
    // What the controls would write for the shown camera.
    std::vector<remotesetup3::record::Write> CurrentWrites() const;
    // Reads an attribute of the shown camera for the fill; a value not read
    // is named in unread_.
    std::string Read(int camera, const char* attr, bool* read);
    void Unread(const char* attr) { unread_.insert(attr); }

    // The attributes the fill could not read or list, and what the controls
    // would have written for them right after the fill: such a value goes
    // back to the DVR only when the operator changed it.
    std::set<std::string> unread_;
    std::map<std::string, std::string> filled_;
    // The shown account's writes right after it was shown, for the change
    // check; the attributes its fill could not read; whether "Remote DO
    // Control" came from the account or was clicked.
    std::vector<std::pair<std::string, std::string>> userFilled_;
    std::set<std::string> userUnread_;
    bool remoteDoKnown_ = false;
    // What the DI/DO page could not read: state values ("di3", "do3",
    // "duron3" of row 3) and link items, with what their controls showed.
    std::set<std::string> didoUnread_;
    std::map<std::string, std::string> didoFilled_;
    bool deletingUser_ = false;

    // What the system and network pages could not read or list: such a
    // value goes back only once the operator changed its control.
    std::set<std::string> pageUnread_;
    std::map<std::string, std::string> pageFilled_;
    // One value of a page through `read`; one the DVR does not give names
    // `key` unread.
    std::string PageRead(const char* key, const std::function<HRESULT(std::string*)>& read);
    // Whether the page writes `key` with its control's value `now`.
    bool PageWrites(const char* key, const std::string& now) const;
    // The share panels as "exports".
    std::string SharedExports() const;
    // IMAGELIST_ScheduleSetupType: the cell pictures of "O", "*" and "X".
    std::array<QImage, 3> schedulePictures_;
};
