// The users page of the generation-4 setup form: the shared users page
// (UsersPage) over the DVR's accounts as whole records, in the DVR's own
// order, known by their index. Everything goes through the setup object's
// accounts in memory; "Save To DVR" sends them.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4User.h"
#include "qenodvr-client/RemoteSetup4/UsersPage.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup4.h"

// Supplies the shared users page with this form's look and rules and with access to the accounts.
// kUsers4Profile holds the fixed choices, and Users4Accounts turns the page's requests to list,
// read, write, add and delete into calls on the form's setup object. Listing and reading go by
// index, while writing and deleting go by user name. BuildUserSheet joins the two and has to run
// before TabSheet3Show, which fills the page only once the settings are loaded.
Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace filters = qenodvr::setupfilters;
namespace rs = remotesetup4;

// Registered under the same class name as the record page's texts, but with a once flag of its
// own, so both sets are registered whichever sheet is built first.
void RegisterSetup4UserTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup4", {
            {"NO", "NO"},
            {"Username", "Username"},
            {"Type", "Type"},
            {"Password", "Password"},
            {"Confirm", "Confirm"},
            {"Normal User Account", "Normal User Account"},
            {"Administrator Account", "Administrator Account"},
            {"Dial In Access", "Dial In Access"},
            {"Export Log", "Export Log"},
            {"Remote DO Control", "Remote DO Control"},
            {"Remote client can send event to DVR", "Remote client can send event to DVR"},
            {"Password Expiration", "Password Expiration"},
            {"Day", "Day"},
            {"Camera", "Camera"},
            {"Remote Monitor", "Remote Monitor"},
            {"Remote Playback", "Remote Playback"},
            {"Remote Control", "Remote Control"},
            {"Local Monitor", "Local Monitor"},
            {"Local Playback", "Local Playback"},
            {"Local Export", "Local Export"},
            {"Add", "Add"},
            {"Delete", "Delete"},
            {"Modify", "Modify"},
            {"Default", "Default"},
            {"Admin", "Admin"},
            {"User", "User"},
            {"Please Enter Password", "Please Enter Password"},
            {"Password Mismatch", "Password Dismatched"},
            {"Setup changed. Do you want to save change", "Setup changed. Do you want to save change"},
            {"'admin' can't be deleted", "admin' can't be deleted"},
            {"IDS_11", "Not allow to delete login account."},
            {"Are you sure to delete username:", "Are you sure to delete username:"},
            {"User account reach litmit", "The numbers of User accounts exceed limit"},
            {"Add User", "Add User"},
        });
    });
}

// The column toggles are the process's: every generation-4 form shares them.
std::array<bool, rs::kUserColumns> gSetup4UserColumnToggles{};

// Returns 1 for a changed password and -1 for an unchanged one, never 0. The placeholder counts as
// unchanged: with "abc" stored, both "abc" and the placeholder give -1, while "abd" gives 1.
int Users4PasswordChanged(const QString& box, const std::string& stored) {
    return box != rs::kUserPasswordPlaceholder && box != QString::fromStdString(stored) ? 1 : -1;
}

// The values are matched to the profile's fields by position only, so a new field or a swapped
// line shifts the meaning of those after it. The label names and captions run remote rights first
// and pair with each other entry by entry, whereas the column order above them runs local rights
// first.
const rs::UserPageProfile kUsers4Profile{
    "TDVRRemoteSetup4",                                     // formClass
    lcRemoteSetup4,                                         // log
    rs::kMaxCameras,                                        // cameras
    filters::Rule::kName,                                   // nameRule
    filters::Rule::kName,                                   // passwordRule
    true,                                                   // passwordsEmptyOnEnter
    true,                                                   // listReselects
    false,                                                  // hiddenPasswordShown
    "365",                                                  // firstDay
    true,                                                   // dayRewritten
    false,                                                  // modifies
    true,                                                   // addedRowChosen
    "IDS_11",                                               // loginDeletionId
    &gSetup4UserColumnToggles,                              // toggles
    false,                                                  // hiddenRowsEdited
    {rs::kLocalMonitor, rs::kLocalPlayback, rs::kLocalExport, rs::kRemoteMonitor, rs::kRemotePlayback,
     rs::kRemoteControl},                                   // columnOrder
    {"LABEL_RM", "LABEL_RP", "LABEL_PTZ", "LABEL_LocalMonitor", "LABEL_LocalPlayback", "LABEL_LocalExport"},
    {"Remote Monitor", "Remote Playback", "Remote Control", "Local Monitor", "Local Playback", "Local Export"},
    22,                                                     // headerHeight
    100,                                                    // columnWidth
    120,                                                    // cameraColumn: the number and the name
    236,                                                    // gridHeight
    true,                                                   // fitsNames
    false,                                                  // localPanels
    Users4PasswordChanged,
};

