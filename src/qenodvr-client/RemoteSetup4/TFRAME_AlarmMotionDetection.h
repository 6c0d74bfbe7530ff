#pragma once

// The action panel of a "Camera Motion -> Camera PTZ" rule: for the camera
// chosen in the step's device list, a live snapshot under the 40 x 30
// motion grid, on which the operator marks the part of the picture whose
// motion moves the PTZ cameras; the camera's own detection area on the DVR
// is the area that can be marked. One mask text per camera is kept (the
// shown camera's is taken from the grid at every camera change, Setup and
// GetMaskText); the step copies them into the events on its OK. "Setup"
// opens the preset dialog for the shown camera as a motion source. A camera
// that is itself a PTZ camera is covered by a notice.
//
// Which cameras are PTZ cameras is asked of the DVR by AskPtzCameras (the
// step runs it once it is on screen); from then on the notice follows the
// shown camera. Events whose camera lies outside 0..63 have no stored mask.
// GUI thread only.

#include <QFrame>

#include <array>
#include <string>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"

class QComboBox;
class QLabel;
class QPushButton;
class RemoteSetup4;
class TFMotionSetup;
class TFRAME_DvrSnapshot;
struct ALARM_RULE;

class TFRAME_AlarmMotionDetection : public QFrame {
    Q_OBJECT

public:
    TFRAME_AlarmMotionDetection(QWidget* owner, ALARM_RULE* rule, const std::string& host, int port,
                                const std::string& userName, const std::string& password, RemoteSetup4* setup);
    ~TFRAME_AlarmMotionDetection() override;

    platform::FormTexts siLang1{"TFRAME_AlarmMotionDetection"};
    void SetLanguage(int language);

    TFMotionSetup* FMOTIONSETUP_Preview = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* COMBOBOX_Setting = nullptr;
    QPushButton* BITBTN_SetAll = nullptr;
    QPushButton* BITBTN_ClearAll = nullptr;
    QPushButton* BITBTN_Setup = nullptr;
    TFRAME_DvrSnapshot* TFRAME_DvrSnapshot1 = nullptr;
    QLabel* PANEL_Visible = nullptr;

    void SelectCamera(int camera);
    std::string GetMaskText(int camera);
    // Asks the DVR which cameras are PTZ cameras (once the DVR stays silent
    // the rest count as not), then covers the shown camera if it is one.
    void AskPtzCameras();
    bool PtzAsked() const { return ptzAsked_; }
    int ShownCamera() const { return m_camera; }
    bool IsPtzCamera(int camera) const { return camera >= 0 && camera < remotesetup4::alarm::kTableSize && m_IsPtzCamera[std::size_t(camera)]; }

    void BITBTN_SetAllClick();
    void BITBTN_ClearAllClick();
    void COMBOBOX_SettingChange();
    void BITBTN_SetupClick();

private:
    void ShowPtzNotice();

    int m_camera = 0;
    std::string m_host;
    int m_port;
    std::string m_userName;
    std::string m_password;
    ALARM_RULE* m_rule;
    RemoteSetup4* m_setup;
    std::array<std::string, remotesetup4::alarm::kTableSize> m_MaskText;
    std::array<std::string, remotesetup4::alarm::kTableSize> m_SensorText;
    std::array<bool, remotesetup4::alarm::kTableSize> m_IsPtzCamera{};
    bool ptzAsked_ = false;
};
