/*
 * Lists the profiles under the root folder, checks the password for the chosen one and runs the
 * main window in place of the list. The first show fills the list and queues StartUp, which leaves
 * the list to the operator, opens the auto-login profile or enters view mode from an argument.
 * These ways meet in OpenProfile, which blocks until the main window has closed and then closes
 * this window too. A profile must go through LoadProfileConfig first, because the main window is
 * handed m_Config. Message boxes and nested loops can outlast this window, so the opening methods
 * test a QPointer after them.
 */
#include "backup/console/TFORM_Profile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "backup/console/StartupRules.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "controls/Dialogs.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigError.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "libcms/profiles/CXMLParser.h"
#include "libcms/profiles/ProfileLogin.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/NamedLock.h"
#include "platform/RegistryKey.h"
#include "platform/SettingsStore.h"

// The destructor clears this when it still points at the window being destroyed, so that it does
// not dangle.
fennick::TFORM_Profile* FORM_Profile = nullptr;

namespace fennick {

namespace {

Q_LOGGING_CATEGORY(lcProfile, "velmora.fennick.profile")

const platform::TextTableRegistration kConsoleProfileTexts("fennick::TFORM_Profile", {
    {"IDS_1", "Permission Denied!!"},
    {"IDS_2", "Configuration not found"},
    {"IDS_3", "Setup DVR server first"},
    {"IDS_4", "Program Start"},
    {"IDS_5", "Warning"},
    {"IDS_6", "Configuration Error"},
    {"IDS_16", "Fennick"},
    {"IDS_17", "Open"},
    {"IDS_18", "Password Error"},
    {"IDS_20", "Password Successful"},
    {"IDS_21", "User type error."},
    {"IDS_22", "Please create a profile with CMS."},
    {"IDS_24", "Program End"},
    {"IDS_26", "yyyy/mm/dd hh:nn:ss"},
    {"IDS_27", "Backup Program Close"},
    {"IDS_28", "Create Mutex failure"},
    {"IDS_29", "This profile is editing in CMS.\nPlease select other profiles or finish profile editing in CMS."},
    {"IDS_30", "View mode close"},
    {"IDS_32", "Please run CMS first."},
    {"IDS_33", "View mode"},
    {"IDS_36", "Start Auto Login"},
    {"IDS_37", "Backup mode"},
    {"IDS_42", "No Permission to open registry."},
    {"IDS_43", "Please select profile"},
    // Messages of this system's own checks.
    {"IDS_ProfileUnusable", "Profile [%s] cannot be opened: its server.xml is missing or is not a profile file."},
    {"IDS_ProfileUnreadable", "Profile [%s] cannot be opened: %s"},
    {"IDS_AutoLoginUnread", "The auto-login profile could not be read from cmslog.mdb. Nothing was opened; "
                            "please select a profile."},
    {"IDS_AutoLoginRefused", "The auto-login profile [%s] cannot be used: its name is not a valid profile "
                             "name. Please select a profile."},
});

// Lobby events as (kind, code): the four digits of the event are 5, kind,
// code and 0.
struct LobbyEvent {
    // Groups the events: 1 password, 2 auto-login, 3 closing, 4 mode, 6 program start, 7 program
    // end, 8 configuration.
    int kind;
    // Tells the events of one kind apart; 0 where the kind has a single event.
    int code;
};
constexpr LobbyEvent kProgramStart{6, 0};      // 5600
constexpr LobbyEvent kConfigMissing{8, 1};     // 5810
constexpr LobbyEvent kConfigBroken{8, 2};      // 5820
constexpr LobbyEvent kPasswordOk{1, 1};        // 5110
constexpr LobbyEvent kPasswordWrong{1, 2};     // 5120
// Logged for a password of access level 2, which is known to the profile but does not open it
// here.
constexpr LobbyEvent kSecondPassword{1, 3};    // 5130
constexpr LobbyEvent kAutoLoginStart{2, 0};    // 5200
constexpr LobbyEvent kBackupMode{4, 2};        // 5420
constexpr LobbyEvent kViewMode{4, 1};          // 5410
constexpr LobbyEvent kBackupClosed{3, 1};      // 5310
constexpr LobbyEvent kViewClosed{3, 2};        // 5320
constexpr LobbyEvent kProgramEnd{7, 0};        // 5700

constexpr const char* kProfileRunEntry = "Fennick";
// Under HKEY_CURRENT_USER; ReadConfig looks here for the debug switch.
constexpr const char* kDebugKey = "SOFTWARE\\DVR\\DVR\\Fennick";

// The two images of ImageList1, 43 x 43: a profile, and one set up for
// auto-login in its LIST file.
QIcon ProfileImage(int index) {
    QPixmap pixmap(43, 43);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x2a, 0x4d, 0x74));
    p.setBrush(QColor(0x5b, 0x8f, 0xc9));
    p.drawEllipse(QRectF(13.5, 4.5, 16, 16));
    p.drawRoundedRect(QRectF(6.5, 22.5, 30, 17), 7, 7);
    // Index 1 adds a green disc with a white tick at the lower right; another index leaves the
    // plain figure.
    if (index == 1) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(0x2f, 0xa8, 0x4f));
        p.drawEllipse(QRectF(26.5, 26.5, 14, 14));
        p.drawLine(QPointF(30, 33.5), QPointF(33, 36.5));
        p.drawLine(QPointF(33, 36.5), QPointF(37.5, 30.5));
    }
    return QIcon(pixmap);
}

