#pragma once

// What the generation-3 and generation-2 remote setup windows share: the
// setup frame over tovik's RemoteSetup (named string attributes) and the
// six pages both have: record setup, users, DI/DO, alarm notice, system,
// network. Each generation builds its own record sheet; the other pages'
// fills and write-backs are the members below, which a generation's form
// gives its page's work. GUI thread only.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "controls/ControlEvents.h"
#include "platform/ComBase.h"
#include "qenodvr-client/RemoteSetup3/AlarmNoticeRules.h"
#include "qenodvr-client/RemoteSetup4/RecordPageControls.h"
#include "qenodvr-client/libqenodvr/RemoteSetupFrame.h"

class AlarmNoticeDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class RemoteSetup;
struct _IRemoteSetupEvents;

namespace controls {
class UpDown;
}

class RemoteSetup3Frame : public qenodvr::RemoteSetupFrame, public remotesetup4::RecordPageControls {
    Q_OBJECT

public:
    ~RemoteSetup3Frame() override;

    // The form holds this many camera channels.
    static constexpr int kMaxCameras = 16;

    platform::ComPtr<RemoteSetup> RemoteSetup1;

    // Record setup (page 0): the controls every generation has are
    // RecordPageControls'; these are the older generations' own.
    QLabel* LABEL_DS = nullptr;
    // The quality in percent, below API 130.
    QComboBox* COMBOBOX_Quality = nullptr;
    // The five-level list carries the quality (from API 130), not the
    // percentage list.
    bool m_newQuality = false;
    // Users (page 1).
    QWidget* TabSheet3 = nullptr;
    // DI/DO (page 2), with the type selector saving disables.
    QWidget* TabSheet6 = nullptr;
    QComboBox* COMBOBOX_DIDOType = nullptr;
    // Alarm notice (page 3), system (page 4), network (page 5).
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet2 = nullptr;

    // Page 0.
    virtual void ShowCamera(int camera);
    virtual void ShowNoCamera();
    void SaveCamera(int camera) override;
    virtual void TabSheet1Show();
    void COMBOBOX_CamnoChange();
    void ShowRecording(int camera);
    // The fill steps the DVR's API version takes after the recording
    // settings; a generation fills its own controls in its overrides.
    void ShowApiSteps(int camera);
    virtual void ShowOldQuality(int camera);
    // Below API 130: the percentage list and the editable signal; from 130
    // the enhancement row and the five levels.
    void ShowPercentQuality();
    void ShowEnhancementRow();
    void ShowSignalEditable();
    void ShowSignalReadOnly();
    virtual void ShowEnhancement(int camera);
    virtual void ShowCameraControls(int camera);
    // The event recording's switch (API 130 to 139); none here.
    virtual void ShowEventRecording(int) {}
    void ShowCameraCommon(int camera);
    void UpdateCopyCamButton();
    // "Copy Camera Setting": each generation's own copy.
    virtual void BUTTON_CopyCamClick() {}
    void COMBOBOX_TimePosChange();
    virtual void COMBOBOX_CamresChange();
    void COMBOBOX_AudioChange();
    virtual void AudioSetup();
    // Page 1.
    void TabSheet3Show();
    // The page's fill when it is shown or loaded.
    virtual void FillUser() { ShowUser(); }
    virtual void ShowUser() {}
    // 0 when done, another value when it refused after its own message.
    virtual int SaveUser() { return 0; }
    // Page 2.
    void TabSheet6Show();
    // The page's fill when it is shown or loaded.
    virtual void FillDIDO() { ShowDIDO(); }
    virtual void ShowDIDO() {}
    virtual void SaveDIDO() {}
    virtual void SaveDIDOType() {}
    // Page 3, the alarm senders and notices (RemoteSetup3Alarm.cpp).
    QLabel* Label74 = nullptr;
    QLabel* Label75 = nullptr;
    QLineEdit* EDIT_emailsrvip = nullptr;
    QCheckBox* CHECKBOX_SMTP = nullptr;
    QLineEdit* EDIT_SMTPUser = nullptr;
    QLineEdit* EDIT_SMTPPassword = nullptr;
    QLineEdit* EDIT_Sender = nullptr;
    QLabel* Label82 = nullptr;
    QLabel* Label83 = nullptr;
    QLineEdit* EDIT_ftpip = nullptr;
    QLineEdit* EDIT_FTPUser = nullptr;
    QLineEdit* EDIT_FTPPassword = nullptr;
    QLineEdit* EDIT_FTPDir = nullptr;
    QCheckBox* CHECKBOX_PassiveMode = nullptr;
    QComboBox* COMBOBOX_SMSBaud = nullptr;
    QPlainTextEdit* MEMO_Subject = nullptr;
    // Hidden, never shown: UPDOWN_SMTP1..4 and UPDOWN_FTP1..4 with their
    // labels.
    std::array<controls::UpDown*, 4> UPDOWN_SMTP{};
    std::array<QLabel*, 4> LABEL_SMTP{};
    std::array<controls::UpDown*, 4> UPDOWN_FTP{};
    std::array<QLabel*, 4> LABEL_FTP{};
    QPushButton* BUTTON_AddAlarm = nullptr;
    QPushButton* BUTTON_ModifyAlarm = nullptr;
    QPushButton* BUTTON_DelAlarm = nullptr;
    QTreeWidget* LISTVIEW_Alarm = nullptr;
    void TabSheet4Show();
    // Fills the senders, in their read order.
    virtual void ShowAlarmSender();
    virtual void SaveAlarmSender() {}
    void CHECKBOX_SMTPClick();
    void BUTTON_AddAlarmClick();
    void BUTTON_ModifyAlarmClick();
    void BUTTON_DelAlarmClick();
    // Writes the running dialog into notice `position`.
    void SaveAlarmNotice(int position);
    // The label handler of the up-downs of the alarm and system pages: the
    // up-down's position into its "LABEL_" namesake.
    void UPDOWN_SMTP1Changing(QObject* sender, bool& allow);
    void UPDOWN_SMTP1MouseDown(QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x,
                               int y);
    void UPDOWN_SMTP1MouseUp(QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x,
                             int y);
    // Binds those three to an up-down of the form.
    void BindLabelUpDown(controls::UpDown* updown);
    // Page 4.
    void TabSheet5Show();
    virtual void ShowSystem() {}
    // False when it refused after its own message.
    virtual bool SaveSystem() { return true; }
    // Page 5.
    void TabSheet2Show();
    virtual void ShowNetwork() {}
    virtual bool SaveNetwork() { return true; }

protected:
    RemoteSetup3Frame(const qenodvr::SetupFrameProfile& profile, QWidget* owner);

