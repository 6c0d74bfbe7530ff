#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4User.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace filters = qenodvr::setupfilters;

void RegisterAddUserTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4User", {
            {"Add User", "Add User"},
            {"Username", "Username"},
            {"Password", "Password"},
            {"Confirm", "Confirm"},
            {"Type", "Type"},
            {"Normal User Account", "Normal User Account"},
            {"Administrator Account", "Administrator Account"},
            {"Dial In Access", "Dial In Access"},
            {"Export Log", "Export Log"},
            {"Remote DO Control", "Remote DO Control"},
            {"Remote client can send event to DVR", "Remote client can send event to DVR"},
            {"Password Expiration", "Password Expiration"},
            {"Day", "Day"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
            {"Enter Username", "Enter Username"},
            {"Enter Password", "Enter Password"},
            {"Password Mismatch", "Password Mismatch"},
            {"User Exist", "User Exist"},
            {"Error", "Error"},
            {"Unable to read the user accounts", "Unable to read the user accounts"},
        });
    });
}

void AddUserText(char (&field)[512], const QString& text) {
    std::snprintf(field, sizeof field, "%s", text.toUtf8().constData());
}

}  // namespace

TFORM_K7RSUI4User* FORM_K7RSUI4User = nullptr;

TFORM_K7RSUI4User::TFORM_K7RSUI4User(QWidget* owner, RemoteSetup4* setup)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowCloseButtonHint),
      m_setup(setup) {
    RegisterAddUserTexts();
    setObjectName("K7RSUI4User");
    setWindowTitle("Add User");
    setFixedSize(360, 360);
    m_CameraType.fill(remotesetup4::kNoCamera);

    LABEL_Title = new QLabel("Add User", this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->setGeometry(8, 8, 344, 24);
    QFont title = LABEL_Title->font();
    title.setBold(true);
    LABEL_Title->setFont(title);
    int y = 44;
    auto row = [this, &y](const char* labelName, const char* text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(labelName);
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
    auto check = [this, &y](const char* name, const char* text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setGeometry(16, y, 320, 22);
        y += 26;
        return box;
    };
    CHECKBOX_DialInAccess = check("CHECKBOX_DialInAccess", "Dial In Access");
    CHECKBOX_Export = check("CHECKBOX_Export", "Export Log");
    CHECKBOX_remoteevent = check("CHECKBOX_remoteevent", "Remote DO Control");
    CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    CHECKBOX_remoteevent->hide();
    CHECKBOX_expire = check("CHECKBOX_expire", "Password Expiration");
    LABEL_day = new QLabel("Day", this);
    LABEL_day->setObjectName("LABEL_day");
    LABEL_day->setGeometry(190, y - 26, 40, 22);
    EDIT_day = new TCSpinEdit(this);
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->MinValue = 1;
    EDIT_day->MaxValue = 365;
    EDIT_day->setText("1");
    EDIT_day->setGeometry(230, y - 26, 80, 24);
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.rewriteValue = true, .dayRange = true});
    filters::BindFilter(EDIT_Username, filters::Rule::kName);
    filters::BindFilter(EDIT_Password, filters::Rule::kPassword);
    filters::BindFilter(EDIT_RePassword, filters::Rule::kPassword);
    CHECKBOX_expireClick();

    BITBTN_OK = new QPushButton("OK", this);
    BITBTN_OK->setObjectName("BITBTN_OK");
    BITBTN_OK->setGeometry(184, 320, 75, 28);
    BITBTN_OK->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");
    BITBTN_Cancel->setGeometry(268, 320, 75, 28);
    connect(BITBTN_OK, &QPushButton::clicked, this, &TFORM_K7RSUI4User::BITBTN_OKClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(COMBOBOX_UserType, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_UserTypeChange(); });
    connect(CHECKBOX_expire, &QCheckBox::clicked, this, [this] { CHECKBOX_expireClick(); });
}

TFORM_K7RSUI4User::~TFORM_K7RSUI4User() = default;

