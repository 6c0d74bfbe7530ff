#pragma once

// What the generation-3 and generation-2 remote setup windows share: the
// setup frame over tovik's RemoteSetup (named string attributes) and the
// six pages both have: record setup, users, DI/DO, alarm notice, system,
// network. Each generation builds its own record sheet; the other pages'
// fills and write-backs are the members below, which a generation's form
// gives its page's work. GUI thread only.

#include <array>
#include <string>

#include "platform/ComBase.h"
#include "qenodvr-client/libqenodvr/RemoteSetupFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RemoteSetup;
struct _IRemoteSetupEvents;

class RemoteSetup3Frame : public qenodvr::RemoteSetupFrame {
    Q_OBJECT

public:
    ~RemoteSetup3Frame() override;

    // The form holds this many camera channels.
    static constexpr int kMaxCameras = 16;

    platform::ComPtr<RemoteSetup> RemoteSetup1;

    // Record setup (page 0): Panel3 the settings, Panel2 the picture and
    // the page's buttons.
    QWidget* TabSheet1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* PANEL_NoCam = nullptr;
    QLineEdit* EDIT_Cameraname = nullptr;
    QComboBox* COMBOBOX_CamStatus = nullptr;
    QLabel* LABEL_Camres = nullptr;
    QLabel* LABEL_Signal = nullptr;
    QComboBox* COMBOBOX_Format = nullptr;
    QLabel* LABEL_Format = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* COMBOBOX_Quality_new = nullptr;
    // The quality in percent, below API 130.
    QComboBox* COMBOBOX_Quality = nullptr;
    QLabel* LABEL_DS = nullptr;
    QComboBox* COMBOBOX_DS = nullptr;
    QLabel* LABEL_SDS = nullptr;
    QComboBox* COMBOBOX_SDS = nullptr;
    QLabel* LABEL_Audio = nullptr;
    QComboBox* COMBOBOX_Audio = nullptr;
    QComboBox* COMBOBOX_TimePos = nullptr;
    QPushButton* BUTTON_CopyCam = nullptr;
    // The OSD preview: LT1, RT1, LT2, RT2, LB1, RB1, LB2, RB2.
    QWidget* Panel4 = nullptr;
    std::array<QLabel*, 8> LABEL_Preview{};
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
    void ShowOldQuality(int camera);
    void ShowSignalEditable();
    void ShowSignalReadOnly();
    void ShowEnhancement(int camera);
    void ShowCameraControls(int camera);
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
    // Page 3.
    void TabSheet4Show();
    virtual void ShowAlarmSender() {}
    virtual void SaveAlarmSender() {}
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
    // The OSD preview at (x, y) of `parent`, and the handlers of the lists
    // the preview, the resolution group and the audio list follow.
    void BuildPreview(QWidget* parent, int x, int y);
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

    // The camera's attribute, and whether it could be read.
    std::string Cam(int camera, const char* attr, bool* read = nullptr) const;
    bool IsAnalog(int camera) const;

private:
    // A page's show handler: the frame's beginning and end around `fill`.
    void ShowPage(int index, void (RemoteSetup3Frame::*fill)());
    void BuildUserSheet();

    // The shown camera's name could not be read and the operator has not
    // typed one: it is not written back.
    bool nameUnread_ = false;

    using Events = qenodvr::SetupFrameEvents<_IRemoteSetupEvents>;
    platform::ComPtr<Events> events_;
    unsigned long eventsCookie_ = 0;
};
