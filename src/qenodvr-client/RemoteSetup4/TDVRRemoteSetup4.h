#pragma once

// The generation-4 remote setup window: one DVR's whole configuration,
// loaded once by Connect into the setup object RemoteSetup1, edited page by
// page (record setup, users, alarm, system, network) and sent back whole by
// "Save To DVR". Each page has a fill (its sheet's show handler, also run by
// the load handler for the page on screen) and a write-back (run when the
// operator leaves the page and by "Save To DVR"); the page table (kPages)
// names both, so a page is added by its sheet, its two members and one row.
//
// Device calls: RemoteSetup1's Load and Save and RemoteInfo1's ConnectTo
// and GetInfo run off the GUI thread (the setup object's own worker,
// qenodvr::DeviceCall) while the window keeps painting; every one has a
// deadline and is aborted when the form goes. While one lasts no click or
// key of the form runs (qenodvr::InputHold), so "Back" cannot pull the
// connecting box from under a save; the load and save handlers, which run
// inside Load and Save, take input again for their boxes.
//
// The opener: InitControl, SetServer, Connect, then a modal run; OnHide
// when the form disappears. GUI thread only.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <map>
#include <functional>
#include <string>

#include "platform/ComBase.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class RemoteInfo;
class RemoteSetup4;
class TCSpinEdit;
class TFORM_Popupwindow;
class TFRAME_DvrSnapshot;

class TDVRRemoteSetup4 : public QDialog {
    Q_OBJECT

public:
    explicit TDVRRemoteSetup4(QWidget* owner = nullptr);
    ~TDVRRemoteSetup4() override;

    // Entry operations of the opener.
    bool InitControl(int language);
    bool SetServer(const std::string& host, long port, const std::string& userName, const std::string& password,
                   long, long);
    // Connects and loads; true when the load failed and the form closed.
    bool Connect();
    std::function<void()> OnHide;

    platform::FormTexts siLang1{"TDVRRemoteSetup4"};

    // The frame.
    QTabWidget* PAGECONTROL_Main = nullptr;
    QPushButton* BUTTON_Save = nullptr;
    QPushButton* BUTTON_Exit = nullptr;

    // Record setup (page 0): Panel3 the settings, Panel2 the picture, the
    // OSD preview and the dialogs' buttons.
    QWidget* TabSheet1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* PANEL_NoCam = nullptr;
    QComboBox* COMBOBOX_Camno = nullptr;
    QLineEdit* EDIT_Cameraname = nullptr;
    QComboBox* COMBOBOX_CamStatus = nullptr;
    QLabel* LABEL_Camres = nullptr;
    QComboBox* COMBOBOX_Camres = nullptr;
    QLabel* LABEL_Codec = nullptr;
    QComboBox* COMBOBOX_Codec = nullptr;
    QLabel* LABEL_Signal = nullptr;
    QComboBox* COMBOBOX_Format = nullptr;
    QLabel* LABEL_Format = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* COMBOBOX_Quality_new = nullptr;
    QComboBox* COMBOBOX_DS = nullptr;
    QLabel* LABEL_SDS = nullptr;
    QComboBox* COMBOBOX_SDS = nullptr;
    QLabel* LABEL_Audio = nullptr;
    QComboBox* COMBOBOX_Audio = nullptr;
    QComboBox* COMBOBOX_TimePos = nullptr;
    QComboBox* COMBOBOX_CamnamePos = nullptr;
    // The OSD preview: LT1, RT1, LT2, RT2, LB1, RB1, LB2, RB2.
    QWidget* Panel4 = nullptr;
    std::array<QLabel*, 8> LABEL_Preview{};
    QPushButton* BITBTN_Detect = nullptr;
    QPushButton* Schedule = nullptr;
    QPushButton* BUTTON_CopyCam = nullptr;
    TFRAME_DvrSnapshot* TFRAME_DvrSnapshot1 = nullptr;

    // Users (page 1) and alarm (page 2).
    QWidget* TabSheet3 = nullptr;
    QCheckBox* CHECKBOX_remoteevent = nullptr;
    QWidget* TABSHEET_Alarm = nullptr;

    // System (page 3).
    QWidget* TabSheet5 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* LABEL_Date = nullptr;
    QLabel* LABEL_Time = nullptr;
    QLabel* LABEL_TZ = nullptr;
    QLabel* LABEL_DS = nullptr;
    QCheckBox* CHECKBOX_Daylight = nullptr;
    QGroupBox* GROUPBOX_DiskRecycle = nullptr;
    TCSpinEdit* CSPINEDIT_Recycle = nullptr;
    QGroupBox* GROUPBOX_Security = nullptr;
    QLabel* LABEL_ColorAdjustValue = nullptr;
    QLabel* LABEL_RemoteRebootValue = nullptr;
    QLabel* LABEL_MonitorPasswdValue = nullptr;
    QLabel* LABEL_PlaybackPasswdValue = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QComboBox* COMBOBOX_Watchdog = nullptr;
    QGroupBox* GROUPBOX_SystemID = nullptr;
    QLabel* LABEL_SystemID = nullptr;

    // Network (page 4).
    QWidget* TabSheet2 = nullptr;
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
    QLabel* LABEL_DvrBackup = nullptr;
    QLineEdit* EDIT_NetPassword = nullptr;
    TFRAME_SelectDevice* FRAME_SambaSelectCam = nullptr;

