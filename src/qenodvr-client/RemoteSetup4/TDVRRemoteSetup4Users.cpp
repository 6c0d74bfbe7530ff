// The users page of the generation-4 setup form: the DVR's accounts in its
// own order, the shown account with its per-camera permissions, and adding,
// changing and deleting accounts. Everything goes through the setup
// object's accounts in memory; "Save To DVR" sends them.
//
// The controls hold the edits of the account in row m_userIndex until they
// are saved (another row chosen with Yes, another page, "Save To DVR") or
// dropped (No). A selection change is handled once the list has finished
// with the mouse or key that made it, so its question box never runs inside
// the list's own event.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4User.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace filters = qenodvr::setupfilters;
namespace rs = remotesetup4;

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

// The grid's columns left to right, by their place in the box table.
constexpr std::array<int, rs::kUserColumns> kUserGridOrder = {rs::kLocalMonitor, rs::kLocalPlayback,
                                                              rs::kLocalExport,  rs::kRemoteMonitor,
                                                              rs::kRemotePlayback, rs::kRemoteControl};
constexpr std::array<const char*, rs::kUserColumns> kUserColumnLabels = {
    "LABEL_RM", "LABEL_RP", "LABEL_PTZ", "LABEL_LocalMonitor", "LABEL_LocalPlayback", "LABEL_LocalExport"};
constexpr std::array<const char*, rs::kUserColumns> kUserColumnCaptions = {
    "Remote Monitor", "Remote Playback", "Remote Control", "Local Monitor", "Local Playback", "Local Export"};

constexpr int kUserRowHeight = 22;
constexpr int kUserColumnWidth = 100;
constexpr int kUserCameraColumn = 120;  // Panel67: the number and the name

// A column header the operator clicks.
class UserColumnHeader final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

// A password box that empties itself when it gets the focus.
class UserPasswordEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onEnter;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (onEnter) onEnter();
    }
};

bool UsersPageKnownCamera(int type) { return type >= rs::kAnalog && type <= rs::kOtherCamera; }

std::string UsersPageName(const USER_INFO_DATA& user) { return std::string(user.Name, strnlen(user.Name, sizeof user.Name)); }
std::string UsersPagePassword(const USER_INFO_DATA& user) {
    return std::string(user.Password, strnlen(user.Password, sizeof user.Password));
}

void UsersPageText(char (&field)[512], const QString& text) {
    std::snprintf(field, sizeof field, "%s", text.toUtf8().constData());
}

}  // namespace

