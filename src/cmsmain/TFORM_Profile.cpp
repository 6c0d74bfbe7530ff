#include "cmsmain/TFORM_Profile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include "cmsmain/Dialogs.h"
#include "cmsmain/TFORM_Event.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/eventdb/EventTypes.h"
#include "libcms/perf/PerfCounters.h"
#include "libcms/profiles/LobbyCodes.h"
#include "libcms/profiles/ProfileLogin.h"
#include "libcms/profiles/ProfileName.h"

TFORM_Profile* FORM_Profile = nullptr;

namespace {

const platform::TextTableRegistration kTexts("TFORM_Profile", {
    {"IDS_0", "Open"},
    {"IDS_1", "Password Error"},
    {"IDS_2", "Please Select Profile"},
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
    {"IDS_NotAnInteger", "'%s' is not a valid integer value"},
});

constexpr int kMinimumDisplayWidth = 800;
constexpr int kCountdownSeconds = 6;
const QColor kHoverColour(120, 20, 0);

// The close mark: a small circle at the top right of the borderless window.
class CloseMark final : public QWidget {
public:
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
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 190, 90));
    p.setPen(QColor(120, 90, 30));
    p.drawRoundedRect(4, 12, 40, 30, 4, 4);
    if (autologin) {
        p.setBrush(QColor(40, 170, 60));
        p.setPen(Qt::white);
        p.drawEllipse(26, 24, 20, 20);
    }
    return QIcon(pixmap);
}

std::optional<int> FirstDisplayWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->geometry().width();
}

}  // namespace

TFORM_Profile::TFORM_Profile(QWidget* owner, cmsmain::ProfileServices services)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      services_(std::move(services)),
      profiles_(services_.profileList),
      config_(std::make_unique<CMS_CONFIG>()) {
    if (!services_.freeBytes) services_.freeBytes = [](const std::string& f) { return GetDiskFreeBytes(f); };
    if (!services_.displayWidth) services_.displayWidth = FirstDisplayWidth;

    setObjectName("FORM_Profile");
    setWindowTitle("Velmora");
    setFixedSize(500, 380);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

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
    LISTVIEW_Profile->setGeometry(20, 50, 460, 230);
    LISTVIEW_Profile->setViewMode(QListView::IconMode);
    LISTVIEW_Profile->setIconSize(QSize(48, 48));
    LISTVIEW_Profile->setMovement(QListView::Static);
    LISTVIEW_Profile->setResizeMode(QListView::Adjust);
    LISTVIEW_Profile->setSortingEnabled(true);
    LISTVIEW_Profile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_Profile->setFrameShape(QFrame::NoFrame);
    LISTVIEW_Profile->setStyleSheet("QListWidget { background: transparent; color: white; }");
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
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6, SpeedButton7}) {
        b->setEnabled(false);
    }
    connect(SpeedButton6, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TFORM_Profile::SpeedButton7Click);

    Shape1 = new CloseMark(this, [this] { Shape1MouseUp(); }, [this] { Shape1ContextPopup(); });
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(width() - 30, 5, 25, 25);

    LABEL_Message = new QLabel("Timeout: 0", this);
    LABEL_Message->setObjectName("LABEL_Message");
    LABEL_Message->setGeometry(20, 290, 300, 20);
    LABEL_Message->setStyleSheet("color: white;");

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFORM_Profile::Timer1Timer);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon_Minimized = new QSystemTrayIcon(ProfileIcon(false), this);
        TrayIcon_Minimized->setObjectName("TrayIcon_Minimized");
        connect(TrayIcon_Minimized, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason != QSystemTrayIcon::DoubleClick) return;
                    TrayIcon_Minimized->hide();
                    showNormal();
                    activateWindow();
                });
    }

    CheckDisplayResolution();
    LoadProfileList(true);
    cms::ClearCmsConfig(*config_);
    if (TrayIcon_Minimized) TrayIcon_Minimized->setToolTip(windowTitle());
}

TFORM_Profile::~TFORM_Profile() {
    if (FORM_Profile == this) FORM_Profile = nullptr;
}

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
    b->raise();
    b->installEventFilter(this);
    return b;
}

void TFORM_Profile::SetLanguage(int language) { siLang1.SetLanguage(language); }

bool TFORM_Profile::CheckDisplayResolution() {
    std::optional<int> width = services_.displayWidth();
    if (!width || *width >= kMinimumDisplayWidth) return true;
    cmsmain::ShowMessage(nullptr, siLang1("IDS_23"), siLang1("IDS_50"));
    cmsmain::RequestTerminate();
    return false;
}

