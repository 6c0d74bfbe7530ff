// The users page of the generation-3 setup form: the shared users page
// (UsersPage) over the DVR's accounts sorted by name, with their
// permissions over sixteen cameras, one named attribute at a time. Accounts
// are known by name, never by their place in the list; a password the DVR
// keeps to itself shows as the placeholder, and a DVR without the export
// right shows "DVR Playback" in place of "Export Log" and the local columns.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/UpDown.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3User.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/RemoteSetup4/UsersPage.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

Q_DECLARE_LOGGING_CATEGORY(lcSetup3Pages)

namespace {

namespace filters = qenodvr::setupfilters;
namespace rs = remotesetup4;

// Process-wide, as the generation-4 page keeps its own.
std::array<bool, rs::kUserColumns> gSetup3UserColumnToggles{};

// Read and Write use the position in this list as the first index of the account's rights, so
// "perm_ptz" travels as rights[2]. Changing the order here alone would put one right under another
// column's heading.
constexpr const char* kUsers3ColumnAttrs[rs::kUserColumns] = {"perm_monitor",  "perm_playback",  "perm_ptz",
                                                             "local_monitor", "local_playback", "local_export"};

// The placeholder stands for a password the DVR keeps to itself: with one
// stored the page has nothing to compare; a typed one differs from an
// unknown one.
int Users3PasswordChanged(const QString& box, const std::string& stored) {
    // The result is 1 for a changed password, -1 for an unchanged one and 0 where the placeholder
    // stands for a stored password. With "abc" stored, a box holding "abc" gives -1 and "abd"
    // gives 1. With nothing stored, the placeholder gives -1 and any other text gives 1.
    if (box == rs::kUserPasswordPlaceholder) return stored.empty() ? -1 : 0;
    return stored.empty() || box.toStdString() != stored ? 1 : -1;
}

// The values are matched to the profile's fields by position, and the names beside them are only
// labels. The last three lists run in step: the third entry of each is kRemoteControl, LABEL_PTZ
// and "Remote Camera Control".
const rs::UserPageProfile kUsers3Profile{
    "TDVRRemoteSetup",                                      // formClass
    lcSetup3Pages,                                          // log
    RemoteSetup3Frame::kMaxCameras,                         // cameras
    filters::Rule::kLowerName,                              // nameRule
    filters::Rule::kLowerPassword,                          // passwordRule
    false,                                                  // passwordsEmptyOnEnter
    false,                                                  // listReselects
    true,                                                   // hiddenPasswordShown
    "1",                                                    // firstDay
    false,                                                  // dayRewritten
    true,                                                   // modifies
    false,                                                  // addedRowChosen
    "Not allow to delete login account.",                   // loginDeletionId
    &gSetup3UserColumnToggles,                              // toggles
    true,                                                   // hiddenRowsEdited
    {rs::kRemoteMonitor, rs::kRemotePlayback, rs::kRemoteControl, rs::kLocalMonitor, rs::kLocalPlayback,
     rs::kLocalExport},                                     // columnOrder
    {"LABEL_RM", "LABEL_RP", "LABEL_PTZ", "LABEL_LocalMonitor", "LABLE_LocalPlayback", "LABEL_LocalExport"},
    {"Remote Monitor", "Remote Playback", "Remote Camera Control", "Local Monitor", "Local Playback",
     "Local Export"},
    30,                                                     // headerHeight
    96,                                                     // columnWidth
    150,                                                    // cameraColumn
    300,                                                    // gridHeight
    false,                                                  // fitsNames
    true,                                                   // localPanels
    Users3PasswordChanged,
};

// Any number but 0 counts as on, whereas "admin" is compared with exactly 1 in List and Read.
bool Users3Flag(const std::string& value) { return qenodvr::setupframe::LeadingNumber(value) != 0; }
// Only "0" or "1" goes back, so a flag that was read as 2 and left alone is written as 1.
std::string Users3FlagText(bool on) { return on ? "1" : "0"; }

// Whether the DVR keeps "export_log" for account `name`.
bool Users3Exports(RemoteSetup& setup, const std::string& name) {
    // The answer lies in the status alone and the value is dropped. RMSETUP_OPT_ERR_ATTR is the
    // ordinary reply of a DVR without the attribute, so it is not logged; other failures also give
    // false but leave a trace.
    std::string value;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    setup.GetUserByName(name, "export_log", &value, &status);
    if (status == RMSETUP_OPT_OK_SUCCESS) return true;
    if (status != RMSETUP_OPT_ERR_ATTR) {
        qCDebug(lcSetup3Pages).noquote() << QString("TDVRRemoteSetup::IsExport:ReturnStatus fail [%1]").arg(int(status));
    }
    return false;
}

// The DVR's accounts by name, one attribute at a time.
class Users3Accounts final : public rs::UserAccounts {
public:
    explicit Users3Accounts(TDVRRemoteSetup& form) : form_(form) {}

