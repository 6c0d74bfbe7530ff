#pragma once

// The generation-4 remote setup window: the setup frame
// (qenodvr::RemoteSetupFrame: connecting, loading, saving, leaving, the page
// switch) over tovik's RemoteSetup4 and its typed records, with five pages:
// record setup, users, alarm, system, network. GUI thread only.

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "platform/ComBase.h"
#include "qenodvr-client/RemoteSetup4/RecordPageControls.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/RemoteSetup4/SetupPages.h"
#include "qenodvr-client/RemoteSetup4/SystemNetworkControls.h"
#include "qenodvr-client/RemoteSetup4/UsersPage.h"
#include "qenodvr-client/libqenodvr/RemoteSetupFrame.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"
#include "tovik/typelib/SetupTypes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QWidget;
class RemoteSetup4;
class TCSpinEdit;
struct _IRemoteSetup4Events;

class TDVRRemoteSetup4 : public qenodvr::RemoteSetupFrame,
                         public remotesetup4::RecordPageControls,
                         public remotesetup4::UsersPage,
                         public remotesetup4::SystemNetworkControls {
    Q_OBJECT

public:
    explicit TDVRRemoteSetup4(QWidget* owner = nullptr);
    ~TDVRRemoteSetup4() override;

    bool InitControl(int language);

    // Record setup (page 0): the controls every generation has are
    // RecordPageControls'; the codec row and the dialogs' buttons are this
    // generation's.
    QLabel* LABEL_Codec = nullptr;
    QComboBox* COMBOBOX_Codec = nullptr;
    QPushButton* BITBTN_Detect = nullptr;
    QPushButton* Schedule = nullptr;

    // Users (page 1): the users page's controls (UsersPage); "Remote DO
    // Control" (CHECKBOX_remoteevent) and the Remote Control column's header
    // (LABEL_PTZ) are the frame's members.
    QWidget* TabSheet3 = nullptr;
    QPushButton* BUTTON_Default = nullptr;

    // Alarm (page 2).
    QWidget* TABSHEET_Alarm = nullptr;
    QPushButton* BITBTN_AlarmAdd = nullptr;
    QPushButton* BITBTN_AlarmModify = nullptr;
    QPushButton* BITBTN_AlarmDel = nullptr;
    QPushButton* BITBTN_AlarmConfig = nullptr;
    QTreeWidget* LISTVIEW_AlarmRuleList = nullptr;
    QGroupBox* GROUPBOX_AlarmDetail = nullptr;
    QTreeWidget* TREEVIEW_AlarmDetailTree = nullptr;

    // System (page 3) and network (page 4): the controls generation 3 has
    // too are SystemNetworkControls'.
    QWidget* TabSheet5 = nullptr;
    QLabel* LABEL_DS = nullptr;
    QLabel* LABEL_RemoteRebootValue = nullptr;
    QGroupBox* GROUPBOX_SystemID = nullptr;
    QLabel* LABEL_SystemID = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* LABEL_DvrBackup = nullptr;
    TFRAME_SelectDevice* FRAME_SambaSelectCam = nullptr;

    platform::ComPtr<RemoteSetup4> RemoteSetup1;

    // Page 0: the record page's fill and write-back.
    void ShowCamera(int camera);
    void ShowRecording(int camera);
    void ShowEnhancement(int camera);
    void ShowCameraControls(int camera);
    void ShowCameraCommon(int camera);
    void AudioSetup();
    void ShowNoCamera();
    void SaveCamera(int camera) override;
    void UpdateCopyCamButton();
    void COMBOBOX_CamnoChange();
    void COMBOBOX_TimePosChange();
    void COMBOBOX_CamresChange();
    void COMBOBOX_CodecChange();
    void COMBOBOX_AudioChange();
    void TabSheet1Show();
    void BUTTON_CopyCamClick();
    void BITBTN_DetectClick();
    void ScheduleClick();
    // Page 1; its other handlers are the users page's.
    void TabSheet3Show();
    // Page 2.
    void TABSHEET_AlarmShow();
    void LISTVIEW_AlarmRuleListChange();
    void BITBTN_AlarmAddClick();
    void BITBTN_AlarmModifyClick();
    void BITBTN_AlarmDelClick();
    void BITBTN_AlarmConfigClick();
    // Runs the wizard on `rule`, a new rule or a copy the model does not
    // hold; finishing adds it, or puts it in place of the rule at
    // `replacing` (from 0) when given.
    void RunAlarmRuleWizard(_ALARM* alarm, ALARM_RULE* rule, int replacing = -1);
    int GetSourceIndex(const ALARM_RULE* rule, const std::string& name) const;
    // Before the record page stores `mask` as camera m_selCamera's motion
    // area: asks whether "Camera Motion -> Camera PTZ" rules whose areas it
    // cuts may go, and deletes them on Yes. True when the mask may be stored.
    bool CheckMotionMaskChange(const std::string& mask);
    // Page 3.
    void TabSheet5Show();
    bool SaveSystem();
    void CSPINEDIT_RecycleChange();
    // Page 4.
    void TabSheet2Show();
    bool SaveNetwork();
    void CSPINEDIT_NetworkPortChange();
    void COMBOBOX_SambaEnabledChange();
    remotesetup4::ShareControls Share() const;

    // The camera count and names the share list and the copy dialog list:
    // one entry per camera up to m_cameras.
    int ListedCameraCount() const;

protected:
    void SetupConnectTo() override;
    void SetupLoadNow() override;
    void SetupSaveNow() override;
    std::string SetupCameras(const char* attr) override;
    std::string SetupCam(int camera, const char* attr) override;
    void SetupAbort() override;

private:
    void BuildRecordSheet();
    void TranslateRecordSheet();
    void BuildUserSheet();
    void BuildAlarmSheet();
    void BuildSystemSheet();
    void BuildNetworkSheet();

    // The alarm page's rule list without its page switch.
    void FillAlarmRuleList();
    // The wizard's steps: the result of the step run for `rule`.
    int RunAlarmZoomInStep(ALARM_RULE* rule);

    using Events = qenodvr::SetupFrameEvents<_IRemoteSetup4Events>;
    platform::ComPtr<Events> events_;
    unsigned long eventsCookie_ = 0;
    // The values the system and network pages could not read.
    remotesetup4::KeptValues kept_;
};
