#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <mutex>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "platform/ConnectionPoint.h"
#include "qenodvr-client/libqenodvr/SetupStatusTexts.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/remote/RemoteInfo.h"
#include "tovik/setup/RemoteSetup4.h"

Q_LOGGING_CATEGORY(lcRemoteSetup4, "velmora.remotesetup4")

namespace {

using qenodvr::setupstatus::Stage;

void RegisterSetup4FormTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup4", {
            {"IDS_558", "Remote Setup"},
            {"IDS_385", "Enable"},
            {"IDS_386", "Disable"},
            {"Connecting to server ....", "Connecting to DVR...."},
            {"Sending data to DVR Server ...", "Sending data to DVR Server ..."},
            {"Reloading...", "Reloading..."},
            {"Message", "Message"},
            {"Warning", "Warning"},
            {"Do you want to quit?", "Do you want to quit?"},
            {"Error", "Error"},
            {"Record Setup", "Record Setup"},
            {"User", "User"},
            {"Alarm", "Alarm"},
            {"System", "System"},
            {"Network", "Network"},
            {"Save To DVR", "Save To DVR"},
            {"Back", "Back"},
            {"Port must be more than 80 less than 65535", "Port must be more than 80 less than 65535"},
            {"Copy Camera Setting", "Copy Camera Setting"},
        });
        qenodvr::setupstatus::RegisterTexts("TDVRRemoteSetup4");
    });
}

}  // namespace

// The setup object's events, handed to the form while it lives. They fire
// inside Load and Save, after the exchange: the form's input is taken again
// for the handlers' boxes.
class TDVRRemoteSetup4::Events : public platform::ComObject<TDVRRemoteSetup4::Events, _IRemoteSetup4Events> {
public:
    explicit Events(TDVRRemoteSetup4* form) : form_(form) {}
    HRESULT OnLoadConfig(long StatusCode) override {
        if (!form_) return S_OK;
        qenodvr::InputHold::Release release;
        const int waiting = std::exchange(form_->waiting_, 0);
        form_->RemoteSetup1LoadConfig(StatusCode);
        if (form_) form_->waiting_ = waiting;
        return S_OK;
    }
    HRESULT OnSaveConfig(long StatusCode) override {
        if (!form_) return S_OK;
        qenodvr::InputHold::Release release;
        const int waiting = std::exchange(form_->waiting_, 0);
        form_->RemoteSetup1SaveConfig(StatusCode);
        if (form_) form_->waiting_ = waiting;
        return S_OK;
    }

private:
    QPointer<TDVRRemoteSetup4> form_;
};

const std::array<TDVRRemoteSetup4::Page, 5> TDVRRemoteSetup4::kPages = {{
    {&TDVRRemoteSetup4::TabSheet1, &TDVRRemoteSetup4::TabSheet1Show, &TDVRRemoteSetup4::WriteBackRecord},
    {&TDVRRemoteSetup4::TabSheet3, &TDVRRemoteSetup4::TabSheet3Show, &TDVRRemoteSetup4::WriteBackUser},
    {&TDVRRemoteSetup4::TABSHEET_Alarm, &TDVRRemoteSetup4::TABSHEET_AlarmShow, nullptr},
    {&TDVRRemoteSetup4::TabSheet5, &TDVRRemoteSetup4::TabSheet5Show, &TDVRRemoteSetup4::WriteBackSystem},
    {&TDVRRemoteSetup4::TabSheet2, &TDVRRemoteSetup4::TabSheet2Show, &TDVRRemoteSetup4::WriteBackNetwork},
}};

