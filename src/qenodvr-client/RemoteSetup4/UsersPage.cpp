/*
 * Builds a users page and drives it: a list of accounts, the fields of the selected one, and a
 * grid of check boxes with a row per camera and a column per right. BuildUsersPage has to run
 * first, since the other methods use the frame, profile and accounts it stores; FillUsersPage then
 * loads the list and shows the first account. A new selection first has the old fields compared
 * with the stored account, and perhaps saved, before the new row overwrites them. m_userIndex is
 * the row the fields belong to, userShownName_ its name, and userFilling_ silences the list's
 * handlers during a refill.
 */
#include "qenodvr-client/RemoteSetup4/UsersPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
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

#include <algorithm>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/libqenodvr/RemoteSetupFrame.h"

namespace remotesetup4 {

namespace {

namespace filters = qenodvr::setupfilters;

constexpr int kUsersPageRowHeight = 22;

// A column header the operator clicks.
class UsersPageHeader final : public QLabel {
public:
    using QLabel::QLabel;
    // May stay empty; the release handler tests it before calling.
    std::function<void()> onClick;

protected:
    // Acts on release inside the label, so pressing on a header and dragging off it before letting
    // go does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

// A password box that empties itself when it gets the focus.
class UsersPagePasswordEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Stays empty unless the profile asks for emptying; the box then keeps its text like a plain
    // line edit.
    std::function<void()> onEnter;

protected:
    // Runs however the focus arrives, by Tab as well as by mouse. The base class goes first, so
    // its own focus handling is done before the text is cleared.
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (onEnter) onEnter();
    }
};

// A range test: it relies on the known camera types being numbered without gaps from kAnalog to
// kOtherCamera.
bool UsersPageKnownCamera(int type) { return type >= kAnalog && type <= kOtherCamera; }

bool UsersPageLocalPanel(int column) { return column == kLocalPlayback || column == kLocalExport; }

}  // namespace

UsersPage::~UsersPage() = default;

