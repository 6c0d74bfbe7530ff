/*
 * Runs the lobby window, where an operator opens, creates, edits, deletes, imports and exports
 * profiles. LoadProfileList fills the list from profiles_ and can start a countdown that ends in
 * OpenProfile for the auto-login profile; a click in the list or a command stops it. Commands on
 * an existing profile first ask for its read/write password, which loads the profile into the
 * shared config_, and those that change it also take a named lock. OpenProfile logs in, switches
 * the event database to the profile's folder, runs the main window modally and then comes back to
 * the lobby.
 */
#include "cmsmain/TFORM_Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include "cmsmain/Dialogs.h"
#include "cmsmain/ProfileNameTexts.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_PackagePassword.h"
#include "cmsmain/TFORM_Passwd.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/PackageSecretBox.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/eventdb/EventTypes.h"
#include "libcms/perf/PerfCounters.h"
#include "libcms/profiles/LobbyCodes.h"
#include "libcms/profiles/ProfileEditing.h"
#include "libcms/profiles/ProfileImport.h"
#include "libcms/profiles/ProfileLogin.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/profiles/ProfilePackage.h"
#include "libcms/profiles/ProfileStaging.h"
#include "platform/NamedLock.h"

// The destructor resets this pointer only if it still refers to the form being destroyed.
TFORM_Profile* FORM_Profile = nullptr;

namespace {

const platform::TextTableRegistration kProfileTexts("TFORM_Profile", {
    {"IDS_0", "Open"},
    {"IDS_1", "Password Error"},
    {"IDS_2", "Please Select Profile"},
    {"IDS_3", "Export"},
    {"IDS_4", "File exist. Overwrite ? "},
    {"IDS_5", "ProfileManager"},
    {"IDS_6", "Could not save! Check if disk is readonly or do not have enough disk space"},
    {"IDS_7", "Not enough disk space. Export profile failed!"},
    {"IDS_8", "Nothing to export!"},
    {"IDS_9", "  to "},
    {"IDS_10", "FileType Error!!!"},
    {"IDS_11", "Import"},
    {"IDS_12", "Profile name on list"},
    {"IDS_13", "Profile data exist. Overwrite profile data ? "},
    {"IDS_14", "Please enter new profile name"},
    {"IDS_15", "Please Enter"},
    {"IDS_16", "  from "},
    {"IDS_17", "Could not open!!!"},
    {"IDS_18", "Edit"},
    {"IDS_19", "Please close backup program"},
    {"IDS_20", "System init error. ErrorCode = 0"},
    {"IDS_21", "Delete"},
    {"IDS_23", "Please Adjust Monitor Resolution larger than 800x600"},
    {"IDS_26", "Timeout: %d sec"},
    {"IDS_27", "Warning"},
    {"IDS_28", "HDD free space is already below 5G. Please immediately clean CMS HDD space and "
               "reserve 40GB free space at least."},
    {"IDS_29", "Because HDD free space is already below 1G, CMS server would malfunction . Please "
               "immediately clean CMS HDD space and reserve 40GB free space at least."},
    {"IDS_30", "Could not get free space!"},
    {"IDS_31", "Error"},
    {"IDS_50", "Velmora"},
    // Messages of this system's own checks.
    {"IDS_ProfileUnusable", "Profile [%s] cannot be opened: its server.xml is missing or is not a "
                            "profile file."},
    {"IDS_ProfileListKept", "profiles.xml could not be read (%s). It was kept as %s and a new, "
                            "empty profile list was started."},
    {"IDS_ProfileListRebuilt", "profiles.xml could not be read (%s). It was kept as %s and a new profile list "
                               "was made from the profile folders found; listed again: %s"},
    {"IDS_ProfileListUnreadable", "profiles.xml could not be read (%s). It is left as it is; no profile can be "
                                  "added, changed or removed until the program starts again."},
    {"IDS_NotAnInteger", "'%s' is not a valid integer value"},
    {"IDS_NotListed", "Not listed, their names cannot be used: %s"},
    {"IDS_NotCarried", "Not carried over from the older version: %s"},
    {"IDS_FolderExists", "There is already a folder [%s] in the data folder. Nothing was changed."},
    {"IDS_FolderFailed", "The folder of profile [%s] could not be made or renamed (%s). Nothing was changed."},
    {"IDS_ListFailed", "profiles.xml could not be written. Nothing was changed."},
    {"IDS_NothingChanged", "%s Nothing was changed."},
    {"IDS_ImportFailed", "Profile [%s] could not be imported: %s"},
    {"IDS_ExportEmptied", "The passwords of these DVRs cannot be decrypted by this user and travel empty in "
                          "the package: %s"},
});

// Joins names for a message: A and B become "A", "B" with the quotes included, so a name with
// spaces or commas stays recognisable. An empty list gives an empty string.
std::string QuotedList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

constexpr int kMinimumDisplayWidth = 800;
// Counted in ticks of Timer1, which fires once a second.
constexpr int kCountdownSeconds = 6;
const QColor kHoverColour(120, 20, 0);

// The close mark: a small circle at the top right of the borderless window.
class CloseMark final : public QWidget {
public:
    // Both callbacks must be set, because the handlers call them without a test and an empty
    // std::function throws.
    CloseMark(QWidget* parent, std::function<void()> onRelease, std::function<void()> onMenu)
        : QWidget(parent), onRelease_(std::move(onRelease)), onMenu_(std::move(onMenu)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 60, 40));
        p.setPen(Qt::white);
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
    void mouseReleaseEvent(QMouseEvent*) override { onRelease_(); }
    void contextMenuEvent(QContextMenuEvent* e) override {
        // Accepted so that the event does not travel on to the parent window.
        e->accept();
        onMenu_();
    }

private:
    std::function<void()> onRelease_;
    std::function<void()> onMenu_;
};

// Dark behind the title and the list (white text), light behind the
// buttons (black text).
QPixmap Background(QSize size, int buttonBandTop) {
    // A new QPixmap has undefined content, so the two rectangles must cover it completely. At 500
    // by 380 with the band at 318, the dark part takes rows 0 to 317 and the light part the 62
    // rows below.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, buttonBandTop);
    g.setColorAt(0, QColor(34, 58, 94));
    g.setColorAt(1, QColor(10, 20, 38));
    p.fillRect(QRect(0, 0, size.width(), buttonBandTop), g);
    QLinearGradient band(0, buttonBandTop, 0, size.height());
    band.setColorAt(0, QColor(236, 238, 242));
    band.setColorAt(1, QColor(200, 205, 214));
    p.fillRect(QRect(0, buttonBandTop, size.width(), size.height() - buttonBandTop), band);
    return pixmap;
}