void TDVRRemoteSetup4::BuildUserSheet() {
    RegisterSetup4UserTexts();
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    TabSheet3->setFocusPolicy(Qt::StrongFocus);

    LISTVIEW_User = new QTreeWidget(TabSheet3);
    LISTVIEW_User->setObjectName("LISTVIEW_User");
    LISTVIEW_User->setGeometry(8, 8, 300, 250);
    LISTVIEW_User->setRootIsDecorated(false);
    LISTVIEW_User->setColumnCount(3);
    LISTVIEW_User->setHeaderLabels({"NO", "Username", "Type"});
    LISTVIEW_User->header()->setSectionsClickable(false);
    LISTVIEW_User->header()->setMinimumSectionSize(1);
    LISTVIEW_User->setColumnWidth(0, 1);
    LISTVIEW_User->setColumnWidth(1, 180);
    LISTVIEW_User->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_User->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_User->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(LISTVIEW_User, &QTreeWidget::currentItemChanged, this, [this] {
        if (userFilling_ || userChangePending_) return;
        userChangePending_ = true;
        QTimer::singleShot(0, this, [this] {
            userChangePending_ = false;
            if (userFilling_) return;
            LISTVIEW_UserChanging();
            LISTVIEW_UserChange();
        });
    });
    connect(LISTVIEW_User, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!userFilling_) LISTVIEW_UserDblClick();
    });
    LISTVIEW_User->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LISTVIEW_User, &QWidget::customContextMenuRequested, this, [this] {
        if (!userFilling_) LISTVIEW_UserDblClick();
    });

    int y = 8;
    auto label = [this, &y](const char* name, const char* text) {
        auto* l = new QLabel(text, TabSheet3);
        l->setObjectName(name);
        l->setGeometry(324, y, 110, 22);
        const int at = y;
        y += 28;
        return at;
    };
    auto edit = [this](QLineEdit* e, const char* name, int at) {
        e->setParent(TabSheet3);
        e->setObjectName(name);
        e->setGeometry(440, at, 200, 24);
        e->setMaxLength(20);
        return e;
    };
    EDIT_Username = edit(new QLineEdit, "EDIT_Username", label("LABEL_Username", "Username"));
    EDIT_Username->setEnabled(false);
    EDIT_Username->setReadOnly(true);
    auto* password = new UserPasswordEdit;
    auto* confirm = new UserPasswordEdit;
    EDIT_Password = edit(password, "EDIT_Password", label("LABEL_Password", "Password"));
    EDIT_RePassword = edit(confirm, "EDIT_RePassword", label("LABEL_RePassword", "Confirm"));
    EDIT_Password->setEchoMode(QLineEdit::Password);
    EDIT_RePassword->setEchoMode(QLineEdit::Password);
    password->onEnter = [this] { EDIT_PasswordEnter(); };
    confirm->onEnter = [this] { EDIT_RePasswordEnter(); };
    filters::BindFilter(EDIT_Username, filters::Rule::kName);
    filters::BindFilter(EDIT_Password, filters::Rule::kName);
    filters::BindFilter(EDIT_RePassword, filters::Rule::kName);
    const int typeAt = label("LABEL_UserType", "Type");
    COMBOBOX_UserType = new QComboBox(TabSheet3);
    COMBOBOX_UserType->setObjectName("COMBOBOX_UserType");
    COMBOBOX_UserType->setGeometry(440, typeAt, 200, 24);
    COMBOBOX_UserType->addItems({"Normal User Account", "Administrator Account"});
    connect(COMBOBOX_UserType, &QComboBox::activated, this, [this] { COMBOBOX_UserTypeChange(); });
    auto check = [this](const char* name, const char* text, int x, int at) {
        auto* box = new QCheckBox(text, TabSheet3);
        box->setObjectName(name);
        box->setGeometry(x, at, 210, 22);
        return box;
    };
    CHECKBOX_DialInAccess = check("CHECKBOX_DialInAccess", "Dial In Access", 324, y);
    CHECKBOX_Export = check("CHECKBOX_Export", "Export Log", 540, y);
    y += 26;
    CHECKBOX_remoteevent = check("CHECKBOX_remoteevent", "Remote DO Control", 324, y);
    CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    CHECKBOX_remoteevent->hide();
    y += 26;
    CHECKBOX_expire = check("CHECKBOX_expire", "Password Expiration", 324, y);
    connect(CHECKBOX_expire, &QCheckBox::clicked, this, [this] { CHECKBOX_expireClick(); });
    LABEL_day = new QLabel("Day", TabSheet3);
    LABEL_day->setObjectName("LABEL_day");
    LABEL_day->setGeometry(540, y, 40, 22);
    EDIT_day = new TCSpinEdit(TabSheet3);
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->MinValue = 1;
    EDIT_day->MaxValue = 365;
    EDIT_day->setText("365");
    EDIT_day->setGeometry(580, y, 80, 24);
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.rewriteValue = true, .dayRange = true});
    CHECKBOX_expireClick();

    auto button = [this](QPushButton*& b, const char* name, const char* text, int x) {
        b = new QPushButton(text, TabSheet3);
        b->setObjectName(name);
        b->setGeometry(x, 230, 80, 28);
    };
    button(BUTTON_AddNewUser, "BUTTON_AddNewUser", "Add", 324);
    button(BUTTON_DeleteUser, "BUTTON_DeleteUser", "Delete", 412);
    button(BUTTON_ModifyUser, "BUTTON_ModifyUser", "Modify", 500);
    button(BUTTON_Default, "BUTTON_Default", "Default", 588);
    BUTTON_ModifyUser->hide();
    BUTTON_Default->hide();
    connect(BUTTON_AddNewUser, &QPushButton::clicked, this, &TDVRRemoteSetup4::BUTTON_AddNewUserClick);
    connect(BUTTON_DeleteUser, &QPushButton::clicked, this, &TDVRRemoteSetup4::BUTTON_DeleteUserClick);

    ScrollBox1 = new QScrollArea(TabSheet3);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setGeometry(8, 268, 766, 236);
    Panel65 = new QWidget;
    Panel65->setObjectName("Panel65");
    Panel66 = new QWidget(Panel65);
    Panel66->setObjectName("Panel66");
    Panel67 = new QLabel("Camera", Panel66);
    Panel67->setObjectName("Panel67");
    for (int column = 0; column < rs::kUserColumns; ++column) {
        auto* header = new UserColumnHeader(kUserColumnCaptions[std::size_t(column)], Panel66);
        header->setObjectName(kUserColumnLabels[std::size_t(column)]);
        header->setAlignment(Qt::AlignCenter);
        header->setCursor(Qt::PointingHandCursor);
        header->onClick = [this, column] { LABEL_ColumnClick(column); };
        LABEL_Column[std::size_t(column)] = header;
    }
    LABEL_PTZ = LABEL_Column[rs::kRemoteControl];
    for (int n = 0; n < rs::kMaxCameras; ++n) {
        auto* row = new QWidget(Panel65);
        row->setObjectName(QString("PANEL_USER%1").arg(n + 1));
        auto* number = new QLabel(QString::number(n + 1), row);
        number->setGeometry(4, 0, 24, kUserRowHeight);
        auto* name = new QLabel(row);
        name->setObjectName(QString("LABEL_0_%1").arg(n + 1));
        name->setTextFormat(Qt::PlainText);
        LABEL_0[std::size_t(n)] = name;
        for (int column = 0; column < rs::kUserColumns; ++column) {
            auto* box = new QCheckBox(row);
            box->setObjectName(QString("CHECKBOX_%1_%2").arg(column + 1).arg(n + 1));
            m_permissionBox[std::size_t(column)][std::size_t(n)] = box;
        }
        PANEL_USER[std::size_t(n)] = row;
    }
    ScrollBox1->setWidget(Panel65);
    LayoutUserGrid(kUserCameraColumn - 40);
}