TDVRRemoteSetup4::TDVRRemoteSetup4(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    RegisterSetup4FormTexts();
    setObjectName("DVRRemoteSetup4");
    setWindowTitle("Remote Setup");
    setFixedSize(800, 600);
    m_cameraItem.fill(-1);
    m_CameraType.fill(remotesetup4::kNoCamera);

    PAGECONTROL_Main = new QTabWidget(this);
    PAGECONTROL_Main->setObjectName("PAGECONTROL_Main");
    PAGECONTROL_Main->setGeometry(8, 8, 784, 540);
    BuildRecordSheet();
    BuildUserSheet();
    BuildAlarmSheet();
    BuildSystemSheet();
    BuildNetworkSheet();
    PAGECONTROL_Main->addTab(TabSheet1, "Record Setup");
    PAGECONTROL_Main->addTab(TabSheet3, "User");
    PAGECONTROL_Main->addTab(TABSHEET_Alarm, "Alarm");
    PAGECONTROL_Main->addTab(TabSheet5, "System");
    PAGECONTROL_Main->addTab(TabSheet2, "Network");
    // The change is vetoed before the tab bar moves: the old page's
    // write-back runs from the new page's show handler.
    PAGECONTROL_Main->tabBar()->installEventFilter(this);
    PAGECONTROL_Main->installEventFilter(this);
    connect(PAGECONTROL_Main, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < int(kPages.size())) (this->*kPages[std::size_t(index)].show)();
    });

    BUTTON_Save = new QPushButton("Save To DVR", this);
    BUTTON_Save->setObjectName("BUTTON_Save");
    BUTTON_Save->setGeometry(600, 560, 100, 30);
    BUTTON_Save->setEnabled(false);
    connect(BUTTON_Save, &QPushButton::clicked, this, &TDVRRemoteSetup4::BUTTON_SaveClick);
    BUTTON_Exit = new QPushButton("Back", this);
    BUTTON_Exit->setObjectName("BUTTON_Exit");
    BUTTON_Exit->setGeometry(708, 560, 84, 30);
    connect(BUTTON_Exit, &QPushButton::clicked, this, &TDVRRemoteSetup4::Leave);

    RemoteSetup1 = platform::MakeComObject<RemoteSetup4>();
    events_ = platform::MakeComObject<Events>(this);
    DWORD cookie = 0;
    platform::AdviseSink(static_cast<IRemoteSetup4*>(RemoteSetup1.get()), DIID__IRemoteSetup4Events,
                         static_cast<_IRemoteSetup4Events*>(events_.get()), &cookie);
    eventsCookie_ = cookie;
    RemoteInfo1 = platform::MakeComObject<RemoteInfo>();
    // The form asks for the product information only.
    RemoteInfo1->UseCommandDeadline();
    ActiveFormCreate();
}

TDVRRemoteSetup4::~TDVRRemoteSetup4() {
    ActiveFormDestroy();
    deviceCall_.Abort();
    RemoteInfo1->AbortRequests();
    RemoteSetup1->AbortTransfers();
    platform::UnadviseSink(static_cast<IRemoteSetup4*>(RemoteSetup1.get()), DIID__IRemoteSetup4Events,
                           eventsCookie_);
}

void TDVRRemoteSetup4::ActiveFormCreate() {
    m_closing = false;
    // No request ever goes to this address: SetServer puts the DVR's there.
    m_serverUrl = "http://0.0.0.0:0";
    m_expectedServerUrl.clear();
    m_pageIndex = 0;
    PAGECONTROL_Main->blockSignals(true);
    PAGECONTROL_Main->setCurrentWidget(TabSheet1);
    PAGECONTROL_Main->blockSignals(false);
}

void TDVRRemoteSetup4::ActiveFormDestroy() { DestroyPopup(); }

bool TDVRRemoteSetup4::InitControl(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("IDS_558"));
    PAGECONTROL_Main->setTabText(0, siLang1.q("Record Setup"));
    PAGECONTROL_Main->setTabText(1, siLang1.q("User"));
    PAGECONTROL_Main->setTabText(2, siLang1.q("Alarm"));
    PAGECONTROL_Main->setTabText(3, siLang1.q("System"));
    PAGECONTROL_Main->setTabText(4, siLang1.q("Network"));
    BUTTON_Save->setText(siLang1.q("Save To DVR"));
    BUTTON_Exit->setText(siLang1.q("Back"));
    FRAME_SambaSelectCam->SetLanguage(language);
    TranslateRecordSheet();
    return true;
}

bool TDVRRemoteSetup4::SetServer(const std::string& host, long port, const std::string& userName,
                                 const std::string& password, long, long) {
    m_serverUrl = "http://" + host + ":" + std::to_string(port);
    m_host = host;
    m_port = std::to_string(port);
    if (m_expectedServerUrl.empty()) m_expectedServerUrl = m_serverUrl;
    m_userName = userName;
    m_password = password;
    return true;
}

// ---- device calls ----

QWidget* TDVRRemoteSetup4::HoldScope() {
    // The opener's window too: Connect runs before the form is shown, and a
    // click there must not release the form in the middle of its call.
    return parentWidget() ? parentWidget()->window() : this;
}

long TDVRRemoteSetup4::InfoStatus() const {
    long status = RMINFO_INIT;
    RemoteInfo1->get_LastUpdateStatus(&status);
    return status;
}

