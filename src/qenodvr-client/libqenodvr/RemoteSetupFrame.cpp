/*
 * Runs the common part of a DVR's remote setup dialog: connecting, loading, switching pages,
 * saving and leaving, with the differences between forms taken from a profile and from page
 * callbacks. Connect starts a load whose result comes back through LoadEvent and, on success,
 * fills the camera list and the current page. A save writes the page back, sends the data and then
 * loads everything again. Message boxes and event processing can destroy the form in mid-method,
 * so the code guards itself with QPointer. m_loadState decides when saving is allowed again, and
 * m_closing separates a final close from a request to leave.
 */
#include "qenodvr-client/libqenodvr/RemoteSetupFrame.h"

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
#include <set>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupStatusTexts.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/remote/RemoteInfo.h"

Q_LOGGING_CATEGORY(lcRemoteSetupFrame, "velmora.remotesetup")

namespace qenodvr {

namespace {

using setupstatus::Stage;

// The frame's texts, registered once for every form class that uses it; a
// generation registers its own wording of some of them after these.
void RegisterSetupFrameTexts(const std::string& formClass) {
    static std::mutex mutex;
    static std::set<std::string> done;
    const std::lock_guard lock(mutex);
    // insert reports false in second for a class already in the set, so later forms of that class
    // skip the registration and do not overwrite wording registered after the first.
    if (!done.insert(formClass).second) return;
    platform::RegisterTexts(formClass, {
        {"IDS_558", "Remote Setup"},
        {"IDS_597", "Remote Setup"},
        {"IDS_10", "Remote PTZ Control"},
        {"IDS_385", "Enable"},
        {"IDS_386", "Disable"},
        {"Connecting to server ....", "Connecting to DVR...."},
        {"Sending data to DVR Server ...", "Sending data to DVR Server ..."},
        {"Reloading...", "Reloading..."},
        {"Message", "Message"},
        {"Warning", "Warning"},
        {"Do you want to quit?", "Do you want to quit?"},
        {"Error", "Error"},
        {"The connection with DVR is broken!", "DVR connection is cut off!"},
        {"Save To DVR", "Save To DVR"},
        {"Back", "Back"},
    });
    setupstatus::RegisterTexts(formClass);
}

// Products whose cameras record at two resolutions only.
constexpr const char* kSetupFrameTwoResolutionProducts[] = {"kp", "kp+", "kpmore", "ry9333", "zn", "mt5858"};

}  // namespace

RemoteSetupFrame::RemoteSetupFrame(const SetupFrameProfile& profile, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), siLang1(profile.formClass), profile_(profile) {
    RegisterSetupFrameTexts(profile.formClass);
    setWindowTitle(profile.captionAtConstruction ? siLang1.q(profile.captionId) : QStringLiteral("Remote Setup"));
    setFixedSize(800, 600);
    // The -1 entries mean that no camera has a place in the choice yet; BuildCameraChoice passes
    // both arrays to the list builder after a load.
    m_cameraItem.assign(std::size_t(profile.maxCameras), -1);
    m_CameraType.assign(std::size_t(profile.maxCameras), profile.resetCameraType);

    PAGECONTROL_Main = new QTabWidget(this);
    PAGECONTROL_Main->setObjectName("PAGECONTROL_Main");
    PAGECONTROL_Main->setGeometry(8, 8, 784, 540);
    // The change is vetoed before the tab bar moves: the old page's
    // write-back runs from the new page's show handler.
    PAGECONTROL_Main->tabBar()->installEventFilter(this);
    PAGECONTROL_Main->installEventFilter(this);
    // The new page's show handler runs after the tab has changed. The index is checked because the
    // signal can carry -1 or arrive while a tab has no entry in pages_ yet.
    connect(PAGECONTROL_Main, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < PageCount() && pages_[std::size_t(index)].show) pages_[std::size_t(index)].show();
    });

    BUTTON_Save = new QPushButton("Save To DVR", this);
    BUTTON_Save->setObjectName("BUTTON_Save");
    BUTTON_Save->setGeometry(600, 560, 100, 30);
    BUTTON_Save->setEnabled(false);
    connect(BUTTON_Save, &QPushButton::clicked, this, &RemoteSetupFrame::BUTTON_SaveClick);
    BUTTON_Exit = new QPushButton("Back", this);
    BUTTON_Exit->setObjectName("BUTTON_Exit");
    BUTTON_Exit->setGeometry(708, 560, 84, 30);
    connect(BUTTON_Exit, &QPushButton::clicked, this, &RemoteSetupFrame::Leave);

    RemoteInfo1 = platform::MakeComObject<RemoteInfo>();
    // The form asks for the product information only.
    RemoteInfo1->UseCommandDeadline();
}

