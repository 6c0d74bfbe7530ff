// The users page of the generation-2 setup form: the DVR's accounts listed
// by name, one shown at a time with its type, password, rights, expiry and
// per-camera rights, written back into the setup object when the operator
// leaves it (asking first when it changed), presses "Modify", leaves the
// page or saves. A value the page could not read goes back only once the
// operator changed it.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <mutex>

#include "controls/ControlEvents.h"
#include "controls/Dialogs.h"
#include "controls/UpDown.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup2/Setup2Edits.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup2/TFORM_User.h"
#include "qenodvr-client/RemoteSetup2/Users2Rules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

// What the next click on a column heading starts from. They are static, so one set serves every
// form of this class and outlives each of them.
bool TDVRRemoteSetup2::AllMonitorChecked = false;
bool TDVRRemoteSetup2::AllPlaybackChecked = false;
bool TDVRRemoteSetup2::AllPtzChecked = false;

namespace {

namespace users2 = remotesetup2::users;
namespace filters2u = qenodvr::setupfilters;

// The texts join the same table name as those of the form's other pages. The left text is the key
// and the right one is what is shown, and the two may differ. A key has to keep the exact spelling
// used in the siLang1 calls, "User account reach litmit" for instance, or the entry is not found.
void RegisterUsers2Texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup2", {
            {"Please Enter Password", "Please Enter Password"},
            {"Password Mismatch", "Password Dismatched"},
            {"'admin' can't be deleted", "admin' can't be deleted"},
            {"Are you sure to delete username:", "Are you sure to delete username:"},
            {"User account reach litmit", "The numbers of User accounts exceed limit"},
            {"User detail change, Would you want to save", "User detail change, Would you want to save"},
            {"Add User", "Add User"},
            // "Not allow to delete login account." has no entry: it shows
            // as it is.
        });
    });
}

QLabel* Users2Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 130) {
    auto* label = new QLabel(text, parent);
    // Camera names from the DVR end up in these labels. Plain text keeps Qt from reading markup
    // characters in a name as formatting.
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QLineEdit* Users2Edit(QWidget* parent, const char* name, int x, int y, int w = 180) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, 24);
    return edit;
}

QCheckBox* Users2Box(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w = 200) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, 22);
    return box;
}

// The edit's signals are held back, so a value filled in by the page is not handled as typing by
// whatever listens to them.
void Users2SetText(QLineEdit* edit, const std::string& text) {
    const bool blocked = edit->blockSignals(true);
    edit->setText(QString::fromStdString(text));
    edit->blockSignals(blocked);
}

// The list's selection moves only after the page agreed: a press on a row
// or a key that moves the selection is asked about first.
class Users2ListGuard : public QObject {
public:
    // The viewport is kept: the list's last events come from its destructor,
    // when it is no longer a list to ask for one.
    Users2ListGuard(QTreeWidget* list, TDVRRemoteSetup2* form)
        : QObject(list), list_(list), viewport_(list->viewport()), form_(form) {
        // Two objects are watched because Qt delivers mouse presses to the viewport and keys to
        // the list itself. The guard is a child of the list and goes with it.
        viewport_->installEventFilter(this);
        list->installEventFilter(this);
    }
    // Returning true swallows the event, so the list never sees it and the selection stays;
    // returning false lets the list act as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The second press of a double click arrives as its own event type, so without it a fast
        // click could move the selection unasked.
        if (watched == viewport_ &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            // The event was sent to the viewport, so its position is already in the coordinates
            // itemAt expects.
            QTreeWidgetItem* target = list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!target) {
                // A press beside the rows shows the last account again.
                QMetaObject::invokeMethod(form_, [form = QPointer<TDVRRemoteSetup2>(form_)] {
                    if (form) form->LISTVIEW_UserClick();
                }, Qt::QueuedConnection);
                return true;
            }
            return Refused(target);
        }
        // Works out which row a key would lead to, just to know whom to ask about; the list does
        // the actual moving. From row 2 of 5, Down gives 3 and End gives 4. From row 0, Up gives
        // -1, which has no item, so the key passes without a question. Without a current row, Down
        // gives 0.
        if (watched == list_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
            int to = row;
            if (key == Qt::Key_Up) to = row - 1;
            else if (key == Qt::Key_Down) to = row + 1;
            else if (key == Qt::Key_Home || key == Qt::Key_PageUp) to = 0;
            else if (key == Qt::Key_End || key == Qt::Key_PageDown) to = list_->topLevelItemCount() - 1;
            else return false;
            QTreeWidgetItem* target = list_->topLevelItem(to);
            return target && Refused(target);
        }
        return false;
    }

