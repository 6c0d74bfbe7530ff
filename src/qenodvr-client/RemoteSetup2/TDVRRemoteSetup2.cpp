/*
 * Sets up the generation-2 setup window on top of RemoteSetup3Frame. A constant profile tells the
 * frame how this generation behaves, and the constructor builds the record page first and then the
 * users, DI/DO, system and network sheets. Pictures from the snapshot frame pass through a
 * callback to the motion-area editor. That editor is disabled while a connection starts and is
 * enabled again, together with the schedule image, once loading is done.
 */
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>

#include <mutex>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

namespace {

// The generation's wording beside the frame's texts.
void RegisterSetup2FormTexts() {
    // The text table is shared by the whole program, so a second window must not register the same
    // texts again.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup2", {
            {"Connecting to server ....", "Connecting to DVR ...."},
            {"Sending data to DVR Server ...", "Sending data to DVR ..."},
            {"Record Setup", "Record Setup"},
            {"User", "User"},
            {"DIDO", "DIDO"},
            {"Alarm Notice", "Alarm Notice"},
            {"System", "System"},
            {"Network", "Network"},
            {"IDS_596", "The change of resolution will be applied to camera %s."},
            {"IDS_562", "Disable"},
            {"IDS_563", "Enable"},
            {"IDS_568", "On Board "},
            {"IDS_569", "Card Audio "},
        });
    });
}

}  // namespace

// The values are matched to the profile's fields by position alone, so a new or moved field has to
// be changed here in the same place.
const qenodvr::SetupFrameProfile TDVRRemoteSetup2::kProfile{
    "TDVRRemoteSetup2",                 // formClass
    "IDS_597",                          // captionId
    true,                               // captionAtConstruction
    kMaxCameras,                        // maxCameras
    qenodvr::setupframe::kAnalog,       // resetCameraType
    false,                              // infoCheckedAfterGetInfo
    true,                               // readsFirmware
    140,                                // camtypeFromApi
    true,                               // emptyCamtypeSkipped
    false,                              // shortNamePositionsFor7733
    false,                              // infoCheckedBeforeSave
    true,                               // popupHiddenOnSaveRefusal
    false,                              // asksOnlyAfterInfo
    true,                               // refusedUsersPageReturnsAtOnce
};

TDVRRemoteSetup2::TDVRRemoteSetup2(QWidget* owner) : RemoteSetup3Frame(kProfile, owner) {
    RegisterSetup2FormTexts();
    setObjectName("DVRRemoteSetup2");
    BuildRecordFrame();
    resolutionTextId_ = "IDS_596";
    BuildRecordPage();
    TFRAME_DvrSnapshot1->OnReceiveImage = [this](QObject*, const QImage& picture) {
        DVRSnapshot1ReceiveImage(picture);
    };
    // BuildDidoSheet uses TabSheet6 and COMBOBOX_DIDOType without creating them, so the sheet
    // builders have to stay behind the frame's own building steps.
    AddPages();
    BuildUsersSheet();
    BuildDidoSheet();
    BuildSystemSheet();
    BuildNetworkSheet();
    m_weekHour.fill('\0');
    WeekHourSaved.fill('\0');
    m_scheduleMode = 0;
}

TDVRRemoteSetup2::~TDVRRemoteSetup2() = default;

void TDVRRemoteSetup2::DVRSnapshot1ReceiveImage(const QImage& picture) {
    // The editor pointer starts as null, so a picture that arrives without an editor is dropped.
    if (TFMOTIONSETUP_Preview) TFMOTIONSETUP_Preview->SetPreviewImage(picture);
}

void TDVRRemoteSetup2::ConnectStarting() { TFMOTIONSETUP_Preview->setEnabled(false); }

void TDVRRemoteSetup2::Loaded() {
    TFMOTIONSETUP_Preview->setEnabled(true);
    IMAGE_ScheduleSetup->setEnabled(true);
}