// The running device call and the requests of RemoteInfo1 are aborted here, while the members
// still exist: the call holds a raw pointer to RemoteInfo1.
RemoteSetupFrame::~RemoteSetupFrame() {
    ActiveFormDestroy();
    deviceCall_.Abort();
    RemoteInfo1->AbortRequests();
}

void RemoteSetupFrame::AddPage(Page page) {
    // QTabWidget makes the first tab added the current one and signals it. Blocking the signal
    // keeps page handlers from running while the form is still being put together.
    PAGECONTROL_Main->blockSignals(true);
    PAGECONTROL_Main->addTab(page.sheet, siLang1.q(page.caption));
    PAGECONTROL_Main->blockSignals(false);
    // The move comes last because addTab still needs the sheet and the caption.
    pages_.push_back(std::move(page));
}

QWidget* RemoteSetupFrame::PageSheet(int index) const {
    return index >= 0 && index < PageCount() ? pages_[std::size_t(index)].sheet : nullptr;
}

void RemoteSetupFrame::FinishCreate() {
    // ActiveFormCreate.
    m_closing = false;
    // No request ever goes to this address: SetServer puts the DVR's there.
    m_serverUrl = "http://0.0.0.0:0";
    // Emptied so that the next SetServer call sets the address that Connect will insist on.
    m_expectedServerUrl.clear();
    m_pageIndex = 0;
    PAGECONTROL_Main->blockSignals(true);
    PAGECONTROL_Main->setCurrentIndex(0);
    PAGECONTROL_Main->blockSignals(false);
    // A form without a snapshot frame leaves this pointer null, which the snapshot helpers below
    // accept as well.
    if (TFRAME_DvrSnapshot1) {
        // The frame reports from its fetch's end: the box and the question
        // run after it, not inside it.
        TFRAME_DvrSnapshot1->OnError = [this](QObject*, int) {
            QTimer::singleShot(0, this, [this] { DVRSnapshot1Error(); });
        };
    }
}

void RemoteSetupFrame::ActiveFormDestroy() { DestroyPopup(); }

bool RemoteSetupFrame::InitControl(int language) {
    siLang1.SetLanguage(language);
    if (!profile_.captionAtConstruction) setWindowTitle(siLang1.q(profile_.captionId));
    // The tabs are looked up again by the caption identifiers kept in pages_, so a language chosen
    // after the pages were added still reaches them.
    for (int i = 0; i < PageCount(); ++i) PAGECONTROL_Main->setTabText(i, siLang1.q(pages_[std::size_t(i)].caption));
    BUTTON_Save->setText(siLang1.q("Save To DVR"));
    BUTTON_Exit->setText(siLang1.q("Back"));
    return true;
}

bool RemoteSetupFrame::SetServer(const std::string& host, long port, const std::string& userName,
                                 const std::string& password, long, long) {
    m_serverUrl = "http://" + host + ":" + std::to_string(port);
    m_host = host;
    m_port = std::to_string(port);
    // Only the first address after FinishCreate is remembered. A later call with another host or
    // port changes m_serverUrl alone, and Connect then finds the two different and closes the
    // form.
    if (m_expectedServerUrl.empty()) m_expectedServerUrl = m_serverUrl;
    m_userName = userName;
    m_password = password;
    return true;
}