// Keeps the addresses of `frame` and `profile`, so both must outlive their use here, and takes
// ownership of `accounts`. The connections use the frame as context object and end when it is
// destroyed. Widgets are placed from top to bottom with a running `y`, so the order of the calls
// below is the order on the page.
void UsersPage::BuildUsersPage(qenodvr::RemoteSetupFrame& frame, QWidget* sheet, const UserPageProfile& profile,
                               std::unique_ptr<UserAccounts> accounts) {
    frame_ = &frame;
    profile_ = &profile;
    accounts_ = std::move(accounts);
    sheet->setFocusPolicy(Qt::StrongFocus);

    LISTVIEW_User = new QTreeWidget(sheet);
    LISTVIEW_User->setObjectName("LISTVIEW_User");
    LISTVIEW_User->setGeometry(8, 8, 300, 250);
    LISTVIEW_User->setRootIsDecorated(false);
    LISTVIEW_User->setColumnCount(3);
    LISTVIEW_User->setHeaderLabels({"NO", "Username", "Type"});
    LISTVIEW_User->header()->setSectionsClickable(false);
    // Must come before the column widths: the style's default minimum would keep column 0 from
    // shrinking to 1 pixel, which in effect hides the number.
    LISTVIEW_User->header()->setMinimumSectionSize(1);
    LISTVIEW_User->setColumnWidth(0, 1);
    LISTVIEW_User->setColumnWidth(1, 180);
    LISTVIEW_User->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_User->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_User->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The work waits for the next turn of the event loop. By then the view has settled both its
    // current item and its selection, which UserRow() needs, and a question box does not open in
    // the middle of the view's own mouse handling. userChangePending_ folds several changes in one
    // turn into a single run.
    QObject::connect(LISTVIEW_User, &QTreeWidget::currentItemChanged, &frame, [this] {
        if (userFilling_ || userChangePending_) return;
        userChangePending_ = true;
        QTimer::singleShot(0, frame_, [this] {
            userChangePending_ = false;
            // Tested again because a refill may have started since the timer was set.
            if (userFilling_) return;
            // The order matters: the first call compares the old account's fields, which the
            // second one overwrites.
            LISTVIEW_UserChanging();
            LISTVIEW_UserChange();
        });
    });
    // With this option a double click and a right click both bring the selection back to the row
    // whose account is shown.
    if (profile.listReselects) {
        QObject::connect(LISTVIEW_User, &QTreeWidget::itemDoubleClicked, &frame, [this] {
            if (!userFilling_) LISTVIEW_UserDblClick();
        });
        LISTVIEW_User->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(LISTVIEW_User, &QWidget::customContextMenuRequested, &frame, [this] {
            if (!userFilling_) LISTVIEW_UserDblClick();
        });
    }

    int y = 8;
    // Returns the height it used and moves `y` on by 28, so that the matching edit can be put
    // beside its label. The four labels land at 8, 36, 64 and 92, which leaves `y` at 120 for the
    // check boxes.
    auto label = [sheet, &y](const char* name, const char* text) {
        auto* l = new QLabel(text, sheet);
        l->setObjectName(name);
        l->setGeometry(324, y, 110, 22);
        const int at = y;
        y += 28;
        return at;
    };
    auto edit = [sheet](QLineEdit* e, const char* name, int at) {
        e->setParent(sheet);
        e->setObjectName(name);
        e->setGeometry(440, at, 200, 24);
        // Qt applies this limit to text set by code as well as to typed text.
        e->setMaxLength(20);
        return e;
    };
    EDIT_Username = edit(new QLineEdit, "EDIT_Username", label("LABEL_Username", "Username"));
    // The name is the key under which CheckUser reads and SaveUser writes, so the operator cannot
    // change it here; LISTVIEW_UserClick fills it.
    EDIT_Username->setEnabled(false);
    EDIT_Username->setReadOnly(true);
    auto* password = new UsersPagePasswordEdit;
    auto* confirm = new UsersPagePasswordEdit;
    EDIT_Password = edit(password, "EDIT_Password", label("LABEL_Password", "Password"));
    EDIT_RePassword = edit(confirm, "EDIT_RePassword", label("LABEL_RePassword", "Confirm"));
    EDIT_Password->setEchoMode(QLineEdit::Password);
    EDIT_RePassword->setEchoMode(QLineEdit::Password);
    // Entering one box empties that box alone, so a new password has to be typed in both before
    // SaveUser accepts it.
    if (profile.passwordsEmptyOnEnter) {
        password->onEnter = [this] { EDIT_PasswordEnter(); };
        confirm->onEnter = [this] { EDIT_RePasswordEnter(); };
    }
    filters::BindFilter(EDIT_Username, profile.nameRule);
    filters::BindFilter(EDIT_Password, profile.passwordRule);
    filters::BindFilter(EDIT_RePassword, profile.passwordRule);
    const int typeAt = label("LABEL_UserType", "Type");
    COMBOBOX_UserType = new QComboBox(sheet);
    COMBOBOX_UserType->setObjectName("COMBOBOX_UserType");
    COMBOBOX_UserType->setGeometry(440, typeAt, 200, 24);
    COMBOBOX_UserType->addItems({"Normal User Account", "Administrator Account"});
    // `activated` comes from the operator's choice and not from setCurrentIndex.
    // LISTVIEW_UserClick can therefore set the type without the type's default rights replacing
    // the stored ones.
    QObject::connect(COMBOBOX_UserType, &QComboBox::activated, &frame, [this] { COMBOBOX_UserTypeChange(); });
    auto check = [sheet](const char* name, const char* text, int x, int at) {
        auto* box = new QCheckBox(text, sheet);
        box->setObjectName(name);
        box->setGeometry(x, at, 210, 22);
        return box;
    };
    CHECKBOX_DialInAccess = check("CHECKBOX_DialInAccess", "Dial In Access", 324, y);
    CHECKBOX_Export = check("CHECKBOX_Export", "Export Log", 540, y);
    // The frame's "DVR Playback" stands where the DVR keeps no export.
    if (QCheckBox* playback = frame.CHECKBOX_Playback) {
        // Shares its place with CHECKBOX_Export; it stays hidden until FillUsersPage decides which
        // of the two is shown.
        playback->setText("DVR Playback");
        playback->setGeometry(540, y, 210, 22);
        playback->hide();
    }
    y += 26;
    // A frame that already has this box keeps it; otherwise the new one is stored in the frame.
    // Later code therefore uses it without a null test, unlike CHECKBOX_Playback, which may be
    // missing.
    if (!frame.CHECKBOX_remoteevent) {
        frame.CHECKBOX_remoteevent = check("CHECKBOX_remoteevent", "Remote DO Control", 324, y);
        frame.CHECKBOX_remoteevent->hide();
    }
    frame.CHECKBOX_remoteevent->setGeometry(324, y, 210, 22);
    frame.CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    y += 26;
    // The expiry row: in the frame's panel where it has one.
    QWidget* expiry = frame.PANEL_expire ? frame.PANEL_expire : sheet;
    // Children of the panel count from the panel's corner, those on the sheet from the sheet's.
    // With `y` at 172 the check box appears at 324, 174 either way.
    const QPoint at = frame.PANEL_expire ? QPoint(0, 0) : QPoint(320, y);
    if (frame.PANEL_expire) frame.PANEL_expire->setGeometry(320, y, 360, 26);
    CHECKBOX_expire = new QCheckBox("Password Expiration", expiry);
    CHECKBOX_expire->setObjectName("CHECKBOX_expire");
    CHECKBOX_expire->setGeometry(at.x() + 4, at.y() + 2, 210, 22);
    // `clicked` is not emitted by setChecked, so code that sets this box has to call
    // CHECKBOX_expireClick itself, as LISTVIEW_UserClick does.
    QObject::connect(CHECKBOX_expire, &QCheckBox::clicked, &frame, [this] { CHECKBOX_expireClick(); });
    LABEL_day = new QLabel("Day", expiry);
    LABEL_day->setObjectName("LABEL_day");
    LABEL_day->setGeometry(at.x() + 220, at.y() + 2, 40, 22);
    EDIT_day = new TCSpinEdit(expiry);
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->MinValue = 1;
    EDIT_day->MaxValue = 365;
    EDIT_day->setText(profile.firstDay);
    EDIT_day->setGeometry(at.x() + 260, at.y() + 1, 80, 24);
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.rewriteValue = profile.dayRewritten, .dayRange = true});
    // Brings the day label and box in line with the box's initial unticked state, which hides
    // them.
    CHECKBOX_expireClick();

    auto button = [sheet](QPushButton*& b, const char* name, const char* text, int x) {
        b = new QPushButton(text, sheet);
        b->setObjectName(name);
        b->setGeometry(x, 230, 80, 28);
    };
    button(BUTTON_AddNewUser, "BUTTON_AddNewUser", "Add", 324);
    button(BUTTON_DeleteUser, "BUTTON_DeleteUser", "Delete", 412);
    button(BUTTON_ModifyUser, "BUTTON_ModifyUser", "Modify", 500);
    QObject::connect(BUTTON_AddNewUser, &QPushButton::clicked, &frame, [this] { BUTTON_AddNewUserClick(); });
    QObject::connect(BUTTON_DeleteUser, &QPushButton::clicked, &frame, [this] { BUTTON_DeleteUserClick(); });
    if (profile.modifies) {
        QObject::connect(BUTTON_ModifyUser, &QPushButton::clicked, &frame, [this] { BUTTON_ModifyUserClick(); });
    } else {
        // Without the button, edits are still offered for saving by LISTVIEW_UserChanging when
        // another row is chosen.
        BUTTON_ModifyUser->hide();
    }
    BuildUserGrid(sheet);
}