long TDVRRemoteSetup4::InfoConnect() {
    qenodvr::InputHold hold(HoldScope());
    ++waiting_;
    RemoteInfo* info = RemoteInfo1.get();
    const std::string host = m_host, user = m_userName, password = m_password;
    const long port = remotesetup4::LeadingNumber(m_port);
    deviceCall_.Run([&](qenodvr::DeviceCall::Abortable& abort) {
        abort.Set([info] { info->AbortRequests(); });
        info->ConnectTo(host, port, user, password);
        abort.Clear();
    });
    --waiting_;
    return InfoStatus();
}

long TDVRRemoteSetup4::InfoGetInfo() {
    qenodvr::InputHold hold(HoldScope());
    ++waiting_;
    RemoteInfo* info = RemoteInfo1.get();
    deviceCall_.Run([&](qenodvr::DeviceCall::Abortable& abort) {
        abort.Set([info] { info->AbortRequests(); });
        info->GetInfo(RMINFO_GET_SYSTEM);
        abort.Clear();
    });
    --waiting_;
    return InfoStatus();
}

void TDVRRemoteSetup4::SetupLoad() {
    qenodvr::InputHold hold(HoldScope());
    ++waiting_;
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    setup->Load();
    --waiting_;
}

void TDVRRemoteSetup4::SetupSave() {
    qenodvr::InputHold hold(HoldScope());
    ++waiting_;
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    setup->Save();
    --waiting_;
}

void TDVRRemoteSetup4::Message(const std::string& textId, const std::string& captionId) {
    cmsmain::ShowMessage(this, siLang1(textId), siLang1(captionId), cmsmain::Dialogs::Icon::kNone);
}

// ---- the connecting box and the snapshot ----

void TDVRRemoteSetup4::ShowPopup(const char* textId, bool clearCloseAllowed) {
    if (!m_popupWindow) {
        m_popupWindow = new TFORM_Popupwindow(this);
        m_popupWindow->setObjectName("FORM_Popupwindow");
    }
    m_popupWindow->SetLanguage(siLang1.language());
    m_popupWindow->LABEL_Message->setText(siLang1.q(textId));
    if (!m_closing) m_popupWindow->ShowCentred(isVisible() ? geometry() : QRect());
    if (clearCloseAllowed) m_popupWindow->CloseAllowed = false;
}

void TDVRRemoteSetup4::HidePopup() {
    if (m_popupWindow) m_popupWindow->hide();
}

void TDVRRemoteSetup4::DestroyPopup() {
    if (!m_popupWindow) return;
    // A call of ours may still be inside a handler that reaches for it.
    m_popupWindow->hide();
    m_popupWindow->deleteLater();
    m_popupWindow = nullptr;
}

void TDVRRemoteSetup4::StartSnapshot() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Start();
}
void TDVRRemoteSetup4::PauseSnapshot() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Pause();
}
void TDVRRemoteSetup4::StopSnapshot() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
}

// ---- connecting and loading ----

bool TDVRRemoteSetup4::Connect() {
    QPointer<TDVRRemoteSetup4> self(this);
    m_loadState = 0;
    if (m_serverUrl != m_expectedServerUrl) {
        m_serverUrl = m_expectedServerUrl;
        if (m_popupWindow) m_popupWindow->hide();
        Message("Network Address changed , reopen Remotesetup again", "Message");
        if (!self) return false;
        m_closing = true;
        BUTTON_ExitClick();
        return false;
    }
    cmsmain::ProcessPendingMessages();
    if (!self) return false;
    m_cameraItem.fill(-1);
    m_CameraType.fill(remotesetup4::kNoCamera);
    ShowPopup("Connecting to server ....", true);
    cmsmain::ProcessPendingMessages();
    if (!self) return false;
    m_loadFailed = false;
    RemoteSetup1->ConnectTo(m_host, remotesetup4::LeadingNumber(m_port), m_userName, m_password);
    SetupLoad();
    if (!self) return true;
    // IMAGELIST_Icon's first picture.
    const QImage picture = controls::SkinImage("remotesetup/icon");
    if (!picture.isNull()) {
        const QIcon icon(QPixmap::fromImage(picture));
        setWindowIcon(icon);
        qApp->setWindowIcon(icon);
    }
    return m_loadFailed;
}