private:
    // A row that is already selected needs no question. Otherwise the form decides, and that may
    // open a dialog during which the form can go. No member is used after the call for that
    // reason; the form then answers false, and the event is swallowed.
    bool Refused(QTreeWidgetItem* target) {
        if (target->isSelected()) return false;
        return !form_->LISTVIEW_UserChanging(list_);
    }

    QTreeWidget* list_;
    QWidget* viewport_;
    TDVRRemoteSetup2* form_;
};

// Empties a password box when it takes the focus (EDIT_PasswordEnter).
class Users2EmptyOnEnter : public QObject {
public:
    // The edit is both watched object and parent, so the filter needs no other owner.
    explicit Users2EmptyOnEnter(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }
    // Typing then starts from an empty box instead of being added to the placeholder. The event is
    // passed on, since the edit still has to take the focus.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) edit_->clear();
        return false;
    }

private:
    QLineEdit* edit_;
};

}  // namespace

// CHECKBOX_Playback, CHECKBOX_remoteevent, PANEL_expire and LABEL_PTZ are not created here but
// placed and wired, so they must exist before this runs.
void TDVRRemoteSetup2::BuildUsersSheet() {
    RegisterUsers2Texts();
    QWidget* sheet = TabSheet3;
    LISTVIEW_User = new QTreeWidget(sheet);
    LISTVIEW_User->setObjectName("LISTVIEW_User");
    LISTVIEW_User->setGeometry(12, 12, 300, 300);
    LISTVIEW_User->setColumnCount(3);
    LISTVIEW_User->setHeaderLabels({"NO", "Username", "Type"});
    LISTVIEW_User->setRootIsDecorated(false);
    LISTVIEW_User->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_User->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_User->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_User->header()->setSectionsClickable(false);
    // The DVR's number stays in column 0 but is squeezed to one pixel. The minimum section size
    // has to be lowered first, or the header would not allow that width.
    LISTVIEW_User->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    LISTVIEW_User->header()->setMinimumSectionSize(1);
    LISTVIEW_User->setColumnWidth(0, 1);
    LISTVIEW_User->setColumnWidth(1, 180);
    // The guard asks before a move by mouse or key, and the connection below reacts after it.
    // Selections made by code pass the guard by and reach LISTVIEW_UserChange unless the list's
    // signals are blocked.
    new Users2ListGuard(LISTVIEW_User, this);
    connect(LISTVIEW_User, &QTreeWidget::itemSelectionChanged, this, [this] { LISTVIEW_UserChange(); });

    BUTTON_AddNewUser = new QPushButton("Add New User", sheet);
    BUTTON_AddNewUser->setObjectName("BUTTON_AddNewUser");
    BUTTON_AddNewUser->setGeometry(12, 320, 96, 28);
    connect(BUTTON_AddNewUser, &QPushButton::clicked, this, [this] { BUTTON_AddNewUserClick(); });
    BUTTON_ModifyUser = new QPushButton("Modify", sheet);
    BUTTON_ModifyUser->setObjectName("BUTTON_ModifyUser");
    BUTTON_ModifyUser->setGeometry(114, 320, 96, 28);
    connect(BUTTON_ModifyUser, &QPushButton::clicked, this, [this] { BUTTON_ModifyUserClick(); });
    BUTTON_DeleteUser = new QPushButton("Delete", sheet);
    BUTTON_DeleteUser->setObjectName("BUTTON_DeleteUser");
    BUTTON_DeleteUser->setGeometry(216, 320, 96, 28);
    connect(BUTTON_DeleteUser, &QPushButton::clicked, this, [this] { BUTTON_DeleteUserClick(); });
    BUTTON_Default = new QPushButton("Default", sheet);
    BUTTON_Default->setObjectName("BUTTON_Default");
    BUTTON_Default->hide();

    const int x = 330, w = 200;
    Users2Label(sheet, "Label_Username", "Username", x, 14);
    EDIT_Username = Users2Edit(sheet, "EDIT_Username", x + 140, 12);
    // The name is what SetUser finds the account by, so it is shown but can't be edited here.
    EDIT_Username->setReadOnly(true);
    EDIT_Username->setEnabled(false);
    filters2u::BindFilter(EDIT_Username, filters2u::Rule::kLowerName);
    remotesetup2::LimitTyping(EDIT_Username, 20);
    Users2Label(sheet, "Label_Password", "Password", x, 46);
    EDIT_Password = Users2Edit(sheet, "EDIT_Password", x + 140, 44);
    Users2Label(sheet, "Label_RePassword", "Confirm Password", x, 78);
    EDIT_RePassword = Users2Edit(sheet, "EDIT_RePassword", x + 140, 76);
    // Both boxes get the same filter, limit and emptying, because SaveUser requires their texts to
    // be equal.
    for (QLineEdit* e : {EDIT_Password, EDIT_RePassword}) {
        e->setEchoMode(QLineEdit::Password);
        // OnCheckTypeB on what is typed; the placeholder stays as put.
        filters2u::BindFilter(e, filters2u::Rule::kLowerPassword);
        remotesetup2::LimitTyping(e, 20);
        new Users2EmptyOnEnter(e);
    }
    Users2Label(sheet, "Label_UserType", "User Type", x, 110);
    COMBOBOX_UserType = new QComboBox(sheet);
    COMBOBOX_UserType->setObjectName("COMBOBOX_UserType");
    // Index 0 is the normal user and 1 the administrator, matching the DVR's "admin" number that
    // LISTVIEW_UserClick puts into this list.
    COMBOBOX_UserType->addItems({"Normal User Account", "Administrator Account"});
    COMBOBOX_UserType->setGeometry(x + 140, 108, w, 24);
    CHECKBOX_DialInAccess = Users2Box(sheet, "CHECKBOX_DialInAccess", "Dial In Access", x, 140);
    CHECKBOX_Playback->setParent(sheet);
    CHECKBOX_Playback->setText("DVR Playback");
    CHECKBOX_Playback->setGeometry(x, 166, w, 22);
    CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    CHECKBOX_remoteevent->setGeometry(x, 192, w, 22);
    // clicked comes from the operator and not from setChecked, so filling the page does not set
    // the flag. Once it is set, Writes is told that the box holds a real value even if the DVR
    // gave none.
    connect(CHECKBOX_remoteevent, &QCheckBox::clicked, this, [this] { remoteDoKnown_ = true; });
    PANEL_expire->setGeometry(x, 218, 420, 30);
    CHECKBOX_expire = Users2Box(PANEL_expire, "CHECKBOX_expire", "Password Expired", 0, 4, 160);
    connect(CHECKBOX_expire, &QCheckBox::clicked, this, [this] { CHECKBOX_expireClick(); });
    LABEL_day = Users2Label(PANEL_expire, "LABEL_day", "Day", 170, 5, 40);
    EDIT_day = Users2Edit(PANEL_expire, "EDIT_day", 214, 2, 60);
    EDIT_day->setText("365");
    UPDOWN_day = new controls::UpDown(PANEL_expire);
    UPDOWN_day->setObjectName("UPDOWN_day");
    UPDOWN_day->setGeometry(276, 2, 16, 24);
    // ShownAccount takes the days from this position and not from the edit. The arrows and the
    // edit therefore have to update each other, as the two handlers below do.
    UPDOWN_day->SetRange(1, 365);
    UPDOWN_day->SetPosition(365);
    UPDOWN_day->OnClick = [this](QObject*) { Users2SetText(EDIT_day, std::to_string(UPDOWN_day->Position())); };
    // OnCheckTypeE for the days: digits, then 1 to 365; the arrows follow.
    filters2u::BindFilter(EDIT_day, filters2u::Rule::kNumber, filters2u::NumberOptions{false, false, true}, [this] {
        UPDOWN_day->SetPosition(EDIT_day->text().toInt());
    });
    // They appear once CHECKBOX_expireClick finds the box ticked.
    for (QWidget* wdg : std::initializer_list<QWidget*>{LABEL_day, EDIT_day, UPDOWN_day}) wdg->hide();

    const int gridY = 360;
    LABEL_RM = Users2Label(sheet, "LABEL_RM", "Remote Monitor", 140, gridY, 130);
    LABEL_RP = Users2Label(sheet, "LABEL_RP", "Remote Playback", 280, gridY, 130);
    LABEL_PTZ->setParent(sheet);
    LABEL_PTZ->setGeometry(420, gridY, 180, 20);
    for (QLabel* heading : {LABEL_RM, LABEL_RP, LABEL_PTZ}) heading->setCursor(Qt::PointingHandCursor);
    // A label has no click signal of its own, so the release of the mouse button stands in for
    // one.
    controls::OnMouseRelease(LABEL_RM, [this] { LABEL_RMClick(); });
    controls::OnMouseRelease(LABEL_RP, [this] { LABEL_RPClick(); });
    controls::OnMouseRelease(LABEL_PTZ, [this] { LABEL_PTZClick(); });
    // Camera n's row lies 24 * n below the headings: camera 1 at 384, camera 16 at 744. The boxes
    // stand at 160, 300 and 440, under the headings for monitor, playback and PTZ. This column
    // order must match the perms list in LISTVIEW_UserClick.
    for (int n = 1; n <= 16; ++n) {
        auto* row = new QWidget(sheet);
        row->setObjectName(QString("PANEL_USER%1").arg(n));
        row->setGeometry(12, gridY + 24 * n, 560, 24);
        LABEL_0[std::size_t(n - 1)] = Users2Label(row, nullptr, QString("Cam %1").arg(n), 4, 2, 120);
        LABEL_0[std::size_t(n - 1)]->setObjectName(QString("LABEL_0_%1").arg(n));
        for (int c = 0; c < 3; ++c) {
            CHECKBOX_Perm[std::size_t(c)][std::size_t(n - 1)] =
                Users2Box(row, QString("CHECKBOX_%1_%2").arg(c + 1).arg(n), "", 160 + 140 * c, 1, 24);
        }
        PANEL_USER[std::size_t(n - 1)] = row;
    }
}