// Creates the grid's widgets and leaves their places to LayoutUserGrid. There is a row for each
// camera the profile allows, whatever the frame reports; FillUsersPage hides the surplus. Panel65
// is the scrolled content and Panel66 its header row.
void UsersPage::BuildUserGrid(QWidget* sheet) {
    const UserPageProfile& p = *profile_;
    ScrollBox1 = new QScrollArea(sheet);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setGeometry(8, 268, 766, p.gridHeight);
    Panel65 = new QWidget;
    Panel65->setObjectName("Panel65");
    Panel66 = new QWidget(Panel65);
    Panel66->setObjectName("Panel66");
    Panel67 = new QLabel("Camera", Panel66);
    Panel67->setObjectName("Panel67");
    // A local playback or export column stands in a panel of its own, the
    // header's and each camera's, which the page hides as one.
    auto holder = [&p](QWidget* row, int column, const QString& name, int index) -> QWidget* {
        // Returning the row itself means "no panel"; the callers compare the result with the row
        // to see which case they got.
        if (!p.localPanels || !UsersPageLocalPanel(column)) return row;
        auto* panel = new QWidget(row);
        panel->setObjectName(name.arg(index));
        return panel;
    };
    for (int column = 0; column < kUserColumns; ++column) {
        const QString panelName = column == kLocalPlayback ? "PANEL_LP_5_%1" : "PANEL_LE_6_%1";
        QWidget* parent = holder(Panel66, column, panelName, 0);
        // Entry 0 of the panel arrays belongs to the header and entry n + 1 to camera n. Entries
        // without a panel are not set here, hence the null tests in FillUsersPage.
        if (parent != Panel66) (column == kLocalPlayback ? PANEL_LP_5 : PANEL_LE_6)[0] = parent;
        const auto click = [this, column] { LABEL_ColumnClick(column); };
        QLabel* header = nullptr;
        if (column == kRemoteControl && frame_->LABEL_PTZ) {
            // The frame's own label, which it retitles by the DVR's
            // firmware; the clicks land on a label laid over it.
            header = frame_->LABEL_PTZ;
            // Reparented before the click label is created, so that the click label stacks above
            // it and receives the mouse.
            header->setParent(parent);
            header->setText(p.captions[std::size_t(column)]);
            auto* clicks = new UsersPageHeader(parent);
            // LayoutUserGrid looks the label up by this name to keep it exactly over the header,
            // so the two strings must match.
            clicks->setObjectName("LABEL_PTZClick");
            clicks->onClick = click;
            clicks->setCursor(Qt::PointingHandCursor);
        } else {
            auto* clickable = new UsersPageHeader(p.captions[std::size_t(column)], parent);
            clickable->setObjectName(p.headerNames[std::size_t(column)]);
            clickable->onClick = click;
            clickable->setCursor(Qt::PointingHandCursor);
            header = clickable;
            // A frame without such a label of its own gets this one.
            if (column == kRemoteControl) frame_->LABEL_PTZ = header;
        }
        header->setAlignment(Qt::AlignCenter);
        header->setWordWrap(true);
        // Qt hides a widget when it is given a new parent, so the frame's own label has to be
        // shown again.
        header->show();
        LABEL_Column[std::size_t(column)] = header;
    }
    for (int n = 0; n < p.cameras; ++n) {
        auto* row = new QWidget(Panel65);
        row->setObjectName(QString("PANEL_USER%1").arg(n + 1));
        auto* number = new QLabel(QString::number(n + 1), row);
        number->setGeometry(4, 0, 24, kUsersPageRowHeight);
        auto* name = new QLabel(row);
        name->setObjectName(QString("LABEL_0_%1").arg(n + 1));
        // A camera's name is the DVR's text, never markup.
        name->setTextFormat(Qt::PlainText);
        LABEL_0[std::size_t(n)] = name;
        for (int column = 0; column < kUserColumns; ++column) {
            const QString panelName = column == kLocalPlayback ? "PANEL_LP_5_%1" : "PANEL_LE_6_%1";
            QWidget* parent = holder(row, column, panelName, n + 1);
            if (parent != row) (column == kLocalPlayback ? PANEL_LP_5 : PANEL_LE_6)[std::size_t(n + 1)] = parent;
            auto* box = new QCheckBox(parent);
            // Object names count from 1 while m_permissionBox counts from 0: column 0 of camera 0
            // is CHECKBOX_1_1.
            box->setObjectName(QString("CHECKBOX_%1_%2").arg(column + 1).arg(n + 1));
            m_permissionBox[std::size_t(column)][std::size_t(n)] = box;
        }
        PANEL_USER[std::size_t(n)] = row;
    }
    // The scroll area takes ownership of Panel65, which had no parent until now.
    ScrollBox1->setWidget(Panel65);
    // LayoutUserGrid adds 40 to a fitted name, so 40 is taken off beforehand: a cameraColumn of
    // 160 passes 120 and comes back as 160.
    LayoutUserGrid(p.cameraColumn - 40);
}