    // The record sheet's controls both generations have; a generation adds
    // its own to it before AddPages.
    void BuildRecordFrame();
    // The message of a resolution given to a camera group.
    const char* resolutionTextId_ = "IDS_557";
    // The other five sheets and the six pages; then the construction ends.
    void AddPages();

    void SetupConnectTo() override;
    void SetupLoadNow() override;
    void SetupSaveNow() override;
    std::string SetupCameras(const char* attr) override;
    std::string SetupCam(int camera, const char* attr) override;
    void SetupAbort() override;
    void SavingControlsEnabled(bool enabled) override;

    // The alarm notice page's generation parts: the dialog class and its
    // instance pointer, the list with the generation's used-source members,
    // the dialog's preparation and its fill for Modify.
    virtual AlarmNoticeDialog* MakeAlarmDialog() { return nullptr; }
    virtual AlarmNoticeDialog* AlarmDialog() const { return nullptr; }
    virtual void ForgetAlarmDialog() {}
    virtual void ListAlarmNotices() {}
    virtual void PrepareNoticeDialog() {}
    virtual void FillNoticeDialog(int) {}
    // What both generations do of them.
    void WriteAlarmSenders();
    remotesetup3::alarm::UsedSources FillAlarmList();
    void TakeUsedSources(AlarmNoticeDialog& dialog, const remotesetup3::alarm::UsedSources& used);
    void FillAlarmDialog(AlarmNoticeDialog& dialog, int position, const remotesetup3::alarm::UsedSources& used,
                         remotesetup3::alarm::MarkReading reading);
    // The DVR's DI count; 0 when it cannot be read.
    int AlarmDiCount();

    // The camera's attribute, and whether it could be read.
    std::string Cam(int camera, const char* attr, bool* read = nullptr) const;
    bool IsAnalog(int camera) const;

private:
    // A page's show handler: the frame's beginning and end around `fill`.
    void ShowPage(int index, void (RemoteSetup3Frame::*fill)());
    void BuildUserSheet();
    void BuildAlarmSheet();
    std::optional<std::string> ReadAlarmSender(remotesetup3::alarm::SenderField field);
    // What the page writes for a sender setting; none: nothing.
    std::optional<std::string> AlarmSenderValue(remotesetup3::alarm::SenderField field) const;
    // The "Alarm No." of the selected row; 0 for none.
    int SelectedAlarmNumber() const;

    // Sender settings the DVR did not have, and what the page would have
    // written for them right after the fill: they are written only once
    // the operator changed them. The same for the notice being modified.
    std::set<int> alarmSenderUnread_;
    std::map<int, std::string> alarmSenderFilled_;
    std::set<std::string> alarmNoticeUnread_;
    std::map<std::string, std::string> alarmNoticeFilled_;
    // A stored baud rate the list does not offer, written back as it came.
    std::optional<std::string> alarmBaudKept_;

    // The shown camera's name could not be read and the operator has not
    // typed one: it is not written back.
    bool nameUnread_ = false;

    using Events = qenodvr::SetupFrameEvents<_IRemoteSetupEvents>;
    platform::ComPtr<Events> events_;
    unsigned long eventsCookie_ = 0;
};