// Serves this page and the dialog for a new user, which both pass their own rows and labels. Rows
// beyond the DVR's camera count are hidden and keep their captions.
void TDVRRemoteSetup2::PrepareCameraRows(const std::array<QWidget*, 16>& rows, const std::array<QLabel*, 16>& labels) {
    for (int n = 1; n <= 16; ++n) {
        rows[std::size_t(n - 1)]->setVisible(n <= m_cameras);
        if (n > m_cameras) continue;
        std::string name;
        // Cameras count from 0 here, so row 1 asks for camera 0. If CameraCaption yields nothing
        // for the name, the label keeps its default, such as "Cam 1".
        RemoteSetup1->GetCam(n - 1, "name", &name);
        if (const auto caption = users2::CameraCaption(name)) {
            labels[std::size_t(n - 1)]->setText(QString::fromStdString(*caption));
        }
    }
}

// LoadUserList leaves no row selected, so the first one is chosen here. The choice runs
// LISTVIEW_UserChange, which sets SelectedUser; the direct call then fills the page even if the
// selection signal did not come.
void TDVRRemoteSetup2::ShowUser() {
    LoadUserList();
    if (LISTVIEW_User->topLevelItemCount() > 0) {
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(0));
        LISTVIEW_UserClick();
    }
    PrepareCameraRows(PANEL_USER, LABEL_0);
}