// ---- device calls ----

QWidget* RemoteSetupFrame::HoldScope() {
    // The opener's window too: Connect runs before the form is shown, and a
    // click there must not release the form in the middle of its call.
    return parentWidget() ? parentWidget()->window() : this;
}

long RemoteSetupFrame::InfoStatus() const {
    // A starting value, so that the result is defined even if the getter writes nothing.
    long status = RMINFO_INIT;
    RemoteInfo1->get_LastUpdateStatus(&status);
    return status;
}

// Holds input for the length of the call and counts it in waiting_. Host and login are copied
// first, so the call does not depend on later changes to the members. The abort hook is set just
// around the request, which lets an abort from outside cut short the one in progress. The outcome
// is read afterwards from the object's status.
long RemoteSetupFrame::InfoConnect() {
    InputHold hold(HoldScope());
    ++waiting_;
    RemoteInfo* info = RemoteInfo1.get();
    const std::string host = m_host, user = m_userName, password = m_password;
    const long port = setupframe::LeadingNumber(m_port);
    deviceCall_.Run([&](DeviceCall::Abortable& abort) {
        abort.Set([info] { info->AbortRequests(); });
        info->ConnectTo(host, port, user, password);
        abort.Clear();
    });
    --waiting_;
    return InfoStatus();
}

long RemoteSetupFrame::InfoGetInfo() {
    InputHold hold(HoldScope());
    ++waiting_;
    RemoteInfo* info = RemoteInfo1.get();
    deviceCall_.Run([&](DeviceCall::Abortable& abort) {
        abort.Set([info] { info->AbortRequests(); });
        // Needs an earlier InfoConnect, which gives the object its address and login.
        info->GetInfo(RMINFO_GET_SYSTEM);
        abort.Clear();
    });
    --waiting_;
    return InfoStatus();
}

void RemoteSetupFrame::HeldSetupCall(const std::function<void()>& call) {
    InputHold hold(HoldScope());
    ++waiting_;
    call();
    --waiting_;
}

// Handles a load result that arrives while a held call is still on the stack. The hold is released
// and waiting_ set to 0 so that the handler can show boxes and make calls of its own. If the count
// was 1 it is 1 again afterwards, and the outer call takes it back to 0. Nothing is restored when
// the handler has destroyed the form.
void RemoteSetupFrame::LoadEvent(long status) {
    InputHold::Release release;
    QPointer<RemoteSetupFrame> self(this);
    const int waiting = std::exchange(waiting_, 0);
    RemoteSetup1LoadConfig(status);
    if (self) waiting_ = waiting;
}

// The same release and restore for a save result, whose handler may start a whole new load.
void RemoteSetupFrame::SaveEvent(long status) {
    InputHold::Release release;
    QPointer<RemoteSetupFrame> self(this);
    const int waiting = std::exchange(waiting_, 0);
    RemoteSetup1SaveConfig(status);
    if (self) waiting_ = waiting;
}

// The connection has to be set up before the load. There is no return value: the result goes to
// RemoteSetup1LoadConfig, which records a failure in m_loadFailed.
void RemoteSetupFrame::LoadNow() {
    SetupConnectTo();
    SetupLoadNow();
}

void RemoteSetupFrame::Message(const std::string& textId, const std::string& captionId) {
    cmsmain::ShowMessage(this, siLang1(textId), siLang1(captionId), cmsmain::Dialogs::Icon::kNone);
}

// ---- the connecting box and the snapshot ----