    // Appends to the rows without clearing them first. The number shown is the account's place on
    // the DVR, taken before sorting, and unnamed accounts are skipped: if the second of three has
    // no name, the rows are numbered 1 and 3.
    bool List(std::vector<Row>& rows) override {
        long count = 0;
        Setup().GetUserCount(&count);
        for (long i = 0; i < count; ++i) {
            std::string name, admin;
            Setup().GetUserByIndex(i, "name", &name);
            if (name.empty()) continue;
            Setup().GetUserByIndex(i, "admin", &admin);
            rows.push_back({QString::number(i + 1), name, qenodvr::setupframe::LeadingNumber(admin) == 1});
        }
        // By name, whatever the case; the rows are known by name.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            // Names that differ only in case, such as "Bob" and "bob", compare as equal, and the
            // stable sort then keeps them in the DVR's order.
            return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) < 0;
        });
        return true;
    }

    // The place in the list is ignored and each attribute is asked for by name. Optional fields
    // the DVR has no setting for stay as the caller passed them; Write sends "0" for those that
    // are empty.
    bool Read(int, const std::string& name, rs::UserAccount& account) override {
        const DvrSecurity security = Security();
        account.name = name;
        account.admin = qenodvr::setupframe::LeadingNumber(Attr(name, "admin")) == 1;
        // API 130 itself is still left out; from 131 on the flag is read.
        if (form_.m_apiVersion > 130) account.remoteDo = Users3Flag(Attr(name, "remote_do_control"));
        account.password = Attr(name, "passwd");
        account.dialIn = Users3Flag(Attr(name, "dial"));
        if (form_.m_newQuality) {
            account.expire = Users3Flag(Attr(name, "expire_enable"));
            account.day = Attr(name, "expire_day");
        }
        std::string value;
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        // Either exportLog or playback is filled, never both. Write makes the same choice with the
        // same question, so an account read by one attribute is saved under that one.
        if (Users3Exports(Setup(), name)) {
            Setup().GetUserByName(name, "export_log", &value, &status);
            if (status == RMSETUP_OPT_OK_SUCCESS) account.exportLog = Users3Flag(value);
        } else {
            Setup().GetUserByName(name, "play", &value, &status);
            // Without security every account plays back.
            if (status == RMSETUP_OPT_OK_SUCCESS) account.playback = security.SecurityEnable != 0 ? Users3Flag(value) : true;
        }
        if (status != RMSETUP_OPT_OK_SUCCESS) {
            qCDebug(lcSetup3Pages).noquote() << QString("TDVRRemoteSetup::ReadUser:ReturnStatus fail [%1]").arg(int(status));
        }
        for (int column = 0; column < rs::kUserColumns; ++column) {
            std::string rights;
            ReturnStatus read = RMSETUP_OPT_OK_SUCCESS;
            Setup().GetUserByName(name, kUsers3ColumnAttrs[column], &rights, &read);
            // Keeps a column that could not be read apart from one that was read and grants
            // nothing, since both can end up with every camera off.
            account.rightsRead[std::size_t(column)] = read == RMSETUP_OPT_OK_SUCCESS;
            for (int n = 0; n < RemoteSetup3Frame::kMaxCameras; ++n) {
                // Character n belongs to camera n, counted from 0, and a text shorter than the
                // camera count is taken as ending in zeros. "1020" therefore turns on cameras 0
                // and 2 and leaves the others off.
                const char c = std::size_t(n) < rights.size() ? rights[std::size_t(n)] : '0';
                account.rights[std::size_t(column)][std::size_t(n)] = c >= '1' && c <= '9';
            }
        }
        return true;
    }

    int Write(const rs::UserAccount& shown) override {
        RemoteSetup& setup = Setup();
        const std::string& name = shown.name;
        // The placeholder is display text and would otherwise be sent as the password itself, so
        // an empty text goes in its place.
        setup.SetUser(name, "passwd", shown.password == rs::kUserPasswordPlaceholder ? std::string() : shown.password);
        setup.SetUser(name, "dial", Users3FlagText(shown.dialIn));
        // As in Read, the DVR is asked which of the two attributes it keeps for this account, and
        // only that one is written.
        if (Users3Exports(setup, name)) setup.SetUser(name, "export_log", Users3FlagText(shown.exportLog.value_or(false)));
        else setup.SetUser(name, "play", Users3FlagText(shown.playback.value_or(false)));
        if (form_.m_newQuality) {
            setup.SetUser(name, "expire_enable", Users3FlagText(shown.expire.value_or(false)));
            setup.SetUser(name, "expire_day", shown.day);
        }
        setup.SetUser(name, "admin", Users3FlagText(shown.admin));
        setup.SetUser(name, "remote_do_control", Users3FlagText(shown.remoteDo.value_or(false)));
        for (int column = 0; column < rs::kUserColumns; ++column) {
            std::string text;
            // The text always has one character for each of the kMaxCameras cameras, whatever
            // length was read. Rights that came in as "1020" go back as "1010" followed by twelve
            // zeros.
            for (int n = 0; n < RemoteSetup3Frame::kMaxCameras; ++n)
                text.push_back(shown.rights[std::size_t(column)][std::size_t(n)] ? '1' : '0');
            setup.SetUser(name, kUsers3ColumnAttrs[column], text);
        }
        return 0;
    }

    void Delete(const std::string& name) override { Setup().DeleteUser(name); }

    DvrSecurity Security() override {
        // Zeroed first, so that a call that fills nothing in leaves SecurityEnable at 0, which
        // Read takes as security switched off.
        DvrSecurity security{};
        Setup().GetSecurity(&security);
        return security;
    }

    std::string CameraName(int camera) override {
        std::string name;
        Setup().GetCam(camera, "name", &name);
        return name;
    }

    bool Exports() override { return form_.IsExport(); }

    // Each pair holds the tick and whether the user may change it, by the rule the add dialog
    // follows in COMBOBOX_UserTypeChange. An administrator gets {true, false} throughout, ticked
    // and locked. For an ordinary account playback is {false, true} when PlaybackPasswd is 1 and
    // {true, false} otherwise.
    TypeOptions OptionsOfType(bool admin, const DvrSecurity& security) override {
        // Without the playback password an account plays back anyway.
        const bool playback = admin || security.PlaybackPasswd != 1;
        return {std::nullopt, {admin, !admin}, rs::UserCell{playback, !playback}};
    }

    bool Add() override;

