/*
 * Sets the boxes of the add-user dialog to suit the chosen account type. Each change of the type
 * box runs one handler, which overwrites all permission ticks, including those set by hand. It
 * relies on the camera types the caller stores after construction and on the security settings of
 * the setup object.
 */
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLoggingCategory>

#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "tovik/setup/RemoteSetup.h"

Q_LOGGING_CATEGORY(lcAddUser3, "velmora.remotesetup3.adduser")

TFORM_K7RSUI3User* FORM_K7RSUI3User = nullptr;

namespace {

// Process-wide, so each dialog is handed the same three toggles.
std::array<bool, 3> gAddUser3ColumnToggles{};

}  // namespace

TFORM_K7RSUI3User::TFORM_K7RSUI3User(QWidget* owner, RemoteSetup* setup)
    : RemoteSetup3UserDialog(owner, setup, "TFORM_K7RSUI3User", true, gAddUser3ColumnToggles) {
    setObjectName("K7RSUI3User");
    m_CameraType.fill(qenodvr::setupframe::kNoCamera);
    connect(COMBOBOX_UserType, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_UserTypeChange(); });
}

TFORM_K7RSUI3User::~TFORM_K7RSUI3User() = default;

void TFORM_K7RSUI3User::COMBOBOX_UserTypeChange() {
    const int type = COMBOBOX_UserType->currentIndex();
    // An empty selection reports -1 and leaves the boxes as they are.
    if (type != 0 && type != 1) return;
    const bool admin = type == 1;
    DvrSecurity security{};
    // An administrator's boxes do not depend on the playback password, so the DVR is not asked.
    // Without a setup object the fields stay 0, as if no such password were set.
    if (!admin && m_setup) m_setup->GetSecurity(&security);
    for (int c = 0; c < kCameras; ++c) {
        const int cameraType = m_CameraType[std::size_t(c)];
        // An odd type is only logged; the camera's cells are still worked out from it.
        if (!admin && (cameraType < qenodvr::setupframe::kAnalog || cameraType > qenodvr::setupframe::kOtherCamera)) {
            qCDebug(lcAddUser3) << "TFORM_K7RSUI3User::COMBOBOX_UserTypeChange:Out of range";
            qCDebug(lcAddUser3) << "TFORM_K7RSUI3User::COMBOBOX_UserTypeChange:m_CameraType Out of range";
        }
        const remotesetup4::UserCells cells = remotesetup4::UserTypeCells(admin, cameraType, security);
        for (int column = 0; column < remotesetup4::kUserColumns; ++column) {
            QCheckBox* box = CHECKBOX[std::size_t(column)][std::size_t(c)];
            box->setChecked(cells[std::size_t(column)].checked);
            box->setEnabled(cells[std::size_t(column)].enabled);
        }
    }
    // For an ordinary account, a value of 1 leaves the playback box clear and free to change,
    // while 0 ticks and locks it.
    const bool playbackPassword = security.PlaybackPasswd == 1;
    CHECKBOX_DialInAccess->setChecked(admin);
    CHECKBOX_DialInAccess->setEnabled(!admin);
    CHECKBOX_Export->setChecked(admin);
    CHECKBOX_Export->setEnabled(!admin);
    // Without the playback password an account plays back anyway.
    const bool playback = admin || !playbackPassword;
    CHECKBOX_Playback->setChecked(playback);
    CHECKBOX_Playback->setEnabled(!playback);
}