// Rebuilds the list from the setup object with the list's signals blocked, because clearing and
// filling would otherwise run LISTVIEW_UserChange on half-built rows. It ends with no selection
// and leaves SelectedUser and the account's fields alone, so callers decide what to show next.
void TDVRRemoteSetup2::LoadUserList() {
    const bool blocked = LISTVIEW_User->blockSignals(true);
    LISTVIEW_User->hide();
    LISTVIEW_User->clear();
    struct Row {
        int no;
        std::string name;
        bool admin;
    };
    std::vector<Row> rows;
    long count = 0;
    RemoteSetup1->GetUserCount(&count);
    // A failed count stays 0 and gives an empty list. The upper bound keeps a senseless count from
    // holding the form in this loop.
    for (long i = 0; i < count && i < 4096; ++i) {
        std::string name, admin;
        RemoteSetup1->GetUserByIndex(i, "name", &name);
        // Nameless entries are left out, but the number kept is the DVR's index plus one: if index
        // 1 has no name, index 2 is still listed as 3.
        if (name.empty()) continue;
        RemoteSetup1->GetUserByIndex(i, "admin", &admin);
        rows.push_back({int(i) + 1, name, users2::LeadingNumber(admin) == 1});
    }
    // Ordered by the user name; the headings take no clicks.
    UserSortColumn = 1;
    // Names that compare equal keep the DVR's order, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return users2::NameBefore(a.name, b.name); });
    for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(
            {QString::number(r.no), QString::fromStdString(r.name), r.admin ? QStringLiteral("Admin") : QStringLiteral("User")});
        LISTVIEW_User->addTopLevelItem(item);
    }
    LISTVIEW_User->setCurrentItem(nullptr);
    LISTVIEW_User->clearSelection();
    LISTVIEW_User->show();
    LISTVIEW_User->blockSignals(blocked);
}

