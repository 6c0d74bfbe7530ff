#include "qenodvr-client/RemoteSetup3/RemoteSetup3UserDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include "controls/Dialogs.h"
#include "controls/UpDown.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace filters = qenodvr::setupfilters;

constexpr int kUserDialogColumnWidth = 80;
constexpr int kUserDialogRowHeight = 22;
constexpr int kUserDialogGridTop = 296;

// A header the operator clicks: the column toggles hang on it.
class UserDialogHeader : public QLabel {
public:
    UserDialogHeader(const QString& text, QWidget* parent, std::function<void()> click)
        : QLabel(text, parent), click_(std::move(click)) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        if (click_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (click_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> click_;
};

// The program's main window: the top of the owner chain.
QWidget* UserDialogMainWindow(QWidget* from) {
    QWidget* top = from ? from->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

}  // namespace

RemoteSetup3UserDialog::RemoteSetup3UserDialog(QWidget* owner, RemoteSetup* setup, const char* formClass,
                                               bool generation3, std::array<bool, 3>& toggles)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowCloseButtonHint),
      siLang1(formClass),
      m_setup(setup),
      toggles_(toggles) {
    const int columns = generation3 ? 6 : 3;
    const int width = 120 + columns * kUserDialogColumnWidth + 12;
    setWindowTitle("Add User");
    setFixedSize(std::max(width, 380), kUserDialogGridTop + 30 + kCameras * kUserDialogRowHeight + 48);

    LABEL_Title = new QLabel("Add User", this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->setGeometry(8, 8, 340, 24);
    QFont title = LABEL_Title->font();
    title.setBold(true);
    LABEL_Title->setFont(title);

    int y = 40;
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

    auto check = [this](const char* name, const char* text, int at) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setGeometry(16, at, 320, 22);
        return box;
    };
    CHECKBOX_DialInAccess = check("CHECKBOX_DialInAccess", "Dial In Access", 162);
    CHECKBOX_Playback = check("CHECKBOX_Playback", "DVR Playback", 186);
    if (generation3) {
        CHECKBOX_Export = check("CHECKBOX_Export", "Export Log", 186);
        CHECKBOX_Playback->hide();
    }
    CHECKBOX_remoteevent = check("CHECKBOX_remoteevent", "Remote DO Control", 210);
    CHECKBOX_remoteevent->setToolTip("Remote client can send event to DVR");
    PANEL_expire = new QWidget(this);
    PANEL_expire->setObjectName("PANEL_expire");
    PANEL_expire->setGeometry(12, 236, 360, 26);
    CHECKBOX_expire = new QCheckBox(generation3 ? "Password Expiration" : "Password Expired", PANEL_expire);
    CHECKBOX_expire->setObjectName("CHECKBOX_expire");
    CHECKBOX_expire->setGeometry(4, 2, 180, 22);
    LABEL_day = new QLabel("Day", PANEL_expire);
    LABEL_day->setObjectName("LABEL_day");
    LABEL_day->setGeometry(190, 2, 40, 22);
    EDIT_day = new QLineEdit("1", PANEL_expire);
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->setGeometry(232, 1, 60, 24);
    UPDOWN_day = new controls::UpDown(PANEL_expire);
    UPDOWN_day->setObjectName("UPDOWN_day");
    UPDOWN_day->SetRange(1, 365);
    UPDOWN_day->SetPosition(1);
    UPDOWN_day->setGeometry(294, 1, 18, 24);
    // The arrows write their position into the box; what is typed moves
    // them once the box is left or OK is pressed, and only when it is a
    // day they can stand on.
    UPDOWN_day->OnClick = [this](QObject*) { EDIT_day->setText(QString::number(UPDOWN_day->Position())); };
    connect(EDIT_day, &QLineEdit::editingFinished, this, [this] { DayTyped(); });
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.keepPlus = true});
    filters::BindFilter(EDIT_Username, filters::Rule::kLowerName);
    filters::BindFilter(EDIT_Password, filters::Rule::kLowerPassword);
    filters::BindFilter(EDIT_RePassword, filters::Rule::kLowerPassword);

    Panel66 = new QWidget(this);
    Panel66->setObjectName("Panel66");
    Panel66->setGeometry(8, kUserDialogGridTop - 30, 120 + columns * kUserDialogColumnWidth, 30);
    auto* camera = new QLabel("Camera", Panel66);
    camera->setObjectName("Panel67");
    camera->setGeometry(0, 0, 110, 30);
    auto header = [this](QWidget* parent, const char* name, const char* text, int x, std::function<void()> click) {
        auto* label = new UserDialogHeader(text, parent, std::move(click));
        label->setObjectName(name);
        label->setGeometry(x, 0, kUserDialogColumnWidth, 30);
        return static_cast<QLabel*>(label);
    };
    auto columnX = [](int column) { return 112 + column * kUserDialogColumnWidth; };
    LABEL_RM = header(Panel66, "LABEL_RM", "Remote Monitor", columnX(0), [this] { Label132Click(); });
    LABEL_RP = header(Panel66, "LABEL_RP", "Remote Playback", columnX(1), [this] { Label133Click(); });
    LABEL_PTZ = header(Panel66, "LABEL_PTZ", "Remote Camera Control", columnX(2), [this] { Label134Click(); });
    if (generation3) {
        LABEL_LocalMonitor = header(Panel66, "LABEL_LocalMonitor", "Local Monitor", columnX(3), {});
        PANEL_LP_5[0] = new QWidget(Panel66);
        PANEL_LP_5[0]->setObjectName("PANEL_LP_5_0");
        PANEL_LP_5[0]->setGeometry(columnX(4), 0, kUserDialogColumnWidth, 30);
        LABEL_LocalPlayback = header(PANEL_LP_5[0], "LABEL_LocalPlayback", "Local Playback", 0, {});
        PANEL_LE_6[0] = new QWidget(Panel66);
        PANEL_LE_6[0]->setObjectName("PANEL_LE_6_0");
        PANEL_LE_6[0]->setGeometry(columnX(5), 0, kUserDialogColumnWidth, 30);
        LABEL_LocalExport = header(PANEL_LE_6[0], "LABEL_LocalExport", "Local Export", 0, {});
    }

    for (int n = 1; n <= kCameras; ++n) {
        auto* rowPanel = new QWidget(this);
        rowPanel->setObjectName(QString("PANEL_USER%1").arg(n));
        rowPanel->setGeometry(8, kUserDialogGridTop + (n - 1) * kUserDialogRowHeight, Panel66->width(),
                              kUserDialogRowHeight);
        rowPanel->hide();
        PANEL_USER[std::size_t(n - 1)] = rowPanel;
        auto* label = new QLabel(rowPanel);
        label->setObjectName(QString("LABEL_0_%1").arg(n));
        // A camera's name is the DVR's text, never markup.
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(0, 0, 110, kUserDialogRowHeight);
        LABEL_0[std::size_t(n - 1)] = label;
        for (int c = 1; c <= columns; ++c) {
            QWidget* holder = rowPanel;
            int x = columnX(c - 1) + kUserDialogColumnWidth / 2 - 8;
            if (c == 5 || c == 6) {
                auto* panel = new QWidget(rowPanel);
                panel->setObjectName(QString(c == 5 ? "PANEL_LP_5_%1" : "PANEL_LE_6_%1").arg(n));
                panel->setGeometry(columnX(c - 1), 0, kUserDialogColumnWidth, kUserDialogRowHeight);
                (c == 5 ? PANEL_LP_5 : PANEL_LE_6)[std::size_t(n)] = panel;
                holder = panel;
                x = kUserDialogColumnWidth / 2 - 8;
            }
            auto* box = new QCheckBox(holder);
            box->setObjectName(QString("CHECKBOX_%1_%2").arg(c).arg(n));
            box->setGeometry(x, 2, 20, 18);
            CHECKBOX[std::size_t(c - 1)][std::size_t(n - 1)] = box;
        }
    }

    BITBTN_OK = new QPushButton("OK", this);
    BITBTN_OK->setObjectName("BITBTN_OK");
    BITBTN_OK->setGeometry(width - 180, height() - 40, 80, 28);
    BITBTN_OK->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");
    BITBTN_Cancel->setGeometry(width - 92, height() - 40, 80, 28);
    connect(BITBTN_OK, &QPushButton::clicked, this, &RemoteSetup3UserDialog::BITBTN_OKClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CHECKBOX_expire, &QCheckBox::clicked, this, [this] { CHECKBOX_expireClick(); });
    CHECKBOX_expireClick();
}

