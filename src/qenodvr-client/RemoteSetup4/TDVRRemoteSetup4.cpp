/*
 * Puts the generation-4 setup window on the shared setup frame and joins it to one RemoteSetup4
 * object. The constructor builds the five sheets, registers each as a page with the callbacks that
 * show it, fill it again after a load and write it back, then creates the setup object and its
 * event sink. The frame drives connecting, loading, saving and reading through the Setup...
 * overrides, which pass each request on to that object. The destructor stops running work before
 * it takes the sink off.
 */
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLoggingCategory>

#include <mutex>

#include "platform/ConnectionPoint.h"
#include "tovik/setup/RemoteSetup4.h"

Q_LOGGING_CATEGORY(lcRemoteSetup4, "velmora.remotesetup4")

namespace {

// The generation's texts beside the frame's.
void RegisterSetup4FormTexts() {
    // The texts are registered once per process, however many setup windows are opened.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup4", {
            {"Record Setup", "Record Setup"},
            {"User", "User"},
            {"Alarm", "Alarm"},
            {"System", "System"},
            {"Network", "Network"},
            {"Port must be more than 80 less than 65535", "Port must be more than 80 less than 65535"},
            {"Copy Camera Setting", "Copy Camera Setting"},
        });
    });
}

// The values are positional, so their order must follow the fields of SetupFrameProfile; the names
// at the right are only comments.
constexpr qenodvr::SetupFrameProfile kSetup4FrameProfile{
    "TDVRRemoteSetup4",        // formClass
    "IDS_558",                 // captionId
    false,                     // captionAtConstruction
    remotesetup4::kMaxCameras, // maxCameras
    remotesetup4::kNoCamera,   // resetCameraType
    true,                      // infoCheckedAfterGetInfo
    false,                     // readsFirmware
    0,                         // camtypeFromApi
    false,                     // emptyCamtypeSkipped
    true,                      // shortNamePositionsFor7733
    true,                      // infoCheckedBeforeSave
    true,                      // popupHiddenOnSaveRefusal
    true,                      // asksOnlyAfterInfo
    false,                     // refusedUsersPageReturnsAtOnce
};

}  // namespace

// The sheets must be built before the AddPage calls, which take the sheet pointers as they are at
// that moment. The order of those calls sets the page numbers: the alarm page is added third and
// switches to itself as page 2.
TDVRRemoteSetup4::TDVRRemoteSetup4(QWidget* owner) : qenodvr::RemoteSetupFrame(kSetup4FrameProfile, owner) {
    RegisterSetup4FormTexts();
    setObjectName("DVRRemoteSetup4");
    BuildRecordSheet();
    BuildUserSheet();
    BuildAlarmSheet();
    BuildSystemSheet();
    BuildNetworkSheet();
    AddPage({TabSheet1, "Record Setup", [this] { TabSheet1Show(); },
             [this] { m_selCamera == -1 ? ShowNoCamera() : ShowCamera(m_selCamera); },
             [this] { return WriteBackRecord(); }});
    // SaveUser answers 0 for success, while the page's write-back callback answers true.
    AddPage({TabSheet3, "User", [this] { TabSheet3Show(); }, [this] { ShowUser(); },
             [this] { return SaveUser() == 0; }});
    // After a load the rows stand for rules of the model the load replaced.
    AddPage({TABSHEET_Alarm, "Alarm", [this] { TABSHEET_AlarmShow(); }, [this] { FillAlarmRuleList(); }, nullptr});
    AddPage({TabSheet5, "System", [this] { TabSheet5Show(); }, [this] { TabSheet5Show(); },
             [this] { return SaveSystem(); }});
    AddPage({TabSheet2, "Network", [this] { TabSheet2Show(); }, [this] { TabSheet2Show(); },
             [this] { return SaveNetwork(); }});

    RemoteSetup1 = platform::MakeComObject<RemoteSetup4>();
    events_ = platform::MakeComObject<Events>(this);
    DWORD cookie = 0;
    platform::AdviseSink(static_cast<IRemoteSetup4*>(RemoteSetup1.get()), DIID__IRemoteSetup4Events,
                         static_cast<_IRemoteSetup4Events*>(events_.get()), &cookie);
    // Kept for the destructor, which needs this cookie to take the sink off again.
    eventsCookie_ = cookie;
    FinishCreate();
}

// Transfers are aborted while the object and its sink are still there; only then is the sink
// removed.
TDVRRemoteSetup4::~TDVRRemoteSetup4() {
    deviceCall_.Abort();
    RemoteSetup1->AbortTransfers();
    platform::UnadviseSink(static_cast<IRemoteSetup4*>(RemoteSetup1.get()), DIID__IRemoteSetup4Events,
                           eventsCookie_);
}

// The camera picker of the share group holds its own language and has to be told separately. The
// alarm page needs nothing here, as it sets its captions on each fill.
bool TDVRRemoteSetup4::InitControl(int language) {
    RemoteSetupFrame::InitControl(language);
    FRAME_SambaSelectCam->SetLanguage(language);
    TranslateRecordSheet();
    return true;
}

// ---- the setup object ----

void TDVRRemoteSetup4::SetupConnectTo() {
    RemoteSetup1->ConnectTo(m_host, remotesetup4::LeadingNumber(m_port), m_userName, m_password);
}

void TDVRRemoteSetup4::SetupLoadNow() {
    // This second reference keeps the setup object alive until the call returns, even if the
    // window and its member go first.
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    HeldSetupCall([&setup] { setup->Load(); });
}

void TDVRRemoteSetup4::SetupSaveNow() {
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    HeldSetupCall([&setup] { setup->Save(); });
}

// The result of the call is not looked at: an attribute that is not filled in comes back as an
// empty string.
std::string TDVRRemoteSetup4::SetupCameras(const char* attr) {
    std::string value;
    RemoteSetup1->GetCameras(attr, &value);
    return value;
}

std::string TDVRRemoteSetup4::SetupCam(int camera, const char* attr) {
    std::string value;
    RemoteSetup1->GetCam(camera, attr, &value);
    return value;
}

void TDVRRemoteSetup4::SetupAbort() { RemoteSetup1->AbortTransfers(); }
