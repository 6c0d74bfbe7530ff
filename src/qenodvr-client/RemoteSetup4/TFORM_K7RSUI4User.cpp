/*
 * Builds the add-account form on top of UserDialog and turns the chosen user type into camera
 * permissions. Showing the form or changing the type runs COMBOBOX_UserTypeChange, which refills
 * m_user with that type's defaults and sets two option boxes. GetUserInfo later joins those stored
 * permissions with what the controls hold at that moment, while AccountsNamed searches the setup
 * object for a name in use. m_CameraType has to be filled before the form is shown, since the
 * defaults are worked out from it.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace filters = qenodvr::setupfilters;

// Writes the text as UTF-8 and always ends it with a zero, so at most 511 bytes are kept, counted
// in bytes and not in characters.
void AddUserText(char (&field)[512], const QString& text) {
    std::snprintf(field, sizeof field, "%s", text.toUtf8().constData());
}

}  // namespace

TFORM_K7RSUI4User* FORM_K7RSUI4User = nullptr;

TFORM_K7RSUI4User::TFORM_K7RSUI4User(QWidget* owner, RemoteSetup4* setup)
    : UserDialog(owner, {.formClass = "TFORM_K7RSUI4User",
                         .size = QSize(360, 360),
                         .nameRule = filters::Rule::kName,
                         .passwordRule = filters::Rule::kPassword,
                         .playback = false,
                         .exportLog = true,
                         .remoteEventShown = false,
                         .expiryPanel = false,
                         .expiryCaption = "Password Expiration",
                         .centred = false,
                         .takenNameCloses = true}),
      m_setup(setup) {
    setObjectName("K7RSUI4User");
    m_CameraType.fill(remotesetup4::kNoCamera);
    EDIT_day = new TCSpinEdit(ExpiryRow());
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->MinValue = 1;
    EDIT_day->MaxValue = 365;
    EDIT_day->setText("1");
    EDIT_day->setGeometry(QRect(DayAt(), QSize(80, 24)));
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.rewriteValue = true, .dayRange = true});
    FinishUserDialog({EDIT_day});
    // Connected after FinishUserDialog, so changes to the box before this line start no handler;
    // FormShow does the first fill.
    connect(COMBOBOX_UserType, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_UserTypeChange(); });
}

TFORM_K7RSUI4User::~TFORM_K7RSUI4User() = default;

void TFORM_K7RSUI4User::COMBOBOX_UserTypeChange() {
    // Starting from an empty record drops the grants of the type chosen before.
    m_user = USER_INFO_DATA{};
    const bool admin = COMBOBOX_UserType->currentIndex() == 1;
    DvrSecurity security{};
    // The DVR's security settings are read only for a type other than administrator; an
    // administrator's defaults are worked out with the zeroed record.
    if (!admin && m_setup) m_setup->GetSecurity(&security);
    for (int c = 0; c < remotesetup4::kMaxCameras; ++c) {
        const int type = m_CameraType[std::size_t(c)];
        if (!admin && (type < remotesetup4::kAnalog || type > remotesetup4::kOtherCamera))
            qCDebug(lcRemoteSetup4) << "TFORM_K7RSUI4User::COMBOBOX_UserTypeChange:Out of range";
        const remotesetup4::UserCells cells = remotesetup4::UserTypeCells(admin, type, security);
        for (int column = 0; column < remotesetup4::kUserColumns; ++column)
            remotesetup4::SetUserPermission(m_user.UserPerm[c], column, cells[std::size_t(column)].checked);
    }
    const remotesetup4::UserOptionCells options = remotesetup4::UserTypeOptions(admin, security, true);
    CHECKBOX_DialInAccess->setChecked(options.dialIn.checked);
    CHECKBOX_DialInAccess->setEnabled(options.dialIn.enabled);
    CHECKBOX_Export->setChecked(options.exportLog.checked);
    CHECKBOX_Export->setEnabled(options.exportLog.enabled);
}

// Not a full count: 1 at the first match, 0 when no account matches or there is no setup object,
// and -1 as soon as a record cannot be read, because the name can then not be ruled out.
int TFORM_K7RSUI4User::AccountsNamed(const std::string& name) {
    long count = 0;
    if (m_setup) m_setup->GetUserCount(&count);
    const QByteArray wanted = QByteArray::fromStdString(name);
    for (long i = 0; i < count; ++i) {
        USER_INFO_DATA user{};
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        m_setup->GetUser(i, &user, &status);
        if (status != RMSETUP_OPT_OK_SUCCESS) {
            qCDebug(lcRemoteSetup4).noquote()
                << QString("TFORM_K7RSUI4User::BITBTN_OKClick:ReturnStatus fail [%1]").arg(int(status));
            return -1;
        }
        // The bound keeps the comparison inside a stored name that fills its field without a
        // closing zero. The length check stops a wanted name of 512 bytes or more from matching on
        // its first 512 bytes alone.
        if (std::strncmp(user.Name, wanted.constData(), sizeof user.Name) == 0 && wanted.size() < int(sizeof user.Name))
            return 1;
    }
    return 0;
}

void TFORM_K7RSUI4User::GetUserInfo(USER_INFO_DATA& user) const {
    AddUserText(user.Name, EDIT_Username->text());
    AddUserText(user.Password, EDIT_Password->text());
    user.Admin_Attr = COMBOBOX_UserType->currentIndex() == 1 ? 1 : 0;
    user.Exportlog_Attr = CHECKBOX_Export->isChecked() ? 1 : 0;
    user.Dial_in_Attr = CHECKBOX_DialInAccess->isChecked() ? 1 : 0;
    user.RemomteControl_Attr = CHECKBOX_remoteevent->isChecked() ? 1 : 0;
    user.Expire.Stat_Attr = CHECKBOX_expire->isChecked() ? 1 : 0;
    // The day count and the current time go into the record whether or not the expiry box is
    // ticked.
    user.Expire.Day = EDIT_day->Value();
    user.Expire.Time = static_cast<int32_t>(std::time(nullptr));
    // Copied column by column from m_user, so whatever UserPerm holds outside these columns stays
    // as the caller left it.
    for (int c = 0; c < remotesetup4::kMaxCameras; ++c) {
        for (int column = 0; column < remotesetup4::kUserColumns; ++column)
            remotesetup4::SetUserPermission(user.UserPerm[c], column,
                                            remotesetup4::UserPermission(m_user.UserPerm[c], column) != 0);
    }
    user.CamCount = remotesetup4::kMaxCameras;
}