void TDVRRemoteSetup4::RemoteSetup1LoadConfig(long status) {
    QPointer<TDVRRemoteSetup4> self(this);
    auto failEnd = [this] {
        m_loadFailed = true;
        BUTTON_ExitClick();
    };
    if (status != RMSETUP_LOAD_OK) {
        if (m_popupWindow) {
            m_popupWindow->hide();
            Message(qenodvr::setupstatus::TextId(status, Stage::kLoad), "Error");
            if (!self) return;
        }
        failEnd();
        return;
    }
    const long port = remotesetup4::LeadingNumber(m_port);
    if (TFRAME_DvrSnapshot1) {
        TFRAME_DvrSnapshot1->SetServer(m_host, int(port), m_userName, m_password);
        TFRAME_DvrSnapshot1->Start();
    }
    for (int step = 0; step < 2; ++step) {
        const long info = step == 0 ? InfoConnect() : InfoGetInfo();
        if (!self) return;
        if (info != RMINFO_UPDATE_PRODUCT_OK) {
            HidePopup();
            Message("Unable to connect to the server!", "Error");
            if (self) failEnd();
            return;
        }
    }
    std::string version;
    RemoteInfo1->GetInformationValue("apiversion", &version);
    m_apiVersion = qenodvr::setupstatus::ApiVersionNumber(version);
    if (m_apiVersion < 122) {
        HidePopup();
        // Not looked up: the form's texts may not fit a DVR this old.
        cmsmain::ShowMessage(this, "Version mismatch", "", cmsmain::Dialogs::Icon::kNone);
        if (self) Leave();
        return;
    }
    RemoteInfo1->get_DvrProduct(&m_product);
    static const char* const kSmallResolutionProducts[] = {"kp", "kp+", "kpmore", "ry9333", "zn", "mt5858"};
    for (const char* p : kSmallResolutionProducts) {
        if (m_product == p && COMBOBOX_Camres->count() > 1 && COMBOBOX_Camres->itemText(1) == "640 X 240") {
            COMBOBOX_Camres->removeItem(1);
            break;
        }
    }
    CHECKBOX_remoteevent->setVisible(true);
    m_loadState = 4;
    BUTTON_Save->setEnabled(true);
    std::string model;
    RemoteSetup1->GetCameras("model", &model);
    m_cameras = int(remotesetup4::LeadingNumber(model));
    if (m_cameras > remotesetup4::kMaxCameras) {
        qCDebug(lcRemoteSetup4) << "TDVRRemoteSetup4::RemoteSetup1LoadConfig:" << m_cameras
                                << "channels, the form holds" << remotesetup4::kMaxCameras;
        m_cameras = remotesetup4::kMaxCameras;
    }
    if (m_cameras < 0) m_cameras = 0;
    HidePopup();
    COMBOBOX_Camno->blockSignals(true);
    COMBOBOX_Camno->clear();
    if (m_product == "kp7733" || m_product == "kp-7733") {
        COMBOBOX_CamnamePos->clear();
        COMBOBOX_CamnamePos->addItems({"Top Left", "Top Right"});
    }
    std::vector<std::string> camtypes;
    for (int c = 0; c < m_cameras; ++c) {
        std::string k;
        RemoteSetup1->GetCam(c, "camtype", &k);
        camtypes.push_back(k);
    }
    remotesetup4::CameraList list;
    list.item = m_cameraItem;
    list.type = m_CameraType;
    remotesetup4::BuildCameraList(camtypes, list);
    m_cameraItem = list.item;
    m_CameraType = list.type;
    for (int number : list.listed) COMBOBOX_Camno->addItem(QString::number(number));
    COMBOBOX_Camno->setCurrentIndex(COMBOBOX_Camno->count() > 0 ? 0 : -1);
    COMBOBOX_Camno->blockSignals(false);
    m_selCamera = COMBOBOX_Camno->count() > 0 ? COMBOBOX_Camno->currentText().toInt() - 1 : -1;
    FillPage(m_pageIndex);
}

void TDVRRemoteSetup4::FillPage(int index) {
    switch (index) {
    case 0:
        if (m_selCamera == -1) ShowNoCamera();
        else ShowCamera(m_selCamera);
        break;
    case 1: ShowUser(); break;
    case 3: TabSheet5Show(); break;
    case 4: TabSheet2Show(); break;
    default: break;
    }
}

// ---- saving ----

void TDVRRemoteSetup4::BUTTON_SaveClick() {
    QPointer<TDVRRemoteSetup4> self(this);
    HidePopup();
    BUTTON_Save->setEnabled(false);
    PAGECONTROL_Main->setEnabled(false);
    PauseSnapshot();
    const Page& page = kPages[std::size_t(m_pageIndex)];
    const bool written = !page.writeBack || (this->*page.writeBack)();
    if (!self) return;
    if (m_pageIndex == 0) PAGECONTROL_Main->setEnabled(true);
    if (!written) {
        if (m_loadState == 4) BUTTON_Save->setEnabled(true);
        PAGECONTROL_Main->setEnabled(true);
        StartSnapshot();
        return;
    }
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    ShowPopup("Sending data to DVR Server ...", false);
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    if (InfoGetInfo() == RMINFO_UPDATE_PRODUCT_OK) {
        if (!self) return;
        SetupSave();
        return;
    }
    if (!self) return;
    HidePopup();
    Message("Unable to connect to the server!", "Error");
}