RemoteSetup3UserDialog::~RemoteSetup3UserDialog() = default;

void RemoteSetup3UserDialog::SetLanguage(int language) { siLang1.SetLanguage(language); }

void RemoteSetup3UserDialog::Translate() {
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

void RemoteSetup3UserDialog::showEvent(QShowEvent* event) {
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        Translate();
        if (QWidget* main = UserDialogMainWindow(parentWidget()); main && main != this)
            move(main->geometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void RemoteSetup3UserDialog::CHECKBOX_expireClick() {
    const bool on = CHECKBOX_expire->isChecked();
    LABEL_day->setVisible(on);
    EDIT_day->setVisible(on);
    UPDOWN_day->setVisible(on);
}

void RemoteSetup3UserDialog::ColumnClick(int column) {
    bool& toggle = toggles_[std::size_t(column)];
    toggle = !toggle;
    for (QCheckBox* box : CHECKBOX[std::size_t(column)]) box->setChecked(toggle);
}

std::string RemoteSetup3UserDialog::ColumnText(int column) const {
    std::string text;
    for (QCheckBox* box : CHECKBOX[std::size_t(column)]) text.push_back(box && box->isChecked() ? '1' : '0');
    return text;
}

void RemoteSetup3UserDialog::SetLocalColumnsVisible(bool visible) {
    for (QWidget* panel : PANEL_LP_5) {
        if (panel) panel->setVisible(visible);
    }
    for (QWidget* panel : PANEL_LE_6) {
        if (panel) panel->setVisible(visible);
    }
}

void RemoteSetup3UserDialog::DayTyped() {
    bool ok = false;
    const int day = EDIT_day->text().toInt(&ok);
    if (!ok || day < 1 || day > 365 || EDIT_day->text().startsWith('+')) return;
    UPDOWN_day->SetPosition(day);
}

void RemoteSetup3UserDialog::BITBTN_OKClick() {
    QPointer<RemoteSetup3UserDialog> self(this);
    DayTyped();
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
    const std::string name = EDIT_Username->text().toStdString();
    bool taken = false;
    for (long i = 0; i < count; ++i) {
        std::string existing;
        m_setup->GetUserByIndex(i, "name", &existing);
        if (existing != name) continue;
        taken = true;
        refuse("User Exist");
        if (!self) return;
    }
    if (taken) {
        EDIT_Username->clear();
        return;
    }
    accept();
}

void RegisterUserDialogTexts(const char* formClass) {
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
    });
}