// Runs after the selection moved. A cleared selection is ignored, so SelectedUser keeps the last
// real row and LISTVIEW_UserClick can return to it.
void TDVRRemoteSetup2::LISTVIEW_UserChange() {
    QTreeWidgetItem* item = LISTVIEW_User->currentItem();
    if (!item || !item->isSelected()) return;
    SelectedUser = LISTVIEW_User->indexOfTopLevelItem(item);
    LISTVIEW_UserClick();
}

// Fills the page with the selected account. If no row is selected, it selects row SelectedUser
// again, with signals blocked to keep LISTVIEW_UserChange out, and calls itself once more. If that
// row no longer exists, the page stays as it is. Unsaved edits are overwritten, so whoever moves
// the selection must ask first.
void TDVRRemoteSetup2::LISTVIEW_UserClick() {
    QTreeWidgetItem* item = LISTVIEW_User->currentItem();
    if (!item || !item->isSelected()) {
        QTreeWidgetItem* again = LISTVIEW_User->topLevelItem(SelectedUser);
        if (!again) return;
        const bool blocked = LISTVIEW_User->blockSignals(true);
        LISTVIEW_User->setCurrentItem(again);
        LISTVIEW_User->blockSignals(blocked);
        LISTVIEW_UserClick();
        return;
    }
    const std::string name = item->text(1).toStdString();
    // The marks belong to one account and have to go before the next one is read.
    userUnread_.clear();
    auto read = [&](const char* attr) {
        std::string value;
        // A failed read gives an empty text and a mark. SaveUser uses the mark to hold back the
        // value the page showed in its place.
        if (FAILED(RemoteSetup1->GetUser(name, attr, &value))) userUnread_.insert(attr);
        return value;
    };
    const std::string admin = read("admin"), dial = read("dial"), remoteDo = read("remote_do_control");
    std::string expire, day;
    // Below API version 130 these stay empty and are not marked as unread.
    if (m_apiVersion >= 130) {
        expire = read("expire_enable");
        day = read("expire_day");
    }
    const std::string play = read("play"), password = read("passwd");
    // Reset for each account, so a click made for the previous one does not count. It becomes true
    // from version 131 on when the read succeeded, or later by a click.
    remoteDoKnown_ = false;
    if (m_apiVersion >= 131) {
        CHECKBOX_remoteevent->setChecked(users2::Ticked(remoteDo));
        remoteDoKnown_ = !userUnread_.count("remote_do_control");
    }
    Users2SetText(EDIT_Username, name);
    // An empty password is shown as the placeholder in both boxes, so the page does not look as if
    // one had to be entered and the comparison in SaveUser holds.
    const std::string shown = password.empty() ? users2::kPasswordPlaceholder : password;
    Users2SetText(EDIT_Password, shown);
    Users2SetText(EDIT_RePassword, shown);
    CHECKBOX_DialInAccess->setChecked(users2::Ticked(dial));
    CHECKBOX_Playback->setChecked(users2::Ticked(play));
    // setChecked does not send clicked, so the handler that shows or hides the days is called by
    // hand. The edit takes its text from the arrows' position rather than from the DVR's text, so
    // the two agree.
    if (m_newQuality) {
        CHECKBOX_expire->setChecked(users2::Ticked(expire));
        CHECKBOX_expireClick();
        UPDOWN_day->SetPosition(int(users2::LeadingNumber(day)));
        Users2SetText(EDIT_day, std::to_string(UPDOWN_day->Position()));
    }
    // The list has two items, so the number is held to 0 or 1: a stored 3 shows as administrator.
    COMBOBOX_UserType->setCurrentIndex(std::clamp(int(users2::LeadingNumber(admin)), 0, 1));
    // The built-in "admin" account keeps its type; the list is locked while it is shown.
    COMBOBOX_UserType->setEnabled(name != "admin");
    const char* perms[] = {"perm_monitor", "perm_playback", "perm_ptz"};
    for (int c = 0; c < 3; ++c) {
        // One text per column covers the sixteen cameras, with k counted from 0. Boxes in hidden
        // rows are set as well, so ShownAccount collects them with the rest.
        const std::string text = read(perms[c]);
        for (int k = 0; k < 16; ++k) CHECKBOX_Perm[std::size_t(c)][std::size_t(k)]->setChecked(users2::Permitted(text, k));
    }
    // Has to come last: it notes what the filled controls would write, and CheckUser and SaveUser
    // compare against it. Taking it from the controls and not from the DVR's texts means an
    // untouched page compares equal.
    userFilled_ = users2::Writes(ShownAccount(), m_newQuality, remoteDoKnown_);
}

