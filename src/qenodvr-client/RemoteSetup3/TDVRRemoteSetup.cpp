/*
 * Puts the generation-3 setup window together. The frame is constructed first, from kProfile,
 * which tells the shared code how this generation differs. The constructor then registers the
 * window's texts, adds the two record page buttons and builds the remaining sheets. The permission
 * boxes are looked up by object name at the very end, when they have been created.
 */
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"

#include <QCheckBox>
#include <QPushButton>
#include <QString>

#include <mutex>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"

namespace {

// The generation's wording beside the frame's texts.
void RegisterSetup3FormTexts() {
    // The flag is shared by all windows of the process, so only the first one constructed
    // registers the table.
    static std::once_flag once;
    std::call_once(once, [] {
        // The left text is the key the code asks for and the right one is what the user sees, so
        // "Sending data to DVR Server ..." appears as "Sending data to DVR ...". A key changed
        // here no longer matches calls such as siLang1.q("Add User"), and the %s in "IDS_557" has
        // to stay for the camera.
        platform::RegisterTexts("TDVRRemoteSetup", {
            {"Sending data to DVR Server ...", "Sending data to DVR ..."},
            {"Record Setup", "Record Setup"},
            {"User", "User"},
            {"DIDO", "DIDO"},
            {"Alarm Notice", "Alarm Notice"},
            {"System", "System"},
            {"Network", "Network"},
            {"IDS_557", "The change of resolution will be applied to camera %s."},
            {"IDS_562", "Disable"},
            {"IDS_563", "Enable"},
            {"IDS_568", "On Board "},
            {"IDS_569", "Card Audio "},
            {"IDS_385", "Enable"},
            {"IDS_386", "Disable"},
            {"Disable", "Disable"},
            {"None", "None"},
            {"NO", "NO"},
            {"Admin", "Admin"},
            {"User", "User"},
            {"Add User", "Add User"},
            {"Message", "Message"},
            {"Error", "Error"},
            {"Please Enter Password", "Please Enter Password"},
            {"Password Mismatch", "Password Dismatched"},
            {"Setup changed. Do you want to save change", "Setup changed. Do you want to save change"},
            {"'admin' can't be deleted", "admin' can't be deleted"},
            {"Not allow to delete login account.", "Not allow to delete login account."},
            {"Are you sure to delete username:", "Are you sure to delete username:"},
            {"User account reach litmit", "The numbers of User accounts exceed limit"},
            {"DI", "DI"},
            {"DO", "DO"},
            {"Camera", "Camera"},
            {"Type", "Type"},
            {"System Warning", "System Warning"},
            {"System Error", "System Error"},
            {"Warning", "Warning"},
            {"Port must be more than 80 less than 65535", "Port must be more than 80 less than 65535"},
        });
    });
}

}  // namespace

// These values too are matched by position, and several neighbours are plain booleans, so two
// swapped lines would still compile and quietly change the frame's behaviour.
const qenodvr::SetupFrameProfile TDVRRemoteSetup::kProfile{
    "TDVRRemoteSetup",                  // formClass
    "IDS_558",                          // captionId
    true,                               // captionAtConstruction
    kMaxCameras,                        // maxCameras
    qenodvr::setupframe::kNoCamera,     // resetCameraType
    false,                              // infoCheckedAfterGetInfo
    true,                               // readsFirmware
    140,                                // camtypeFromApi
    false,                              // emptyCamtypeSkipped
    true,                               // shortNamePositionsFor7733
    true,                               // infoCheckedBeforeSave
    false,                              // popupHiddenOnSaveRefusal
    false,                              // asksOnlyAfterInfo
    false,                              // refusedUsersPageReturnsAtOnce
};

TDVRRemoteSetup::TDVRRemoteSetup(QWidget* owner) : RemoteSetup3Frame(kProfile, owner) {
    RegisterSetup3FormTexts();
    setObjectName("DVRRemoteSetup");
    BuildRecordFrame();
    BITBTN_Detect = remotesetup4::SetupPageButton(Panel2, "BITBTN_Detect", "Detection", {20, 394, 150, 30});
    connect(BITBTN_Detect, &QPushButton::clicked, this, &TDVRRemoteSetup::BITBTN_DetectClick);
    Schedule = remotesetup4::SetupPageButton(Panel2, "Schedule", "Schedule", {190, 394, 150, 30});
    connect(Schedule, &QPushButton::clicked, this, &TDVRRemoteSetup::ScheduleClick);
    AddPages();
    BuildSystemSheet();
    BuildNetworkSheet();
    BuildDidoSheet();
    BuildUserPage();
    // Has to stay behind the page builders, because findChild returns only boxes that already
    // exist.
    LookUpPermissionBoxes();
}

TDVRRemoteSetup::~TDVRRemoteSetup() = default;

void TDVRRemoteSetup::LookUpPermissionBoxes() {
    // Object names count from 1 and the array from 0, so "CHECKBOX_3_16" lands in
    // m_permissionBox[2][15]. A name that is not found leaves a null pointer in its place.
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= kMaxCameras; ++c) {
            m_permissionBox[std::size_t(r - 1)][std::size_t(c - 1)] =
                findChild<QCheckBox*>(QString("CHECKBOX_%1_%2").arg(r).arg(c));
        }
    }
}