void TDVRRemoteSetup4::LayoutUserGrid(int widestName) {
    // The camera column takes the widest name; the six columns follow it.
    const int cameraColumn = std::max(widestName + 40, 40);
    Panel67->setGeometry(0, 0, cameraColumn, kUserRowHeight);
    Panel66->setGeometry(0, 0, cameraColumn + rs::kUserColumns * kUserColumnWidth, kUserRowHeight);
    for (int place = 0; place < rs::kUserColumns; ++place) {
        const int column = kUserGridOrder[std::size_t(place)];
        LABEL_Column[std::size_t(column)]->setGeometry(cameraColumn + place * kUserColumnWidth, 0, kUserColumnWidth,
                                                       kUserRowHeight);
    }
    int height = kUserRowHeight;
    for (int n = 0; n < rs::kMaxCameras; ++n) {
        QWidget* row = PANEL_USER[std::size_t(n)];
        row->setGeometry(0, height, Panel66->width(), kUserRowHeight);
        LABEL_0[std::size_t(n)]->setGeometry(30, 0, cameraColumn - 30, kUserRowHeight);
        for (int place = 0; place < rs::kUserColumns; ++place) {
            const int column = kUserGridOrder[std::size_t(place)];
            m_permissionBox[std::size_t(column)][std::size_t(n)]->setGeometry(
                cameraColumn + place * kUserColumnWidth + kUserColumnWidth / 2 - 8, 2, 20, 18);
        }
        if (!row->isHidden()) height += kUserRowHeight;
    }
    Panel65->resize(std::max(Panel66->width(), ScrollBox1->viewport()->width()), height);
}

