// The users page of the generation-3 setup form: the DVR's accounts sorted
// by name, the shown account with its permissions over sixteen cameras, and
// adding, changing and deleting accounts, one named attribute at a time.
// Accounts are known by name, never by their place in the list. The grid's
// rules by type, security and camera are generation 4's.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QTreeWidget>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TCSpinEdit.h"
#include "controls/UpDown.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3User.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

Q_DECLARE_LOGGING_CATEGORY(lcSetup3Pages)

namespace {

namespace filters = qenodvr::setupfilters;
namespace rs = remotesetup4;

// Process-wide, as the generation-4 page keeps its own.
std::array<bool, rs::kUserColumns> gSetup3UserColumnToggles{};

constexpr const char* kUsers3ColumnAttrs[rs::kUserColumns] = {"perm_monitor",  "perm_playback",  "perm_ptz",
                                                             "local_monitor", "local_playback", "local_export"};
constexpr int kUsers3RowHeight = 22;
constexpr int kUsers3ColumnWidth = 96;
constexpr int kUsers3CameraColumn = 150;

class Users3Header final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

bool Users3Flag(const std::string& value) { return qenodvr::setupframe::LeadingNumber(value) != 0; }
std::string Users3FlagText(bool on) { return on ? "1" : "0"; }

}  // namespace