void TDVRRemoteSetup4::RemoteSetup1SaveConfig(long status) {
    QPointer<TDVRRemoteSetup4> self(this);
    HidePopup();
    if (status == RMSETUP_SAVE_OK) {
        ShowPopup("Reloading...", false);
        RemoteSetup1->ConnectTo(m_host, remotesetup4::LeadingNumber(m_port), m_userName, m_password);
        SetupLoad();
        if (!self) return;
        BUTTON_Save->setEnabled(true);
        PAGECONTROL_Main->setEnabled(true);
        StartSnapshot();
        return;
    }
    Message(qenodvr::setupstatus::TextId(status, Stage::kSave), "Error");
    if (!self) return;
    BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
    StartSnapshot();
    BUTTON_ExitClick();
}

// ---- leaving ----

void TDVRRemoteSetup4::Leave() { ExitClick(false); }

void TDVRRemoteSetup4::ExitClick(bool reload) {
    QPointer<TDVRRemoteSetup4> self(this);
    if (InfoStatus() != RMINFO_UPDATE_PRODUCT_OK) {
        BUTTON_ExitClick();
        return;
    }
    HidePopup();
    if (cmsmain::AskYesNo(this, siLang1("Do you want to quit?"), siLang1("Message"))) {
        if (self) BUTTON_ExitClick();
        return;
    }
    if (!self) return;
    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
    StartSnapshot();
    if (!reload) return;
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    ShowPopup("Reloading...", true);
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    RemoteSetup1->ConnectTo(m_host, remotesetup4::LeadingNumber(m_port), m_userName, m_password);
    SetupLoad();
}

void TDVRRemoteSetup4::BUTTON_ExitClick() {
    m_closing = true;
    DestroyPopup();
    StopSnapshot();
    close();
}

void TDVRRemoteSetup4::reject() {
    // Escape is "Back".
    if (m_closing) {
        QDialog::reject();
        return;
    }
    Leave();
}

void TDVRRemoteSetup4::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // The window's close button is "Back" too.
    event->ignore();
    Leave();
}

void TDVRRemoteSetup4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The opener runs the form after Connect in every case: a form that
    // closed itself while loading ends its run at once.
    if (m_closing) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void TDVRRemoteSetup4::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous() && OnHide) OnHide();
}

// ---- pages ----

bool TDVRRemoteSetup4::eventFilter(QObject* watched, QEvent* event) {
    const bool tabs = watched == PAGECONTROL_Main->tabBar() || watched == PAGECONTROL_Main;
    if (tabs && !PAGECONTROL_MainChanging()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (watched == PAGECONTROL_Main->tabBar()) return true;
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool moves = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                               key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                               key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
                               key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
            if (moves && (watched == PAGECONTROL_Main->tabBar() || key->modifiers() & Qt::ControlModifier)) return true;
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDVRRemoteSetup4::SwitchPage(int page) {
    QPointer<TDVRRemoteSetup4> self(this);
    if (page == m_pageIndex) return;
    m_pageLeft = true;
    const Page& left = kPages[std::size_t(m_pageIndex)];
    if (left.writeBack) {
        const bool written = (this->*left.writeBack)();
        if (!self) return;
        if (!written) {
            if (m_pageIndex != 1 && m_loadState == 4) BUTTON_Save->setEnabled(true);
            PAGECONTROL_Main->setEnabled(true);
            if (m_pageIndex != 1) StartSnapshot();
            return;
        }
    }
    m_pageIndex = page;
    if (page == 0) StartSnapshot();
}

void TDVRRemoteSetup4::BeginPageShow(int index) {
    PAGECONTROL_Main->setEnabled(false);
    BUTTON_Save->setEnabled(false);
    SwitchPage(index);
}

void TDVRRemoteSetup4::EndPageShow() {
    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
}

bool TDVRRemoteSetup4::WriteBackRecord() {
    PauseSnapshot();
    SaveCamera(m_pageCamera);
    return true;
}

bool TDVRRemoteSetup4::WriteBackUser() { return SaveUser() == 0; }

void TDVRRemoteSetup4::WriteUnlessUnread(const std::string& key, const QString& now,
                                         const std::function<void()>& write) {
    auto it = unread_.find(key);
    if (it != unread_.end() && it->second == now) return;
    write();
}
