/*
 * Assembles the six setup pages and ties them to one RemoteSetup object, which holds the settings
 * being edited. AddPages registers each sheet with its show, fill and write-back steps, then
 * creates the setup object, connects its events and ends the construction. The Setup overrides
 * pass the base frame's connect, load, save, read and abort requests on to that object. A page
 * shown before load state 4 is not filled. The destructor stops running work before it disconnects
 * the events.
 */
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "platform/ConnectionPoint.h"
#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "qenodvr-client/RemoteSetup4/SetupSheets.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

QWidget* Setup3FrameSheet(const char* name) {
    auto* sheet = new QWidget;
    sheet->setObjectName(name);
    return sheet;
}

}  // namespace

RemoteSetup3Frame::RemoteSetup3Frame(const qenodvr::SetupFrameProfile& profile, QWidget* owner)
    : qenodvr::RemoteSetupFrame(profile, owner) {}

// The setup object is missing if AddPages never ran, and then there is nothing to disconnect.
// Otherwise transfers are aborted first, and the cookie from AddPages ends the event connection.
RemoteSetup3Frame::~RemoteSetup3Frame() {
    deviceCall_.Abort();
    if (!RemoteSetup1) return;
    RemoteSetup1->AbortTransfers();
    platform::UnadviseSink(static_cast<IRemoteSetup*>(RemoteSetup1.get()), DIID__IRemoteSetupEvents, eventsCookie_);
}

void RemoteSetup3Frame::BuildUserSheet() {
    TabSheet3 = Setup3FrameSheet("TabSheet3");
    LABEL_PTZ = remotesetup4::PageLabel(TabSheet3, "LABEL_PTZ", "Remote Camera Control", 12, 12, 200);
    CHECKBOX_Playback = new QCheckBox("Remote Playback", TabSheet3);
    CHECKBOX_Playback->setObjectName("CHECKBOX_Playback");
    CHECKBOX_Playback->setGeometry(12, 40, 200, 20);
    CHECKBOX_remoteevent = new QCheckBox("Remote DO Control", TabSheet3);
    CHECKBOX_remoteevent->setObjectName("CHECKBOX_remoteevent");
    CHECKBOX_remoteevent->setGeometry(12, 64, 200, 20);
    CHECKBOX_remoteevent->hide();
    PANEL_expire = new QWidget(TabSheet3);
    PANEL_expire->setObjectName("PANEL_expire");
    PANEL_expire->setGeometry(12, 92, 300, 28);
}

// The order of the AddPage calls fixes the page numbers, 0 for the record page to 5 for the
// network page, and the show handlers at the end pass these same numbers. TabSheet1 must be built
// before this runs.
void RemoteSetup3Frame::AddPages() {
    if (BUTTON_CopyCam) connect(BUTTON_CopyCam, &QPushButton::clicked, this, [this] { BUTTON_CopyCamClick(); });
    BuildUserSheet();
    TabSheet6 = Setup3FrameSheet("TabSheet6");
    COMBOBOX_DIDOType = remotesetup4::PageList(TabSheet6, "COMBOBOX_DIDOType", {}, 12, 12, 200);
    TabSheet4 = Setup3FrameSheet("TabSheet4");
    BuildAlarmSheet();
    TabSheet5 = Setup3FrameSheet("TabSheet5");
    TabSheet2 = Setup3FrameSheet("TabSheet2");
    AddPage({TabSheet1, "Record Setup", [this] { TabSheet1Show(); },
             [this] { m_selCamera == -1 ? ShowNoCamera() : ShowCamera(m_selCamera); },
             [this] { return WriteBackRecord(); }});
    // SaveUser reports success as 0, the frame expects true, hence the comparison.
    AddPage({TabSheet3, "User", [this] { TabSheet3Show(); }, [this] { ShowUser(); },
             [this] { return SaveUser() == 0; }});
    // The state rows and the link grid are saved separately, and this page never refuses.
    AddPage({TabSheet6, "DIDO", [this] { TabSheet6Show(); }, [this] { TabSheet6Show(); },
             [this] {
                 SaveDIDO();
                 SaveDIDOType();
                 return true;
             }});
    AddPage({TabSheet4, "Alarm Notice", [this] { TabSheet4Show(); }, [this] { TabSheet4Show(); },
             [this] {
                 SaveAlarmSender();
                 return true;
             }});
    AddPage({TabSheet5, "System", [this] { TabSheet5Show(); }, [this] { TabSheet5Show(); },
             [this] { return SaveSystem(); }});
    AddPage({TabSheet2, "Network", [this] { TabSheet2Show(); }, [this] { TabSheet2Show(); },
             [this] { return SaveNetwork(); }});

    RemoteSetup1 = platform::MakeComObject<RemoteSetup>();
    events_ = platform::MakeComObject<Events>(this);
    DWORD cookie = 0;
    platform::AdviseSink(static_cast<IRemoteSetup*>(RemoteSetup1.get()), DIID__IRemoteSetupEvents,
                         static_cast<_IRemoteSetupEvents*>(events_.get()), &cookie);
    // Kept for the destructor, which cannot disconnect the sink without it.
    eventsCookie_ = cookie;
    FinishCreate();
}