// Places the header, the rows and the boxes; `widestName` is in pixels and matters only when the
// profile fits names. Row visibility has to be set before the call, because hidden rows can give
// up their space. It can be repeated at will, as it creates nothing.
void UsersPage::LayoutUserGrid(int widestName) {
    const UserPageProfile& p = *profile_;
    const int width = p.columnWidth;
    // The camera column takes the widest name where the page fits them;
    // the six columns follow it.
    const int cameraColumn = p.fitsNames ? std::max(widestName + 40, 40) : p.cameraColumn;
    Panel67->setGeometry(0, 0, cameraColumn, p.headerHeight);
    Panel66->setGeometry(0, 0, cameraColumn + kUserColumns * width, p.headerHeight);
    // Where column `column`'s `item` stands on `row`: a column in a panel
    // of its own moves the panel.
    auto place = [&](QWidget* row, int column, QWidget* item, int height) {
        // The column's position in columnOrder, not its number, decides where it stands. With a
        // camera column of 160 and a width of 100, the third in that order starts at 160 + 2 * 100
        // = 360.
        const int x = cameraColumn + int(std::find(p.columnOrder.begin(), p.columnOrder.end(), column) -
                                         p.columnOrder.begin()) * width;
        QWidget* panel = item->parentWidget();
        // The returned x is relative to the item's parent: the row's own x here, or 0 below, where
        // the panel has already been moved into the column.
        if (panel == row) return x;
        panel->setGeometry(x, 0, width, height);
        return 0;
    };
    for (int column = 0; column < kUserColumns; ++column) {
        QLabel* header = LABEL_Column[std::size_t(column)];
        const int x = place(Panel66, column, header, p.headerHeight);
        header->setGeometry(x, 0, width, p.headerHeight);
        if (column == kRemoteControl) {
            // Found only where the frame supplied its own label; it must follow that label's
            // geometry or the clicks would miss the header.
            if (auto* clicks = header->parentWidget()->findChild<QLabel*>("LABEL_PTZClick", Qt::FindDirectChildrenOnly))
                clicks->setGeometry(header->geometry());
        }
    }
    int height = p.headerHeight;
    for (int n = 0; n < p.cameras; ++n) {
        QWidget* row = PANEL_USER[std::size_t(n)];
        row->setGeometry(0, height, Panel66->width(), kUsersPageRowHeight);
        LABEL_0[std::size_t(n)]->setGeometry(30, 0, cameraColumn - 30, kUsersPageRowHeight);
        for (int column = 0; column < kUserColumns; ++column) {
            QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
            const int x = place(row, column, box, kUsersPageRowHeight);
            // Roughly centres the box's indicator: a column 100 wide puts it at 42.
            box->setGeometry(x + width / 2 - 8, 2, 20, 18);
        }
        // isHidden() reads the row's own flag, so it also works while the whole page is not on
        // screen. With 4 of 16 rows shown, the rows take 88 pixels when names are fitted, and 352
        // when hidden rows keep their place.
        if (!row->isHidden() || !p.fitsNames) height += kUsersPageRowHeight;
    }
    // At least as wide as the viewport, so that the content fills the scroll area when the columns
    // are narrower.
    Panel65->resize(std::max(Panel66->width(), ScrollBox1->viewport()->width()), height);
}

// ---- filling ----