void TDVRRemoteSetup4::TabSheet3Show() {
    Panel65->resize(ScrollBox1->width(), Panel65->height());
    BeginPageShow(1);
    if (m_loadState != 4) {
        EndPageShow();
        return;
    }
    ShowUser();
    if (LISTVIEW_User->topLevelItemCount() > 0 && !userFilling_) {
        {
            const QSignalBlocker quiet(LISTVIEW_User);
            LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(0));
        }
        m_userIndex = 0;
        LISTVIEW_UserClick();
    }
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int n = 0; n < rs::kMaxCameras; ++n) {
        const bool shown = n < m_cameras;
        PANEL_USER[std::size_t(n)]->setVisible(shown);
        if (!shown) continue;
        std::string name;
        RemoteSetup1->GetCam(n, "name", &name);
        const QString text = QString::fromStdString(name);
        LABEL_0[std::size_t(n)]->setText(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    LayoutUserGrid(widest);
    EndPageShow();
    if (!m_closing) TabSheet3->setFocus();
}

void TDVRRemoteSetup4::ShowUser() {
    LISTVIEW_User->hide();
    userFilling_ = true;
    {
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->clear();
    }
    long count = 0;
    RemoteSetup1->GetUserCount(&count);
    for (long i = 0; i < count; ++i) {
        USER_INFO_DATA user{};
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        const HRESULT hr = RemoteSetup1->GetUser(i, &user, &status);
        if (status != RMSETUP_OPT_OK_SUCCESS || FAILED(hr)) {
            qCDebug(lcRemoteSetup4).noquote()
                << QString("TDVRRemoteSetup4::ShowUser:ReturnStatus fail [%1]").arg(int(status));
            // The list stays hidden and deaf until the next fill.
            return;
        }
        FillUserRow(user, int(i));
    }
    LISTVIEW_User->show();
    userFilling_ = false;
}

void TDVRRemoteSetup4::FillUserRow(const USER_INFO_DATA& user, int index) {
    const QSignalBlocker quiet(LISTVIEW_User);
    auto* row = new QTreeWidgetItem(LISTVIEW_User);
    row->setText(0, QString::asprintf("%05d", index + 1));
    row->setText(1, QString::fromStdString(UsersPageName(user)));
    row->setText(2, siLang1.q(user.Admin_Attr == 1 ? "Admin" : "User"));
}

int TDVRRemoteSetup4::UserCameraType(int n) const {
    return n >= 0 && n < int(m_CameraType.size()) ? m_CameraType[std::size_t(n)] : int(rs::kNoCamera);
}

bool TDVRRemoteSetup4::UserSecurity(DvrSecurity& security) {
    security = DvrSecurity{};
    return SUCCEEDED(RemoteSetup1->GetSecurity(&security));
}

int TDVRRemoteSetup4::UserRow() const {
    QTreeWidgetItem* current = LISTVIEW_User->currentItem();
    return current && current->isSelected() ? LISTVIEW_User->indexOfTopLevelItem(current) : -1;
}

void TDVRRemoteSetup4::LISTVIEW_UserClick() {
    int row = UserRow();
    if (row < 0) {
        if (m_userIndex < 0 || m_userIndex >= LISTVIEW_User->topLevelItemCount()) return;
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(m_userIndex));
        row = m_userIndex;
    }
    USER_INFO_DATA user{};
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    const HRESULT hr = RemoteSetup1->GetUser(row, &user, &status);
    if (status != RMSETUP_OPT_OK_SUCCESS || FAILED(hr)) {
        qCDebug(lcRemoteSetup4).noquote()
            << QString("TDVRRemoteSetup4::LISTVIEW_UserClick:ReturnStatus fail [%1]").arg(int(status));
        return;
    }
    LISTVIEW_User->show();
    DvrSecurity security;
    UserSecurity(security);

    CHECKBOX_remoteevent->setChecked(user.RemomteControl_Attr != 0);
    EDIT_Username->setText(QString::fromStdString(UsersPageName(user)));
    // The stored password is shown as it is, never filtered.
    EDIT_Password->setText(QString::fromStdString(UsersPagePassword(user)));
    EDIT_RePassword->setText(EDIT_Password->text());
    CHECKBOX_DialInAccess->setChecked(user.Dial_in_Attr != 0);
    CHECKBOX_expire->setChecked(user.Expire.Stat_Attr != 0);
    CHECKBOX_expireClick();
    // A day count outside the box's range stays what the DVR said until the
    // operator changes it.
    userShownDay_ = user.Expire.Day;
    EDIT_day->setText(QString::number(user.Expire.Day));
    const bool admin = user.Admin_Attr != 0;
    COMBOBOX_UserType->setCurrentIndex(admin ? 1 : 0);
    COMBOBOX_UserType->setEnabled(UsersPageName(user) != "admin");
    CHECKBOX_Export->setChecked(user.Exportlog_Attr != 0);

    for (int n = 0; n < rs::kMaxCameras; ++n) {
        const int type = UserCameraType(n);
        const std::array<bool, rs::kUserColumns> enabled = rs::UserShownEnables(admin, type, security);
        for (int column = 0; column < rs::kUserColumns; ++column) {
            QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
            box->setChecked(rs::UserPermission(user.UserPerm[n], column) != 0);
            // An unknown camera type leaves its boxes to the operator.
            box->setEnabled(UsersPageKnownCamera(type) || admin ? enabled[std::size_t(column)] : true);
        }
        if (!admin && !UsersPageKnownCamera(type)) {
            qCDebug(lcRemoteSetup4) << "TDVRRemoteSetup4::LISTVIEW_UserClick:Out of range";
            qCDebug(lcRemoteSetup4) << "TDVRRemoteSetup4::LISTVIEW_UserClick:m_camerainfo Out of range";
        }
    }
    CHECKBOX_Export->setEnabled(!admin && security.PlaybackPasswd == 1);
}