// Ends the modal loop when the watched window closes.
class CloseWatcher : public QObject {
public:
    // Keeps a reference to the loop, so it must not outlive it. RunWindowModal declares the loop
    // first, and the watcher is therefore destroyed before it.
    CloseWatcher(QEventLoop& loop, QObject* window) : loop_(loop), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A minimised window is hidden by the window system and still open.
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) loop_.quit();
        // The base filter returns false, so the watched window still receives the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
    QObject* window_;
};

}  // namespace

// Blocks the caller in a nested event loop until the window is hidden or destroyed. The watcher
// waits for Hide and not for Close, because a window can still refuse a Close and stay open.
void RunWindowModal(QWidget* window) {
    if (!window) return;
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    CloseWatcher watcher(loop, window);
    window->installEventFilter(&watcher);
    // Covers a window deleted while the loop runs; guard is then null and the filter is not
    // removed from a dead object.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // A window that closes itself during show has sent its Hide before the loop started. A quit on
    // a loop that is not running has no effect, so exec would then wait for ever.
    if (window->isVisible()) loop.exec();
    if (guard) guard->removeEventFilter(&watcher);
}

TFORM_Profile::TFORM_Profile(QWidget* owner, backup::TFORM_ADODataSetCenter& data, ProfileServices services)
    : QWidget(owner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      data_(data),
      services_(std::move(services)),
      m_Config(std::make_unique<CMS_CONFIG>()) {
    // services_.autostart does not own its object, so the one made here is kept alive by
    // ownAutostart_.
    if (!services_.autostart) {
        ownAutostart_ = std::make_unique<platform::Autostart>(kProfileRunEntry);
        services_.autostart = ownAutostart_.get();
    }
    if (services_.versionFolderName.empty()) services_.versionFolderName = GetVersionFolderName();
    // View mode reads no profile, so the main window then gets this cleared configuration instead
    // of unset fields.
    cms::ClearCmsConfig(*m_Config);

    setObjectName("FORM_Profile");
    setWindowTitle("Fennick");
    setFixedSize(420, 300);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres by subtracting the window's own middle: with a free area of 1920 x 1040 at 0,0
        // the centre is 959,519, the window's is 209,149, and it moves to 750,370.
        move(screen->availableGeometry().center() - rect().center());
    }

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 10, 388, 22);

    LISTVIEW_Profile = new QListWidget(this);
    LISTVIEW_Profile->setObjectName("LISTVIEW_Profile");
    LISTVIEW_Profile->setGeometry(16, 38, 388, 200);
    LISTVIEW_Profile->setViewMode(QListView::IconMode);
    LISTVIEW_Profile->setIconSize(QSize(43, 43));
    LISTVIEW_Profile->setGridSize(QSize(96, 78));
    // Icon mode lets items be dragged about by default; Static keeps them on the grid.
    LISTVIEW_Profile->setMovement(QListView::Static);
    LISTVIEW_Profile->setResizeMode(QListView::Adjust);
    LISTVIEW_Profile->setWordWrap(true);
    LISTVIEW_Profile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_Profile->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(LISTVIEW_Profile, &QListWidget::itemDoubleClicked, this, [this] { LISTVIEW_ProfileDblClick(); });

    auto makeButton = [this](const char* name, int left) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setGeometry(left, 252, 90, 32);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    SpeedButton6 = makeButton("SpeedButton6", 16);
    SpeedButton1 = makeButton("SpeedButton1", 112);
    Button1 = new QPushButton(this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(314, 252, 90, 32);
    connect(SpeedButton6, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton6Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TFORM_Profile::Button1Click);

    // The controls were made without texts and get them here, so this has to follow the last of
    // them.
    SetLanguage(siLang1.language());
}