void UsersPage::FillUsersPage() {
    // Accounts come first, then the cameras and the boxes that depend on the export right. Needs
    // the frame's camera count to be set.
    ShowFirstUser();
    const QFontMetrics metrics(frame_->font());
    int widest = 0;
    for (int n = 0; n < profile_->cameras; ++n) {
        const bool shown = n < frame_->m_cameras;
        PANEL_USER[std::size_t(n)]->setVisible(shown);
        // Hidden cameras are not asked for a name and so cannot widen the camera column.
        if (!shown) continue;
        const QString name = QString::fromStdString(accounts_->CameraName(n));
        LABEL_0[std::size_t(n)]->setText(name);
        widest = std::max(widest, metrics.horizontalAdvance(name));
    }
    // Has to follow the loop above, which sets both the widest name and the visibility that the
    // layout reads.
    if (profile_->fitsNames) LayoutUserGrid(widest);
    // Without the export right the DVR keeps no local playback or export.
    const bool exports = accounts_->Exports();
    for (QWidget* panel : PANEL_LP_5) {
        if (panel) panel->setVisible(exports);
    }
    for (QWidget* panel : PANEL_LE_6) {
        if (panel) panel->setVisible(exports);
    }
    CHECKBOX_Export->setVisible(exports);
    if (frame_->CHECKBOX_Playback) frame_->CHECKBOX_Playback->setVisible(!exports);
}

// Reloads the list and shows row 0 without asking about unsaved edits. userFilling_ still being
// set after ShowUser means the list could not be read, so there is nothing to select.
void UsersPage::ShowFirstUser() {
    ShowUser();
    if (LISTVIEW_User->topLevelItemCount() == 0 || userFilling_) return;
    {
        // The signal is held back because LISTVIEW_UserClick is called directly below; otherwise
        // the queued handler would load the account a second time.
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(0));
    }
    m_userIndex = 0;
    LISTVIEW_UserClick();
}

// Rebuilds the list and leaves the account fields and m_userIndex alone. No row is selected
// afterwards, so callers that want one have to choose it themselves.
void UsersPage::ShowUser() {
    LISTVIEW_User->hide();
    userFilling_ = true;
    {
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->clear();
    }
    std::vector<UserAccounts::Row> rows;
    if (!accounts_->List(rows)) {
        qCDebug(profile_->log).noquote() << QString("%1::ShowUser:ReturnStatus fail").arg(profile_->formClass);
        // The list stays hidden and deaf until the next fill.
        return;
    }
    {
        const QSignalBlocker quiet(LISTVIEW_User);
        for (const UserAccounts::Row& r : rows) {
            auto* item = new QTreeWidgetItem(LISTVIEW_User);
            item->setText(0, r.number);
            // LISTVIEW_UserClick reads this cell back to look the account up, so it must hold the
            // exact name, untranslated, unlike the type beside it.
            item->setText(1, QString::fromStdString(r.name));
            item->setText(2, frame_->siLang1.q(r.admin ? "Admin" : "User"));
        }
    }
    LISTVIEW_User->show();
    userFilling_ = false;
}

// A current item alone is not enough: a row can be deselected and still be current. That case,
// like an empty list, gives -1.
int UsersPage::UserRow() const {
    QTreeWidgetItem* current = LISTVIEW_User->currentItem();
    return current && current->isSelected() ? LISTVIEW_User->indexOfTopLevelItem(current) : -1;
}

// Rows beyond the frame's list of types count as kNoCamera, so callers may loop over all the
// profile's cameras.
int UsersPage::UserCameraType(int n) const {
    const std::vector<int>& types = frame_->m_CameraType;
    return n >= 0 && std::size_t(n) < types.size() ? types[std::size_t(n)] : int(kNoCamera);
}

void UsersPage::LogUserCamera(const char* step, bool admin, int type) const {
    if (admin || UsersPageKnownCamera(type)) return;
    qCDebug(profile_->log).noquote() << QString("%1::%2:Out of range").arg(profile_->formClass, step);
    qCDebug(profile_->log).noquote() << QString("%1::%2:m_CameraType Out of range").arg(profile_->formClass, step);
}