// Image 0 a profile, image 1 the auto-login profile.
QIcon ProfileIcon(bool autologin) {
    QPixmap pixmap(48, 48);
    // Clears the undefined content of the new pixmap; without it the corners around the rounded
    // shape would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 190, 90));
    p.setPen(QColor(120, 90, 30));
    p.drawRoundedRect(4, 12, 40, 30, 4, 4);
    // The auto-login profile gets a green dot over the lower right corner of the same shape.
    if (autologin) {
        p.setBrush(QColor(40, 170, 60));
        p.setPen(Qt::white);
        p.drawEllipse(26, 24, 20, 20);
    }
    return QIcon(pixmap);
}

// Default for services_.displayWidth. nullopt means that no screen is known, which
// CheckDisplayResolution lets pass.
std::optional<int> FirstDisplayWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->geometry().width();
}

}  // namespace

// services_ gets its carry-over callback before profiles_ is built from services_.profileList, and
// config_ must exist before the first load because CarryOver works on it. The widgets and the
// timer come next, since LoadProfileList at the end uses them.
TFORM_Profile::TFORM_Profile(QWidget* owner, cmsmain::ProfileServices services)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      services_(WithCarryOver(std::move(services), this)),
      profiles_(services_.profileList),
      config_(std::make_unique<CMS_CONFIG>()) {
    // Services the caller left empty get the real disk and screen; ones it supplied are kept.
    if (!services_.freeBytes) services_.freeBytes = [](const std::string& f) { return GetDiskFreeBytes(f); };
    if (!services_.displayWidth) services_.displayWidth = FirstDisplayWidth;

    setObjectName("FORM_Profile");
    setWindowTitle("Velmora");
    setFixedSize(500, 380);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    // Created first, so the widgets made after it are stacked above this background picture.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect());
    Image1->setPixmap(Background(size(), 318));

    Label1 = new QLabel("Profile Manager", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(20, 12, 300, 28);
    Label1->setStyleSheet("color: white; font-size: 14pt; font-weight: bold;");

    LISTVIEW_Profile = new QListWidget(this);
    LISTVIEW_Profile->setObjectName("LISTVIEW_Profile");
    LISTVIEW_Profile->setGeometry(20, 50, 460, 212);
    LISTVIEW_Profile->setViewMode(QListView::IconMode);
    LISTVIEW_Profile->setIconSize(QSize(48, 48));
    LISTVIEW_Profile->setMovement(QListView::Static);
    LISTVIEW_Profile->setResizeMode(QListView::Adjust);
    // The view orders items by their text, so a row number does not match the position in the
    // loaded list. The code therefore finds items by name.
    LISTVIEW_Profile->setSortingEnabled(true);
    LISTVIEW_Profile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_Profile->setFrameShape(QFrame::NoFrame);
    LISTVIEW_Profile->setStyleSheet("QListWidget { background: transparent; color: white; }");
    // Mouse events of an item view arrive at its viewport, not at the list widget, so the filter
    // has to sit there.
    LISTVIEW_Profile->viewport()->installEventFilter(this);
    connect(LISTVIEW_Profile, &QListWidget::itemSelectionChanged, this, &TFORM_Profile::UpdateCommandButtons);
    connect(LISTVIEW_Profile, &QListWidget::itemDoubleClicked, this, &TFORM_Profile::LISTVIEW_ProfileDblClick);

    SpeedButton1 = AddButton("SpeedButton1", "New", "New", 0);
    SpeedButton2 = AddButton("SpeedButton2", "Delete", "Delete Profile", 1);
    SpeedButton3 = AddButton("SpeedButton3", "Edit", "Edit Profile", 2);
    SpeedButton4 = AddButton("SpeedButton4", "Import", "Import Profile", 3);
    SpeedButton5 = AddButton("SpeedButton5", "Export", "Export Profile", 4);
    SpeedButton6 = AddButton("SpeedButton6", "Open", "Open Profile", 5);
    SpeedButton7 = AddButton("SpeedButton7", "Log", "History Log", 6);
    // Nothing is selected yet. UpdateCommandButtons later switches the ones that need a selected
    // profile.
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6, SpeedButton7}) {
        b->setEnabled(false);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton7Click);

    Shape1 = new CloseMark(this, [this] { Shape1MouseUp(); }, [this] { Shape1ContextPopup(); });
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(width() - 30, 5, 25, 25);

    LABEL_Message = new QLabel("Timeout: 0", this);
    LABEL_Message->setObjectName("LABEL_Message");
    LABEL_Message->setGeometry(20, 290, 300, 20);
    LABEL_Message->setStyleSheet("color: white;");

    LABEL_Notice = new QLabel(this);
    LABEL_Notice->setObjectName("LABEL_Notice");
    // Fits between the list, which ends at 50 + 212 = 262, and LABEL_Message, which starts at 290.
    // Longer notices do not fit these 28 pixels, so ShowNotice also puts the text in the tooltip.
    LABEL_Notice->setGeometry(20, 262, 460, 28);
    LABEL_Notice->setWordWrap(true);
    LABEL_Notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LABEL_Notice->setStyleSheet("color: rgb(255, 214, 120); font-size: 8pt;");
    LABEL_Notice->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFORM_Profile::Timer1Timer);

    // Without a system tray the pointer stays null and minimising is left to the window system;
    // each later use tests it.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon_Minimized = new QSystemTrayIcon(ProfileIcon(false), this);
        TrayIcon_Minimized->setObjectName("TrayIcon_Minimized");
        connect(TrayIcon_Minimized, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Only a double click brings the window back. The icon is hidden first because
                    // it stands for the window only while that is away.
                    if (reason != QSystemTrayIcon::DoubleClick) return;
                    TrayIcon_Minimized->hide();
                    showNormal();
                    activateWindow();
                });
    }

    CheckDisplayResolution();
    // Loads with the countdown armed, the only place here that does so. Messages shown at this
    // point use the language siLang1 starts with, as SetLanguage cannot have been called yet.
    LoadProfileList(true);
    // The load may have run CarryOver, which uses config_ as its work area.
    cms::ClearCmsConfig(*config_);
    if (TrayIcon_Minimized) TrayIcon_Minimized->setToolTip(windowTitle());
}

TFORM_Profile::~TFORM_Profile() {
    if (FORM_Profile == this) FORM_Profile = nullptr;
}

