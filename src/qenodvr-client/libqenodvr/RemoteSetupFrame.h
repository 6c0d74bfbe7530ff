#pragma once

// The frame every generation's remote setup window is built on: one DVR's
// whole configuration, loaded once by Connect into the generation's setup
// object, edited page by page and sent back whole by "Save To DVR". Each
// page has a fill (its sheet's show handler, also run by the load handler
// for the page on screen) and a write-back (run when the operator leaves
// the page and by "Save To DVR"); the page table names both, so a page is
// added by its sheet, its members and one AddPage. What the generations do
// differently in the frame is their SetupFrameProfile; what they do with
// their own setup object they answer through the Setup* members.
//
// Device calls: the setup object's Load and Save and RemoteInfo1's
// ConnectTo and GetInfo run off the GUI thread (the setup object's own
// worker, qenodvr::DeviceCall) while the window keeps painting; every one
// has a deadline and is aborted when the form goes. While one lasts no
// click or key of the form runs (qenodvr::InputHold), so "Back" cannot pull
// the connecting box from under a save; the load and save handlers, which
// run inside Load and Save, take input again for their boxes.
//
// The opener: InitControl, SetServer, Connect, then a modal run; OnHide
// when the form disappears. GUI thread only.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ComBase.h"
#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class RemoteInfo;
class TFORM_Popupwindow;
class TFRAME_DvrSnapshot;

namespace qenodvr {

// What a generation's frame does differently.
struct SetupFrameProfile {
    // The form's class, under which its texts are registered.
    const char* formClass;
    const char* captionId;
    // Generations 3 and 2 take the caption in the language active when the
    // form is made; generation 4 in the one InitControl sets.
    bool captionAtConstruction;
    int maxCameras;
    // What Connect makes every channel's m_CameraType before the load.
    int resetCameraType;
    // The load fails when the product information cannot be had after
    // GetInfo too, not only after ConnectTo.
    bool infoCheckedAfterGetInfo;
    // The load reads the firmware version (m_dvrVersion) and shows "Remote
    // DO Control" by it; otherwise always.
    bool readsFirmware;
    // Below this API version the DVR tells no camera types: every channel
    // is listed as an analog camera.
    int camtypeFromApi;
    bool emptyCamtypeSkipped;
    // "kp7733" and "kp-7733" place the camera name at the top only.
    bool shortNamePositionsFor7733;
    // "Save To DVR" asks for the product information before it uploads.
    bool infoCheckedBeforeSave;
    // When that fails, the connecting box is hidden behind the message.
    bool popupHiddenOnSaveRefusal;
    // "Back" asks only once the DVR's information was fetched.
    bool asksOnlyAfterInfo;
    // A users page that refuses when it is left keeps the tabs as they are
    // (the new page's show handler enables them).
    bool refusedUsersPageReturnsAtOnce;
};

class RemoteSetupFrame : public QDialog {
    Q_OBJECT

public:
    ~RemoteSetupFrame() override;

    const SetupFrameProfile& Profile() const { return profile_; }

    // Entry operations of the opener.
    bool InitControl(int language);
    bool SetServer(const std::string& host, long port, const std::string& userName, const std::string& password,
                   long, long);
    // Connects and loads; true when the load failed and the form closed.
    bool Connect();
    std::function<void()> OnHide;

    platform::FormTexts siLang1;

    // The frame.
    QTabWidget* PAGECONTROL_Main = nullptr;
    QPushButton* BUTTON_Save = nullptr;
    QPushButton* BUTTON_Exit = nullptr;
    TFRAME_DvrSnapshot* TFRAME_DvrSnapshot1 = nullptr;
    // What the load handler sets of the users page: "Remote DO Control" and,
    // on a firmware without it, the expiry panel's place and the PTZ label.
    QCheckBox* CHECKBOX_remoteevent = nullptr;
    QWidget* PANEL_expire = nullptr;
    QCheckBox* CHECKBOX_Playback = nullptr;
    QLabel* LABEL_PTZ = nullptr;
    // The record page's lists the load handler changes.
    QComboBox* COMBOBOX_Camno = nullptr;
    QComboBox* COMBOBOX_Camres = nullptr;
    QComboBox* COMBOBOX_CamnamePos = nullptr;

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
    std::string m_dvrVersion;
    int m_apiVersion = 0;
    int m_loadState = 0;
    bool m_loadFailed = false;
    bool m_closing = false;
    int m_pageIndex = 0;
    bool m_pageLeft = false;
    int m_cameras = 0;
    std::vector<int> m_cameraItem;
    std::vector<int> m_CameraType;
    int m_selCamera = 0;
    int m_pageCamera = 0;