// Loads the selected account into the fields and the grid. With no row selected it falls back on
// m_userIndex and selects that row again. If the account cannot be read, the fields and
// userShownName_ stay as they were.
void UsersPage::LISTVIEW_UserClick() {
    int row = UserRow();
    if (row < 0) {
        if (m_userIndex < 0 || m_userIndex >= LISTVIEW_User->topLevelItemCount()) return;
        const QSignalBlocker quiet(LISTVIEW_User);
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(m_userIndex));
        row = m_userIndex;
    }
    const std::string name = LISTVIEW_User->topLevelItem(row)->text(1).toStdString();
    UserAccount user;
    if (!accounts_->Read(row, name, user)) {
        qCDebug(profile_->log).noquote()
            << QString("%1::LISTVIEW_UserClick:ReturnStatus fail").arg(profile_->formClass);
        return;
    }
    LISTVIEW_User->show();
    const DvrSecurity security = accounts_->Security();

    // Here and below, an optional that is not set leaves its box as it stood.
    if (user.remoteDo) frame_->CHECKBOX_remoteevent->setChecked(*user.remoteDo);
    EDIT_Username->setText(QString::fromStdString(user.name));
    // The stored password is shown as it is, never filtered; one the DVR
    // keeps to itself stands as the placeholder.
    const QString password = profile_->hiddenPasswordShown && user.password.empty()
                                 ? QString(kUserPasswordPlaceholder)
                                 : QString::fromStdString(user.password);
    EDIT_Password->setText(password);
    // Both boxes get the same text, so an account whose password was not touched passes SaveUser's
    // comparison.
    EDIT_RePassword->setText(password);
    CHECKBOX_DialInAccess->setChecked(user.dialIn);
    if (user.expire) {
        CHECKBOX_expire->setChecked(*user.expire);
        CHECKBOX_expireClick();
        // A day count outside the box's range stays what the DVR said until
        // the operator changes it.
        userShownDay_ = user.day;
        EDIT_day->setText(QString::fromStdString(user.day));
    }
    COMBOBOX_UserType->setCurrentIndex(user.admin ? 1 : 0);
    // The type of the account named "admin" is fixed; BUTTON_DeleteUserClick refuses to remove it
    // as well.
    COMBOBOX_UserType->setEnabled(user.name != "admin");
    if (user.exportLog) CHECKBOX_Export->setChecked(*user.exportLog);
    if (user.playback && frame_->CHECKBOX_Playback) frame_->CHECKBOX_Playback->setChecked(*user.playback);

    for (int n = 0; n < profile_->cameras; ++n) {
        const int type = UserCameraType(n);
        const std::array<bool, kUserColumns> enabled = UserShownEnables(user.admin, type, security);
        for (int column = 0; column < kUserColumns; ++column) {
            QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
            box->setChecked(user.rights[std::size_t(column)][std::size_t(n)]);
            // An unknown camera type leaves its boxes to the operator.
            box->setEnabled(UsersPageKnownCamera(type) || user.admin ? enabled[std::size_t(column)] : true);
        }
        LogUserCamera("LISTVIEW_UserClick", user.admin, type);
    }
    // The two options can be changed only for a normal user, and only while the DVR reports
    // PlaybackPasswd as 1.
    const bool optionsOn = !user.admin && security.PlaybackPasswd == 1;
    CHECKBOX_Export->setEnabled(optionsOn);
    if (frame_->CHECKBOX_Playback) frame_->CHECKBOX_Playback->setEnabled(optionsOn);
    // Set last, once all fields show this account: a name here is what lets LISTVIEW_UserChanging
    // compare them.
    userShownName_ = user.name;
}

// Text that was not edited is returned exactly as the DVR sent it, so an untouched "400", outside
// 1 to 365, does not count as a change. Edited text goes through the box's Value().
std::string UsersPage::UserShownDay() const {
    const std::string typed = EDIT_day->text().toStdString();
    return typed == userShownDay_ ? userShownDay_ : std::to_string(EDIT_day->Value());
}

// The number of rows that column clicks and CheckUser cover. Without hiddenRowsEdited the frame's
// count is held within the profile's: 32 cameras on a profile of 16 give 16, and a negative count
// gives 0.
int UsersPage::EditedRows() const {
    return profile_->hiddenRowsEdited ? profile_->cameras : std::clamp(frame_->m_cameras, 0, profile_->cameras);
}

// Takes a snapshot of the widgets, disabled and hidden boxes included, for CheckUser to compare
// and SaveUser to write. Playback stays unset where the frame has no such box.
UserAccount UsersPage::ShownAccount() const {
    UserAccount shown;
    shown.name = EDIT_Username->text().toStdString();
    shown.password = EDIT_Password->text().toStdString();
    shown.admin = COMBOBOX_UserType->currentIndex() == 1;
    shown.dialIn = CHECKBOX_DialInAccess->isChecked();
    shown.exportLog = CHECKBOX_Export->isChecked();
    if (frame_->CHECKBOX_Playback) shown.playback = frame_->CHECKBOX_Playback->isChecked();
    shown.remoteDo = frame_->CHECKBOX_remoteevent->isChecked();
    shown.expire = CHECKBOX_expire->isChecked();
    shown.day = UserShownDay();
    for (int column = 0; column < kUserColumns; ++column) {
        for (int n = 0; n < profile_->cameras; ++n)
            shown.rights[std::size_t(column)][std::size_t(n)] = m_permissionBox[std::size_t(column)][std::size_t(n)]->isChecked();
    }
    return shown;
}