TFORM_Profile::~TFORM_Profile() {
    if (FORM_Profile == this) FORM_Profile = nullptr;
}

void TFORM_Profile::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    Label1->setText(siLang1.q("IDS_43"));
    SpeedButton6->setText("Open");
    SpeedButton6->setToolTip("Open Profile");
    SpeedButton1->setText("Close");
    Button1->setText("Log view");
}

// Events can run while the box is up, which is why StartUp, PasswordLogin and OpenProfile test
// their QPointer before going on.
void TFORM_Profile::Box(const std::string& text, const std::string& caption) {
    cmsmain::ShowMessage(this, text, caption);
}

// The first four arguments are the digits of the event: kind 1 with code 2 is logged as 5, 1, 2,
// 0, which is event 5120.
void TFORM_Profile::WriteLoginLog(int kind, int code, const std::string& name, const std::string& text) {
    data_.WriteEventLog(5, kind, code, 0, 1, 0, 0, 0, 0, name, "", text);
}

// Closes from the event loop and not inside the caller, so a running showEvent or OpenProfile
// finishes first. The queued call is dropped if the window is destroyed before it runs.
void TFORM_Profile::PostClose() {
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// --- the list -------------------------------------------------------------------------

void TFORM_Profile::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // ShowListAgain shows the window a second time; the list and the start-up checks must not run
    // again for that.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFORM_Profile::FormShow() {
    LoadProfileList();
    // The close is already posted, and StartUp must not open a profile from a window that is going
    // away.
    if (closing_) return;
    // The start-up checks run once the window is on the screen.
    QMetaObject::invokeMethod(this, [this] { StartUp(); }, Qt::QueuedConnection);
}