    // Handlers.
    void RemoteSetup1LoadConfig(long status);
    void RemoteSetup1SaveConfig(long status);
    void BUTTON_SaveClick();
    void Leave();
    void ExitClick(bool reload);
    void BUTTON_ExitClick();
    // The last step of BUTTON_ExitClick: marks the form closing and closes it.
    bool RMClose();
    bool PAGECONTROL_MainChanging() const { return m_loadState == 4; }
    void SwitchPage(int page);
    // The snapshot frame's failure: the exit question, with a reload when
    // the operator stays.
    void DVRSnapshot1Error();

    // Whether a device call is under way (input to the form is held).
    bool Waiting() const { return waiting_ > 0; }

    // The events of the setup object (SetupFrameEvents). They fire inside
    // Load and Save, after the exchange: the form's input is taken again for
    // the handlers' boxes.
    void LoadEvent(long status);
    void SaveEvent(long status);

    // The number of pages and the sheet of page `index`.
    int PageCount() const { return int(pages_.size()); }
    QWidget* PageSheet(int index) const;

protected:
    RemoteSetupFrame(const SetupFrameProfile& profile, QWidget* owner);

    // One page of PAGECONTROL_Main, in order: its sheet and tab caption,
    // its show handler (run when the tab turns to it), its fill for the
    // load handler (null: nothing) and its write-back (null: nothing to
    // write; false: it refused after its own message).
    struct Page {
        QWidget* sheet = nullptr;
        const char* caption = "";
        std::function<void()> show;
        std::function<void()> fill;
        std::function<bool()> writeBack;
    };
    void AddPage(Page page);
    // Ends the construction once the pages are added (ActiveFormCreate).
    void FinishCreate();

    // The generation's setup object.
    virtual void SetupConnectTo() = 0;
    virtual void SetupLoadNow() = 0;
    virtual void SetupSaveNow() = 0;
    virtual std::string SetupCameras(const char* attr) = 0;
    virtual std::string SetupCam(int camera, const char* attr) = 0;
    virtual void SetupAbort() = 0;

    // What a generation adds to the frame's steps.
    // Connect, after m_loadState became 0.
    virtual void ConnectStarting() {}
    // The load handler, once the configuration may be edited.
    virtual void Loaded() {}
    // With "Save To DVR" disabled and enabled by saving and leaving.
    virtual void SavingControlsEnabled(bool) {}

    // The record page's write-back, shared by the generations.
    virtual void SaveCamera(int camera) = 0;
    bool WriteBackRecord();

    // The beginning and end every page's show handler shares.
    void BeginPageShow(int index);
    void EndPageShow();

    void StartSnapshot();
    void PauseSnapshot();
    void StopSnapshot();
    // The window whose input (with the windows it owns) a device call holds.
    QWidget* HoldScope();
    // Runs the setup object's `call` with the form's input held.
    void HeldSetupCall(const std::function<void()>& call);
    void Message(const std::string& textId, const std::string& captionId);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    qenodvr::DeviceCall deviceCall_;

private:
    void ActiveFormDestroy();
    void FillPage(int index);
    void ApplyFirmware();
    void BuildCameraChoice();
    // The connecting box with `textId`'s text, made when missing; shown
    // unless the form is closing.
    void ShowPopup(const char* textId, bool clearCloseAllowed);
    void HidePopup();
    void DestroyPopup();
    // RemoteInfo1's login and product information off the GUI thread;
    // LastUpdateStatus after it.
    long InfoConnect();
    long InfoGetInfo();
    long InfoStatus() const;
    void LoadNow();

    SetupFrameProfile profile_;
    std::vector<Page> pages_;
    int waiting_ = 0;
};

// A setup object's events (interface `EventsInterface`: OnLoadConfig,
// OnSaveConfig) for the form while it lives.
template <class EventsInterface>
class SetupFrameEvents final : public platform::ComObject<SetupFrameEvents<EventsInterface>, EventsInterface> {
public:
    explicit SetupFrameEvents(RemoteSetupFrame* form) : form_(form) {}
    HRESULT OnLoadConfig(long StatusCode) override {
        if (form_) form_->LoadEvent(StatusCode);
        return S_OK;
    }
    HRESULT OnSaveConfig(long StatusCode) override {
        if (form_) form_->SaveEvent(StatusCode);
        return S_OK;
    }

private:
    QPointer<RemoteSetupFrame> form_;
};

}  // namespace qenodvr