// Places button `index` in a row with a step of 66 pixels. For index 2 the frame Bevel3 starts at
// 18 + 132 = 150 and the button at 152, two pixels inside it. The seventh frame ends at 480,
// within the window's width of 500.
QToolButton* TFORM_Profile::AddButton(const char* name, const char* text, const char* hint, int index) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QString("Bevel%1").arg(index + 1));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(18 + index * 66, 328, 66, 40);
    b->setGeometry(20 + index * 66, 330, 62, 36);
    // The frame was created after the button and would cover it.
    b->raise();
    b->installEventFilter(this);
    return b;
}

void TFORM_Profile::SetLanguage(int language) { siLang1.SetLanguage(language); }

bool TFORM_Profile::CheckDisplayResolution() {
    std::optional<int> width = services_.displayWidth();
    // An unknown width counts as wide enough, and exactly 800 still passes. Below that the
    // operator is told and the program is asked to end.
    if (!width || *width >= kMinimumDisplayWidth) return true;
    cmsmain::ShowMessage(nullptr, siLang1("IDS_23"), siLang1("IDS_50"));
    cmsmain::RequestTerminate();
    return false;
}

// Rebuilds the list from disk and tells the operator what happened to profiles.xml. `arm` starts
// the countdown when an auto-login profile is set; reloads after a command pass false so that the
// operator is not logged in unasked.
void TFORM_Profile::LoadProfileList(bool arm) {
    LISTVIEW_Profile->clear();
    cms::ProfileList::LoadResult loaded = profiles_.Load();
    // The order of these tests matters. The first two cases print loaded.problem as well, so the
    // plain test for a problem would catch them too if it came earlier. keptAs means the
    // unreadable file was set aside; relisted names tell a rebuilt list from an empty one.
    if (loaded.keptAs && !loaded.relisted.empty()) {
        cmsmain::ShowMessage(nullptr,
                             siLang1.Format("IDS_ProfileListRebuilt", {loaded.problem, loaded.keptAs->string(),
                                                                       QuotedList(loaded.relisted)}),
                             siLang1("IDS_50"), cmsmain::Dialogs::Icon::kWarning);
    } else if (loaded.keptAs) {
        cmsmain::ShowMessage(nullptr,
                             siLang1.Format("IDS_ProfileListKept", {loaded.problem, loaded.keptAs->string()}),
                             siLang1("IDS_50"), cmsmain::Dialogs::Icon::kWarning);
    } else if (!loaded.problem.empty()) {
        cmsmain::ShowMessage(nullptr, siLang1.Format("IDS_ProfileListUnreadable", {loaded.problem}),
                             siLang1("IDS_50"), cmsmain::Dialogs::Icon::kWarning);
    }
    autologinProfile_ = loaded.autologinProfile;
    ShowNotice(loaded.refused);
    for (const cms::ProfileList::Entry& entry : loaded.profiles) {
        auto* item = new QListWidgetItem(ProfileIcon(entry.autologin), QString::fromStdString(entry.name));
        // Keeps the auto-login mark with the item as 1 or 0, beside the icon that shows it.
        item->setData(Qt::UserRole, entry.autologin ? 1 : 0);
        LISTVIEW_Profile->addItem(item);
    }
    if (arm && !autologinProfile_.empty()) {
        // Starts blank, because the first number appears only with the first tick.
        LABEL_Message->setText(QString());
        LABEL_Message->show();
        Timer1Tag = kCountdownSeconds;
        Timer1->start();
    } else {
        LABEL_Message->hide();
        Timer1->stop();
    }
    // The list was cleared, so nothing is selected and the buttons must follow.
    UpdateCommandButtons();
}

bool TFORM_Profile::SaveProfileList() { return profiles_.Save(); }

bool TFORM_Profile::IsAutologinProfile(const std::string& name) const {
    return profiles_.IsAutologinProfile(name);
}

void TFORM_Profile::SaveAutologin(const std::string& name, bool on, int type) {
    profiles_.SaveAutologin(name, on, type);
}

void TFORM_Profile::LogLobbyEvent(int code, int detail, const std::string& text) {
    // Without the event window the entry is dropped silently, so callers need not test for it. The
    // entry lands in whichever database is open at that moment, which is why OpenProfile is
    // careful about when it logs.
    if (!FORM_Event) return;
    FORM_Event->WriteLog(cms::kEventClassLobby, code, detail, 0, 0, 0, 0, 0, 0, text, "", "", 0, 0, 0);
}

// Called first by the commands, so that the auto-login cannot fire while one of their dialogs is
// open.
void TFORM_Profile::StopCountdown() {
    Timer1->stop();
    LABEL_Message->hide();
}

// Judges the free space of the root folder's disk and tells the operator about anything but
// enough. The result says whether to go on: a low value only warns and returns true, while a
// refused or unknown one returns false.
bool TFORM_Profile::CheckFreeSpace() {
    switch (cms::JudgeFreeSpace(services_.freeBytes(RootFolder().string()))) {
        case cms::FreeSpaceVerdict::kUnknown:
            cmsmain::ShowMessage(this, siLang1("IDS_30"), siLang1("IDS_31"), cmsmain::Dialogs::Icon::kError);
            return false;
        case cms::FreeSpaceVerdict::kRefused:
            cmsmain::ShowMessage(this, siLang1("IDS_29"), siLang1("IDS_27"), cmsmain::Dialogs::Icon::kWarning);
            return false;
        case cms::FreeSpaceVerdict::kLow:
            cmsmain::ShowMessage(this, siLang1("IDS_28"), siLang1("IDS_27"), cmsmain::Dialogs::Icon::kWarning);
            return true;
        case cms::FreeSpaceVerdict::kEnough:
            return true;
    }
    return false;
}

void TFORM_Profile::UpdateCommandButtons() {
    bool selected = !LISTVIEW_Profile->selectedItems().isEmpty();
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6}) b->setEnabled(selected);
}

void TFORM_Profile::LISTVIEW_ProfileClick() {
    StopCountdown();
    UpdateCommandButtons();
}

void TFORM_Profile::LISTVIEW_ProfileDblClick() {
    if (!LISTVIEW_Profile->selectedItems().isEmpty()) SpeedButton6Click();
}

// Free space is judged before the selection, so a full disk is reported even with nothing
// selected. Mode 0 makes OpenProfile ask for the password.
void TFORM_Profile::SpeedButton6Click() {
    StopCountdown();
    if (!CheckFreeSpace()) return;
    QList<QListWidgetItem*> selected = LISTVIEW_Profile->selectedItems();
    if (selected.isEmpty()) {
        cmsmain::ShowMessage(nullptr, siLang1("IDS_2"), siLang1("IDS_50"));
        return;
    }
    OpenProfile(selected.first()->text().toStdString(), 0);
}

