/*
 * Holds the widgets, the checks behind OK and the first-show work of an add-user dialog, with a
 * look structure choosing the size, the input rules and the optional rows. The constructor builds
 * all but the buttons; FinishUserDialog must follow before the dialog is shown, since it creates
 * OK and Cancel and takes the day controls. The first show translates the English texts, centres
 * the window if the look asks for it and then calls FormShow. OK accepts only once the username,
 * the passwords and the answer of AccountsNamed all pass.
 */
#include "qenodvr-client/RemoteSetup4/UserDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <mutex>
#include <set>
#include <string>

#include "controls/Dialogs.h"

namespace remotesetup4 {

namespace {

namespace filters = qenodvr::setupfilters;

// Where the expiry row stands on the dialog.
constexpr QPoint kUserDialogExpiryRow{12, 236};

// The dialog's English texts under its class's name, once per class.
void RegisterUserDialogTexts(const char* formClass) {
    // The texts go in once per class name, so a set of names takes the place of a single
    // once_flag. The lock is held until RegisterTexts returns, so a second dialog of the same
    // class finds them in place.
    static std::mutex lock;
    static std::set<std::string> registered;
    const std::lock_guard<std::mutex> hold(lock);
    if (!registered.insert(formClass).second) return;
    platform::RegisterTexts(formClass, {
        {"Add User", "Add User"},
        {"Username", "Username"},
        {"Password", "Password"},
        {"Confirm", "Confirm"},
        {"Type", "Type"},
        {"Normal User Account", "Normal User Account"},
        {"Administrator Account", "Administrator Account"},
        {"Dial In Access", "Dial In Access"},
        {"DVR Playback", "DVR Playback"},
        {"Export Log", "Export Log"},
        {"Remote DO Control", "Remote DO Control"},
        {"Remote client can send event to DVR", "Remote client can send event to DVR"},
        {"Password Expiration", "Password Expiration"},
        {"Password Expired", "Password Expired"},
        {"Day", "Day"},
        {"Camera", "Camera"},
        {"Remote Monitor", "Remote Monitor"},
        {"Remote Playback", "Remote Playback"},
        {"Remote Camera Control", "Remote Camera Control"},
        {"Local Monitor", "Local Monitor"},
        {"Local Playback", "Local Playback"},
        {"Local Export", "Local Export"},
        {"OK", "OK"},
        {"Cancel", "Cancel"},
        {"Enter Username", "Enter Username"},
        {"Enter Password", "Enter Password"},
        {"Password Mismatch", "Password Mismatch"},
        {"User Exist", "User Exist"},
        {"Error", "Error"},
        {"Unable to read the user accounts", "Unable to read the user accounts"},
    });
}

// The program's main window: the top of the owner chain.
QWidget* UserDialogMainWindow(QWidget* from) {
    // A dialog's window() is the dialog itself, so the loop steps over parentWidget() to reach the
    // next window. Starting in a setup window owned by the main window ends at the main window; a
    // null start gives null.
    QWidget* top = from ? from->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

}  // namespace

UserDialog::UserDialog(QWidget* owner, const UserDialogLook& look)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowCloseButtonHint),
      siLang1(look.formClass),
      look_(look) {
    RegisterUserDialogTexts(look.formClass);
    setWindowTitle("Add User");
    setFixedSize(look.size);

    LABEL_Title = new QLabel("Add User", this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->setGeometry(8, 8, 340, 24);
    QFont title = LABEL_Title->font();
    title.setBold(true);
    LABEL_Title->setFont(title);

    int y = 40;
    // Each call places a label, returns its y and moves y on by 30, so the call order is the row
    // order: 40, 70, 100, and 130 for the type. The check boxes further down have set positions
    // from 162 on.
    auto row = [this, &y](const char* name, const char* text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setGeometry(16, y, 120, 22);
        const int at = y;
        y += 30;
        return at;
    };
    auto edit = [this](const char* name, int at, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(140, at, 200, 24);
        e->setMaxLength(20);
        if (password) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    EDIT_Username = edit("EDIT_Username", row("LABEL_Username", "Username"), false);
    EDIT_Password = edit("EDIT_Password", row("LABEL_Password", "Password"), true);
    EDIT_RePassword = edit("EDIT_RePassword", row("LABEL_RePassword", "Confirm"), true);
    const int typeAt = row("LABEL_UserType", "Type");
    COMBOBOX_UserType = new QComboBox(this);
    COMBOBOX_UserType->setObjectName("COMBOBOX_UserType");
    COMBOBOX_UserType->setGeometry(140, typeAt, 200, 24);
    COMBOBOX_UserType->addItems({"Normal User Account", "Administrator Account"});
    COMBOBOX_UserType->setCurrentIndex(0);
    filters::BindFilter(EDIT_Username, look.nameRule);
    filters::BindFilter(EDIT_Password, look.passwordRule);
    // The confirmation takes the same rule as the password; a stricter one could keep the two from
    // ever matching.
    filters::BindFilter(EDIT_RePassword, look.passwordRule);

    auto check = [this](const char* name, const char* text, int at) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setGeometry(16, at, 320, 22);
        return box;
    };
    CHECKBOX_DialInAccess = check("CHECKBOX_DialInAccess", "Dial In Access", 162);
    if (look.playback) CHECKBOX_Playback = check("CHECKBOX_Playback", "DVR Playback", 186);
    // Export and playback share the place at y 186. When a look asks for both, playback is hidden
    // but still exists.
    if (look.exportLog) {
        CHECKBOX_Export = check("CHECKBOX_Export", "Export Log", 186);
        if (CHECKBOX_Playback) CHECKBOX_Playback->hide();
    }
    CHECKBOX_remoteevent = check("CHECKBOX_remoteevent", "Remote DO Control", 210);
    CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    CHECKBOX_remoteevent->setVisible(look.remoteEventShown);
    if (look.expiryPanel) {
        PANEL_expire = new QWidget(this);
        PANEL_expire->setObjectName("PANEL_expire");
        PANEL_expire->setGeometry(QRect(kUserDialogExpiryRow, QSize(360, 26)));
    }
    // Child positions count from the parent, so the origin is 0,0 inside the panel and 12,236 on
    // the bare dialog. Either way the check box lands at 16,238 of the dialog.
    const QPoint at = look.expiryPanel ? QPoint(0, 0) : kUserDialogExpiryRow;
    CHECKBOX_expire = new QCheckBox(look.expiryCaption, ExpiryRow());
    CHECKBOX_expire->setObjectName("CHECKBOX_expire");
    CHECKBOX_expire->setGeometry(at.x() + 4, at.y() + 2, 180, 22);
    LABEL_day = new QLabel("Day", ExpiryRow());
    LABEL_day->setObjectName("LABEL_day");
    LABEL_day->setGeometry(at.x() + 190, at.y() + 2, 40, 22);
}

UserDialog::~UserDialog() = default;

QWidget* UserDialog::ExpiryRow() const { return PANEL_expire ? PANEL_expire : const_cast<UserDialog*>(this); }

// Just right of the "Day" label, which ends at 230, in the coordinates of ExpiryRow(), so a
// control placed here must be a child of that widget. The result is 232,1 with the panel and
// 244,237 without it.
QPoint UserDialog::DayAt() const { return (PANEL_expire ? QPoint(0, 0) : kUserDialogExpiryRow) + QPoint(232, 1); }

void UserDialog::FinishUserDialog(std::vector<QWidget*> dayControls) {
    dayControls_ = std::move(dayControls);
    BITBTN_OK = new QPushButton("OK", this);
    BITBTN_OK->setObjectName("BITBTN_OK");
    BITBTN_OK->setGeometry(width() - 180, height() - 40, 80, 28);
    BITBTN_OK->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");
    BITBTN_Cancel->setGeometry(width() - 92, height() - 40, 80, 28);
    connect(BITBTN_OK, &QPushButton::clicked, this, &UserDialog::BITBTN_OKClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked. The direct call below
    // therefore sets the first state, and code that ticks the box has to call CHECKBOX_expireClick
    // itself.
    connect(CHECKBOX_expire, &QCheckBox::clicked, this, [this] { CHECKBOX_expireClick(); });
    CHECKBOX_expireClick();
}

// Leaves the widgets as they are; they change in Translate at the first show, so the language has
// to be set before that.
void UserDialog::SetLanguage(int language) { siLang1.SetLanguage(language); }

// The text on a label or check box serves as its own phrase key, so this can run only once: a
// second pass would look up words already translated. The shown_ flag in showEvent sees to that.
void UserDialog::Translate() {
    setWindowTitle(siLang1.q("Add User"));
    for (QLabel* label : findChildren<QLabel*>()) {
        // The camera names and the title the caller set are not phrases.
        if (label == LABEL_Title || label->objectName().startsWith("LABEL_0_")) continue;
        label->setText(siLang1.q(label->text().toStdString()));
    }
    for (QCheckBox* box : {CHECKBOX_DialInAccess, CHECKBOX_Playback, CHECKBOX_Export, CHECKBOX_remoteevent,
                           CHECKBOX_expire}) {
        if (box) box->setText(siLang1.q(box->text().toStdString()));
    }
    CHECKBOX_remoteevent->setToolTip(siLang1.q("Remote client can send event to DVR"));
    COMBOBOX_UserType->setItemText(0, siLang1.q("Normal User Account"));
    COMBOBOX_UserType->setItemText(1, siLang1.q("Administrator Account"));
    BITBTN_OK->setText(siLang1.q("OK"));
    BITBTN_Cancel->setText(siLang1.q("Cancel"));
}

void UserDialog::showEvent(QShowEvent* event) {
    // Restoring a minimised window sends a spontaneous show, which must not run this again.
    // FormShow comes after Translate, so texts it sets are not taken for phrases.
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        Translate();
        // A main window centred at 600,500 and a dialog whose own centre is 180,200 give a top
        // left corner of 420,300.
        if (QWidget* main = UserDialogMainWindow(parentWidget()); look_.centred && main && main != this)
            move(main->geometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void UserDialog::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    LABEL_day->setVisible(on);
    for (QWidget* control : dayControls_) control->setVisible(on);
}

void UserDialog::BITBTN_OKClick() {
    // The owner may close and delete this dialog while a message is open, so self is tested before
    // a widget is touched after one.
    QPointer<UserDialog> self(this);
    OkPressed();
    auto refuse = [this](const char* id) { cmsmain::ShowMessage(this, siLang1(id), siLang1("Error")); };
    if (EDIT_Username->text().isEmpty()) {
        refuse("Enter Username");
        return;
    }
    if (EDIT_Password->text().isEmpty()) {
        refuse("Enter Password");
        return;
    }
    if (EDIT_RePassword->text() != EDIT_Password->text()) {
        refuse("Password Mismatch");
        if (!self) return;
        // The entries are masked and the operator cannot see which one is wrong, so both are
        // cleared; the username stays.
        EDIT_Password->clear();
        EDIT_RePassword->clear();
        return;
    }
    // Below zero means the accounts could not all be read, zero that the name is free, and above
    // zero how many accounts have it.
    const int taken = AccountsNamed(EDIT_Username->text().toStdString());
    if (taken < 0) {
        // An account not compared could hold the name, and adding it would
        // overwrite that account.
        refuse("Unable to read the user accounts");
        return;
    }
    if (taken > 0) {
        // One message is shown per account found, so two matches bring two messages before the
        // name is cleared.
        for (int i = 0; i < taken; ++i) {
            refuse("User Exist");
            if (!self) return;
        }
        EDIT_Username->clear();
        // With this look the dialog ends as if cancelled; otherwise it stays open with the
        // passwords kept, waiting for another name.
        if (look_.takenNameCloses) reject();
        return;
    }
    accept();
}

}  // namespace remotesetup4