void RemoteSetupFrame::ShowPopup(const char* textId, bool clearCloseAllowed) {
    if (!m_popupWindow) {
        m_popupWindow = new TFORM_Popupwindow(this);
        m_popupWindow->setObjectName("FORM_Popupwindow");
    }
    // Set on each call, since the language may have changed after the box was created.
    m_popupWindow->SetLanguage(siLang1.language());
    m_popupWindow->LABEL_Message->setText(siLang1.q(textId));
    // Connect runs before the form is visible, when there is no geometry worth centring on; an
    // empty rectangle is passed instead.
    if (!m_closing) m_popupWindow->ShowCentred(isVisible() ? geometry() : QRect());
    if (clearCloseAllowed) m_popupWindow->CloseAllowed = false;
}

void RemoteSetupFrame::HidePopup() {
    if (m_popupWindow) m_popupWindow->hide();
}

void RemoteSetupFrame::DestroyPopup() {
    if (!m_popupWindow) return;
    // A call of ours may still be inside a handler that reaches for it.
    m_popupWindow->hide();
    m_popupWindow->deleteLater();
    // Cleared at once, so that a later ShowPopup makes a new box instead of using one already
    // waiting for deletion.
    m_popupWindow = nullptr;
}

void RemoteSetupFrame::StartSnapshot() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Start();
}
void RemoteSetupFrame::PauseSnapshot() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Pause();
}
void RemoteSetupFrame::StopSnapshot() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
}

void RemoteSetupFrame::DVRSnapshot1Error() {
    // The report is queued, so the form may have begun to close before it is handled.
    if (m_closing) return;
    QPointer<RemoteSetupFrame> self(this);
    StopSnapshot();
    Message("The connection with DVR is broken!", "Error");
    // Asks whether to quit; with true, a "no" leads to a fresh load over a new connection.
    if (self) ExitClick(true);
}

// ---- connecting and loading ----

bool RemoteSetupFrame::Connect() {
    QPointer<RemoteSetupFrame> self(this);
    // Stays 0 until a load has run through, which keeps the paths that test for 4 from enabling
    // Save too early.
    m_loadState = 0;
    ConnectStarting();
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
    // Processing events may let the owner delete the form, hence a test after each such step and
    // before the next use of a member.
    if (!self) return false;
    m_cameraItem.assign(std::size_t(profile_.maxCameras), -1);
    m_CameraType.assign(std::size_t(profile_.maxCameras), profile_.resetCameraType);
    ShowPopup("Connecting to server ....", true);
    cmsmain::ProcessPendingMessages();
    if (!self) return false;
    // Cleared right before the load, because the load's failure path is what sets it.
    m_loadFailed = false;
    LoadNow();
    if (!self) return true;
    // IMAGELIST_Icon's first picture.
    const QImage picture = controls::SkinImage("remotesetup/icon");
    if (!picture.isNull()) {
        const QIcon icon(QPixmap::fromImage(picture));
        setWindowIcon(icon);
        // Sets the icon of the whole application too, so it also shows on other windows that have
        // none of their own.
        qApp->setWindowIcon(icon);
    }
    return m_loadFailed;
}