// Mode 1 logs in with the stored auto-login level and no prompt; other values ask for the
// password. Reading the profile fills config_, whose HEADER the password is checked against and
// which the main window later receives. Each failure returns to the lobby before a main window
// exists.
void TFORM_Profile::OpenProfile(const std::string& name, int mode) {
    const std::string caption = siLang1("IDS_50");
    std::optional<std::filesystem::path> folder = cms::ProfileFolder(RootFolder(), name);
    cms::ConfigError error;
    // A name that gives no folder is treated like a missing profile, and nothing is read for it.
    cms::PasswordRead read =
        folder ? cms::ReadProfilePasswords(*folder, config_.get(), &error) : cms::PasswordRead::kNoProfile;
    if (read == cms::PasswordRead::kFailed) {
        cmsmain::ShowMessage(nullptr, error.Message(), caption, cmsmain::Dialogs::Icon::kError);
        return;
    }
    if (read == cms::PasswordRead::kNoProfile) {
        cmsmain::ShowMessage(nullptr, siLang1.Format("IDS_ProfileUnusable", {name}), caption,
                             cmsmain::Dialogs::Icon::kError);
        return;
    }

    int level = 0;
    if (mode == 1) {
        std::string type = profiles_.AutologinType();
        // The stored type is text. If it gives no level the auto-login stops with a message rather
        // than falling back to some level.
        std::optional<int> stored = cms::AutologinLevelFromType(type);
        if (!stored) {
            cmsmain::ShowMessage(nullptr, siLang1.Format("IDS_NotAnInteger", {type}), caption,
                                 cmsmain::Dialogs::Icon::kError);
            return;
        }
        level = *stored;
        LogLobbyEvent(cms::kLobbyLogin, level == 1 ? cms::kLoginReadWrite : cms::kLoginReadOnly, name);
    } else {
        constexpr int kTries = 3;
        // Level 0 means not logged in and ends the loop once it changes. Cancel leaves at once,
        // while a wrong password is logged and uses up one of the three tries.
        for (int attempt = 0; attempt < kTries && level == 0; ++attempt) {
            auto prompt = std::make_unique<TFORM_Prompt>(this, "1");
            FORM_Prompt = prompt.get();
            prompt->setWindowTitle(siLang1.q("IDS_0"));
            if (IsAutologinProfile(name)) prompt->CHECKBOX_Autologin->setChecked(true);
            prompt->SetLanguage(siLang1.language());
            if (cmsmain::CurrentDialogs().Exec(*prompt) != QDialog::Accepted) return;
            level = cms::AccessLevelForPassword(prompt->Password(), config_->HEADER);
            if (level == 0) {
                LogLobbyEvent(cms::kLobbyLogin, cms::kLoginWrongPassword, name);
                cmsmain::ShowMessage(nullptr, siLang1("IDS_1"), caption);
                continue;
            }
            LogLobbyEvent(cms::kLobbyLogin, level == 1 ? cms::kLoginReadWrite : cms::kLoginReadOnly, name);
            bool autologin = prompt->AutologinChecked();
            // Each successful login at the prompt rewrites the setting. With the box ticked it
            // stores this name and the level just reached; unticked, it passes an empty name and
            // off.
            SaveAutologin(autologin ? name : std::string(), autologin, level);
        }
        if (level == 0) return;
    }
    // The profile opens all the same; its DVRs without their passwords would
    // otherwise only fail to log in, with nothing to say why.
    if (error.kind == cms::ConfigError::Kind::SecretUnreadable) {
        cmsmain::ShowMessage(nullptr, error.Message(), caption, cmsmain::Dialogs::Icon::kWarning);
    }

    // Logged before the switch below, so the entry goes to the database open until now and not to
    // the profile's own.
    LogLobbyEvent(cms::kLobbyEnterMainScreen, 0, name);
    if (!FORM_Event) return;
    // folder has a value here, since a missing one gave kNoProfile and returned above. From here
    // on events are written in the profile's folder, so each way back to the lobby has to consider
    // which database is open.
    cms::OpenOutcome opened = FORM_Event->OpenEventDatabase(*folder);
    if (opened == cms::OpenOutcome::kRepairFailed || opened == cms::OpenOutcome::kOpenFailed) return;

    std::unique_ptr<cmsmain::IMainWindow> mainWindow;
    try {
        if (services_.mainWindow) {
            mainWindow = services_.mainWindow(cmsmain::MainWindowArgs{
                this, RootFolder(), level, name, siLang1.language(), config_.get()});
        }
        // A missing factory and one that returns null both take the path of a constructor that
        // throws.
        if (!mainWindow) throw std::runtime_error("the main window could not be created");
    } catch (const std::exception& e) {
        // The session never started: its events must not land in the
        // profile's log, and the lobby stays the root folder's.
        FORM_Event->OpenEventDatabase(RootFolder());
        cmsmain::ShowMessage(nullptr, e.what(), caption, cmsmain::Dialogs::Icon::kError);
        return;
    }
    // Set before the window is minimised, because changeEvent would otherwise see no main window
    // and show the tray icon. It also makes closeEvent pass a close on to the main window.
    FORM_Main = mainWindow.get();
    cmsmain::ProcessPendingMessages();
    mainWindow->SetStartupFlag(true);

    showMinimized();
    hide();
    try {
        mainWindow->ShowModal();
        // Back to the root folder before the closing entry, so that it is logged with the lobby's
        // events.
        FORM_Event->OpenEventDatabase(RootFolder());
        LogLobbyEvent(cms::kLobbyProgramClose, 0, name);
    } catch (const std::exception& e) {
        cmsmain::ShowMessage(nullptr, e.what(), caption, cmsmain::Dialogs::Icon::kError);
    }
    mainWindow.reset();
    FORM_Main = nullptr;
    // FORM_Main must be null by now, or closeEvent would ignore this close and forward it to a
    // main window that is gone.
    close();
    // Refreshes the list, for instance after a changed auto-login setting, without starting the
    // countdown again.
    LoadProfileList(false);
}

void TFORM_Profile::Timer1Timer() {
    // Stopped first, so that no further tick arrives while a message or the opened profile is in
    // front. It is started again only when the countdown goes on.
    Timer1->stop();
    --Timer1Tag;
    if (!CheckFreeSpace()) {
        close();
        return;
    }
    // From 6 the ticks show 5, 4, 3, 2 and 1. The sixth brings the value to 0 and opens the
    // profile, about six seconds after the list was loaded.
    if (Timer1Tag != 0) {
        LABEL_Message->setText(QString::fromStdString(siLang1.Format("IDS_26", {Timer1Tag})));
        Timer1->start();
        return;
    }
    LABEL_Message->hide();
    // Records that the countdown and not the operator started this login; OpenProfile adds the
    // login entry itself.
    LogLobbyEvent(cms::kLobbyAutoLogin, 0, autologinProfile_);
    OpenProfile(autologinProfile_, 1);
}