int TDVRRemoteSetup4::UserShownDayValue() const {
    return EDIT_day->text() == QString::number(userShownDay_) ? userShownDay_ : EDIT_day->Value();
}

int TDVRRemoteSetup4::CheckUser() {
    USER_INFO_DATA user{};
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    const HRESULT hr = RemoteSetup1->GetUser(m_userIndex, &user, &status);
    if (status != RMSETUP_OPT_OK_SUCCESS || FAILED(hr)) {
        qCDebug(lcRemoteSetup4).noquote()
            << QString("TDVRRemoteSetup4::CheckUser:ReturnStatus fail [%1]").arg(int(status));
        return 0;
    }
    if (EDIT_Username->text().isEmpty()) return 0;
    // The stand-in means only that the password is unchanged: the other
    // fields are still compared.
    const QString password = EDIT_Password->text();
    if (password != rs::kUserPasswordPlaceholder && password != QString::fromStdString(UsersPagePassword(user))) return 1;
    if (CHECKBOX_DialInAccess->isChecked() != (user.Dial_in_Attr != 0) ||
        CHECKBOX_Export->isChecked() != (user.Exportlog_Attr != 0) ||
        CHECKBOX_remoteevent->isChecked() != (user.RemomteControl_Attr != 0) ||
        COMBOBOX_UserType->currentIndex() != (user.Admin_Attr != 0 ? 1 : 0) ||
        CHECKBOX_expire->isChecked() != (user.Expire.Stat_Attr != 0) || UserShownDayValue() != user.Expire.Day)
        return 1;
    for (int n = 0; n < std::clamp(m_cameras, 0, rs::kMaxCameras); ++n) {
        for (int column = 0; column < rs::kUserColumns; ++column) {
            if (m_permissionBox[std::size_t(column)][std::size_t(n)]->isChecked() !=
                (rs::UserPermission(user.UserPerm[n], column) != 0))
                return 1;
        }
    }
    return 0;
}