void TDVRRemoteSetup::BuildUserPage() {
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
    // A change of row is handled once the list is done with the click or
    // key that made it, so its question never runs inside the list.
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

    int y = 8;
    auto row = [this, &y](const char* name, const char* text) {
        auto* l = new QLabel(text, TabSheet3);
        l->setObjectName(name);
        l->setGeometry(324, y, 110, 22);
        const int at = y;
        y += 28;
        return at;
    };
    auto edit = [this](const char* name, int at) {
        auto* e = new QLineEdit(TabSheet3);
        e->setObjectName(name);
        e->setGeometry(440, at, 200, 24);
        e->setMaxLength(20);
        return e;
    };
    EDIT_Username = edit("EDIT_Username", row("LABEL_Username", "Username"));
    EDIT_Username->setEnabled(false);
    EDIT_Username->setReadOnly(true);
    EDIT_Password = edit("EDIT_Password", row("LABEL_Password", "Password"));
    EDIT_RePassword = edit("EDIT_RePassword", row("LABEL_RePassword", "Confirm"));
    EDIT_Password->setEchoMode(QLineEdit::Password);
    EDIT_RePassword->setEchoMode(QLineEdit::Password);
    filters::BindFilter(EDIT_Username, filters::Rule::kLowerName);
    filters::BindFilter(EDIT_Password, filters::Rule::kLowerPassword);
    filters::BindFilter(EDIT_RePassword, filters::Rule::kLowerPassword);
    const int typeAt = row("LABEL_UserType", "Type");
    COMBOBOX_UserType = new QComboBox(TabSheet3);
    COMBOBOX_UserType->setObjectName("COMBOBOX_UserType");
    COMBOBOX_UserType->setGeometry(440, typeAt, 200, 24);
    COMBOBOX_UserType->addItems({"Normal User Account", "Administrator Account"});
    connect(COMBOBOX_UserType, &QComboBox::activated, this, [this] { COMBOBOX_UserTypeChange(); });

    CHECKBOX_DialInAccess = new QCheckBox("Dial In Access", TabSheet3);
    CHECKBOX_DialInAccess->setObjectName("CHECKBOX_DialInAccess");
    CHECKBOX_DialInAccess->setGeometry(324, y, 200, 22);
    CHECKBOX_Export = new QCheckBox("Export Log", TabSheet3);
    CHECKBOX_Export->setObjectName("CHECKBOX_Export");
    CHECKBOX_Export->setGeometry(540, y, 200, 22);
    CHECKBOX_Playback->setText("DVR Playback");
    CHECKBOX_Playback->setGeometry(540, y, 200, 22);
    CHECKBOX_Playback->hide();
    y += 26;
    CHECKBOX_remoteevent->setGeometry(324, y, 200, 22);
    CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    y += 26;
    PANEL_expire->setGeometry(320, y, 360, 26);
    CHECKBOX_expire = new QCheckBox("Password Expiration", PANEL_expire);
    CHECKBOX_expire->setObjectName("CHECKBOX_expire");
    CHECKBOX_expire->setGeometry(4, 2, 200, 22);
    connect(CHECKBOX_expire, &QCheckBox::clicked, this, [this] { CHECKBOX_expireClick(); });
    LABEL_day = new QLabel("Day", PANEL_expire);
    LABEL_day->setObjectName("LABEL_day");
    LABEL_day->setGeometry(220, 2, 40, 22);
    EDIT_day = new TCSpinEdit(PANEL_expire);
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->MinValue = 1;
    EDIT_day->MaxValue = 365;
    EDIT_day->setText("1");
    EDIT_day->setGeometry(260, 1, 80, 24);
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.dayRange = true});
    CHECKBOX_expireClick();

    auto button = [this](QPushButton*& b, const char* name, const char* text, int x) {
        b = new QPushButton(text, TabSheet3);
        b->setObjectName(name);
        b->setGeometry(x, 230, 80, 28);
    };
    button(BUTTON_AddNewUser, "BUTTON_AddNewUser", "Add", 324);
    button(BUTTON_DeleteUser, "BUTTON_DeleteUser", "Delete", 412);
    button(BUTTON_ModifyUser, "BUTTON_ModifyUser", "Modify", 500);
    connect(BUTTON_AddNewUser, &QPushButton::clicked, this, &TDVRRemoteSetup::BUTTON_AddNewUserClick);
    connect(BUTTON_DeleteUser, &QPushButton::clicked, this, &TDVRRemoteSetup::BUTTON_DeleteUserClick);
    connect(BUTTON_ModifyUser, &QPushButton::clicked, this, &TDVRRemoteSetup::BUTTON_ModifyUserClick);

    ScrollBox1 = new QScrollArea(TabSheet3);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setGeometry(8, 268, 766, 300);
    Panel65 = new QWidget;
    Panel65->setObjectName("Panel65");
    auto* panel66 = new QWidget(Panel65);
    panel66->setObjectName("Panel66");
    panel66->setGeometry(0, 0, kUsers3CameraColumn + 6 * kUsers3ColumnWidth, kUsers3RowHeight + 8);
    auto* camera = new QLabel("Camera", panel66);
    camera->setObjectName("Panel67");
    camera->setGeometry(0, 0, kUsers3CameraColumn, kUsers3RowHeight + 8);
    auto columnX = [](int column) { return kUsers3CameraColumn + column * kUsers3ColumnWidth; };
    const char* const names[] = {"LABEL_RM", "LABEL_RP", "LABEL_PTZ", "LABEL_LocalMonitor", "LABLE_LocalPlayback",
                                 "LABEL_LocalExport"};
    const char* const captions[] = {"Remote Monitor", "Remote Playback", "Remote Camera Control", "Local Monitor",
                                    "Local Playback", "Local Export"};
    for (int column = 0; column < rs::kUserColumns; ++column) {
        QWidget* holder = panel66;
        int x = columnX(column);
        if (column == rs::kLocalPlayback || column == rs::kLocalExport) {
            auto* panel = new QWidget(panel66);
            panel->setObjectName(column == rs::kLocalPlayback ? "PANEL_LP_5_0" : "PANEL_LE_6_0");
            panel->setGeometry(x, 0, kUsers3ColumnWidth, kUsers3RowHeight + 8);
            (column == rs::kLocalPlayback ? PANEL_LP_5 : PANEL_LE_6)[0] = panel;
            holder = panel;
            x = 0;
        }
        QLabel* header = nullptr;
        if (column == rs::kRemoteControl) {
            // The frame retitles this one by the DVR's firmware.
            header = LABEL_PTZ;
            header->setParent(holder);
            header->setText(captions[column]);
            auto* clicks = new Users3Header(holder);
            clicks->setGeometry(x, 0, kUsers3ColumnWidth, kUsers3RowHeight + 8);
            clicks->onClick = [this, column] { LABEL_ColumnClick(column); };
            clicks->setObjectName("LABEL_PTZClick");
        } else {
            auto* clickable = new Users3Header(captions[column], holder);
            clickable->setObjectName(names[column]);
            clickable->onClick = [this, column] { LABEL_ColumnClick(column); };
            header = clickable;
        }
        header->setGeometry(x, 0, kUsers3ColumnWidth, kUsers3RowHeight + 8);
        header->setAlignment(Qt::AlignCenter);
        header->setWordWrap(true);
        header->show();
        LABEL_Column[std::size_t(column)] = header;
    }
    for (int n = 1; n <= kMaxCameras; ++n) {
        auto* rowPanel = new QWidget(Panel65);
        rowPanel->setObjectName(QString("PANEL_USER%1").arg(n));
        rowPanel->setGeometry(0, kUsers3RowHeight + 8 + (n - 1) * kUsers3RowHeight, panel66->width(), kUsers3RowHeight);
        PANEL_USER[std::size_t(n - 1)] = rowPanel;
        auto* number = new QLabel(QString::number(n), rowPanel);
        number->setGeometry(4, 0, 24, kUsers3RowHeight);
        auto* name = new QLabel(rowPanel);
        name->setObjectName(QString("LABEL_0_%1").arg(n));
        name->setTextFormat(Qt::PlainText);
        name->setGeometry(30, 0, kUsers3CameraColumn - 30, kUsers3RowHeight);
        LABEL_0[std::size_t(n - 1)] = name;
        for (int column = 0; column < rs::kUserColumns; ++column) {
            QWidget* holder = rowPanel;
            int x = columnX(column) + kUsers3ColumnWidth / 2 - 8;
            if (column == rs::kLocalPlayback || column == rs::kLocalExport) {
                auto* panel = new QWidget(rowPanel);
                panel->setObjectName(QString(column == rs::kLocalPlayback ? "PANEL_LP_5_%1" : "PANEL_LE_6_%1").arg(n));
                panel->setGeometry(columnX(column), 0, kUsers3ColumnWidth, kUsers3RowHeight);
                (column == rs::kLocalPlayback ? PANEL_LP_5 : PANEL_LE_6)[std::size_t(n)] = panel;
                holder = panel;
                x = kUsers3ColumnWidth / 2 - 8;
            }
            auto* box = new QCheckBox(holder);
            box->setObjectName(QString("CHECKBOX_%1_%2").arg(column + 1).arg(n));
            box->setGeometry(x, 2, 20, 18);
        }
    }
    Panel65->resize(panel66->width(), kUsers3RowHeight + 8 + kMaxCameras * kUsers3RowHeight);
    ScrollBox1->setWidget(Panel65);
}

