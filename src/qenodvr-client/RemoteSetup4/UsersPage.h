#pragma once

// The users page every setup form of generations 3 and 4 shows: the DVR's
// accounts in a list, the chosen one's name, password, type, options and
// expiry, and its permissions per camera in a grid; adding, changing and
// deleting accounts. The form inherits the page's controls and handlers
// under their form names; what the generations keep differently sits in
// two places: the page's profile (its layout, typing rules and the few
// steps that differ) and a data adapter (UserAccounts) over the form's setup
// object, which holds accounts by index as whole records (generation 4) or
// by name as one attribute at a time (generation 3).
//
// The controls hold the edits of the shown account until they are saved
// (another row chosen with Yes, Modify, another page, "Save To DVR") or
// dropped (No). A selection change is handled once the list has finished
// with the mouse or key that made it, so its question box never runs inside
// the list's own event. GUI thread only.

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/typelib/SetupTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QLoggingCategory;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QWidget;
class TCSpinEdit;

namespace qenodvr {
class RemoteSetupFrame;
}

namespace remotesetup4 {

// One account as the page shows it or as the DVR keeps it. What a
// generation does not keep, or could not read, is left unset.
struct UserAccount {
    std::string name;
    // As stored; generation 3's DVR may keep it to itself (empty).
    std::string password;
    bool admin = false;
    bool dialIn = false;
    std::optional<bool> exportLog;
    // "DVR Playback", where the DVR keeps no export right.
    std::optional<bool> playback;
    std::optional<bool> remoteDo;
    std::optional<bool> expire;
    // The expiry days as the DVR writes them; with `expire`.
    std::string day;
    // By column and camera; a column the DVR did not give is unread.
    std::array<std::array<bool, kMaxCameras>, kUserColumns> rights{};
    std::array<bool, kUserColumns> rightsRead{true, true, true, true, true, true};
};

// The accounts of the form's setup object.
class UserAccounts {
public:
    virtual ~UserAccounts() = default;
    struct Row {
        QString number;
        std::string name;
        bool admin = false;
    };
    // The list's rows in the page's order; false when an account could not
    // be read (the list then stays as it is, hidden).
    virtual bool List(std::vector<Row>& rows) = 0;
    // The account of list row `row`, named `name`; false when unreadable.
    virtual bool Read(int row, const std::string& name, UserAccount& account) = 0;
    // Writes the account the controls show; 0 when done.
    virtual int Write(const UserAccount& shown) = 0;
    virtual void Delete(const std::string& name) = 0;
    // The DVR's security switches; all off when it reports none.
    virtual DvrSecurity Security() = 0;
    virtual std::string CameraName(int camera) = 0;
    // Whether the DVR keeps the export right ("Export Log" and the local
    // columns); without it "DVR Playback" stands in their place.
    virtual bool Exports() = 0;
    // "Dial In Access", "Export Log" and "DVR Playback" when a type is
    // chosen; unset: the box stays as it is.
    struct TypeOptions {
        std::optional<UserCell> dialIn;
        UserCell exportLog;
        std::optional<UserCell> playback;
    };
    virtual TypeOptions OptionsOfType(bool admin, const DvrSecurity& security) = 0;
    // Runs the add dialog and adds its account; true when one was added
    // and the form is still there.
    virtual bool Add() = 0;
};

// How a generation's page looks and the steps it takes its own way.
struct UserPageProfile {
    // The debug lines' class name and category.
    const char* formClass;
    const QLoggingCategory& (*log)();
    // The grid's rows: the form's cameras.
    int cameras;
    qenodvr::setupfilters::Rule nameRule;
    qenodvr::setupfilters::Rule passwordRule;
    // A password box empties itself when it takes the focus.
    bool passwordsEmptyOnEnter;
    // A double or right click on the list chooses the shown row again.
    bool listReselects;
    // A stored password the DVR keeps to itself shows as the placeholder.
    bool hiddenPasswordShown;
    // The expiry box before any account: its text, and whether it writes
    // its value back as it is typed.
    const char* firstDay;
    bool dayRewritten;
    // The Modify button is shown and saves the account.
    bool modifies;
    // After an add, the last row is chosen (the DVR appends); else the list
    // is left without a choice.
    bool addedRowChosen;
    // The message of deleting the login account.
    const char* loginDeletionId;
    // The column toggles and the rows they and CheckUser reach: every row
    // of the grid, or the DVR's cameras only.
    std::array<bool, kUserColumns>* toggles;
    bool hiddenRowsEdited;
    // The grid: the columns left to right, their header names and
    // captions, sizes, and whether the camera column widens to the widest
    // camera name. The local playback and export columns stand in panels
    // PANEL_LP_5_n and PANEL_LE_6_n where `localPanels`.
    std::array<int, kUserColumns> columnOrder;
    std::array<const char*, kUserColumns> headerNames;
    std::array<const char*, kUserColumns> captions;
    int headerHeight;
    int columnWidth;
    int cameraColumn;
    int gridHeight;
    bool fitsNames;
    bool localPanels;
    // The password check of CheckUser: -1 to go on comparing, else its
    // answer.
    int (*passwordChanged)(const QString& box, const std::string& stored);
};

class UsersPage {
public:
    virtual ~UsersPage();