void TFORM_Profile::LoadProfileList(bool arm) {
    LISTVIEW_Profile->clear();
    cms::ProfileList::LoadResult loaded = profiles_.Load();
    if (loaded.keptAs) {
        cmsmain::ShowMessage(nullptr,
                             siLang1.Format("IDS_ProfileListKept", {loaded.problem, loaded.keptAs->string()}),
                             siLang1("IDS_50"), cmsmain::Dialogs::Icon::kWarning);
    }
    autologinProfile_ = loaded.autologinProfile;
    for (const cms::ProfileList::Entry& entry : loaded.profiles) {
        auto* item = new QListWidgetItem(ProfileIcon(entry.autologin), QString::fromStdString(entry.name));
        item->setData(Qt::UserRole, entry.autologin ? 1 : 0);
        LISTVIEW_Profile->addItem(item);
    }
    if (arm && !autologinProfile_.empty()) {
        LABEL_Message->setText(QString());
        LABEL_Message->show();
        Timer1Tag = kCountdownSeconds;
        Timer1->start();
    } else {
        LABEL_Message->hide();
        Timer1->stop();
    }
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
    if (!FORM_Event) return;
    FORM_Event->WriteLog(cms::kEventClassLobby, code, detail, 0, 0, 0, 0, 0, 0, text, "", "", 0, 0, 0);
}

void TFORM_Profile::StopCountdown() {
    Timer1->stop();
    LABEL_Message->hide();
}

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

void TFORM_Profile::OpenProfile(const std::string& name, int mode) {
    const std::string caption = siLang1("IDS_50");
    std::optional<std::filesystem::path> folder = cms::ProfileFolder(RootFolder(), name);
    cms::ConfigError error;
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
            SaveAutologin(autologin ? name : std::string(), autologin, level);
        }
        if (level == 0) return;
    }
    // The profile opens all the same; its DVRs without their passwords would
    // otherwise only fail to log in, with nothing to say why.
    if (error.kind == cms::ConfigError::Kind::SecretUnreadable) {
        cmsmain::ShowMessage(nullptr, error.Message(), caption, cmsmain::Dialogs::Icon::kWarning);
    }

    LogLobbyEvent(cms::kLobbyEnterMainScreen, 0, name);
    if (!FORM_Event) return;
    cms::OpenOutcome opened = FORM_Event->OpenEventDatabase(*folder);
    if (opened == cms::OpenOutcome::kRepairFailed || opened == cms::OpenOutcome::kOpenFailed) return;

    std::unique_ptr<cmsmain::IMainWindow> mainWindow;
    try {
        if (services_.mainWindow) {
            mainWindow = services_.mainWindow(cmsmain::MainWindowArgs{
                this, RootFolder(), level, name, siLang1.language(), config_.get()});
        }
        if (!mainWindow) throw std::runtime_error("the main window could not be created");
    } catch (const std::exception& e) {
        // The session never started: its events must not land in the
        // profile's log, and the lobby stays the root folder's.
        FORM_Event->OpenEventDatabase(RootFolder());
        cmsmain::ShowMessage(nullptr, e.what(), caption, cmsmain::Dialogs::Icon::kError);
        return;
    }
    FORM_Main = mainWindow.get();
    cmsmain::ProcessPendingMessages();
    mainWindow->SetStartupFlag(true);

    showMinimized();
    hide();
    try {
        mainWindow->ShowModal();
        FORM_Event->OpenEventDatabase(RootFolder());
        LogLobbyEvent(cms::kLobbyProgramClose, 0, name);
    } catch (const std::exception& e) {
        cmsmain::ShowMessage(nullptr, e.what(), caption, cmsmain::Dialogs::Icon::kError);
    }
    mainWindow.reset();
    FORM_Main = nullptr;
    close();
    LoadProfileList(false);
}

void TFORM_Profile::Timer1Timer() {
    Timer1->stop();
    --Timer1Tag;
    if (!CheckFreeSpace()) {
        close();
        return;
    }
    if (Timer1Tag != 0) {
        LABEL_Message->setText(QString::fromStdString(siLang1.Format("IDS_26", {Timer1Tag})));
        Timer1->start();
        return;
    }
    LABEL_Message->hide();
    LogLobbyEvent(cms::kLobbyAutoLogin, 0, autologinProfile_);
    OpenProfile(autologinProfile_, 1);
}

void TFORM_Profile::SpeedButton7Click() {
    StopCountdown();
    if (!FORM_QueryLog) return;
    if (FORM_QueryLog->RunQuery(cmsmain::LogQuery::Lobby()) == S_OK) {
        FORM_QueryLog->ShowPlaybackPanel(false);
        FORM_QueryLog->show();
    }
}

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

void TFORM_Profile::closeEvent(QCloseEvent* event) {
    if (FORM_Main) {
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
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TFORM_Profile::Shape1MouseUp() {
    if (Timer1Tag != 0) close();
}

void TFORM_Profile::Shape1ContextPopup() { close(); }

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

void TFORM_Profile::SpeedButton1MouseMove(QToolButton* hovered) {
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                           SpeedButton6, SpeedButton7}) {
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, b == hovered ? kHoverColour : QColor(Qt::black));
        b->setPalette(p);
    }
}