// Gathers the controls into one record, from which Writes makes the attribute and value pairs.
// Filling, checking and saving all go through it, so a new control has to be added here to be
// noticed as a change.
users2::Shown TDVRRemoteSetup2::ShownAccount() const {
    users2::Shown s;
    s.name = EDIT_Username->text().toStdString();
    s.password = EDIT_Password->text().toStdString();
    s.dial = CHECKBOX_DialInAccess->isChecked();
    s.play = CHECKBOX_Playback->isChecked();
    s.expire = CHECKBOX_expire->isChecked();
    s.day = UPDOWN_day->Position();
    // A list without a choice gives -1, which is turned into 0, the normal user.
    s.type = std::max(0, COMBOBOX_UserType->currentIndex());
    s.remoteDo = CHECKBOX_remoteevent->isChecked();
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 16; ++k) s.permissions[std::size_t(c)][std::size_t(k)] = CHECKBOX_Perm[std::size_t(c)][std::size_t(k)]->isChecked();
    }
    return s;
}

// Returns 1 when the page differs from the account as filled in and 0 when it does not or when no
// account is shown.
int TDVRRemoteSetup2::CheckUser() {
    if (EDIT_Username->text().isEmpty()) return 0;
    // Against the account as it was shown: a value the DVR did not give
    // counts as what the page showed for it.
    return users2::Writes(ShownAccount(), m_newQuality, remoteDoKnown_) == userFilled_ ? 0 : 1;
}