// ---- filling ----

void TDVRRemoteSetup::FillUser() {
    ShowUser();
    if (LISTVIEW_User->topLevelItemCount() > 0) {
        {
            const QSignalBlocker quiet(LISTVIEW_User);
            LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(0));
        }
        m_userIndex = 0;
        LISTVIEW_UserClick();
    }
    for (int n = 0; n < kMaxCameras; ++n) {
        const bool shown = n < m_cameras;
        PANEL_USER[std::size_t(n)]->setVisible(shown);
        if (shown) LABEL_0[std::size_t(n)]->setText(QString::fromStdString(Cam(n, "name")));
    }
    // Without "export_log" the DVR keeps no local playback or export.
    const bool exports = IsExport();
    SetLocalColumnsShown(exports);
    CHECKBOX_Export->setVisible(exports);
    CHECKBOX_Playback->setVisible(!exports);
    if (!m_closing && isVisible()) TabSheet3->setFocus();
}

void TDVRRemoteSetup::SetLocalColumnsShown(bool shown) {
    for (QWidget* panel : PANEL_LP_5) {
        if (panel) panel->setVisible(shown);
    }
    for (QWidget* panel : PANEL_LE_6) {
        if (panel) panel->setVisible(shown);
    }
}

bool TDVRRemoteSetup::IsExport() {
    std::string value;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    RemoteSetup1->GetUserByName(EDIT_Username->text().toStdString(), "export_log", &value, &status);
    if (status == RMSETUP_OPT_OK_SUCCESS) return true;
    if (status != RMSETUP_OPT_ERR_ATTR) {
        qCDebug(lcSetup3Pages).noquote() << QString("TDVRRemoteSetup::IsExport:ReturnStatus fail [%1]").arg(int(status));
    }
    return false;
}