int TDVRRemoteSetup4::SaveUser() {
    if (m_loadState != 4 || EDIT_Username->text().isEmpty()) return 0;
    if (EDIT_Password->text().isEmpty()) {
        Message("Please Enter Password", "Error");
        return 1;
    }
    if (EDIT_RePassword->text() != EDIT_Password->text()) {
        Message("Password Mismatch", "Error");
        return 1;
    }
    // The expiry period restarts only with a new password.
    const QString password = EDIT_Password->text();
    const std::string name = EDIT_Username->text().toStdString();
    bool found = false, samePassword = false;
    int32_t start = 0;
    long count = 0;
    RemoteSetup1->GetUserCount(&count);
    for (long i = 0; i < count; ++i) {
        USER_INFO_DATA user{};
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        RemoteSetup1->GetUser(i, &user, &status);
        if (status != RMSETUP_OPT_OK_SUCCESS || UsersPageName(user) != name) continue;
        found = true;
        start = user.Expire.Time;
        samePassword = password == QString::fromStdString(UsersPagePassword(user));
    }
    const bool keepStart = found && (samePassword || password == rs::kUserPasswordPlaceholderLower ||
                                     password == rs::kUserPasswordPlaceholder);

    USER_INFO_DATA user{};
    UsersPageText(user.Name, EDIT_Username->text());
    UsersPageText(user.Password, password);
    user.Admin_Attr = COMBOBOX_UserType->currentIndex() == 1 ? 1 : 0;
    user.Exportlog_Attr = CHECKBOX_Export->isChecked() ? 1 : 0;
    user.Dial_in_Attr = CHECKBOX_DialInAccess->isChecked() ? 1 : 0;
    user.RemomteControl_Attr = CHECKBOX_remoteevent->isChecked() ? 1 : 0;
    user.Expire.Stat_Attr = CHECKBOX_expire->isChecked() ? 1 : 0;
    user.Expire.Day = UserShownDayValue();
    user.Expire.Time = keepStart ? start : static_cast<int32_t>(std::time(nullptr));
    const int cameras = std::clamp(m_cameras, 0, rs::kMaxCameras);
    for (int n = 0; n < cameras; ++n) {
        for (int column = 0; column < rs::kUserColumns; ++column)
            rs::SetUserPermission(user.UserPerm[n], column,
                                  m_permissionBox[std::size_t(column)][std::size_t(n)]->isChecked());
    }
    user.CamCount = cameras;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    const HRESULT hr = RemoteSetup1->SetUser(user, &status);
    if (status != RMSETUP_OPT_OK_SUCCESS || FAILED(hr)) {
        qCDebug(lcRemoteSetup4).noquote()
            << QString("TDVRRemoteSetup4::SaveUser:ReturnStatus fail [%1]").arg(int(status));
        return 1;
    }
    return 0;
}

void TDVRRemoteSetup4::LISTVIEW_UserChanging() {
    QPointer<TDVRRemoteSetup4> self(this);
    if (UserRow() < 0 || m_closing || userDeleting_ || CheckUser() == 0) return;
    if (cmsmain::AskYesNo(this, siLang1("Setup changed. Do you want to save change"), siLang1("Message"))) {
        if (self) SaveUser();
    }
    // No: the row now selected is shown next, which drops the edits.
}

void TDVRRemoteSetup4::LISTVIEW_UserChange() {
    const int row = UserRow();
    if (row < 0) return;
    m_userIndex = row;
    LISTVIEW_UserClick();
}

void TDVRRemoteSetup4::LISTVIEW_UserDblClick() {
    if (m_userIndex < 0 || m_userIndex >= LISTVIEW_User->topLevelItemCount()) return;
    LISTVIEW_User->setFocus();
    if (UserRow() == m_userIndex) return;
    LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(m_userIndex));
}

void TDVRRemoteSetup4::EDIT_PasswordEnter() { EDIT_Password->clear(); }
void TDVRRemoteSetup4::EDIT_RePasswordEnter() { EDIT_RePassword->clear(); }

void TDVRRemoteSetup4::COMBOBOX_UserTypeChange() {
    const bool admin = COMBOBOX_UserType->currentIndex() == 1;
    DvrSecurity security;
    if (!admin) UserSecurity(security);
    else security = DvrSecurity{};
    for (int n = 0; n < rs::kMaxCameras; ++n) {
        const int type = UserCameraType(n);
        const rs::UserCells cells = rs::UserTypeCells(admin, type, security);
        for (int column = 0; column < rs::kUserColumns; ++column) {
            QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
            box->setChecked(cells[std::size_t(column)].checked);
            box->setEnabled(cells[std::size_t(column)].enabled);
        }
        if (!admin && !UsersPageKnownCamera(type)) {
            qCDebug(lcRemoteSetup4) << "TDVRRemoteSetup4::COMBOBOX_UserTypeChange:Out of range";
            qCDebug(lcRemoteSetup4) << "TDVRRemoteSetup4::COMBOBOX_UserTypeChange:m_CameraType Out of range";
        }
    }
    const rs::UserOptionCells options = rs::UserTypeOptions(admin, security, false);
    CHECKBOX_DialInAccess->setChecked(options.dialIn.checked);
    CHECKBOX_DialInAccess->setEnabled(options.dialIn.enabled);
    CHECKBOX_Export->setChecked(options.exportLog.checked);
    CHECKBOX_Export->setEnabled(options.exportLog.enabled);
}