// Nonzero when the fields differ from the account, which is read anew for the comparison. It
// relies on m_userIndex still being the row of the shown account, so it must run before
// LISTVIEW_UserChange moves the index. An account that cannot be read, or an empty name, counts as
// unchanged.
int UsersPage::CheckUser() {
    const std::string name = EDIT_Username->text().toStdString();
    UserAccount stored;
    if (!accounts_->Read(m_userIndex, name, stored)) {
        qCDebug(profile_->log).noquote() << QString("%1::CheckUser:ReturnStatus fail").arg(profile_->formClass);
        return 0;
    }
    if (name.empty()) return 0;
    // The placeholder means only that the password is unchanged: the other
    // fields are still compared.
    if (const int password = profile_->passwordChanged(EDIT_Password->text(), stored.password); password >= 0)
        return password;
    // Reached when passwordChanged gave a negative result; zero or more has already settled the
    // answer.
    const UserAccount shown = ShownAccount();
    // Counts only when both sides have a value: an option missing from the stored account is no
    // change, whatever its box shows.
    auto differs = [](const std::optional<bool>& kept, const std::optional<bool>& now) {
        return kept && now && *kept != *now;
    };
    if (shown.dialIn != stored.dialIn || differs(stored.exportLog, shown.exportLog) ||
        differs(stored.playback, shown.playback) || shown.admin != stored.admin)
        return 1;
    // ShownAccount sets `expire` every time, so it can be dereferenced here. Days are compared as
    // text, even with the expiry off.
    if (stored.expire && (*stored.expire != *shown.expire || shown.day != stored.day)) return 1;
    // Every column counts, the local ones and "Remote DO Control" too: an
    // edit of them is asked about like any other.
    if (differs(stored.remoteDo, shown.remoteDo)) return 1;
    for (int column = 0; column < kUserColumns; ++column) {
        // Skips a column whose rights were not read, since its boxes have nothing to be compared
        // with.
        if (!stored.rightsRead[std::size_t(column)]) continue;
        for (int n = 0; n < EditedRows(); ++n) {
            if (stored.rights[std::size_t(column)][std::size_t(n)] != shown.rights[std::size_t(column)][std::size_t(n)])
                return 1;
        }
    }
    return 0;
}

// Gives 0 when there was nothing to do, 1 when the password was refused, and otherwise what Write
// returns. BUTTON_ModifyUserClick goes on only after 0.
int UsersPage::SaveUser() {
    // Quietly does nothing before the page is built, while m_loadState is not 4, or with no
    // account shown.
    if (!EDIT_Username || frame_->m_loadState != 4 || EDIT_Username->text().isEmpty()) return 0;
    auto refuse = [this](const char* id) {
        cmsmain::ShowMessage(frame_, frame_->siLang1(id), frame_->siLang1("Error"), cmsmain::Dialogs::Icon::kNone);
        return 1;
    };
    // Tested before the comparison, because two empty boxes would match.
    if (EDIT_Password->text().isEmpty()) return refuse("Please Enter Password");
    if (EDIT_RePassword->text() != EDIT_Password->text()) return refuse("Password Mismatch");
    return accounts_->Write(ShownAccount());
}

// Offers to save edits of the account that is being left. The fields still show that account,
// although the list already stands on the new row.
void UsersPage::LISTVIEW_UserChanging() {
    QPointer<qenodvr::RemoteSetupFrame> self(frame_);
    // CheckUser comes last because it reads the stored account; the cheaper tests spare that when
    // there is no shown account, or during closing or deleting.
    if (UserRow() < 0 || userShownName_.empty() || frame_->m_closing || userDeleting_ || CheckUser() == 0) return;
    if (cmsmain::AskYesNo(frame_, frame_->siLang1("Setup changed. Do you want to save change"),
                          frame_->siLang1("Message"))) {
        // The question runs its own event loop, in which the frame can be destroyed, so the
        // pointer is tested before saving.
        if (self) SaveUser();
    }
    // No: the row now selected is shown next, which drops the edits.
}

void UsersPage::LISTVIEW_UserChange() {
    const int row = UserRow();
    if (row < 0) return;
    // Moved only now, after LISTVIEW_UserChanging has finished with the previous row.
    m_userIndex = row;
    LISTVIEW_UserClick();
}

// Puts the selection back on the shown account's row. The signal is not blocked, so the normal
// change handling follows unless that row is already selected.
void UsersPage::LISTVIEW_UserDblClick() {
    if (m_userIndex < 0 || m_userIndex >= LISTVIEW_User->topLevelItemCount()) return;
    LISTVIEW_User->setFocus();
    if (UserRow() == m_userIndex) return;
    LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(m_userIndex));
}

void UsersPage::EDIT_PasswordEnter() { EDIT_Password->clear(); }
void UsersPage::EDIT_RePasswordEnter() { EDIT_RePassword->clear(); }

// Replaces the checks in the whole grid, and the options, with the defaults of the chosen type.
// Only widgets change; the account is written when SaveUser runs.
void UsersPage::COMBOBOX_UserTypeChange() {
    const bool admin = COMBOBOX_UserType->currentIndex() == 1;
    // An administrator's cells are worked out from a default DvrSecurity, so the DVR's settings
    // are not fetched for that type.
    const DvrSecurity security = admin ? DvrSecurity{} : accounts_->Security();
    for (int n = 0; n < profile_->cameras; ++n) {
        const int type = UserCameraType(n);
        const UserCells cells = UserTypeCells(admin, type, security);
        for (int column = 0; column < kUserColumns; ++column) {
            QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
            box->setChecked(cells[std::size_t(column)].checked);
            box->setEnabled(cells[std::size_t(column)].enabled);
        }
        LogUserCamera("COMBOBOX_UserTypeChange", admin, type);
    }
    const UserAccounts::TypeOptions options = accounts_->OptionsOfType(admin, security);
    auto set = [](QCheckBox* box, const UserCell& cell) {
        box->setChecked(cell.checked);
        box->setEnabled(cell.enabled);
    };
    // Dial-in and playback are left alone when the type has no default for them, while the export
    // box is set each time.
    if (options.dialIn) set(CHECKBOX_DialInAccess, *options.dialIn);
    set(CHECKBOX_Export, options.exportLog);
    if (options.playback && frame_->CHECKBOX_Playback) set(frame_->CHECKBOX_Playback, *options.playback);
}