void TDVRRemoteSetup::ShowUser() {
    userFilling_ = true;
    {
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->clear();
        long count = 0;
        RemoteSetup1->GetUserCount(&count);
        for (long i = 0; i < count; ++i) {
            std::string name, admin;
            RemoteSetup1->GetUserByIndex(i, "name", &name);
            if (name.empty()) continue;
            RemoteSetup1->GetUserByIndex(i, "admin", &admin);
            auto* row = new QTreeWidgetItem(LISTVIEW_User);
            row->setText(0, QString::number(i + 1));
            row->setText(1, QString::fromStdString(name));
            row->setText(2, siLang1.q(qenodvr::setupframe::LeadingNumber(admin) == 1 ? "Admin" : "User"));
        }
        // By name, whatever the case; the rows are known by name.
        QList<QTreeWidgetItem*> rows;
        while (LISTVIEW_User->topLevelItemCount() > 0) rows.push_back(LISTVIEW_User->takeTopLevelItem(0));
        std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return a->text(1).compare(b->text(1), Qt::CaseInsensitive) < 0;
        });
        LISTVIEW_User->addTopLevelItems(rows);
    }
    userFilling_ = false;
}

int TDVRRemoteSetup::UserRow() const {
    QTreeWidgetItem* current = LISTVIEW_User->currentItem();
    return current && current->isSelected() ? LISTVIEW_User->indexOfTopLevelItem(current) : -1;
}

std::string TDVRRemoteSetup::UserAttr(const std::string& name, const char* attr) const {
    std::string value;
    RemoteSetup1->GetUser(name, attr, &value);
    return value;
}

void TDVRRemoteSetup::LISTVIEW_UserClick() {
    int row = UserRow();
    if (row < 0) {
        if (m_userIndex < 0 || m_userIndex >= LISTVIEW_User->topLevelItemCount()) return;
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(m_userIndex));
        row = m_userIndex;
    }
    const std::string name = LISTVIEW_User->topLevelItem(row)->text(1).toStdString();
    DvrSecurity security{};
    RemoteSetup1->GetSecurity(&security);
    const bool admin = qenodvr::setupframe::LeadingNumber(UserAttr(name, "admin")) == 1;
    if (m_apiVersion > 130) CHECKBOX_remoteevent->setChecked(Users3Flag(UserAttr(name, "remote_do_control")));
    EDIT_Username->setText(QString::fromStdString(name));
    const std::string password = UserAttr(name, "passwd");
    // A password the DVR keeps to itself stands as the placeholder.
    const QString shown = password.empty() ? QString(rs::kUserPasswordPlaceholder) : QString::fromStdString(password);
    EDIT_Password->setText(shown);
    EDIT_RePassword->setText(shown);
    CHECKBOX_DialInAccess->setChecked(Users3Flag(UserAttr(name, "dial")));
    if (m_newQuality) {
        CHECKBOX_expire->setChecked(Users3Flag(UserAttr(name, "expire_enable")));
        CHECKBOX_expireClick();
        userShownDay_ = UserAttr(name, "expire_day");
        EDIT_day->setText(QString::fromStdString(userShownDay_));
    }
    COMBOBOX_UserType->setCurrentIndex(admin ? 1 : 0);
    COMBOBOX_UserType->setEnabled(name != "admin");

    std::string value;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    if (IsExport()) {
        RemoteSetup1->GetUserByName(name, "export_log", &value, &status);
        if (status == RMSETUP_OPT_OK_SUCCESS) CHECKBOX_Export->setChecked(Users3Flag(value));
    } else {
        RemoteSetup1->GetUserByName(name, "play", &value, &status);
        // Without security every account plays back.
        if (status == RMSETUP_OPT_OK_SUCCESS)
            CHECKBOX_Playback->setChecked(security.SecurityEnable != 0 ? Users3Flag(value) : true);
    }
    if (status != RMSETUP_OPT_OK_SUCCESS) {
        qCDebug(lcSetup3Pages).noquote()
            << QString("TDVRRemoteSetup::LISTVIEW_UserClick:ReturnStatus fail [%1]").arg(int(status));
    }

    for (int column = 0; column < rs::kUserColumns; ++column) {
        std::string rights;
        ReturnStatus ignored = RMSETUP_OPT_OK_SUCCESS;
        RemoteSetup1->GetUserByName(name, kUsers3ColumnAttrs[column], &rights, &ignored);
        for (int n = 0; n < kMaxCameras; ++n) {
            const char c = std::size_t(n) < rights.size() ? rights[std::size_t(n)] : '0';
            m_permissionBox[std::size_t(column)][std::size_t(n)]->setChecked(c >= '1' && c <= '9');
        }
    }
    for (int n = 0; n < kMaxCameras; ++n) {
        const int type = UserCameraType(n);
        const std::array<bool, rs::kUserColumns> enabled = rs::UserShownEnables(admin, type, security);
        const bool known = type >= qenodvr::setupframe::kAnalog && type <= qenodvr::setupframe::kOtherCamera;
        for (int column = 0; column < rs::kUserColumns; ++column)
            m_permissionBox[std::size_t(column)][std::size_t(n)]->setEnabled(known || admin ? enabled[std::size_t(column)] : true);
    }
    const bool optionsOn = !admin && security.PlaybackPasswd == 1;
    CHECKBOX_Export->setEnabled(optionsOn);
    CHECKBOX_Playback->setEnabled(optionsOn);
    userShownName_ = name;
}