void TDVRRemoteSetup4::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    LABEL_day->setVisible(on);
    EDIT_day->setVisible(on);
}

void TDVRRemoteSetup4::LABEL_ColumnClick(int column) {
    if (column < 0 || column >= rs::kUserColumns) return;
    bool& toggle = gSetup4UserColumnToggles[std::size_t(column)];
    toggle = !toggle;
    SetColumnChecked(column, toggle);
}

void TDVRRemoteSetup4::SetColumnChecked(int column, bool value) {
    if (column < 0 || column >= rs::kUserColumns) return;
    for (int n = 0; n < std::clamp(m_cameras, 0, rs::kMaxCameras); ++n) {
        QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
        if (box->isEnabled()) box->setChecked(value);
    }
}

void TDVRRemoteSetup4::BUTTON_DeleteUserClick() {
    QPointer<TDVRRemoteSetup4> self(this);
    const QString name = EDIT_Username->text();
    if (name == "admin") {
        Message("'admin' can't be deleted", "Warning");
        return;
    }
    if (name.toStdString() == m_userName) {
        Message("IDS_11", "Warning");
        return;
    }
    if (!cmsmain::AskOkCancel(this, siLang1("Are you sure to delete username:") + name.toStdString(),
                              siLang1("Warning")))
        return;
    if (!self) return;
    userDeleting_ = true;
    RemoteSetup1->DeleteUser(name.toStdString());
    ShowUser();
    if (LISTVIEW_User->topLevelItemCount() > 0 && !userFilling_) {
        {
            const QSignalBlocker quiet(LISTVIEW_User);
            LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(0));
        }
        m_userIndex = 0;
        LISTVIEW_UserClick();
    }
    userDeleting_ = false;
    if (!m_closing) LISTVIEW_User->setFocus();
}

void TDVRRemoteSetup4::BUTTON_AddNewUserClick() {
    QPointer<TDVRRemoteSetup4> self(this);
    if (LISTVIEW_User->topLevelItemCount() >= rs::kMaxUserAccounts) {
        Message("User account reach litmit", "Warning");
        return;
    }
    USER_INFO_DATA user{};
    int result = QDialog::Rejected;
    {
        TFORM_K7RSUI4User dialog(this, RemoteSetup1.get());
        FORM_K7RSUI4User = &dialog;
        dialog.siLang1.SetLanguage(siLang1.language());
        for (int n = 0; n < rs::kMaxCameras; ++n) dialog.m_CameraType[std::size_t(n)] = UserCameraType(n);
        const QImage picture = controls::SkinImage("remotesetup/icon");
        if (!picture.isNull()) dialog.setWindowIcon(QIcon(QPixmap::fromImage(picture)));
        dialog.LABEL_Title->setText(siLang1.q("Add User"));
        dialog.CHECKBOX_remoteevent->setVisible(true);
        result = cmsmain::CurrentDialogs().Exec(dialog);
        if (result == QDialog::Accepted) dialog.GetUserInfo(user);
        FORM_K7RSUI4User = nullptr;
    }
    if (!self || result != QDialog::Accepted) return;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    RemoteSetup1->SetUser(user, &status);
    ShowUser();
    const int rows = LISTVIEW_User->topLevelItemCount();
    if (rows == 0 || userFilling_) return;
    {
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(rows - 1));
    }
    LISTVIEW_UserChanging();
    if (!self) return;
    LISTVIEW_UserChange();
}