    // Components.
    platform::ComPtr<RemoteSetup4> RemoteSetup1;
    platform::ComPtr<RemoteInfo> RemoteInfo1;
    QPointer<TFORM_Popupwindow> m_popupWindow;

    // The members the pages share.
    std::string m_serverUrl;
    std::string m_expectedServerUrl;
    std::string m_host;
    std::string m_port;
    std::string m_userName;
    std::string m_password;
    std::string m_product;
    int m_apiVersion = 0;
    int m_loadState = 0;
    bool m_loadFailed = false;
    bool m_closing = false;
    int m_pageIndex = 0;
    bool m_pageLeft = false;
    int m_cameras = 0;
    std::array<int, remotesetup4::kMaxCameras> m_cameraItem{};
    std::array<int, remotesetup4::kMaxCameras> m_CameraType{};
    int m_selCamera = 0;
    int m_pageCamera = 0;

    // Handlers.
    void RemoteSetup1LoadConfig(long status);
    void RemoteSetup1SaveConfig(long status);
    void BUTTON_SaveClick();
    void Leave();
    void ExitClick(bool reload);
    void BUTTON_ExitClick();
    bool PAGECONTROL_MainChanging() const { return m_loadState == 4; }
    void SwitchPage(int page);

    // Page 0: the record page's fill and write-back.
    void ShowCamera(int camera);
    void ShowRecording(int camera);
    void ShowEnhancement(int camera);
    void ShowCameraControls(int camera);
    void ShowCameraCommon(int camera);
    void AudioSetup();
    void ShowNoCamera();
    void SaveCamera(int camera);
    void UpdateCopyCamButton();
    void COMBOBOX_CamnoChange();
    void COMBOBOX_TimePosChange();
    void COMBOBOX_CamresChange();
    void COMBOBOX_CodecChange();
    void COMBOBOX_AudioChange();
    void DVRSnapshot1Error(QObject* sender, int ret);
    void TabSheet1Show();
    void BUTTON_CopyCamClick();
    void BITBTN_DetectClick();
    void ScheduleClick();
    // Whether the motion area `mask` may be stored for m_selCamera: the
    // alarm rules that move a PTZ camera on its motion are asked.
    bool CheckMotionMaskChange(const std::string& mask);
    // Page 1.
    void TabSheet3Show();
    void ShowUser();
    int SaveUser();
    // Page 2.
    void TABSHEET_AlarmShow();
    // Page 3.
    void TabSheet5Show();
    bool SaveSystem();
    void CSPINEDIT_RecycleChange();
    // Page 4.
    void TabSheet2Show();
    bool SaveNetwork();
    void CSPINEDIT_NetworkPortChange();
    void COMBOBOX_SambaEnabledChange();

    // The camera count and names the share list and the copy dialog list:
    // one entry per camera up to m_cameras.
    int ListedCameraCount() const;

    // Whether a device call is under way (input to the form is held).
    bool Waiting() const { return waiting_ > 0; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QWidget* TDVRRemoteSetup4::*sheet;
        void (TDVRRemoteSetup4::*show)();
        // Null: the page has nothing to write back.
        bool (TDVRRemoteSetup4::*writeBack)();
    };
    static const std::array<Page, 5> kPages;

    void ActiveFormCreate();
    void ActiveFormDestroy();
    void BuildRecordSheet();
    void TranslateRecordSheet();
    void BuildUserSheet();
    void BuildAlarmSheet();
    void BuildSystemSheet();
    void BuildNetworkSheet();

    // The write-backs of the page table.
    bool WriteBackRecord();
    bool WriteBackUser();
    bool WriteBackSystem() { return SaveSystem(); }
    bool WriteBackNetwork() { return SaveNetwork(); }
    // Fills the page `index` as the load handler does.
    void FillPage(int index);
    // The beginning and end every page's show handler shares.
    void BeginPageShow(int index);
    void EndPageShow();

    // The connecting box with `textId`'s text, made when missing; shown
    // unless the form is closing.
    void ShowPopup(const char* textId, bool clearCloseAllowed);
    void HidePopup();
    void DestroyPopup();
    void StartSnapshot();
    void PauseSnapshot();
    void StopSnapshot();
    // RemoteInfo1's login and product information off the GUI thread;
    // LastUpdateStatus after it.
    long InfoConnect();
    long InfoGetInfo();
    long InfoStatus() const;
    // The window whose input (with the windows it owns) a device call holds.
    QWidget* HoldScope();
    // RemoteSetup1's transfers with the form's input held.
    void SetupLoad();
    void SetupSave();
    void Message(const std::string& textId, const std::string& captionId);

    class Events;
    platform::ComPtr<Events> events_;
    unsigned long eventsCookie_ = 0;
    qenodvr::DeviceCall deviceCall_;
    int waiting_ = 0;
    // What the system and network pages showed of each value they could
    // not read (by attribute), so such a value goes back to the DVR only
    // when the operator changed it.
    std::map<std::string, QString> unread_;
    // Writes `now` through `write` unless `key` was unread and still shows
    // what the fill put there.
    void WriteUnlessUnread(const std::string& key, const QString& now, const std::function<void()>& write);
};