int TDVRRemoteSetup::UserCameraType(int n) const {
    return n >= 0 && std::size_t(n) < m_CameraType.size() ? m_CameraType[std::size_t(n)] : int(qenodvr::setupframe::kNoCamera);
}

std::string TDVRRemoteSetup::UserColumnText(int column) const {
    std::string text;
    for (int n = 0; n < kMaxCameras; ++n) text.push_back(m_permissionBox[std::size_t(column)][std::size_t(n)]->isChecked() ? '1' : '0');
    return text;
}

int TDVRRemoteSetup::CheckUser() {
    const std::string name = EDIT_Username->text().toStdString();
    if (name.empty()) return 0;
    const std::string password = UserAttr(name, "passwd");
    const QString box = EDIT_Password->text();
    if (box == rs::kUserPasswordPlaceholder) {
        if (!password.empty()) return 0;
    } else if (password.empty() || box.toStdString() != password) {
        return 1;
    }
    if (Users3Flag(UserAttr(name, "dial")) != CHECKBOX_DialInAccess->isChecked()) return 1;
    std::string value;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    const bool exports = IsExport();
    RemoteSetup1->GetUserByName(name, exports ? "export_log" : "play", &value, &status);
    if (status != RMSETUP_OPT_OK_SUCCESS) {
        qCDebug(lcSetup3Pages).noquote() << QString("TDVRRemoteSetup::CheckUser:ReturnStatus fail [%1]").arg(int(status));
    } else if (Users3Flag(value) != (exports ? CHECKBOX_Export : CHECKBOX_Playback)->isChecked()) {
        return 1;
    }
    if ((qenodvr::setupframe::LeadingNumber(UserAttr(name, "admin")) == 1) != (COMBOBOX_UserType->currentIndex() == 1))
        return 1;
    if (m_newQuality) {
        if (Users3Flag(UserAttr(name, "expire_enable")) != CHECKBOX_expire->isChecked()) return 1;
        if (UserShownDay() != UserAttr(name, "expire_day")) return 1;
    }
    // Every column counts, the local ones and "Remote DO Control" too: an
    // edit of them is asked about like any other.
    if (m_apiVersion > 130 && Users3Flag(UserAttr(name, "remote_do_control")) != CHECKBOX_remoteevent->isChecked()) return 1;
    for (int column = 0; column < rs::kUserColumns; ++column) {
        std::string rights;
        ReturnStatus ignored = RMSETUP_OPT_OK_SUCCESS;
        RemoteSetup1->GetUserByName(name, kUsers3ColumnAttrs[column], &rights, &ignored);
        if (ignored != RMSETUP_OPT_OK_SUCCESS) continue;
        rights.resize(kMaxCameras, '0');
        for (char& c : rights) c = c >= '1' && c <= '9' ? '1' : '0';
        if (rights != UserColumnText(column)) return 1;
    }
    return 0;
}

