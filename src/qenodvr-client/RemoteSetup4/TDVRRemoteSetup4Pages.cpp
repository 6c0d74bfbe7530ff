// The system and network pages of the generation-4 setup form, with their
// sheets (the record, users and alarm pages have files of their own).
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabWidget>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/SetupPages.h"
#include "qenodvr-client/RemoteSetup4/SetupSheets.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"

// Builds, fills and writes back the form's system and network sheets. Each show method locks the
// page, fills the controls through a SetupPageDataOver view of the setup object and notes in kept_
// what it showed; the matching save method then works from the controls and those notes, so a save
// belongs after a show of the same sheet. Much of what appears is display only: addresses,
// security flags and the system ID are labels with no write. Controls that depend on the DVR's
// generation are chosen by m_apiVersion.
Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace filters = qenodvr::setupfilters;

}  // namespace

// ---- the sheets ----

void TDVRRemoteSetup4::BuildSystemSheet() {
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName("TabSheet5");
    TabSheet5->setFocusPolicy(Qt::StrongFocus);

    remotesetup4::BuildDateTimeGroup(TabSheet5,
                                     {GroupBox1, LABEL_Date, LABEL_Time, LABEL_TZ, LABEL_DS, CHECKBOX_Daylight});
    // The handler refers to the member spin box, so it works with whatever control this call
    // stores there.
    remotesetup4::BuildRecycleGroup(TabSheet5, GROUPBOX_DiskRecycle, CSPINEDIT_Recycle,
                                    [this] { CSPINEDIT_RecycleChange(); });
    remotesetup4::BuildSecurityGroup(TabSheet5, GROUPBOX_Security, QRect(390, 12, 370, 150),
                                     {{"Hide Color Adjust", "LABEL_ColorAdjustValue", LABEL_ColorAdjustValue},
                                      {"RemoteReboot", "LABEL_RemoteRebootValue", LABEL_RemoteRebootValue},
                                      {"Monitor Password", "LABEL_MonitorPasswdValue", LABEL_MonitorPasswdValue},
                                      {"Playback Password", "LABEL_PlaybackPasswdValue", LABEL_PlaybackPasswdValue}});
    remotesetup4::BuildWatchdogGroup(TabSheet5, GroupBox7, COMBOBOX_Watchdog, QRect(390, 172, 370, 64));

    // The zeros are a placeholder. TabSheet5Show puts the real ID over them from version 700 on
    // and hides the whole group below that.
    GROUPBOX_SystemID = remotesetup4::PageGroup(TabSheet5, "GROUPBOX_SystemID", "System ID", QRect(12, 246, 360, 64));
    LABEL_SystemID = remotesetup4::PageLabel(GROUPBOX_SystemID, "LABEL_SystemID", "00000000", 12, 28, 300);
}

void TDVRRemoteSetup4::BuildNetworkSheet() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    TabSheet2->setFocusPolicy(Qt::StrongFocus);

    remotesetup4::BuildAddressGroup(TabSheet2, {GroupBox3, LABEL_IP, LABEL_NetMask, LABEL_Gateway, LABEL_DNS});
    remotesetup4::BuildRemoteControlGroup(TabSheet2, GroupBox8, COMBOBOX_RemoteMonitor, CSPINEDIT_NetworkPort, 100,
                                          [this] { CSPINEDIT_NetworkPortChange(); });
    // The DVR's total monitor rate is kept but not offered.
    LABEL_MonitorFrameRate = remotesetup4::PageLabel(GroupBox8, "LABEL_MonitorFrameRate", "Frame Rate", 260, 28, 80);
    LABEL_MonitorFrameRate->hide();
    // Hidden, but still in use: TabSheet2Show fills it and selects the DVR's rate, and SaveNetwork
    // reads its current text. Removing the control would break both.
    COMBOBOX_MonitorFrameRate = remotesetup4::PageList(GroupBox8, "COMBOBOX_MonitorFrameRate", {}, 260, 60, 80);
    COMBOBOX_MonitorFrameRate->hide();
    remotesetup4::BuildServiceGroups(TabSheet2, {GroupBox2, LABEL_DDNS, GROUPBOX_PPPoE, LABEL_PPPoE}, 268);

    LABEL_DvrBackup = remotesetup4::BuildShareGroup(
        TabSheet2,
        {GroupBox6, COMBOBOX_SambaEnabled, PANEL_NetworkShare, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword}, 480,
        [this] { COMBOBOX_SambaEnabledChange(); });
    // OnCheckTypeA: the name rule, then the record page's preview follows.
    for (QLineEdit* e : {EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword}) filters::BindFilter(e, filters::Rule::kName);
    // Created as a child of the share panel, so it is shown, hidden and placed together with it.
    // This has to follow BuildShareGroup, which supplies the panel.
    FRAME_SambaSelectCam = new TFRAME_SelectDevice(PANEL_NetworkShare);
    FRAME_SambaSelectCam->setObjectName("FRAME_SambaSelectCam");
    FRAME_SambaSelectCam->setGeometry(110, 124, 250, 288);
}