void TFORM_Profile::SpeedButton7Click() {
    StopCountdown();
    if (!FORM_QueryLog) return;
    // The log window appears only when the query succeeded.
    if (FORM_QueryLog->RunQuery(cmsmain::LogQuery::Lobby()) == S_OK) {
        FORM_QueryLog->ShowPlaybackPanel(false);
        FORM_QueryLog->show();
    }
}

// Runs once, at the first show. It opens the root folder's event database, logs the program start
// and trims the lobby table after that entry is in. The title is moved relative to its place, so a
// second run would shift it twice, and the language must be set before the window is first shown.
void TFORM_Profile::FormShow() {
    // No data folder: nothing to open, rather than a database in the working
    // folder.
    if (FORM_Event && !RootFolder().empty()) {
        FORM_Event->OpenEventDatabase(RootFolder());
        LogLobbyEvent(cms::kLobbyProgramStart, 0, "");
        FORM_Event->Database().TrimIfAbove(cms::EventTable::kLobby, cms::kLobbyTrim);
    }
    // The title's font sits differently in these two languages.
    constexpr int kSimplifiedChinese = 3;
    constexpr int kJapanese = 4;
    if (siLang1.language() == kSimplifiedChinese) Label1->move(Label1->x(), Label1->y() - 3);
    if (siLang1.language() == kJapanese) {
        Label1->move(Label1->x(), Label1->y() + 3);
        QFont f = Label1->font();
        f.setPointSize(15);
        Label1->setFont(f);
    }
}

void TFORM_Profile::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The program start is logged once, not at every restore from the tray.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// While a main window is open this window must stay, as OpenProfile is still waiting inside
// ShowModal. The close is passed on instead, and OpenProfile closes the lobby itself once the main
// window has ended.
void TFORM_Profile::closeEvent(QCloseEvent* event) {
    if (FORM_Main) {
        // Queued, so that the main window handles its close after this event has returned.
        if (QWidget* w = FORM_Main->widget()) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
        event->ignore();
        return;
    }
    event->accept();
    if (TrayIcon_Minimized) TrayIcon_Minimized->hide();
    emit Closed();
}

void TFORM_Profile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !TrayIcon_Minimized) return;
    // Minimised, the window waits in the tray; FORM_Main open means the
    // profile manager is out of the way on purpose.
    if (isMinimized() && !FORM_Main) {
        TrayIcon_Minimized->show();
        // Deferred until the event loop runs again, so the window is not hidden in the middle of
        // its own state change.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TFORM_Profile::Shape1MouseUp() {
    if (Timer1Tag != 0) close();
}

void TFORM_Profile::Shape1ContextPopup() { close(); }

// Watches the list's viewport and the command buttons. It returns the base result, so the widgets
// still get their events. A click on an empty part of the list counts too and stops the countdown.
bool TFORM_Profile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LISTVIEW_Profile->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // After the view has updated its selection.
        QTimer::singleShot(0, this, &TFORM_Profile::LISTVIEW_ProfileClick);
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (auto* b = qobject_cast<QToolButton*>(watched)) SpeedButton1MouseMove(b);
    }
    return QWidget::eventFilter(watched, event);
}

// Colours the hovered button and sets all others back to black. Leaving a button is not handled,
// so the last one keeps its colour until the mouse enters another.
void TFORM_Profile::SpeedButton1MouseMove(QToolButton* hovered) {
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                           SpeedButton6, SpeedButton7}) {
        // The disabled look stays the style's own.
        QPalette p = b->palette();
        const QColor colour = b == hovered ? kHoverColour : QColor(Qt::black);
        // Active and Inactive are set apart from Disabled so that the colour holds whether or not
        // the window has the focus.
        p.setColor(QPalette::Active, QPalette::ButtonText, colour);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
        b->setPalette(p);
    }
}

namespace {

// A question box with the given buttons; the button chosen.
int Ask(QWidget* owner, const std::string& text, const std::string& caption, QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                    owner);
    return cmsmain::CurrentDialogs().Exec(box);
}

}  // namespace

// Adds the carry-over callback unless the caller brought its own. It runs while the constructor is
// still initialising members, so `form` may only be captured here and not used.
cmsmain::ProfileServices TFORM_Profile::WithCarryOver(cmsmain::ProfileServices services, TFORM_Profile* form) {
    if (!services.profileList.migrate) {
        services.profileList.migrate = [form](const std::string& stored) { return form->CarryOver(stored); };
    }
    return services;
}

bool TFORM_Profile::CarryOver(const std::string& storedVersion) {
    // Drops the failures of an earlier run, so the notice reports this one. A load that runs no
    // carry-over leaves them in place, and ShowNotice goes on showing them.
    carryOver_ = {};
    return cms::MigrateVersionFolder(
        storedVersion, profiles_,
        [this](const std::string& proposed) -> std::optional<cms::ResolvedName> {
            cms::ResolvedName resolved{proposed, false};
            if (!ResolveImportName(resolved.name, &resolved.overwrite)) return std::nullopt;
            return resolved;
        },
        *config_, &carryOver_);
}

// Builds up to two lines, one for names that could not be listed and one for profiles not carried
// over, and hides the label when there are none.
void TFORM_Profile::ShowNotice(const std::vector<std::string>& refused) {
    std::vector<std::string> lines;
    if (!refused.empty()) lines.push_back(siLang1.Format("IDS_NotListed", {QuotedList(refused)}));
    if (!carryOver_.failed.empty()) {
        // The failed profile carries its reason and the ones not reached follow. A failing with
        // "disk full" before B and C gives "A" (disk full), "B", "C".
        std::string names = QuotedList({carryOver_.failed}) + " (" + carryOver_.problem + ")";
        if (!carryOver_.notReached.empty()) names += ", " + QuotedList(carryOver_.notReached);
        lines.push_back(siLang1.Format("IDS_NotCarried", {names}));
    }
    QString text;
    for (const std::string& l : lines) text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(l);
    LABEL_Notice->setText(text);
    LABEL_Notice->setToolTip(text);
    LABEL_Notice->setVisible(!text.isEmpty());
}