std::string TDVRRemoteSetup::UserShownDay() const {
    // The day the DVR sent stays until the operator changes the box.
    return EDIT_day->text().toStdString() == userShownDay_ ? userShownDay_ : std::to_string(EDIT_day->Value());
}

int TDVRRemoteSetup::SaveUser() {
    if (m_loadState != 4 || !EDIT_Username || EDIT_Username->text().isEmpty()) return 0;
    if (EDIT_Password->text().isEmpty()) {
        Message("Please Enter Password", "Error");
        return 1;
    }
    if (EDIT_RePassword->text() != EDIT_Password->text()) {
        Message("Password Mismatch", "Error");
        return 1;
    }
    RemoteSetup& setup = *RemoteSetup1;
    const std::string name = EDIT_Username->text().toStdString();
    const QString password = EDIT_Password->text();
    setup.SetUser(name, "passwd", password == rs::kUserPasswordPlaceholder ? std::string() : password.toStdString());
    setup.SetUser(name, "dial", Users3FlagText(CHECKBOX_DialInAccess->isChecked()));
    if (IsExport()) setup.SetUser(name, "export_log", Users3FlagText(CHECKBOX_Export->isChecked()));
    else setup.SetUser(name, "play", Users3FlagText(CHECKBOX_Playback->isChecked()));
    if (m_newQuality) {
        setup.SetUser(name, "expire_enable", Users3FlagText(CHECKBOX_expire->isChecked()));
        setup.SetUser(name, "expire_day", UserShownDay());
    }
    setup.SetUser(name, "admin", Users3FlagText(COMBOBOX_UserType->currentIndex() == 1));
    setup.SetUser(name, "remote_do_control", Users3FlagText(CHECKBOX_remoteevent->isChecked()));
    for (int column = 0; column < rs::kUserColumns; ++column) setup.SetUser(name, kUsers3ColumnAttrs[column], UserColumnText(column));
    return 0;
}

void TDVRRemoteSetup::LISTVIEW_UserChanging() {
    QPointer<TDVRRemoteSetup> self(this);
    if (m_closing || userDeleting_ || userShownName_.empty() || CheckUser() == 0) return;
    if (cmsmain::AskYesNo(this, siLang1("Setup changed. Do you want to save change"), siLang1("Message"))) {
        if (self) SaveUser();
    }
}

void TDVRRemoteSetup::LISTVIEW_UserChange() {
    const int row = UserRow();
    if (row < 0) return;
    m_userIndex = row;
    LISTVIEW_UserClick();
}

void TDVRRemoteSetup::COMBOBOX_UserTypeChange() {
    const bool admin = COMBOBOX_UserType->currentIndex() == 1;
    DvrSecurity security{};
    if (!admin) RemoteSetup1->GetSecurity(&security);
    for (int n = 0; n < kMaxCameras; ++n) {
        const int type = UserCameraType(n);
        const rs::UserCells cells = rs::UserTypeCells(admin, type, security);
        for (int column = 0; column < rs::kUserColumns; ++column) {
            QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
            box->setChecked(cells[std::size_t(column)].checked);
            box->setEnabled(cells[std::size_t(column)].enabled);
        }
    }
    const bool playbackPassword = security.PlaybackPasswd == 1;
    CHECKBOX_Export->setChecked(admin);
    CHECKBOX_Export->setEnabled(!admin);
    const bool playback = admin || !playbackPassword;
    CHECKBOX_Playback->setChecked(playback);
    CHECKBOX_Playback->setEnabled(!playback);
}

void TDVRRemoteSetup::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    LABEL_day->setVisible(on);
    EDIT_day->setVisible(on);
}

void TDVRRemoteSetup::LABEL_ColumnClick(int column) {
    if (column < 0 || column >= rs::kUserColumns) return;
    bool& toggle = gSetup3UserColumnToggles[std::size_t(column)];
    toggle = !toggle;
    SetColumnChecked(column, toggle);
}

void TDVRRemoteSetup::SetColumnChecked(int column, bool value) {
    for (int n = 0; n < kMaxCameras; ++n) {
        QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
        if (box->isEnabled()) box->setChecked(value);
    }
}