private:
    RemoteSetup& Setup() const { return *form_.RemoteSetup1; }
    std::string Attr(const std::string& name, const char* attr) const {
        std::string value;
        Setup().GetUser(name, attr, &value);
        return value;
    }

    // Not owned: BuildUserPage makes this object for the users page of the very form it refers to.
    TDVRRemoteSetup& form_;
};

// Runs the add dialog and copies its answers into locals while it still exists. The account is
// sent to the setup object only after the dialog has been destroyed at the end of the inner block.
// False means that nothing was added.
bool Users3Accounts::Add() {
    QPointer<TDVRRemoteSetup> self(&form_);
    // Asked for the account the form is showing, because the new one has no name yet.
    const bool exports = form_.IsExport();
    int result = QDialog::Rejected;
    std::string name, password;
    long type = 0, dial = 0, playback = 0, expire = 0, day = 1, control = 0;
    std::array<std::string, rs::kUserColumns> columns;
    {
        TFORM_K7RSUI3User dialog(&form_, form_.RemoteSetup1.get());
        // The global points at a local object, so it is set to null again right after Exec, before
        // the block ends and the dialog goes.
        FORM_K7RSUI3User = &dialog;
        dialog.SetLanguage(form_.siLang1.language());
        // The dialog's constructor sets all types to kNoCamera, and its user type handler reads
        // them to choose the ticks, so the real ones have to be in place before Exec.
        for (int n = 0; n < RemoteSetup3Frame::kMaxCameras; ++n) dialog.m_CameraType[std::size_t(n)] = form_.UserCameraType(n);
        const QImage picture = controls::SkinImage("remotesetup/icon");
        if (!picture.isNull()) dialog.setWindowIcon(QIcon(QPixmap::fromImage(picture)));
        // Cameras count from 1 here and the arrays from 0. With four cameras, panels 0 to 3 are
        // shown and named and the rest are hidden.
        for (int n = 1; n <= RemoteSetup3Frame::kMaxCameras; ++n) {
            dialog.PANEL_USER[std::size_t(n - 1)]->setVisible(n <= form_.m_cameras);
            if (n > form_.m_cameras) continue;
            QString camera = QString::fromStdString(CameraName(n - 1));
            // A longer name keeps ten characters before the dots: "Front Entrance" becomes "Front
            // Entr...".
            if (camera.size() > 10) camera = camera.left(10) + "...";
            dialog.LABEL_0[std::size_t(n - 1)]->setText(camera);
        }
        dialog.LABEL_Title->setText(form_.siLang1.q("Add User"));
        if (form_.m_apiVersion < 130) dialog.PANEL_expire->hide();
        // Firmware 4029 still counts as old. There the remote event box is hidden and the expiry
        // panel moves to 30 pixels below the playback box.
        if (qenodvr::setupframe::FirmwareNumber(form_.m_dvrVersion) > 4029) {
            dialog.CHECKBOX_remoteevent->show();
        } else {
            dialog.CHECKBOX_remoteevent->hide();
            dialog.PANEL_expire->move(dialog.PANEL_expire->x(), dialog.CHECKBOX_Playback->y() + 30);
            dialog.LABEL_PTZ->setText(form_.siLang1.q("IDS_10"));
        }
        if (!exports) {
            dialog.SetLocalColumnsVisible(false);
            dialog.CHECKBOX_Export->hide();
            dialog.CHECKBOX_Playback->show();
        }
        result = cmsmain::CurrentDialogs().Exec(dialog);
        FORM_K7RSUI3User = nullptr;
        if (result == QDialog::Accepted) {
            name = dialog.EDIT_Username->text().toStdString();
            password = dialog.EDIT_Password->text() == rs::kUserPasswordPlaceholder ? std::string()
                                                                                    : dialog.EDIT_Password->text().toStdString();
            // Only the entry at index 1 makes an administrator; any other index, including -1 for
            // no choice, gives an ordinary account.
            type = dialog.COMBOBOX_UserType->currentIndex() == 1 ? 1 : 0;
            dial = dialog.CHECKBOX_DialInAccess->isChecked() ? 1 : 0;
            // AddUser takes one value for both rights, so it comes from whichever box applies to
            // this DVR.
            playback = (exports ? dialog.CHECKBOX_Export : dialog.CHECKBOX_Playback)->isChecked() ? 1 : 0;
            expire = dialog.CHECKBOX_expire->isChecked() ? 1 : 0;
            day = dialog.UPDOWN_day->Position();
            control = dialog.CHECKBOX_remoteevent->isChecked() ? 1 : 0;
            for (int column = 0; column < rs::kUserColumns; ++column) columns[std::size_t(column)] = dialog.ColumnText(column);
        }
    }
    // self is null once the form has been destroyed, and form_ may not be touched then, so the
    // test has to come before Setup().
    if (!self || result != QDialog::Accepted) return false;
    // The arguments from type to day are all of type long, so two of them swapped would still
    // compile. The control flag stands between the third and fourth column texts.
    Setup().AddUser(name, password, type, dial, playback, expire, day, columns[0], columns[1], columns[2], control,
                    columns[3], columns[4], columns[5]);
    return true;
}

}  // namespace

void TDVRRemoteSetup::BuildUserPage() {
    BuildUsersPage(*this, TabSheet3, kUsers3Profile, std::make_unique<Users3Accounts>(*this));
}

void TDVRRemoteSetup::FillUser() {
    FillUsersPage();
    // A window that is closing or hidden leaves the focus where it is.
    if (!m_closing && isVisible()) TabSheet3->setFocus();
}

// The base is named because a plain ShowUser() would call this override again without end;
// SaveUser below does the same.
void TDVRRemoteSetup::ShowUser() { UsersPage::ShowUser(); }

int TDVRRemoteSetup::SaveUser() { return UsersPage::SaveUser(); }

// The answer follows the text in EDIT_Username at the moment of the call, so it can change when
// another account is shown.
bool TDVRRemoteSetup::IsExport() { return Users3Exports(*RemoteSetup1, EDIT_Username->text().toStdString()); }