// An empty string means nothing was selected, and the operator has then been told already.
std::string TFORM_Profile::SelectedProfileOrAsk() {
    QList<QListWidgetItem*> selected = LISTVIEW_Profile->selectedItems();
    if (!selected.isEmpty()) return selected.first()->text().toStdString();
    cmsmain::ShowMessage(nullptr, siLang1("IDS_2"), siLang1("IDS_50"));
    return {};
}

// LockProfile returns true when the profile is not available, so the sense is turned here: true
// means that the lock is now held and UnlockProfile must follow.
bool TFORM_Profile::LockOrTellBusy(const std::string& name) {
    if (!LockProfile(name)) return true;
    cmsmain::ShowMessage(nullptr, siLang1("IDS_19"), siLang1("IDS_50"));
    return false;
}

void TFORM_Profile::SelectProfileItem(const std::string& name) {
    QList<QListWidgetItem*> items = LISTVIEW_Profile->findItems(QString::fromStdString(name), Qt::MatchExactly);
    // A name that is not in the list leaves the selection as it was.
    if (items.isEmpty()) return;
    LISTVIEW_Profile->setCurrentItem(items.first());
    items.first()->setSelected(true);
}

// Returns the read/write password as typed, or nullopt after a failed read, a cancel or three
// wrong tries. On success config_ stays loaded, since Edit takes the stored read-only hash from it
// and Export looks for DVR passwords there; clearing it is then up to the caller. allowMissing
// lets a profile without a usable server.xml go on to the prompt.
std::optional<std::string> TFORM_Profile::AskReadWritePassword(const std::string& name, const char* captionId,
                                                               bool allowMissing) {
    const std::string caption = siLang1("IDS_50");
    std::optional<std::filesystem::path> folder = cms::ProfileFolder(RootFolder(), name);
    cms::ConfigError error;
    cms::PasswordRead read =
        folder ? cms::ReadProfilePasswords(*folder, config_.get(), &error) : cms::PasswordRead::kNoProfile;
    if (read == cms::PasswordRead::kFailed) {
        cmsmain::ShowMessage(nullptr, error.Message(), caption, cmsmain::Dialogs::Icon::kError);
        return std::nullopt;
    }
    if (read == cms::PasswordRead::kNoProfile && !allowMissing) {
        cmsmain::ShowMessage(nullptr, siLang1.Format("IDS_ProfileUnusable", {name}), caption,
                             cmsmain::Dialogs::Icon::kError);
        return std::nullopt;
    }
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        TFORM_Prompt prompt(this, "0");
        prompt.setWindowTitle(siLang1.q(captionId));
        prompt.SetLanguage(siLang1.language());
        if (cmsmain::CurrentDialogs().Exec(prompt) != QDialog::Accepted) break;
        std::string typed = prompt.Password();
        // The read-only password does not open these commands.
        if (cms::CheckProfilePassword(typed, config_->HEADER.ADMIN_PASSWD)) return typed;
        cmsmain::ShowMessage(nullptr, siLang1("IDS_1"), caption);
    }
    // The DVR passwords in the clear stay in memory no longer than needed.
    cms::ClearCmsConfig(*config_);
    return std::nullopt;
}

// Looks at config_, so it is meaningful only between a successful AskReadWritePassword and the
// clearing. DVR entries not in use do not count.
bool TFORM_Profile::HasDvrPasswords() const {
    return std::any_of(config_->DVR.begin(), config_->DVR.end(),
                       [](const DVR_CONFIG& d) { return d.InUse() && !d.USER_PASSWD.empty(); });
}

// Returns false when the lock was taken and true when it was not. The lock lives in profileLock_,
// so the form holds one at a time and a second one would release the first.
bool TFORM_Profile::LockProfile(const std::string& name) {
    const std::string lockName = cms::ProfileLockName(name);
    if (platform::NamedLock::Exists(lockName)) return true;
    auto lock = std::make_unique<platform::NamedLock>(lockName);
    if (!lock->TryAcquire()) {
        // Someone else may have taken the lock between the first test and the attempt, which is an
        // ordinary busy profile. If no such lock exists even now, the system refused to make it
        // and the program is asked to end.
        if (platform::NamedLock::Exists(lockName)) return true;
        cmsmain::ShowMessage(nullptr, siLang1("IDS_20"), siLang1("IDS_50"), cmsmain::Dialogs::Icon::kError);
        cmsmain::RequestTerminate();
        return true;
    }
    profileLock_ = std::move(lock);
    return false;
}

// Releases whatever lock is held, whatever name is passed. It returns 1 when there was none, so a
// caller that may not have locked can still call it.
int TFORM_Profile::UnlockProfile(const std::string&) {
    if (!profileLock_) return 1;
    profileLock_.reset();
    return 0;
}

// An empty reason means that the name can be used; otherwise the operator sees the reason.
bool TFORM_Profile::ValidateProfileName(const std::string& name) {
    std::string why = cmsmain::ProfileNameMessage(name, siLang1.language(), siLang1("IDS_14"));
    if (why.empty()) return true;
    cmsmain::ShowMessage(nullptr, why, siLang1("IDS_50"));
    return false;
}