// ---- page 3: system ----

void TDVRRemoteSetup4::TabSheet5Show() {
    // The pages and the save button stay locked while the controls are half filled. The pages are
    // unlocked at the end in any case, the button only in load state 4.
    PAGECONTROL_Main->setEnabled(false);
    BUTTON_Save->setEnabled(false);
    SwitchPage(3);
    remotesetup4::SetupPageDataOver<RemoteSetup4> data(*RemoteSetup1);
    // IDS_385 is the text for a flag that is on, IDS_386 for one that is off. The network page
    // uses the same pair for its remote monitor list.
    const QString enable = siLang1.q("IDS_385"), disable = siLang1.q("IDS_386");

    remotesetup4::FillDateTime(data, LABEL_Date, LABEL_Time);
    const DvrSecurity security = data.Security();
    LABEL_ColorAdjustValue->setText(remotesetup4::SecurityText(security.HideColorAdjust, enable, disable));
    LABEL_RemoteRebootValue->setText(remotesetup4::SecurityText(security.RemoteReboot, enable, disable));
    LABEL_MonitorPasswdValue->setText(remotesetup4::SecurityText(security.MonitorPasswd, enable, disable));
    LABEL_PlaybackPasswdValue->setText(remotesetup4::SecurityText(security.PlaybackPasswd, enable, disable));
    remotesetup4::FillWatchdog(data, COMBOBOX_Watchdog, kept_);

    // Below version 700 the ID is neither asked for nor shown.
    GROUPBOX_SystemID->setVisible(m_apiVersion >= 700);
    if (m_apiVersion >= 700) {
        std::string id;
        RemoteSetup1->GetSystemID(&id);
        LABEL_SystemID->setText(QString::fromStdString(id));
    }
    remotesetup4::FillTimeZone(data, LABEL_TZ, CHECKBOX_Daylight, LABEL_DS);
    // In any load state other than 4 the button stays disabled from the lock above, so nothing can
    // be saved from a page whose settings are not loaded.
    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    remotesetup4::FillRecycle(data, CSPINEDIT_Recycle, kept_);

    PAGECONTROL_Main->setEnabled(true);
    // Focus goes to the sheet itself, which accepts it because of the strong focus policy set when
    // it was built. A form that is closing or hidden is left alone.
    if (!m_closing && isVisible()) TabSheet5->setFocus();
}

// Only the watchdog and the recycle value are written, each with the notes taken when the page was
// shown. Neither step can refuse, so the result is true in every case, unlike SaveNetwork, which
// may stop on the port.
bool TDVRRemoteSetup4::SaveSystem() {
    remotesetup4::SetupPageDataOver<RemoteSetup4> data(*RemoteSetup1);
    remotesetup4::SaveWatchdog(data, COMBOBOX_Watchdog, kept_);
    remotesetup4::SaveRecycle(data, CSPINEDIT_Recycle, kept_);
    return true;
}

void TDVRRemoteSetup4::CSPINEDIT_RecycleChange() { remotesetup4::RecycleTyped(CSPINEDIT_Recycle, true); }

// ---- page 4: network ----