// ---- the setup object ----

void RemoteSetup3Frame::SetupConnectTo() {
    RemoteSetup1->ConnectTo(m_host, qenodvr::setupframe::LeadingNumber(m_port), m_userName, m_password);
}

void RemoteSetup3Frame::SetupLoadNow() {
    // The local pointer holds its own reference, so the object outlives the call even if the frame
    // lets go of it meanwhile. SetupSaveNow does the same.
    platform::ComPtr<RemoteSetup> setup = RemoteSetup1;
    HeldSetupCall([&setup] { setup->Load(); });
}

void RemoteSetup3Frame::SetupSaveNow() {
    platform::ComPtr<RemoteSetup> setup = RemoteSetup1;
    HeldSetupCall([&setup] { setup->Save(); });
}

// A failed read is not reported: the caller gets an empty string unless the call put something in
// it.
std::string RemoteSetup3Frame::SetupCameras(const char* attr) {
    std::string value;
    RemoteSetup1->GetCameras(attr, &value);
    return value;
}

std::string RemoteSetup3Frame::SetupCam(int camera, const char* attr) {
    std::string value;
    RemoteSetup1->GetCam(camera, attr, &value);
    return value;
}

void RemoteSetup3Frame::SetupAbort() { RemoteSetup1->AbortTransfers(); }

void RemoteSetup3Frame::SavingControlsEnabled(bool enabled) {
    // The list does not exist until AddPages has made the DI/DO sheet.
    if (COMBOBOX_DIDOType) COMBOBOX_DIDOType->setEnabled(enabled);
}

// ---- the pages ----

void RemoteSetup3Frame::ShowPage(int index, void (RemoteSetup3Frame::*fill)()) {
    // The begin and end calls run in every load state, so they stay paired; only the fill waits
    // for state 4.
    BeginPageShow(index);
    if (m_loadState == 4) (this->*fill)();
    EndPageShow();
}

void RemoteSetup3Frame::TabSheet1Show() {
    BeginPageShow(0);
    // The camera is filled again only when the page had been left with a camera selected, and it
    // is the page's remembered camera that is shown.
    if (m_pageLeft && m_selCamera >= 0) ShowCamera(m_pageCamera);
    EndPageShow();
    // The form may be closing by now, and then neither the focus nor the panel is touched.
    if (m_closing) return;
    TabSheet1->setFocus();
    if (m_selCamera < 0 && m_loadState == 4) ShowNoCamera();
}

void RemoteSetup3Frame::ShowNoCamera() { remotesetup4::ShowNoCameraPanel(*this); }

void RemoteSetup3Frame::COMBOBOX_CamnoChange() { remotesetup4::ChooseRecordCamera(*this); }

// The fills are virtual, and a call through a member pointer still reaches the override: for page
// 2 the generation's own FillDIDO runs.
void RemoteSetup3Frame::TabSheet3Show() { ShowPage(1, &RemoteSetup3Frame::FillUser); }
void RemoteSetup3Frame::TabSheet6Show() { ShowPage(2, &RemoteSetup3Frame::FillDIDO); }
void RemoteSetup3Frame::TabSheet5Show() { ShowPage(4, &RemoteSetup3Frame::ShowSystem); }
void RemoteSetup3Frame::TabSheet2Show() { ShowPage(5, &RemoteSetup3Frame::ShowNetwork); }