// Returns 0 when the caller may go on and 1 when the operator has to correct the password first.
// Both password tests come before the first SetUser, so a refused page writes nothing.
int TDVRRemoteSetup2::SaveUser() {
    // No account shown: nothing to write, and nothing holds the page.
    if (m_loadState != 4 || EDIT_Username->text().isEmpty()) return 0;
    if (EDIT_Password->text().isEmpty()) {
        cmsmain::ShowMessage(this, siLang1("Please Enter Password"), siLang1("Error"));
        return 1;
    }
    if (EDIT_Password->text() != EDIT_RePassword->text()) {
        cmsmain::ShowMessage(this, siLang1("Password Mismatch"), siLang1("Error"));
        return 1;
    }
    const std::string name = EDIT_Username->text().toStdString();
    // Each pair is written, changed or not, except those the DVR failed to give. If "play" could
    // not be read, its box was filled from an empty text; while the value equals the one noted
    // then, it is skipped, and once the operator ticks the box it goes out.
    for (const auto& [attr, value] : users2::Writes(ShownAccount(), m_newQuality, remoteDoKnown_)) {
        if (userUnread_.count(attr)) {
            const auto filled = std::find_if(userFilled_.begin(), userFilled_.end(),
                                             [&attr = attr](const auto& w) { return w.first == attr; });
            if (filled != userFilled_.end() && filled->second == value) continue;
        }
        RemoteSetup1->SetUser(name, attr, value);
    }
    // The saved state becomes the new base, so CheckUser reports no change until the next edit. An
    // unread attribute keeps its mark but is now compared with the value just sent.
    userFilled_ = users2::Writes(ShownAccount(), m_newQuality, remoteDoKnown_);
    return 0;
}

// Answers whether the selection may move. It agrees without asking when no row is selected, when
// the current row is not the one shown, while the form closes or an account is being deleted, and
// when nothing changed.
bool TDVRRemoteSetup2::LISTVIEW_UserChanging(QObject*) {
    QTreeWidgetItem* item = LISTVIEW_User->currentItem();
    if (!item || !item->isSelected() || LISTVIEW_User->indexOfTopLevelItem(item) != SelectedUser || m_closing ||
        deletingUser_ || CheckUser() == 0) {
        return true;
    }
    QPointer<TDVRRemoteSetup2> self(this);
    const bool save = cmsmain::AskYesNo(this, siLang1("User detail change, Would you want to save"), siLang1("Message"));
    // The form can be destroyed while the question is open. False then tells the guard to swallow
    // the event, and no member is touched.
    if (!self) return false;
    // A save refused over the password keeps the selection where it is, so the operator can
    // correct it.
    if (save) return SaveUser() == 0;
    // On "no" the account is read again, which drops the edits and renews the base, so the same
    // question does not come back.
    LISTVIEW_UserClick();
    return true;
}

void TDVRRemoteSetup2::BUTTON_ModifyUserClick() {
    // The list is rebuilt to show a changed type. The account's fields on the right are left as
    // they are.
    if (SaveUser() == 0) LoadUserList();
}

void TDVRRemoteSetup2::BUTTON_DeleteUserClick() {
    // The account shown decides what is deleted, not the row selected in the list.
    const std::string name = EDIT_Username->text().toStdString();
    if (name.empty()) return;
    if (name == "admin") {
        cmsmain::ShowMessage(this, siLang1("'admin' can't be deleted"), siLang1("Warning"));
        return;
    }
    if (name == m_userName) {
        cmsmain::ShowMessage(this, siLang1("Not allow to delete login account."), siLang1("Warning"));
        return;
    }
    QPointer<TDVRRemoteSetup2> self(this);
    const bool sure = cmsmain::AskOkCancel(this, siLang1("Are you sure to delete username:") + name, siLang1("Warning"));
    if (!self || !sure) return;
    // While this is set, LISTVIEW_UserChanging asks nothing; a question about saving an account
    // that is just being removed would make no sense.
    deletingUser_ = true;
    RemoteSetup1->DeleteUser(name);
    LoadUserList();
    deletingUser_ = false;
    // An empty name means no account is shown, so CheckUser and SaveUser can't write the deleted
    // one back. If accounts are left, the first one fills the page again.
    Users2SetText(EDIT_Username, "");
    if (LISTVIEW_User->topLevelItemCount() > 0) {
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(0));
        LISTVIEW_UserClick();
    }
    if (!m_closing) LISTVIEW_User->setFocus();
}