void TDVRRemoteSetup4::TabSheet2Show() {
    PAGECONTROL_Main->setEnabled(false);
    BUTTON_Save->setEnabled(false);
    SwitchPage(4);
    RemoteSetup4& setup = *RemoteSetup1;
    remotesetup4::SetupPageDataOver<RemoteSetup4> data(setup);

    // From version 700 the two entries are set anew at each show, off at position 0 and on at
    // position 1. Clearing first avoids doubled entries on the second visit, and the list must be
    // complete before FillRemoteMonitor selects in it.
    if (m_apiVersion >= 700) {
        COMBOBOX_RemoteMonitor->clear();
        COMBOBOX_RemoteMonitor->addItems({siLang1.q("IDS_386"), siLang1.q("IDS_385")});
    }
    remotesetup4::FillRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    remotesetup4::FillAddresses(data, LABEL_IP, LABEL_NetMask, LABEL_Gateway, LABEL_DNS);
    remotesetup4::FillDdns(data, LABEL_DDNS);
    // Version 131 is the first with a PPPoE group: at 130 it is hidden and its label is not
    // filled.
    GROUPBOX_PPPoE->setVisible(m_apiVersion >= 131);
    if (m_apiVersion >= 131) remotesetup4::FillPppoe(data, LABEL_PPPoE);
    remotesetup4::FillPort(data, CSPINEDIT_NetworkPort, kept_);

    const std::string exports = data.NetworkService("samba", "exports");
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> cameras;
    for (int c = 0; c < std::min(m_cameras, remotesetup4::kMaxCameras); ++c) {
        TFRAME_SelectDevice::DEVICE_STATUS entry;
        std::string name;
        setup.GetCam(c, "name", &name);
        entry.Caption = name;
        entry.Tag = c;
        // A slot without a camera stays in the list, hidden and unticked, so that positions keep
        // matching camera numbers. With three slots and the middle one empty, the flags remembered
        // below still have three entries, and the last one still stands for camera 2.
        if (m_CameraType[std::size_t(c)] == remotesetup4::kNoCamera) {
            entry.Visible = false;
            entry.Enabled = false;
            entry.Checked = false;
        } else {
            entry.Checked = remotesetup4::Exported(exports, c);
        }
        cameras.push_back(entry);
    }
    FRAME_SambaSelectCam->SetLanguage(siLang1.language());
    // An empty vector has no array to hand over, and the cameras of an earlier show must not stay
    // in the list.
    if (cameras.empty()) FRAME_SambaSelectCam->ClearDeviceList();
    else FRAME_SambaSelectCam->SetDeviceList(cameras.data(), int(cameras.size()));
    // The flags go back when the operator ticked or cleared a camera: the
    // DVR's own text (which may say more than the boxes) stays otherwise.
    std::vector<bool> shown;
    for (const auto& entry : cameras) shown.push_back(entry.Checked);
    // SaveNetwork builds its flags with the same ExportFlags call, one per listed entry in the
    // same order. The two can be compared only as long as both sides are built alike.
    remotesetup4::RememberExports(kept_, remotesetup4::ExportFlags(shown));
    remotesetup4::FillShare(data, Share(), kept_);

    COMBOBOX_MonitorFrameRate->clear();
    // The offered rates come from the DVR and are listed again at each show, before the current
    // rate is looked up among them.
    for (const std::string& rate : remotesetup4::SplitRates(data.NetworkService("qaxil", "monitor_total_output_fps_list"))) {
        COMBOBOX_MonitorFrameRate->addItem(QString::fromStdString(rate));
    }
    bool read = false;
    const std::string rate = data.NetworkService("qaxil", "monitor_total_output_fps", &read);
    // The lookup gives -1 for a rate that is not listed. With 30 and 60 on offer and 45 in use
    // nothing is selected, and the note below is taken with false, just as when the rate could not
    // be read.
    COMBOBOX_MonitorFrameRate->setCurrentIndex(COMBOBOX_MonitorFrameRate->findText(QString::fromStdString(rate)));
    // A rate missing from the DVR's own list is not the operator's to lose.
    kept_.Remember("rate", read && COMBOBOX_MonitorFrameRate->currentIndex() >= 0, COMBOBOX_MonitorFrameRate->currentText());

    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
    if (!m_closing && isVisible()) TabSheet2->setFocus();
}

bool TDVRRemoteSetup4::SaveNetwork() {
    // Checked before anything is written, so a refused port leaves the setup object as it was and
    // the caller learns it from the false result.
    if (!remotesetup4::CheckPort(this, siLang1, CSPINEDIT_NetworkPort)) return false;
    remotesetup4::SetupPageDataOver<RemoteSetup4> data(*RemoteSetup1);
    remotesetup4::SaveRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    // When SavePort reports true, the address expected for the server is put together again from
    // the host and the port now in the spin box. Otherwise the earlier address stays.
    if (remotesetup4::SavePort(data, CSPINEDIT_NetworkPort, kept_))
        m_expectedServerUrl = "http://" + m_host + ":" + CSPINEDIT_NetworkPort->text().toStdString();
    kept_.WriteUnlessKept("rate", COMBOBOX_MonitorFrameRate->currentText(), [&] {
        data.SetNetworkService("qaxil", "monitor_total_output_fps", COMBOBOX_MonitorFrameRate->currentText().toStdString());
    });

    // GetDeviceList is given no size, so the array has room for the frame's maximum number of
    // items. Only the first count entries are read afterwards.
    std::array<TFRAME_SelectDevice::DEVICE_STATUS, TFRAME_SelectDevice::kMaxItems> entries{};
    int count = 0;
    FRAME_SambaSelectCam->GetDeviceList(entries.data(), &count);
    std::vector<bool> ticked;
    for (int i = 0; i < count; ++i) ticked.push_back(entries[std::size_t(i)].Checked);
    remotesetup4::SaveShare(data, Share(), remotesetup4::ExportFlags(ticked), kept_);
    return true;
}

void TDVRRemoteSetup4::CSPINEDIT_NetworkPortChange() { remotesetup4::PortTyped(CSPINEDIT_NetworkPort, true); }

// An unexpected list position is only logged; no further action follows here.
void TDVRRemoteSetup4::COMBOBOX_SambaEnabledChange() {
    if (!remotesetup4::ShareSwitched(Share()))
        qCDebug(lcRemoteSetup4) << "COMBOBOX_SambaEnabledChange(): enum COMBO_INDEX type out of range";
}

// Gathers the five share controls in one place, so that filling, saving and switching the share
// work on the same set.
remotesetup4::ShareControls TDVRRemoteSetup4::Share() const {
    return {COMBOBOX_SambaEnabled, PANEL_NetworkShare, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword};
}

// The number of cameras the pages may list, never above kMaxCameras. The record page's save and
// the copy dialog rely on it as their upper bound; a count of zero or less makes their loops do
// nothing.
int TDVRRemoteSetup4::ListedCameraCount() const { return std::min(m_cameras, remotesetup4::kMaxCameras); }