void TDVRRemoteSetup::BUTTON_DeleteUserClick() {
    QPointer<TDVRRemoteSetup> self(this);
    const QString name = EDIT_Username->text();
    if (name.isEmpty()) return;
    if (name == "admin") {
        Message("'admin' can't be deleted", "Warning");
        return;
    }
    if (name.toStdString() == m_userName) {
        Message("Not allow to delete login account.", "Warning");
        return;
    }
    if (!cmsmain::AskOkCancel(this, siLang1("Are you sure to delete username:") + name.toStdString(), siLang1("Warning")))
        return;
    if (!self) return;
    userDeleting_ = true;
    RemoteSetup1->DeleteUser(name.toStdString());
    ShowUser();
    userShownName_.clear();
    if (LISTVIEW_User->topLevelItemCount() > 0) {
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

void TDVRRemoteSetup::BUTTON_ModifyUserClick() {
    if (SaveUser() != 0) return;
    const int row = m_userIndex;
    ShowUser();
    if (row < 0 || row >= LISTVIEW_User->topLevelItemCount()) return;
    LISTVIEW_User->setFocus();
    const QSignalBlocker quiet(LISTVIEW_User);
    LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(row));
}

void TDVRRemoteSetup::BUTTON_AddNewUserClick() {
    QPointer<TDVRRemoteSetup> self(this);
    if (LISTVIEW_User->topLevelItemCount() >= rs::kMaxUserAccounts) {
        Message("User account reach litmit", "Warning");
        return;
    }
    const bool exports = IsExport();
    int result = QDialog::Rejected;
    std::string name, password;
    long type = 0, dial = 0, playback = 0, expire = 0, day = 1, control = 0;
    std::array<std::string, rs::kUserColumns> columns;
    {
        TFORM_K7RSUI3User dialog(this, RemoteSetup1.get());
        FORM_K7RSUI3User = &dialog;
        dialog.SetLanguage(siLang1.language());
        for (int n = 0; n < kMaxCameras; ++n) dialog.m_CameraType[std::size_t(n)] = UserCameraType(n);
        const QImage picture = controls::SkinImage("remotesetup/icon");
        if (!picture.isNull()) dialog.setWindowIcon(QIcon(QPixmap::fromImage(picture)));
        for (int n = 1; n <= kMaxCameras; ++n) {
            dialog.PANEL_USER[std::size_t(n - 1)]->setVisible(n <= m_cameras);
            if (n > m_cameras) continue;
            QString camera = QString::fromStdString(Cam(n - 1, "name"));
            if (camera.size() > 10) camera = camera.left(10) + "...";
            dialog.LABEL_0[std::size_t(n - 1)]->setText(camera);
        }
        dialog.LABEL_Title->setText(siLang1.q("Add User"));
        if (m_apiVersion < 130) dialog.PANEL_expire->hide();
        if (qenodvr::setupframe::FirmwareNumber(m_dvrVersion) > 4029) {
            dialog.CHECKBOX_remoteevent->show();
        } else {
            dialog.CHECKBOX_remoteevent->hide();
            dialog.PANEL_expire->move(dialog.PANEL_expire->x(), dialog.CHECKBOX_Playback->y() + 30);
            dialog.LABEL_PTZ->setText(siLang1.q("IDS_10"));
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
            type = dialog.COMBOBOX_UserType->currentIndex() == 1 ? 1 : 0;
            dial = dialog.CHECKBOX_DialInAccess->isChecked() ? 1 : 0;
            playback = (exports ? dialog.CHECKBOX_Export : dialog.CHECKBOX_Playback)->isChecked() ? 1 : 0;
            expire = dialog.CHECKBOX_expire->isChecked() ? 1 : 0;
            day = dialog.UPDOWN_day->Position();
            control = dialog.CHECKBOX_remoteevent->isChecked() ? 1 : 0;
            for (int column = 0; column < rs::kUserColumns; ++column) columns[std::size_t(column)] = dialog.ColumnText(column);
        }
    }
    if (!self || result != QDialog::Accepted) return;
    RemoteSetup1->AddUser(name, password, type, dial, playback, expire, day, columns[0], columns[1], columns[2], control,
                          columns[3], columns[4], columns[5]);
    ShowUser();
    userShownName_.clear();
}