void TFORM_K7RSUI4User::showEvent(QShowEvent* event) {
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        setWindowTitle(siLang1.q("Add User"));
        for (QLabel* label : findChildren<QLabel*>()) {
            if (label == LABEL_Title || label->objectName() == "LABEL_day") continue;
            label->setText(siLang1.q(label->text().toStdString()));
        }
        LABEL_day->setText(siLang1.q("Day"));
        COMBOBOX_UserType->setItemText(0, siLang1.q("Normal User Account"));
        COMBOBOX_UserType->setItemText(1, siLang1.q("Administrator Account"));
        CHECKBOX_DialInAccess->setText(siLang1.q("Dial In Access"));
        CHECKBOX_Export->setText(siLang1.q("Export Log"));
        CHECKBOX_remoteevent->setText(siLang1.q("Remote DO Control"));
        CHECKBOX_remoteevent->setToolTip(siLang1.q("Remote client can send event to DVR"));
        CHECKBOX_expire->setText(siLang1.q("Password Expiration"));
        BITBTN_OK->setText(siLang1.q("OK"));
        BITBTN_Cancel->setText(siLang1.q("Cancel"));
        COMBOBOX_UserTypeChange();
    }
    QDialog::showEvent(event);
}

void TFORM_K7RSUI4User::COMBOBOX_UserTypeChange() {
    m_user = USER_INFO_DATA{};
    const bool admin = COMBOBOX_UserType->currentIndex() == 1;
    DvrSecurity security{};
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

void TFORM_K7RSUI4User::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    LABEL_day->setVisible(on);
    EDIT_day->setVisible(on);
}

void TFORM_K7RSUI4User::BITBTN_OKClick() {
    QPointer<TFORM_K7RSUI4User> self(this);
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
        EDIT_Password->clear();
        EDIT_RePassword->clear();
        return;
    }
    long count = 0;
    if (m_setup) m_setup->GetUserCount(&count);
    const QByteArray name = EDIT_Username->text().toUtf8();
    for (long i = 0; i < count; ++i) {
        USER_INFO_DATA user{};
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        m_setup->GetUser(i, &user, &status);
        if (status != RMSETUP_OPT_OK_SUCCESS) {
            // An account not compared could hold the name, and adding it
            // would overwrite that account.
            qCDebug(lcRemoteSetup4).noquote()
                << QString("TFORM_K7RSUI4User::BITBTN_OKClick:ReturnStatus fail [%1]").arg(int(status));
            refuse("Unable to read the user accounts");
            return;
        }
        if (std::strncmp(user.Name, name.constData(), sizeof user.Name) == 0 &&
            name.size() < int(sizeof user.Name)) {
            refuse("User Exist");
            if (!self) return;
            EDIT_Username->clear();
            reject();
            return;
        }
    }
    accept();
}

void TFORM_K7RSUI4User::GetUserInfo(USER_INFO_DATA& user) const {
    AddUserText(user.Name, EDIT_Username->text());
    AddUserText(user.Password, EDIT_Password->text());
    user.Admin_Attr = COMBOBOX_UserType->currentIndex() == 1 ? 1 : 0;
    user.Exportlog_Attr = CHECKBOX_Export->isChecked() ? 1 : 0;
    user.Dial_in_Attr = CHECKBOX_DialInAccess->isChecked() ? 1 : 0;
    user.RemomteControl_Attr = CHECKBOX_remoteevent->isChecked() ? 1 : 0;
    user.Expire.Stat_Attr = CHECKBOX_expire->isChecked() ? 1 : 0;
    user.Expire.Day = EDIT_day->Value();
    user.Expire.Time = static_cast<int32_t>(std::time(nullptr));
    for (int c = 0; c < remotesetup4::kMaxCameras; ++c) {
        for (int column = 0; column < remotesetup4::kUserColumns; ++column)
            remotesetup4::SetUserPermission(user.UserPerm[c], column,
                                            remotesetup4::UserPermission(m_user.UserPerm[c], column) != 0);
    }
    user.CamCount = remotesetup4::kMaxCameras;
}