    QTreeWidget* LISTVIEW_User = nullptr;
    QLineEdit* EDIT_Username = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLineEdit* EDIT_RePassword = nullptr;
    QComboBox* COMBOBOX_UserType = nullptr;
    QCheckBox* CHECKBOX_DialInAccess = nullptr;
    QCheckBox* CHECKBOX_Export = nullptr;
    QCheckBox* CHECKBOX_expire = nullptr;
    QLabel* LABEL_day = nullptr;
    // The expiry days; its arrows are the up-down (1 to 365).
    TCSpinEdit* EDIT_day = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel65 = nullptr;
    QWidget* Panel66 = nullptr;
    QLabel* Panel67 = nullptr;
    // The column headers, in the order of m_permissionBox's columns.
    std::array<QLabel*, kUserColumns> LABEL_Column{};
    std::array<QWidget*, kMaxCameras> PANEL_USER{};
    std::array<QLabel*, kMaxCameras> LABEL_0{};
    // The local playback and export columns where they stand in panels: the
    // header's at 0, camera n's at n.
    std::array<QWidget*, kMaxCameras + 1> PANEL_LP_5{};
    std::array<QWidget*, kMaxCameras + 1> PANEL_LE_6{};
    QPushButton* BUTTON_AddNewUser = nullptr;
    QPushButton* BUTTON_DeleteUser = nullptr;
    QPushButton* BUTTON_ModifyUser = nullptr;
    // The grid's boxes by column (Remote Monitor, Remote Playback, Remote
    // Control, Local Monitor, Local Playback, Local Export) and camera:
    // "CHECKBOX_", the column (1 to 6), an underscore and the camera.
    std::array<std::array<QCheckBox*, kMaxCameras>, kUserColumns> m_permissionBox{};
    // The list row whose account the controls show.
    int m_userIndex = 0;

    void ShowUser();
    int SaveUser();
    int CheckUser();
    void LISTVIEW_UserClick();
    // The selection is about to move from the shown row.
    void LISTVIEW_UserChanging();
    void LISTVIEW_UserChange();
    void LISTVIEW_UserDblClick();
    void EDIT_PasswordEnter();
    void EDIT_RePasswordEnter();
    void COMBOBOX_UserTypeChange();
    void CHECKBOX_expireClick();
    // A click on the header of grid column `column` (0..5).
    void LABEL_ColumnClick(int column);
    void SetColumnChecked(int column, bool value);
    void BUTTON_DeleteUserClick();
    void BUTTON_ModifyUserClick();
    void BUTTON_AddNewUserClick();
    // The camera type of channel `n` (from 0); none past the form's table.
    int UserCameraType(int n) const;

protected:
    // Builds the page's controls on `sheet` of `frame`, whose accounts
    // `accounts` reads and writes.
    void BuildUsersPage(qenodvr::RemoteSetupFrame& frame, QWidget* sheet, const UserPageProfile& profile,
                        std::unique_ptr<UserAccounts> accounts);
    // The page's fill: the list with its first account shown, the grid's
    // rows by the DVR's cameras, the columns and options the DVR keeps.
    void FillUsersPage();
    void LayoutUserGrid(int widestName);
    // The selected row, -1 for none.
    int UserRow() const;

private:
    void BuildUserGrid(QWidget* sheet);
    // The first row chosen and shown.
    void ShowFirstUser();
    // The day count the controls hold: the account's own while the box
    // still shows it.
    std::string UserShownDay() const;
    UserAccount ShownAccount() const;
    int EditedRows() const;
    void LogUserCamera(const char* step, bool admin, int type) const;

    qenodvr::RemoteSetupFrame* frame_ = nullptr;
    const UserPageProfile* profile_ = nullptr;
    std::unique_ptr<UserAccounts> accounts_;
    bool userFilling_ = false;
    bool userDeleting_ = false;
    bool userChangePending_ = false;
    std::string userShownName_;
    std::string userShownDay_;
};

}  // namespace remotesetup4