// Changes visibility only. The day keeps its text, so unticking and ticking again shows the same
// number, and ShownAccount reads it even while hidden.
void UsersPage::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    LABEL_day->setVisible(on);
    EDIT_day->setVisible(on);
}

void UsersPage::LABEL_ColumnClick(int column) {
    if (column < 0 || column >= kUserColumns) return;
    // The state is kept behind the profile's pointer and not derived from the boxes: a click turns
    // false into true and ticks the column, even if every box was already ticked.
    bool& toggle = (*profile_->toggles)[std::size_t(column)];
    toggle = !toggle;
    SetColumnChecked(column, toggle);
}

void UsersPage::SetColumnChecked(int column, bool value) {
    if (column < 0 || column >= kUserColumns) return;
    for (int n = 0; n < EditedRows(); ++n) {
        QCheckBox* box = m_permissionBox[std::size_t(column)][std::size_t(n)];
        // Disabled boxes keep their state, so a column click cannot alter a right the operator
        // could not change by hand.
        if (box->isEnabled()) box->setChecked(value);
    }
}

// Deletes the account named in the edit box after asking. Two names are refused first: "admin" and
// the one in the frame's m_userName.
void UsersPage::BUTTON_DeleteUserClick() {
    QPointer<qenodvr::RemoteSetupFrame> self(frame_);
    const QString name = EDIT_Username->text();
    if (name.isEmpty()) return;
    auto warn = [this](const char* id) {
        cmsmain::ShowMessage(frame_, frame_->siLang1(id), frame_->siLang1("Warning"), cmsmain::Dialogs::Icon::kNone);
    };
    if (name == "admin") {
        warn("'admin' can't be deleted");
        return;
    }
    if (name.toStdString() == frame_->m_userName) {
        warn(profile_->loginDeletionId);
        return;
    }
    if (!cmsmain::AskOkCancel(frame_, frame_->siLang1("Are you sure to delete username:") + name.toStdString(),
                              frame_->siLang1("Warning")))
        return;
    // The frame may have been destroyed while the question was open; nothing of the page may be
    // touched then.
    if (!self) return;
    // Stays set during the deletion and refill so that LISTVIEW_UserChanging does not offer to
    // save the account being removed.
    userDeleting_ = true;
    accounts_->Delete(name.toStdString());
    // The fields still show the deleted account; with the name cleared they are not compared until
    // LISTVIEW_UserClick has loaded another one.
    userShownName_.clear();
    ShowFirstUser();
    userDeleting_ = false;
    if (!frame_->m_closing) LISTVIEW_User->setFocus();
}

// Saves, then rebuilds the list because the type column may have changed, and selects the same row
// again.
void UsersPage::BUTTON_ModifyUserClick() {
    if (SaveUser() != 0) return;
    const int row = m_userIndex;
    ShowUser();
    // Also ends here when the list could not be read, as it is then empty.
    if (row < 0 || row >= LISTVIEW_User->topLevelItemCount()) return;
    LISTVIEW_User->setFocus();
    // Blocked because the fields already show this account and need neither a comparison nor a
    // reload.
    const QSignalBlocker quiet(LISTVIEW_User);
    LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(row));
}

void UsersPage::BUTTON_AddNewUserClick() {
    QPointer<qenodvr::RemoteSetupFrame> self(frame_);
    if (LISTVIEW_User->topLevelItemCount() >= kMaxUserAccounts) {
        cmsmain::ShowMessage(frame_, frame_->siLang1("User account reach litmit"), frame_->siLang1("Warning"),
                             cmsmain::Dialogs::Icon::kNone);
        return;
    }
    // The frame is checked after Add as well, since it may be gone by the time Add returns.
    if (!accounts_->Add() || !self) return;
    ShowUser();
    if (!profile_->addedRowChosen) {
        // The refill left no row selected; clearing the name lets the next selection load without
        // a question about the old fields.
        userShownName_.clear();
        return;
    }
    const int rows = LISTVIEW_User->topLevelItemCount();
    if (rows == 0 || userFilling_) return;
    {
        const QSignalBlocker quiet(LISTVIEW_User);
        // Takes the last row as the new account.
        LISTVIEW_User->setCurrentItem(LISTVIEW_User->topLevelItem(rows - 1));
    }
    // m_userIndex still points to the account shown before the addition, so unsaved edits of it
    // are offered for saving before the new row replaces them.
    LISTVIEW_UserChanging();
    // The question in the call above may have outlasted the frame.
    if (!self) return;
    LISTVIEW_UserChange();
}

}  // namespace remotesetup4