// Takes a load result through to a usable form: product information, version check, adjustments
// for product and firmware, camera count, camera list and finally the current page. A failure
// closes the form through failEnd, except for a version that is too old, which goes through the
// question in Leave.
void RemoteSetupFrame::RemoteSetup1LoadConfig(long status) {
    QPointer<RemoteSetupFrame> self(this);
    auto failEnd = [this] {
        m_loadFailed = true;
        BUTTON_ExitClick();
    };
    if (status != RMSETUP_LOAD_OK) {
        // The error is reported only while the connecting box exists. Once BUTTON_ExitClick has
        // destroyed it, a late failure ends without another message.
        if (m_popupWindow) {
            m_popupWindow->hide();
            Message(setupstatus::TextId(status, Stage::kLoad), "Error");
            if (!self) return;
        }
        failEnd();
        return;
    }
    if (TFRAME_DvrSnapshot1) {
        TFRAME_DvrSnapshot1->SetServer(m_host, int(setupframe::LeadingNumber(m_port)), m_userName, m_password);
        TFRAME_DvrSnapshot1->Start();
    }
    // Step 0 connects and step 1 fetches the system information. A failed connection always ends
    // the load, a failed fetch only when the profile asks for that check.
    for (int step = 0; step < 2; ++step) {
        const long info = step == 0 ? InfoConnect() : InfoGetInfo();
        if (!self) return;
        if (info != RMINFO_UPDATE_PRODUCT_OK && (step == 0 || profile_.infoCheckedAfterGetInfo)) {
            HidePopup();
            Message("Unable to connect to the server!", "Error");
            if (self) failEnd();
            return;
        }
    }
    std::string version;
    RemoteInfo1->GetInformationValue("apiversion", &version);
    m_apiVersion = setupstatus::ApiVersionNumber(version);
    // Version 121 is turned away and 122 goes on.
    if (m_apiVersion < 122) {
        HidePopup();
        // Not looked up: the form's texts may not fit a DVR this old.
        cmsmain::ShowMessage(this, "Version mismatch", "", cmsmain::Dialogs::Icon::kNone);
        if (self) Leave();
        return;
    }
    RemoteInfo1->get_DvrProduct(&m_product);
    if (profile_.readsFirmware) RemoteInfo1->get_DvrVersion(&m_dvrVersion);
    for (const char* p : kSetupFrameTwoResolutionProducts) {
        // The text is compared as well as the position, so a reload that finds the entry already
        // removed does not take out the next one.
        if (m_product == p && COMBOBOX_Camres && COMBOBOX_Camres->count() > 1 &&
            COMBOBOX_Camres->itemText(1) == "640 X 240") {
            COMBOBOX_Camres->removeItem(1);
            break;
        }
    }
    ApplyFirmware();
    // 4 marks a completed load; after a refused save, a declined exit or a page change, Save is
    // enabled again only in this state.
    m_loadState = 4;
    BUTTON_Save->setEnabled(true);
    // The count is limited to what the form's arrays hold: a DVR reporting 32 on a form for 16 is
    // treated as having 16, and a negative number as 0.
    m_cameras = int(setupframe::LeadingNumber(SetupCameras("model")));
    if (m_cameras > profile_.maxCameras) {
        qCDebug(lcRemoteSetupFrame) << profile_.formClass << "RemoteSetup1LoadConfig:" << m_cameras
                                    << "channels, the form holds" << profile_.maxCameras;
        m_cameras = profile_.maxCameras;
    }
    if (m_cameras < 0) m_cameras = 0;
    Loaded();
    HidePopup();
    // The list comes before the page, so that the fill callback finds m_selCamera already set for
    // this load.
    BuildCameraChoice();
    FillPage(m_pageIndex);
}

// Shows the remote event box only for firmware above the limit; a version equal to it still hides
// the box. Profiles that do not read the firmware always show it, and a form without the box is
// left alone.
void RemoteSetupFrame::ApplyFirmware() {
    if (!CHECKBOX_remoteevent) return;
    if (!profile_.readsFirmware || setupframe::FirmwareNumber(m_dvrVersion) > setupframe::kRemoteEventFirmware) {
        CHECKBOX_remoteevent->setVisible(true);
        return;
    }
    CHECKBOX_remoteevent->setVisible(false);
    // The new position is taken from the playback box, not from the panel's own height, so a
    // reload puts the panel in the same place again.
    if (PANEL_expire && CHECKBOX_Playback) PANEL_expire->move(PANEL_expire->x(), CHECKBOX_Playback->y() + 20);
    if (LABEL_PTZ) LABEL_PTZ->setText(siLang1.q("IDS_10"));
}

