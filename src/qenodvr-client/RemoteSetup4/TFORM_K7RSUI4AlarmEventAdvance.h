#pragma once

// The last wizard step of the "Anything -> E-Mail", "Anything -> FTP",
// "Anything -> SMS", "Anything -> DO" and "Camera Motion -> Camera PTZ"
// rules: the event sources on the left and the action on the right, as
// frames chosen by the rule's type. It opens with the selections the rule's
// events hold; OK checks the input, writes the action settings and rebuilds
// the rule's events (the DO and motion layouts keep the events their
// dialogs made, the motion layout giving each its camera's mask). Back ends
// with 4 and Cancel rejects, both leaving the rule's events as they were.
//
// Only sources the DVR's source list names can become events; the checks
// count no other. GUI thread only.

#include <QDialog>

#include <string>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"

class QLabel;
class QPushButton;
class RemoteSetup4;
class TFRAME_AlarmDeviceSource;
class TFRAME_AlarmEventDo;
class TFRAME_AlarmEventEmail;
class TFRAME_AlarmEventFtp;
class TFRAME_AlarmEventSms;
class TFRAME_AlarmEventSource;
class TFRAME_AlarmMotionDetection;
struct ALARM_RULE;

class TFORM_K7RSUI4AlarmEventAdvance : public QDialog {
    Q_OBJECT

public:
    static constexpr int kBack = 4;

    TFORM_K7RSUI4AlarmEventAdvance(QWidget* owner, const std::string& host, int port, const std::string& userName,
                                   const std::string& password, int apiVersion, RemoteSetup4* setup,
                                   ALARM_RULE* rule, int language = 1);
    ~TFORM_K7RSUI4AlarmEventAdvance() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmEventAdvance"};

    QLabel* LABEL_Title = nullptr;
    QWidget* PANEL_Source = nullptr;
    QWidget* PANEL_Action = nullptr;
    QPushButton* BITBTN_Back = nullptr;
    QPushButton* BITBTN_OK = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    // The frames of the layout; null when the layout has none.
    TFRAME_AlarmEventSource* m_SourceFrame = nullptr;
    TFRAME_AlarmDeviceSource* m_DeviceFrame = nullptr;
    TFRAME_AlarmEventEmail* m_EmailFrame = nullptr;
    TFRAME_AlarmEventFtp* m_FtpFrame = nullptr;
    TFRAME_AlarmEventSms* m_SmsFrame = nullptr;
    TFRAME_AlarmEventDo* m_DoFrame = nullptr;
    TFRAME_AlarmMotionDetection* m_MotionFrame = nullptr;

    // The nine selection lists and the two system sources.
    remotesetup4::alarm::Selection m_Selection;

    int GetSourceIndex(const std::string& name) const;
    void BITBTN_OKClick();

    int CameraCount() const { return m_cameraCount; }
    int DiCount() const { return m_diCount; }
    int DoCount() const { return m_doCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void RestoreSelections();
    // The selection as the system boxes show it now.
    remotesetup4::alarm::Selection CurrentSelection() const;
    void Message(const char* textId);
    // Gives each event its camera's mask, in records that can hold it.
    void StoreMasks();

    std::string m_host;
    int m_port;
    std::string m_userName;
    std::string m_password;
    int m_apiVersion;
    RemoteSetup4* m_setup;
    ALARM_RULE* m_rule;
    int m_cameraCount = 0;
    int m_diCount = 0;
    int m_doCount = 0;
    std::string m_type;
    bool shown_ = false;
};