// Settles m_RootPath, opens the log there and fills the list. The log comes before the checks so
// that their failures can be written to it. A missing or unusable profiles.xml sets closing_ and
// posts the close.
void TFORM_Profile::LoadProfileList() {
    LISTVIEW_Profile->clear();
    m_RootPath = services_.rootPath;
    // An empty problem text means the user folder is usable; otherwise the root stays empty and
    // ends as a missing configuration below.
    if (m_RootPath.empty() && platform::UserFolderProblem().empty()) {
        m_RootPath = platform::VelmoraDataDir() / services_.versionFolderName;
    }
    // A root that cannot be had as the user's own private folder is dropped and treated like no
    // root.
    if (!m_RootPath.empty() && !platform::EnsureOwnPrivateDir(m_RootPath)) m_RootPath.clear();

    data_.SetLanguage(siLang1.language());
    data_.OpenLogDatabase(m_RootPath);

    const std::filesystem::path listFile = m_RootPath / "profiles.xml";
    std::error_code error;
    // The empty root needs its own test: listFile would then be the relative path profiles.xml and
    // be looked up in the current directory. An error from exists also counts as missing.
    if (m_RootPath.empty() || !std::filesystem::exists(listFile, error)) {
        WriteLoginLog(kConfigMissing.kind, kConfigMissing.code, "", siLang1("IDS_2"));
        Box(siLang1("IDS_3"), siLang1("IDS_16"));
        closing_ = true;
        PostClose();
        return;
    }
    WriteLoginLog(kProgramStart.kind, kProgramStart.code, "", siLang1("IDS_4"));
    // A list that parsed is kept for later calls until FormClose frees it; a broken one is not
    // stored.
    if (!m_ProfileList) {
        auto parsed = std::make_unique<CXMLParser>(listFile.string());
        if (parsed->source() == CXMLParser::Source::kBroken || parsed->source() == CXMLParser::Source::kUnreadable) {
            qCWarning(lcProfile) << "profiles.xml:" << parsed->loadProblem().c_str();
            WriteLoginLog(kConfigBroken.kind, kConfigBroken.code, "", siLang1("IDS_6"));
            Box(siLang1("IDS_6"), siLang1("IDS_16"));
            closing_ = true;
            PostClose();
            return;
        }
        m_ProfileList = std::move(parsed);
    }
    const int count = m_ProfileList->CountElements("PROFILE", "NAME");
    // No profiles is not an error: the window stays open, and Open then tells the operator to
    // create one with CMS.
    if (count <= 0) return;
    std::vector<std::string> names(static_cast<std::size_t>(count));
    const int stored = m_ProfileList->GetAttributeList("PROFILE", "NAME", names);
    // Runs to the number of names delivered, which need not be the number counted before.
    for (int i = 0; i < stored; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        // A name is also a folder and a lock: one that could reach outside
        // the root is never listed, so it can never be opened.
        if (!cms::IsValidProfileName(name)) {
            qCWarning(lcProfile) << "profile name refused:" << QString::fromStdString(name);
            continue;
        }
        // Kind 0 gets the plain image and other kinds the ticked one; the same 0 or 1 is kept as
        // the item's user data.
        auto* item = new QListWidgetItem(ProfileImage(ReadProfileKind(name) == 0 ? 0 : 1),
                                         QString::fromStdString(name), LISTVIEW_Profile);
        item->setData(Qt::UserRole, ReadProfileKind(name) == 0 ? 0 : 1);
    }
}

// A negative result becomes 255, so that a LIST file giving no kind is not taken for kind 0.
int TFORM_Profile::ReadProfileKind(const std::string& name) const {
    const int kind = cms::ListFileAutologinKind(m_RootPath, name, services_.versionFolderName);
    return kind < 0 ? 255 : kind;
}

// --- opening ---------------------------------------------------------------------------

bool TFORM_Profile::LoadProfileConfig(const std::string& name) {
    // A name without a folder skips the read and is reported like a profile that does not exist.
    // The failure box is shown here, so callers need only stop or return to the list.
    std::optional<std::filesystem::path> folder = cms::ProfileFolder(m_RootPath, name);
    cms::ConfigError error;
    const cms::PasswordRead read =
        folder ? cms::ReadProfilePasswords(*folder, m_Config.get(), &error) : cms::PasswordRead::kNoProfile;
    if (read == cms::PasswordRead::kRead) return true;
    if (read == cms::PasswordRead::kFailed) {
        Box(siLang1.Format("IDS_ProfileUnreadable", {name, error.Message()}), siLang1("IDS_16"));
    } else {
        Box(siLang1.Format("IDS_ProfileUnusable", {name}), siLang1("IDS_16"));
    }
    return false;
}