void RemoteSetupFrame::BuildCameraChoice() {
    // Clearing and refilling would otherwise signal a camera change for each intermediate state.
    COMBOBOX_Camno->blockSignals(true);
    COMBOBOX_Camno->clear();
    setupframe::CameraList list{{}, m_cameraItem, m_CameraType};
    // From the profile's API version on, the DVR reports a type for each camera and the list is
    // built from those; older ones get every channel.
    if (m_apiVersion >= profile_.camtypeFromApi) {
        if (profile_.shortNamePositionsFor7733 && COMBOBOX_CamnamePos &&
            (m_product == "kp7733" || m_product == "kp-7733")) {
            COMBOBOX_CamnamePos->clear();
            COMBOBOX_CamnamePos->addItems({"Top Left", "Top Right"});
        }
        std::vector<std::string> camtypes;
        for (int c = 0; c < m_cameras; ++c) camtypes.push_back(SetupCam(c, "camtype"));
        setupframe::BuildCameraList(camtypes, list,
                                    profile_.emptyCamtypeSkipped ? setupframe::EmptyCamtype::kSkipped
                                                                 : setupframe::EmptyCamtype::kOtherKind);
    } else {
        setupframe::ListEveryChannel(m_cameras, list);
    }
    m_cameraItem = list.item;
    m_CameraType = list.type;
    for (int number : list.listed) COMBOBOX_Camno->addItem(QString::number(number));
    COMBOBOX_Camno->setCurrentIndex(COMBOBOX_Camno->count() > 0 ? 0 : -1);
    COMBOBOX_Camno->blockSignals(false);
    // Signals were blocked, so the selection is set by hand. It is taken from the entry's text,
    // not its index, because channels can be left out: an entry "3" gives camera 2 wherever it
    // stands. An empty list gives -1.
    m_selCamera = COMBOBOX_Camno->count() > 0 ? COMBOBOX_Camno->currentText().toInt() - 1 : -1;
}

void RemoteSetupFrame::FillPage(int index) {
    if (index >= 0 && index < PageCount() && pages_[std::size_t(index)].fill) pages_[std::size_t(index)].fill();
}

// ---- saving ----

void RemoteSetupFrame::BUTTON_SaveClick() {
    QPointer<RemoteSetupFrame> self(this);
    HidePopup();
    BUTTON_Save->setEnabled(false);
    PAGECONTROL_Main->setEnabled(false);
    SavingControlsEnabled(false);
    PauseSnapshot();
    const Page& page = pages_[std::size_t(m_pageIndex)];
    const bool written = !page.writeBack || page.writeBack();
    if (!self) return;
    if (m_pageIndex == 0) PAGECONTROL_Main->setEnabled(true);
    // The page refused its values: nothing is sent, and the controls and snapshot return to their
    // former state.
    if (!written) {
        if (m_loadState == 4) BUTTON_Save->setEnabled(true);
        PAGECONTROL_Main->setEnabled(true);
        SavingControlsEnabled(true);
        StartSnapshot();
        return;
    }
    // Lets the disabled controls repaint before the box appears; the second round below lets the
    // box itself paint before the DVR is called.
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    ShowPopup("Sending data to DVR Server ...", false);
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    // The information is fetched again only if the profile wants the connection tested before a
    // save; otherwise the short circuit skips that call.
    if (!profile_.infoCheckedBeforeSave || InfoGetInfo() == RMINFO_UPDATE_PRODUCT_OK) {
        if (!self) return;
        SetupSaveNow();
        return;
    }
    if (!self) return;
    if (profile_.popupHiddenOnSaveRefusal) HidePopup();
    Message("Unable to connect to the server!", "Error");
}

// Success reloads everything, so the form shows what the DVR now holds. Any other status is
// reported and then closes the form.
void RemoteSetupFrame::RemoteSetup1SaveConfig(long status) {
    QPointer<RemoteSetupFrame> self(this);
    HidePopup();
    if (status == RMSETUP_SAVE_OK) {
        ShowPopup("Reloading...", false);
        LoadNow();
        if (!self) return;
        BUTTON_Save->setEnabled(true);
        PAGECONTROL_Main->setEnabled(true);
        SavingControlsEnabled(true);
        StartSnapshot();
        return;
    }
    Message(setupstatus::TextId(status, Stage::kSave), "Error");
    if (!self) return;
    BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
    SavingControlsEnabled(true);
    StartSnapshot();
    BUTTON_ExitClick();
}