// The length is limited to the field, so a name that fills it to the last byte without a
// terminator is still read within bounds.
std::string Users4Name(const USER_INFO_DATA& user) { return std::string(user.Name, strnlen(user.Name, sizeof user.Name)); }
std::string Users4Password(const USER_INFO_DATA& user) {
    return std::string(user.Password, strnlen(user.Password, sizeof user.Password));
}

// Longer text is cut to fit: of 600 characters the first 511 are kept, followed by the terminator.
// The parameter is a reference to the array, so sizeof gives the field's size and not that of a
// pointer.
void Users4Text(char (&field)[512], const std::string& text) { std::snprintf(field, sizeof field, "%s", text.c_str()); }

// The DVR's accounts as records, by their index.
class Users4Accounts final : public rs::UserAccounts {
public:
    // Keeps a reference to the form, which must outlive this object.
    explicit Users4Accounts(TDVRRemoteSetup4& form) : form_(form) {}

    bool List(std::vector<Row>& rows) override {
        // Starts at 0, so a count that is not filled in gives an empty list.
        long count = 0;
        form_.RemoteSetup1->GetUserCount(&count);
        for (long i = 0; i < count; ++i) {
            USER_INFO_DATA user{};
            // One unreadable account ends the listing with false. Rows read before it are already
            // in the caller's vector.
            if (!Get(i, user)) return false;
            // The shown number counts from 1 with five digits, so index 0 appears as 00001.
            rows.push_back({QString::asprintf("%05d", int(i) + 1), Users4Name(user), user.Admin_Attr == 1});
        }
        return true;
    }

    // The row is used directly as the account's index and the name argument is ignored. This holds
    // only while the page's rows are in the order List gave them.
    bool Read(int row, const std::string&, rs::UserAccount& account) override {
        USER_INFO_DATA user{};
        if (!Get(row, user)) return false;
        account.name = Users4Name(user);
        account.password = Users4Password(user);
        account.admin = user.Admin_Attr != 0;
        account.dialIn = user.Dial_in_Attr != 0;
        account.exportLog = user.Exportlog_Attr != 0;
        account.remoteDo = user.RemomteControl_Attr != 0;
        account.expire = user.Expire.Stat_Attr != 0;
        account.day = std::to_string(user.Expire.Day);
        // Rights are kept by column first and camera second, the reverse of the record, which has
        // one permission entry per camera. All kMaxCameras entries are read, whatever the number
        // of cameras on the DVR.
        for (int column = 0; column < rs::kUserColumns; ++column) {
            for (int n = 0; n < rs::kMaxCameras; ++n)
                account.rights[std::size_t(column)][std::size_t(n)] = rs::UserPermission(user.UserPerm[n], column) != 0;
        }
        return true;
    }

    int Write(const rs::UserAccount& shown) override {
        // The expiry period restarts only with a new password.
        bool found = false, samePassword = false;
        int32_t start = 0;
        long count = 0;
        form_.RemoteSetup1->GetUserCount(&count);
        // Looks for the stored account of the same name to learn its password and the start of its
        // expiry period. Entries that cannot be read are passed over, and the search runs to the
        // end, so the last match would count if a name appeared twice.
        for (long i = 0; i < count; ++i) {
            USER_INFO_DATA user{};
            ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
            form_.RemoteSetup1->GetUser(i, &user, &status);
            if (status != RMSETUP_OPT_OK_SUCCESS || Users4Name(user) != shown.name) continue;
            found = true;
            start = user.Expire.Time;
            samePassword = shown.password == Users4Password(user);
        }
        // For an account stored with "x1", saving "x1" or either spelling of the placeholder keeps
        // the old start; "x2" starts the period now. A name that was not found starts now as well.
        const bool keepStart = found && (samePassword || shown.password == rs::kUserPasswordPlaceholderLower ||
                                         shown.password == rs::kUserPasswordPlaceholder);

        // Built from zero and not from the stored record, so permissions of cameras beyond the
        // count written below are cleared.
        USER_INFO_DATA user{};
        Users4Text(user.Name, shown.name);
        Users4Text(user.Password, shown.password);
        user.Admin_Attr = shown.admin ? 1 : 0;
        // An option the page does not supply is stored as off.
        user.Exportlog_Attr = shown.exportLog.value_or(false) ? 1 : 0;
        user.Dial_in_Attr = shown.dialIn ? 1 : 0;
        user.RemomteControl_Attr = shown.remoteDo.value_or(false) ? 1 : 0;
        user.Expire.Stat_Attr = shown.expire.value_or(false) ? 1 : 0;
        // Text that does not begin with a number gives 0 days.
        user.Expire.Day = std::atoi(shown.day.c_str());
        user.Expire.Time = keepStart ? start : static_cast<int32_t>(std::time(nullptr));
        // The clamp keeps the loop within the permission entries even if the form's camera count
        // is negative or too large. CamCount records the same limited number.
        const int cameras = std::clamp(form_.m_cameras, 0, rs::kMaxCameras);
        for (int n = 0; n < cameras; ++n) {
            for (int column = 0; column < rs::kUserColumns; ++column)
                rs::SetUserPermission(user.UserPerm[n], column, shown.rights[std::size_t(column)][std::size_t(n)]);
        }
        user.CamCount = cameras;
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        const HRESULT hr = form_.RemoteSetup1->SetUser(user, &status);
        // Either sign of failure is enough. The caller gets 1 for a failed write and 0 for a
        // stored one.
        if (status != RMSETUP_OPT_OK_SUCCESS || FAILED(hr)) {
            qCDebug(lcRemoteSetup4).noquote()
                << QString("TDVRRemoteSetup4::SaveUser:ReturnStatus fail [%1]").arg(int(status));
            return 1;
        }
        return 0;
    }