// Settles the name under which files are stored and returns false when the operator cancels. If
// "Shop" exists, Yes keeps it with overwrite set, while No and a new entry "Shop2" go round the
// loop again and return "Shop2" without overwrite if that is free. `name` changes only to an entry
// that passed the name check.
bool TFORM_Profile::ResolveImportName(std::string& name, bool* overwrite) {
    for (;;) {
        std::optional<std::filesystem::path> folder = cms::ProfileFolder(RootFolder(), name);
        std::error_code ec;
        // A folder the list does not name holds files all the same.
        bool clash = profiles_.Contains(name) || (folder && std::filesystem::exists(*folder, ec));
        if (!clash) {
            *overwrite = false;
            return true;
        }
        const std::string text = siLang1("IDS_13") + "\n" + siLang1("IDS_11") + " :[  " + name + "  ]";
        int answer = Ask(this, text, siLang1("IDS_5"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            *overwrite = true;
            return true;
        }
        // Cancel and closing the box both end here; only No goes on to ask for another name.
        if (answer != QMessageBox::No) return false;
        QInputDialog query(this);
        query.setObjectName("QueryImportName");
        query.setWindowTitle(siLang1.q("IDS_14"));
        query.setLabelText(siLang1.q("IDS_15"));
        query.setTextValue(QString::fromStdString(name));
        // Backing out of the name entry returns to the overwrite question, not out of the whole
        // command.
        if (cmsmain::CurrentDialogs().Exec(query) != QDialog::Accepted) continue;
        std::string typed = query.textValue().toStdString();
        std::string why = cmsmain::ProfileNameMessage(typed, siLang1.language(), siLang1("IDS_14"));
        if (!why.empty()) {
            cmsmain::ShowMessage(nullptr, why, siLang1("IDS_50"));
            continue;
        }
        name = typed;
    }
}

namespace {

// What the operator is told when a command could not write what it must.
std::string ChangeFailure(const platform::FormTexts& t, const cms::ProfileChange& c, const std::string& name) {
    switch (c.status) {
        case cms::ProfileChange::Status::kDone:
            return {};
        case cms::ProfileChange::Status::kBadName:
            return cmsmain::ProfileNameMessage(name, t.language(), t("IDS_14"));
        case cms::ProfileChange::Status::kFolderExists:
            return t.Format("IDS_FolderExists", {name});
        case cms::ProfileChange::Status::kFolderFailed:
            return t.Format("IDS_FolderFailed", {name, c.detail});
        case cms::ProfileChange::Status::kServerXmlFailed:
            return t.Format("IDS_NothingChanged", {c.error.Message()});
        case cms::ProfileChange::Status::kListFailed:
            return t("IDS_ListFailed");
    }
    return {};
}

}  // namespace

void TFORM_Profile::SpeedButton1Click() {
    StopCountdown();
    TFORM_Passwd dialog(this, RootFolder(), "", "", "");
    dialog.SetLanguage(siLang1.language());
    if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) return;
    const std::string name = dialog.ProfileName();
    cms::ProfileChange change = cms::CreateProfile(profiles_, name, dialog.ReadWritePassword(),
                                                   dialog.ReadOnlyPassword().value_or(""), *config_);
    // CreateProfile used config_ as its work area. Cleared before the result is looked at, so the
    // failure path is covered as well.
    cms::ClearCmsConfig(*config_);
    if (!change.ok()) {
        cmsmain::ShowMessage(nullptr, ChangeFailure(siLang1, change, name), siLang1("IDS_50"),
                             cmsmain::Dialogs::Icon::kError);
        return;
    }
    LogLobbyEvent(cms::kLobbyNewProfile, 0, name);
    LoadProfileList(false);
    // After the reload, because that replaced the list items and their selection.
    SelectProfileItem(name);
}

void TFORM_Profile::SpeedButton3Click() {
    StopCountdown();
    const std::string name = SelectedProfileOrAsk();
    if (name.empty()) return;
    // The password typed here fills the dialog's read/write pair, as the profile itself holds only
    // a hash.
    std::optional<std::string> typed = AskReadWritePassword(name, "IDS_18", false);
    if (!typed) return;
    // Taken before the dialog opens and held until the change is written, so the profile cannot be
    // locked elsewhere while it is being edited.
    if (!LockOrTellBusy(name)) return;
    TFORM_Passwd dialog(this, RootFolder(), name, *typed, "");
    dialog.KeepReadOnlyPassword(config_->HEADER.USER_PASSWD);
    dialog.SetLanguage(siLang1.language());
    if (cmsmain::CurrentDialogs().Exec(dialog) == QDialog::Accepted) {
        const std::string newName = dialog.ProfileName();
        cms::ProfileChange change = cms::EditProfile(profiles_, name, newName, dialog.ReadWritePassword(),
                                                     dialog.ReadOnlyPassword(), *config_);
        if (change.ok()) {
            LogLobbyEvent(cms::kLobbyEditProfile, 1, newName);
            LoadProfileList(false);
            SelectProfileItem(newName);
        } else {
            cmsmain::ShowMessage(nullptr, ChangeFailure(siLang1, change, newName), siLang1("IDS_50"),
                                 cmsmain::Dialogs::Icon::kError);
        }
    } else {
        // A cancelled edit is logged too, with detail 3 where a saved one has 1. A failed change
        // gives a message but no entry.
        LogLobbyEvent(cms::kLobbyEditProfile, 3, name);
    }
    cms::ClearCmsConfig(*config_);
    UnlockProfile(name);
}

void TFORM_Profile::SpeedButton2Click() {
    StopCountdown();
    const std::string name = SelectedProfileOrAsk();
    if (name.empty()) return;
    // A profile whose server.xml is gone can still be cleared away.
    if (!AskReadWritePassword(name, "IDS_21", true)) return;
    if (!LockOrTellBusy(name)) return;
    // Reached only with the password accepted and the lock held. The list is reloaded only if the
    // deletion succeeded, so a failed one leaves the item selected.
    cms::ProfileChange change = cms::DeleteProfile(profiles_, name);
    if (change.ok()) {
        LogLobbyEvent(cms::kLobbyDeleteProfile, 0, name);
        LoadProfileList(false);
    } else {
        cmsmain::ShowMessage(nullptr, ChangeFailure(siLang1, change, name), siLang1("IDS_50"),
                             cmsmain::Dialogs::Icon::kError);
    }
    cms::ClearCmsConfig(*config_);
    UnlockProfile(name);
}