void TDVRRemoteSetup2::BUTTON_AddNewUserClick() {
    // The limit is tested before the dialog opens, so the operator does not fill it in for
    // nothing. The rows listed are counted, which leaves out nameless entries.
    if (LISTVIEW_User->topLevelItemCount() >= users2::kMaxAccounts) {
        cmsmain::ShowMessage(this, siLang1("User account reach litmit"), siLang1("Warning"));
        return;
    }
    // On the heap: the form may go while the dialog runs.
    QPointer<TFORM_User> dialog = new TFORM_User(this, RemoteSetup1.get());
    dialog->setObjectName("FORM_User");
    dialog->SetLanguage(siLang1.language());
    dialog->setWindowIcon(windowIcon());
    PrepareCameraRows(dialog->PANEL_USER, dialog->LABEL_0);
    dialog->LABEL_Title->setText(siLang1.q("Add User"));
    if (m_apiVersion < 130) dialog->PANEL_expire->hide();
    // The firmware has to be newer than kRemoteEventFirmware, not equal to it. Otherwise the
    // remote event box is hidden and the expiry panel moves up to 30 pixels below the playback box
    // to close the gap.
    if (qenodvr::setupframe::FirmwareNumber(m_dvrVersion) > qenodvr::setupframe::kRemoteEventFirmware) {
        dialog->CHECKBOX_remoteevent->show();
    } else {
        dialog->CHECKBOX_remoteevent->hide();
        dialog->PANEL_expire->move(dialog->PANEL_expire->x(), dialog->CHECKBOX_Playback->y() + 30);
        dialog->LABEL_PTZ->setText(siLang1.q("IDS_10"));
    }
    QPointer<TDVRRemoteSetup2> self(this);
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    // Either object may be gone once the dialog returns, so both pointers are tested before
    // anything is read from them.
    if (!self || !dialog) return;
    if (result == QDialog::Accepted) {
        const std::string password = dialog->EDIT_Password->text().toStdString();
        // Sixteen zeros, one for each possible camera, passed for the last three arguments of
        // AddUser.
        const std::string none(16, '0');
        // The placeholder is not a real password, so it is passed as an empty one. A list without
        // a choice counts as the normal user, as in ShownAccount.
        RemoteSetup1->AddUser(dialog->EDIT_Username->text().toStdString(),
                              password == users2::kPasswordPlaceholder ? std::string() : password,
                              std::max(0, dialog->COMBOBOX_UserType->currentIndex()),
                              dialog->CHECKBOX_DialInAccess->isChecked() ? 1 : 0,
                              dialog->CHECKBOX_Playback->isChecked() ? 1 : 0, dialog->CHECKBOX_expire->isChecked() ? 1 : 0,
                              dialog->UPDOWN_day->Position(), dialog->ColumnText(0), dialog->ColumnText(1),
                              dialog->ColumnText(2), dialog->CHECKBOX_remoteevent->isChecked() ? 1 : 0, none, none, none);
        LoadUserList();
    }
    delete dialog.data();
}

// The flag decides, not the state of the boxes: it flips and the whole column follows, the boxes
// of hidden rows included. The account itself is written later by SaveUser.
void TDVRRemoteSetup2::LABEL_RMClick() {
    AllMonitorChecked = !AllMonitorChecked;
    for (QCheckBox* b : CHECKBOX_Perm[0]) b->setChecked(AllMonitorChecked);
}

// Does for the playback column what LABEL_RMClick does for the monitor column, with a flag of its
// own.
void TDVRRemoteSetup2::LABEL_RPClick() {
    AllPlaybackChecked = !AllPlaybackChecked;
    for (QCheckBox* b : CHECKBOX_Perm[1]) b->setChecked(AllPlaybackChecked);
}

// The same for the PTZ column, number 2 in CHECKBOX_Perm.
void TDVRRemoteSetup2::LABEL_PTZClick() {
    AllPtzChecked = !AllPtzChecked;
    for (QCheckBox* b : CHECKBOX_Perm[2]) b->setChecked(AllPtzChecked);
}

// Called by the operator's click and by LISTVIEW_UserClick after filling the box. It changes
// visibility alone; the days keep their value while hidden, and ShownAccount still reads them.
void TDVRRemoteSetup2::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LABEL_day, EDIT_day, UPDOWN_day}) w->setVisible(on);
}