    void Delete(const std::string& name) override { form_.RemoteSetup1->DeleteUser(name); }

    DvrSecurity Security() override {
        // Zeroed first, so flags that are not filled in read as 0.
        DvrSecurity security{};
        form_.RemoteSetup1->GetSecurity(&security);
        return security;
    }

    std::string CameraName(int camera) override {
        std::string name;
        form_.RemoteSetup1->GetCam(camera, "name", &name);
        return name;
    }

    bool Exports() override { return true; }

    // The account type decides dial-in and log export. The third option is left without a value,
    // which is different from switching it off.
    TypeOptions OptionsOfType(bool admin, const DvrSecurity& security) override {
        const rs::UserOptionCells options = rs::UserTypeOptions(admin, security, false);
        return {options.dialIn, options.exportLog, std::nullopt};
    }

    bool Add() override {
        // The form can go away while the dialog runs, so it is checked again before form_ is used
        // to store the account.
        QPointer<TDVRRemoteSetup4> self(&form_);
        USER_INFO_DATA user{};
        int result = QDialog::Rejected;
        {
            TFORM_K7RSUI4User dialog(&form_, form_.RemoteSetup1.get());
            FORM_K7RSUI4User = &dialog;
            dialog.siLang1.SetLanguage(form_.siLang1.language());
            // The dialog has its own table of camera types, which has to be complete before it is
            // shown.
            for (int n = 0; n < rs::kMaxCameras; ++n) dialog.m_CameraType[std::size_t(n)] = form_.UserCameraType(n);
            const QImage picture = controls::SkinImage("remotesetup/icon");
            if (!picture.isNull()) dialog.setWindowIcon(QIcon(QPixmap::fromImage(picture)));
            dialog.LABEL_Title->setText(form_.siLang1.q("Add User"));
            dialog.CHECKBOX_remoteevent->setVisible(true);
            result = cmsmain::CurrentDialogs().Exec(dialog);
            // Copied out while the dialog still exists, since it is destroyed at the end of this
            // block.
            if (result == QDialog::Accepted) dialog.GetUserInfo(user);
            // Cleared before the local dialog goes out of scope, so the global pointer does not
            // outlast it.
            FORM_K7RSUI4User = nullptr;
        }
        if (!self || result != QDialog::Accepted) return false;
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        form_.RemoteSetup1->SetUser(user, &status);
        return true;
    }

private:
    // The status starts as success, so a call that fails without setting it is caught by the
    // HRESULT, and a refusal reported only in the status is caught as well.
    bool Get(long index, USER_INFO_DATA& user) {
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        const HRESULT hr = form_.RemoteSetup1->GetUser(index, &user, &status);
        return status == RMSETUP_OPT_OK_SUCCESS && SUCCEEDED(hr);
    }

    TDVRRemoteSetup4& form_;
};

}  // namespace

void TDVRRemoteSetup4::BuildUserSheet() {
    RegisterSetup4UserTexts();
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    // The accounts object is moved into the page, which owns it from here on.
    BuildUsersPage(*this, TabSheet3, kUsers4Profile, std::make_unique<Users4Accounts>(*this));
    BUTTON_Default = new QPushButton("Default", TabSheet3);
    BUTTON_Default->setObjectName("BUTTON_Default");
    BUTTON_Default->setGeometry(588, 230, 80, 28);
    BUTTON_Default->hide();
}

void TDVRRemoteSetup4::TabSheet3Show() {
    // The panel takes the scroll box's present width at each show and keeps its height, so it
    // follows a resize made in between.
    Panel65->resize(ScrollBox1->width(), Panel65->height());
    BeginPageShow(1);
    // Without loaded settings the page opens unfilled. EndPageShow is still needed on this path to
    // match the BeginPageShow above.
    if (m_loadState != 4) {
        EndPageShow();
        return;
    }
    FillUsersPage();
    EndPageShow();
    if (!m_closing) TabSheet3->setFocus();
}