// Reads the profile once, then asks up to three times. Level 1 opens it, level 2 ends the login at
// once, and another answer costs an attempt; after the third the operator is back at the list.
void TFORM_Profile::PasswordLogin(const std::string& name) {
    QPointer<TFORM_Profile> self(this);
    if (!LoadProfileConfig(name) || !self) return;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto* prompt = new TFORM_Prompt(this, "1");
        QPointer<TFORM_Prompt> promptGuard(prompt);
        prompt->SetLanguage(siLang1.language());
        prompt->setWindowTitle(siLang1.q("IDS_17"));
        const int result = cmsmain::CurrentDialogs().Exec(*prompt);
        if (!self) return;
        // The prompt is a child of this window and may be gone after Exec. The guard then gives an
        // empty text, and deleting its null pointer does nothing.
        const std::string typed = promptGuard ? promptGuard->Password() : std::string();
        delete promptGuard.data();
        if (result != QDialog::Accepted) return;
        // The stored passwords are hashes: a typed text is checked, never
        // compared.
        switch (cms::AccessLevelForPassword(typed, m_Config->HEADER)) {
        case 1:
            // Logged before OpenProfile, which returns only after the main window has closed.
            WriteLoginLog(kPasswordOk.kind, kPasswordOk.code, name, siLang1("IDS_20"));
            OpenProfile(name, 0);
            return;
        case 2:
            Box(siLang1("IDS_1"), siLang1("IDS_5"));
            if (!self) return;
            WriteLoginLog(kSecondPassword.kind, kSecondPassword.code, name, siLang1("IDS_21"));
            return;
        default:
            WriteLoginLog(kPasswordWrong.kind, kPasswordWrong.code, name, siLang1("IDS_18"));
            Box(siLang1("IDS_18"), siLang1("IDS_16"));
            if (!self) return;
            // Leaves the switch and not the loop, so the next attempt follows.
            break;
        }
    }
}

// Mode 0 comes from the password prompt, 1 is view mode and 2 is auto-login. View mode uses
// neither name nor lock. Modes 0 and 2 differ only when the lock is held elsewhere.
void TFORM_Profile::OpenProfile(const std::string& name, int mode) {
    QPointer<TFORM_Profile> self(this);
    const bool debugSwitch = ReadConfig();
    MainArgs args;
    args.owner = this;
    args.debugSwitch = debugSwitch;
    args.rootPath = m_RootPath;
    // Ownership stays here, so m_Config has to outlive the main window.
    args.config = m_Config.get();
    args.language = siLang1.language();

    if (mode == 1) {
        args.programMode = 0;
        // The argument is passed on as it stands; started with "view", startFile is that word.
        args.startFile = services_.arguments.empty() ? std::string() : services_.arguments.front();
        try {
            m_MainForm = services_.mainWindow(args);
            hide();
            RunWindowModal(m_MainForm.get());
            if (!self) return;
            cmsmain::ProcessPendingMessages();
            if (!self) return;
            WriteLoginLog(kViewClosed.kind, kViewClosed.code, "", siLang1("IDS_30"));
        } catch (const std::exception& e) {
            qCWarning(lcProfile) << "view mode:" << e.what();
            if (self) Box(e.what(), "");
        }
        if (!self) return;
        // FormCloseQuery refuses to close while m_MainForm is set, so it must be empty by the time
        // the posted close runs.
        m_MainForm.reset();
        PostClose();
        return;
    }

    // Taken before the main window is built, so that a profile being edited in CMS is not opened
    // here as well.
    auto lock = std::make_unique<platform::NamedLock>(cms::ProfileLockName(name));
    switch (lock->Acquire()) {
    case platform::NamedLock::Outcome::kHeldElsewhere:
        Box(siLang1("IDS_29"), siLang1("IDS_16"));
        // StartUp hid the list before an auto-login; in mode 0 it is still on the screen.
        if (self && mode == 2) ShowListAgain();
        return;
    case platform::NamedLock::Outcome::kCannotMake:
        Box(siLang1("IDS_28"), siLang1("IDS_16"));
        if (self) PostClose();
        return;
    case platform::NamedLock::Outcome::kAcquired:
        break;
    }
    // Held as a member for as long as the main window runs; the early returns above let go of a
    // lock that was not acquired.
    profileLock_ = std::move(lock);

    args.programMode = 1;
    args.profileName = name;
    try {
        m_MainForm = services_.mainWindow(args);
        data_.OpenCmsLogDatabase(m_RootPath);
        data_.AppendBackupLog("login " + name);
        data_.CloseCmsLogDatabase();
        hide();
        RunWindowModal(m_MainForm.get());
        if (!self) return;
        data_.OpenLogDatabase(m_RootPath);
        WriteLoginLog(kBackupClosed.kind, kBackupClosed.code, name, siLang1("IDS_27"));
        m_MainForm.reset();
    } catch (const std::exception& e) {
        qCWarning(lcProfile) << "profile" << QString::fromStdString(name) << ":" << e.what();
        if (self) Box(e.what(), "");
    }
    if (!self) return;
    // Also reached after an exception, where the reset inside the try block was skipped.
    m_MainForm.reset();
    PostClose();
    // Released after the main window is destroyed, so that no other holder gets the profile while
    // that window still exists.
    profileLock_.reset();
}