void TFORM_Profile::SpeedButton5Click() {
    StopCountdown();
    const std::string name = SelectedProfileOrAsk();
    if (name.empty()) return;
    if (!AskReadWritePassword(name, "IDS_3", false)) return;
    // Must be read before the next line empties config_.
    const bool sealNeeded = HasDvrPasswords();
    cms::ClearCmsConfig(*config_);

    QFileDialog save(this, "Export Profile");
    save.setObjectName("SAVEDIALOG_Export");
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setDefaultSuffix("bkp");
    save.setNameFilter("bkp (*.bkp)");
    // The overwrite question is the profile manager's own.
    save.setOption(QFileDialog::DontConfirmOverwrite);
    if (cmsmain::CurrentDialogs().Exec(save) != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
    const std::filesystem::path package = save.selectedFiles().first().toStdString();

    const std::string caption = siLang1("IDS_0");
    std::error_code ec;
    // The dialog has already added the bkp suffix when none was typed, so this tests the file that
    // will really be written.
    if (std::filesystem::exists(package, ec) &&
        Ask(this, siLang1("IDS_4"), caption, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    std::unique_ptr<cms::PackageSecretBox> box;
    // The package password is asked only when a DVR in use has a password. Otherwise box stays
    // null and the export receives no secret box.
    if (sealNeeded) {
        TFORM_PackagePassword ask(this, TFORM_PackagePassword::Mode::kExport);
        ask.SetLanguage(siLang1.language());
        if (cmsmain::CurrentDialogs().Exec(ask) != QDialog::Accepted) return;
        box = std::make_unique<cms::PackageSecretBox>(ask.Password());
    }
    cms::ExportResult result =
        cms::ExportProfile(package, RootFolder() / name, profiles_.VersionTag(), box.get());
    switch (result.status) {
        case cms::ExportResult::Status::kWritten:
            break;
        case cms::ExportResult::Status::kNoServerXml:
            cmsmain::ShowMessage(this, siLang1("IDS_8"), caption);
            return;
        case cms::ExportResult::Status::kNoSpace:
            cmsmain::ShowMessage(this, siLang1("IDS_7"), caption, cmsmain::Dialogs::Icon::kError);
            return;
        case cms::ExportResult::Status::kCannotRead:
        case cms::ExportResult::Status::kCannotWrite:
            cmsmain::ShowMessage(this, siLang1("IDS_6") + "\n" + result.detail, caption,
                                 cmsmain::Dialogs::Icon::kError);
            return;
    }
    // The package has been written all the same; this only names the DVRs whose passwords must be
    // typed in again after an import.
    if (!result.emptied.empty()) {
        cmsmain::ShowMessage(this, siLang1.Format("IDS_ExportEmptied", {QuotedList(result.emptied)}), caption,
                             cmsmain::Dialogs::Icon::kWarning);
    }
    LogLobbyEvent(cms::kLobbyExportProfile, 0, name + siLang1("IDS_9") + package.string());
}

void TFORM_Profile::SpeedButton4Click() {
    StopCountdown();
    QFileDialog open(this, "Import Profile");
    open.setObjectName("OPENDIALOG_Import");
    open.setAcceptMode(QFileDialog::AcceptOpen);
    open.setFileMode(QFileDialog::ExistingFile);
    open.setDefaultSuffix("bkp");
    open.setNameFilter("bkp (*.bkp)");
    if (cmsmain::CurrentDialogs().Exec(open) != QDialog::Accepted || open.selectedFiles().isEmpty()) return;
    const std::filesystem::path package = open.selectedFiles().first().toStdString();
    const std::string caption = siLang1("IDS_50");

    // The package is unpacked and its passwords are opened in a staging folder first. No profile
    // name is involved until those steps have succeeded, so a damaged package or a wrong password
    // leaves the existing profiles as they were.
    cms::ProfileStaging staging(RootFolder());
    if (!staging.ok()) {
        cmsmain::ShowMessage(this, siLang1("IDS_6") + "\n" + staging.problem(), caption,
                             cmsmain::Dialogs::Icon::kError);
        return;
    }
    cms::StagedPackage staged = cms::StagePackage(package, staging.folder(), *config_);
    cms::ClearCmsConfig(*config_);
    switch (staged.status) {
        case cms::StagedPackage::Status::kStaged:
            break;
        case cms::StagedPackage::Status::kCannotOpen:
            cmsmain::ShowMessage(this, siLang1("IDS_17"), caption, cmsmain::Dialogs::Icon::kError);
            return;
        case cms::StagedPackage::Status::kDamaged:
            cmsmain::ShowMessage(this, siLang1("IDS_10") + "\n" + staged.problem, caption,
                                 cmsmain::Dialogs::Icon::kError);
            return;
        case cms::StagedPackage::Status::kCannotWrite:
            cmsmain::ShowMessage(this, siLang1("IDS_6") + "\n" + staged.problem, caption,
                                 cmsmain::Dialogs::Icon::kError);
            return;
    }
    if (staged.needsPassword) {
        constexpr int kTries = 3;
        bool opened = false;
        // A wrong password uses up one of three tries, while damage or Cancel ends the import at
        // once. Only opened passwords lead on to the name.
        for (int attempt = 0; attempt < kTries && !opened; ++attempt) {
            TFORM_PackagePassword ask(this, TFORM_PackagePassword::Mode::kImport);
            ask.SetLanguage(siLang1.language());
            if (cmsmain::CurrentDialogs().Exec(ask) != QDialog::Accepted) return;
            cms::ConfigError error;
            switch (cms::OpenStagedPasswords(staging.folder(), ask.Password(), &error)) {
                case cms::PackagedOpen::kOpened:
                    opened = true;
                    break;
                case cms::PackagedOpen::kWrongPassword:
                    cmsmain::ShowMessage(this, siLang1("IDS_1"), caption);
                    break;
                case cms::PackagedOpen::kDamaged:
                    cmsmain::ShowMessage(this, siLang1("IDS_10") + "\n" + error.Message(), caption,
                                         cmsmain::Dialogs::Icon::kError);
                    return;
            }
        }
        if (!opened) return;
    }

    // The proposed name comes from the package's path. It is confirmed and checked here, before
    // ResolveImportName looks for a clash.
    std::string name = cms::ProposedImportName(package);
    for (;;) {
        const std::string question = siLang1("IDS_12") + "\n[  " + name + "  ]";
        if (Ask(this, question, siLang1("IDS_11"), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
        if (ValidateProfileName(name)) break;
    }
    // ResolveImportName may change name, so the password prompt, the lock and the finish below all
    // use the settled one.
    bool overwrite = false;
    if (!ResolveImportName(name, &overwrite)) return;
    if (overwrite) {
        // Another profile's files are replaced: as for Edit, its owner's
        // password and the lock come first.
        std::optional<std::string> typed = AskReadWritePassword(name, "IDS_11", true);
        cms::ClearCmsConfig(*config_);
        if (!typed) return;
        if (!LockOrTellBusy(name)) return;
    }
    // The step that turns the staged files into the named profile, done while the lock is held
    // when something is being replaced.
    cms::FinishResult finished = cms::FinishStagedProfile(profiles_, staging.folder(), name, *config_);
    cms::ClearCmsConfig(*config_);
    // A new name took no lock, and the call then just returns 1.
    UnlockProfile(name);
    if (!finished.ok()) {
        // Picks the most telling reason: a configuration error first, then the fixed text for an
        // unwritten list, and otherwise the detail of the failed step.
        std::string why = finished.error.IsError() ? finished.error.Message()
                          : finished.status == cms::FinishResult::Status::kListFailed ? siLang1("IDS_ListFailed")
                                                                                      : finished.detail;
        cmsmain::ShowMessage(this, siLang1.Format("IDS_ImportFailed", {name, why}), caption,
                             cmsmain::Dialogs::Icon::kError);
        return;
    }
    LoadProfileList(false);
    SelectProfileItem(name);
    LogLobbyEvent(cms::kLobbyImportProfile, 0, name);
    // The second entry adds the source, so in English it reads like "Shop  from " followed by the
    // path of the package.
    LogLobbyEvent(cms::kLobbyImportProfile, 0, name + siLang1("IDS_16") + package.string());
}