// ---- leaving ----

void RemoteSetupFrame::Leave() { ExitClick(false); }

// Asks whether to quit, and closes on "yes". On "no" the controls and the snapshot come back, and
// reload decides whether the settings are fetched anew, as after a broken connection.
void RemoteSetupFrame::ExitClick(bool reload) {
    QPointer<RemoteSetupFrame> self(this);
    // Such a profile closes without asking when no product information has been obtained, since
    // nothing was loaded that could be lost.
    if (profile_.asksOnlyAfterInfo && InfoStatus() != RMINFO_UPDATE_PRODUCT_OK) {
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
    SavingControlsEnabled(true);
    StartSnapshot();
    if (!reload) return;
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    ShowPopup("Reloading...", true);
    cmsmain::ProcessPendingMessages();
    if (!self) return;
    LoadNow();
}

void RemoteSetupFrame::BUTTON_ExitClick() {
    // Must be set before the close: until then closeEvent and reject turn the request back into
    // the question.
    m_closing = true;
    DestroyPopup();
    StopSnapshot();
    RMClose();
}

bool RemoteSetupFrame::RMClose() {
    m_closing = true;
    close();
    return true;
}

void RemoteSetupFrame::reject() {
    // Escape is "Back".
    if (m_closing) {
        QDialog::reject();
        return;
    }
    Leave();
}

void RemoteSetupFrame::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // The window's close button is "Back" too.
    event->ignore();
    Leave();
}

void RemoteSetupFrame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The opener runs the form after Connect in every case: a form that
    // closed itself while loading ends its run at once.
    if (m_closing) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void RemoteSetupFrame::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising, and is not reported;
    // only a hide by the program reaches OnHide.
    if (!event->spontaneous() && OnHide) OnHide();
}

// ---- pages ----

bool RemoteSetupFrame::eventFilter(QObject* watched, QEvent* event) {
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

// Writes back the page being left before m_pageIndex moves to the new one. If the write-back is
// refused the index stays, so a later save or switch still deals with the old page.
void RemoteSetupFrame::SwitchPage(int page) {
    QPointer<RemoteSetupFrame> self(this);
    if (page == m_pageIndex) return;
    m_pageLeft = true;
    const Page& left = pages_[std::size_t(m_pageIndex)];
    if (left.writeBack) {
        const bool written = left.writeBack();
        if (!self) return;
        if (!written) {
            // Page 1 is treated differently when refused: Save is not enabled here and the
            // snapshot is not restarted, and some profiles return without touching any control.
            const bool users = m_pageIndex == 1;
            if (users && profile_.refusedUsersPageReturnsAtOnce) return;
            if (!users && m_loadState == 4) BUTTON_Save->setEnabled(true);
            PAGECONTROL_Main->setEnabled(true);
            if (!users) StartSnapshot();
            return;
        }
    }
    m_pageIndex = page;
    // Only arriving on page 0 restarts the snapshot.
    if (page == 0) StartSnapshot();
}

// First half of a page's show handler, with EndPageShow as the second: tabs and Save stay locked
// while the old page is written back and the new one is prepared. The write-back can destroy the
// form, so a caller must check that it still exists before going on.
void RemoteSetupFrame::BeginPageShow(int index) {
    PAGECONTROL_Main->setEnabled(false);
    BUTTON_Save->setEnabled(false);
    SwitchPage(index);
}

void RemoteSetupFrame::EndPageShow() {
    // Without a completed load there is nothing to save, so only the tabs are unlocked.
    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
}

// A write-back that never refuses, so it cannot keep the operator on the page. It stores the
// camera in m_pageCamera, not the one in m_selCamera, and leaves restarting the snapshot to its
// callers.
bool RemoteSetupFrame::WriteBackRecord() {
    PauseSnapshot();
    SaveCamera(m_pageCamera);
    return true;
}

}  // namespace qenodvr