// Undoes the hide made for auto-login and sets the start mode back to the list. The new show event
// starts nothing, because shown_ is already set.
void TFORM_Profile::ShowListAgain() {
    m_StartMode = 0;
    show();
    raise();
    activateWindow();
}

// Chooses the way in. Without arguments an autostart entry leads to auto-login, and no entry
// leaves the list open. With arguments the first one decides: a database or "view" enters view
// mode, and something else leaves the list open.
void TFORM_Profile::StartUp() {
    QPointer<TFORM_Profile> self(this);
    std::error_code error;
    if (m_RootPath.empty() || !std::filesystem::exists(m_RootPath / "cmslog.mdb", error)) {
        WriteLoginLog(kConfigMissing.kind, kConfigMissing.code, "", siLang1("IDS_2"));
        Box(siLang1("IDS_32"), "");
        if (self) PostClose();
        return;
    }
    m_StartMode = 0;
    if (services_.arguments.empty()) {
        // An empty text stands for no entry and for a failed read already reported; both leave the
        // operator at the list.
        if (ReadRegistry().empty() || !self) return;
        hide();
        m_StartMode = 2;
        std::string name;
        // Starts as failed, so a database that did not open takes the same way out as an item that
        // could not be read.
        cms::LookupStatus status = cms::LookupStatus::kFailed;
        const cms::OpenOutcome outcome = data_.OpenCmsLogDatabase(m_RootPath);
        if (outcome == cms::OpenOutcome::kOpened || outcome == cms::OpenOutcome::kRepaired) {
            status = data_.GetBackupConfig("AutoLogin", &name);
        }
        if (status == cms::LookupStatus::kFailed) {
            // An unread item is not an absent one: nothing is removed, and
            // the operator chooses from the list.
            Box(siLang1("IDS_AutoLoginUnread"), siLang1("IDS_16"));
            if (self) ShowListAgain();
            return;
        }
        if (status == cms::LookupStatus::kFound && !name.empty()) {
            // This name comes from the database and not from the filtered list, so it needs the
            // same check before it becomes a folder and a lock.
            if (!cms::IsValidProfileName(name)) {
                qCWarning(lcProfile) << "auto-login name refused:" << QString::fromStdString(name);
                Box(siLang1.Format("IDS_AutoLoginRefused", {name}), siLang1("IDS_16"));
                if (self) ShowListAgain();
                return;
            }
            WriteLoginLog(kAutoLoginStart.kind, kAutoLoginStart.code, name, siLang1("IDS_36"));
            WriteLoginLog(kBackupMode.kind, kBackupMode.code, name, siLang1("IDS_37"));
            // No password is asked for here, but the configuration must still be read for the main
            // window.
            if (!LoadProfileConfig(name)) {
                if (self) ShowListAgain();
                return;
            }
            if (!self) return;
            OpenProfile(name, 2);
            return;
        }
        // Reached when the lookup worked but gave no name. The item and the autostart entry are
        // removed together, so that the next start does not try auto-login again.
        WriteLoginLog(kBackupMode.kind, kBackupMode.code, "", siLang1("IDS_37"));
        data_.DeleteBackupConfig("AutoLogin");
        RegStartWindowRun(false);
        if (self) ShowListAgain();
        return;
    }
    const std::string& first = services_.arguments.front();
    if (IsDatabaseArgument(first) || first == "view") {
        m_StartMode = 1;
        WriteLoginLog(kViewMode.kind, kViewMode.code, first, siLang1("IDS_33"));
        // View mode belongs to no profile, hence the empty name.
        OpenProfile("", 1);
    }
}

// --- registry --------------------------------------------------------------------------

std::string TFORM_Profile::ReadRegistry() {
    std::optional<std::string> exec = services_.autostart->ReadExec();
    // No value means that the entry could not be read, which is reported; an empty text is passed
    // on without a box.
    if (!exec) {
        Box(siLang1("IDS_42"), siLang1("IDS_16"));
        return {};
    }
    return *exec;
}

// Handles removal alone; a call with true changes nothing.
void TFORM_Profile::RegStartWindowRun(bool on) {
    if (on) return;
    if (!services_.autostart->Remove()) Box(siLang1("IDS_42"), siLang1("IDS_16"));
}

// The switch is on for exactly "Y". A missing key is created with "N" as a place to set it, while
// an existing key without the value is left alone and reads as off.
bool TFORM_Profile::ReadConfig() {
    platform::SettingsStore& store = services_.settings ? *services_.settings : platform::SettingsStore::Default();
    platform::RegistryKey key;
    if (key.Open(platform::HKEY_CURRENT_USER, kDebugKey, store)) {
        return key.ReadString("Debug_Fennick").value_or("") == "Y";
    }
    if (key.Create(platform::HKEY_CURRENT_USER, kDebugKey, store)) key.WriteString("Debug_Fennick", "N");
    return false;
}

// --- handlers --------------------------------------------------------------------------

void TFORM_Profile::SpeedButton6Click() {
    QListWidgetItem* item = LISTVIEW_Profile->currentItem();
    // The current item can stay set after its selection is cleared, so both are tested before a
    // profile is opened.
    if (item && item->isSelected()) {
        PasswordLogin(item->text().toStdString());
    } else if (LISTVIEW_Profile->count() > 0) {
        Box(siLang1("IDS_43"), siLang1("IDS_16"));
    } else {
        Box(siLang1("IDS_22"), siLang1("IDS_16"));
    }
}

void TFORM_Profile::LISTVIEW_ProfileDblClick() {
    QListWidgetItem* item = LISTVIEW_Profile->currentItem();
    // Goes through the button's handler, so a double click asks for the password too; with nothing
    // selected it stays silent.
    if (item && item->isSelected()) SpeedButton6Click();
}

void TFORM_Profile::SpeedButton1Click() { close(); }

void TFORM_Profile::Button1Click() {
    if (services_.historyLog) services_.historyLog(this, siLang1.language());
}

void TFORM_Profile::BringMainWindowToFront() {
    QWidget* main = m_MainForm.get();
    // There is a main window only while OpenProfile is running one.
    if (!main) return;
    // Without a window manager nothing would maximize it: it takes the
    // screen's free area itself first.
    if (QScreen* screen = main->screen()) main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    main->raise();
    main->activateWindow();
}

// --- closing ---------------------------------------------------------------------------

bool TFORM_Profile::FormCloseQuery() {
    // Refuses the close and asks the main window to close instead. When that has closed,
    // RunWindowModal returns, OpenProfile empties m_MainForm and posts the close again, which then
    // succeeds.
    if (m_MainForm) {
        QPointer<QWidget> main(m_MainForm.get());
        QMetaObject::invokeMethod(main, [main] { if (main) main->close(); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

// Reached once, through closed_ in closeEvent, so the program end is logged a single time.
void TFORM_Profile::FormClose() {
    m_ProfileList.reset();
    WriteLoginLog(kProgramEnd.kind, kProgramEnd.code, "", siLang1("IDS_24"));
}

void TFORM_Profile::closeEvent(QCloseEvent* event) {
    // A further close event after the accepted one must not log the end or emit Closed again.
    if (closed_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    closed_ = true;
    event->accept();
    FormClose();
    // Comes last because a receiver may delete the window; nothing here touches it afterwards.
    emit Closed();
}

}  // namespace fennick
