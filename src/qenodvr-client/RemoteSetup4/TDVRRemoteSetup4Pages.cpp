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
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace filters = qenodvr::setupfilters;

QLabel* PageLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 160) {
    auto* label = new QLabel(text, parent);
    // What the DVR sends is shown as it is, never as markup.
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QGroupBox* PageGroup(QWidget* parent, const char* name, const char* caption, QRect at) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(at);
    return group;
}

QComboBox* PageList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 120) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

}  // namespace

// ---- the sheets ----

void TDVRRemoteSetup4::BuildSystemSheet() {
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName("TabSheet5");
    TabSheet5->setFocusPolicy(Qt::StrongFocus);

    GroupBox1 = PageGroup(TabSheet5, "GroupBox1", "DVR Date Time", QRect(12, 12, 360, 150));
    GroupBox1->setEnabled(false);
    PageLabel(GroupBox1, nullptr, "DVR Server Date ", 12, 26, 120);
    LABEL_Date = PageLabel(GroupBox1, "LABEL_Date", "", 140, 26, 200);
    PageLabel(GroupBox1, nullptr, "Time", 12, 52, 120);
    LABEL_Time = PageLabel(GroupBox1, "LABEL_Time", "", 140, 52, 200);
    PageLabel(GroupBox1, nullptr, "Timezone", 12, 78, 120);
    LABEL_TZ = PageLabel(GroupBox1, "LABEL_TZ", "", 140, 78, 200);
    LABEL_DS = PageLabel(GroupBox1, "LABEL_DS", "Daylight Saving", 12, 104, 200);
    LABEL_DS->hide();
    CHECKBOX_Daylight = new QCheckBox("Daylight Saving", GroupBox1);
    CHECKBOX_Daylight->setObjectName("CHECKBOX_Daylight");
    CHECKBOX_Daylight->setGeometry(140, 104, 200, 20);
    CHECKBOX_Daylight->setEnabled(false);
    CHECKBOX_Daylight->hide();

    GROUPBOX_DiskRecycle = PageGroup(TabSheet5, "GROUPBOX_DiskRecycle", "Disk Recycle", QRect(12, 172, 360, 64));
    PageLabel(GROUPBOX_DiskRecycle, nullptr, "Video recycled duration", 12, 28, 160);
    CSPINEDIT_Recycle = new TCSpinEdit(GROUPBOX_DiskRecycle);
    CSPINEDIT_Recycle->setObjectName("CSPINEDIT_Recycle");
    CSPINEDIT_Recycle->MinValue = 0;
    CSPINEDIT_Recycle->MaxValue = remotesetup4::kRecycleMax;
    CSPINEDIT_Recycle->setText("10");
    CSPINEDIT_Recycle->setGeometry(180, 26, 90, 24);
    PageLabel(GROUPBOX_DiskRecycle, nullptr, "days", 278, 28, 60);
    connect(CSPINEDIT_Recycle, &QLineEdit::textEdited, this, [this] { CSPINEDIT_RecycleChange(); });

    GROUPBOX_Security = PageGroup(TabSheet5, "GROUPBOX_Security", "Security", QRect(390, 12, 370, 150));
    const char* const securityRows[][2] = {{"Hide Color Adjust", "LABEL_ColorAdjustValue"},
                                           {"RemoteReboot", "LABEL_RemoteRebootValue"},
                                           {"Monitor Password", "LABEL_MonitorPasswdValue"},
                                           {"Playback Password", "LABEL_PlaybackPasswdValue"}};
    QLabel** securityLabels[] = {&LABEL_ColorAdjustValue, &LABEL_RemoteRebootValue, &LABEL_MonitorPasswdValue,
                                 &LABEL_PlaybackPasswdValue};
    for (int i = 0; i < 4; ++i) {
        PageLabel(GROUPBOX_Security, nullptr, securityRows[i][0], 12, 26 + 26 * i, 160);
        *securityLabels[i] = PageLabel(GROUPBOX_Security, securityRows[i][1], "", 190, 26 + 26 * i, 150);
    }

    GroupBox7 = PageGroup(TabSheet5, "GroupBox7", "Watchdog", QRect(390, 172, 370, 64));
    PageLabel(GroupBox7, nullptr, "Watchdog", 12, 28, 120);
    COMBOBOX_Watchdog = PageList(GroupBox7, "COMBOBOX_Watchdog",
                                 {"Disable", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"}, 190, 26);

    GROUPBOX_SystemID = PageGroup(TabSheet5, "GROUPBOX_SystemID", "System ID", QRect(12, 246, 360, 64));
    LABEL_SystemID = PageLabel(GROUPBOX_SystemID, "LABEL_SystemID", "00000000", 12, 28, 300);
}

void TDVRRemoteSetup4::BuildNetworkSheet() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    TabSheet2->setFocusPolicy(Qt::StrongFocus);

    GroupBox3 = PageGroup(TabSheet2, "GroupBox3", "Network", QRect(12, 12, 360, 136));
    GroupBox3->setEnabled(false);
    const char* const rows[][2] = {{"IP", "LABEL_IP"}, {"Netmask", "LABEL_NetMask"}, {"Gateway", "LABEL_Gateway"},
                                   {"DNS", "LABEL_DNS"}};
    QLabel** labels[] = {&LABEL_IP, &LABEL_NetMask, &LABEL_Gateway, &LABEL_DNS};
    for (int i = 0; i < 4; ++i) {
        PageLabel(GroupBox3, nullptr, rows[i][0], 12, 26 + 26 * i, 100);
        *labels[i] = PageLabel(GroupBox3, rows[i][1], "", 120, 26 + 26 * i, 220);
    }

    GroupBox8 = PageGroup(TabSheet2, "GroupBox8", "Remote Control", QRect(12, 158, 360, 100));
    PageLabel(GroupBox8, nullptr, "Remote Monitor ", 12, 28, 120);
    COMBOBOX_RemoteMonitor = PageList(GroupBox8, "COMBOBOX_RemoteMonitor", {"Disable", "JPEG", "MPEG-4"}, 150, 26);
    PageLabel(GroupBox8, nullptr, "Network Port", 12, 62, 120);
    CSPINEDIT_NetworkPort = new TCSpinEdit(GroupBox8);
    CSPINEDIT_NetworkPort->setObjectName("CSPINEDIT_NetworkPort");
    CSPINEDIT_NetworkPort->MinValue = remotesetup4::kPortMin;
    CSPINEDIT_NetworkPort->MaxValue = remotesetup4::kPortMax;
    CSPINEDIT_NetworkPort->setText("80");
    CSPINEDIT_NetworkPort->setGeometry(150, 60, 100, 24);
    connect(CSPINEDIT_NetworkPort, &QLineEdit::textEdited, this, [this] { CSPINEDIT_NetworkPortChange(); });
    // The DVR's total monitor rate is kept but not offered.
    LABEL_MonitorFrameRate = PageLabel(GroupBox8, "LABEL_MonitorFrameRate", "Frame Rate", 260, 28, 80);
    LABEL_MonitorFrameRate->hide();
    COMBOBOX_MonitorFrameRate = PageList(GroupBox8, "COMBOBOX_MonitorFrameRate", {}, 260, 60, 80);
    COMBOBOX_MonitorFrameRate->hide();

    GroupBox2 = PageGroup(TabSheet2, "GroupBox2", "DDNS", QRect(12, 268, 360, 60));
    PageLabel(GroupBox2, nullptr, "Domain Name", 12, 26, 100);
    LABEL_DDNS = PageLabel(GroupBox2, "LABEL_DDNS", "", 120, 26, 230);
    GROUPBOX_PPPoE = PageGroup(TabSheet2, "GROUPBOX_PPPoE", "PPPoE", QRect(12, 338, 360, 60));
    LABEL_PPPoE = PageLabel(GROUPBOX_PPPoE, "LABEL_PPPoE", "", 12, 26, 330);

    GroupBox6 = PageGroup(TabSheet2, "GroupBox6", "Network Share", QRect(390, 12, 370, 480));
    PageLabel(GroupBox6, nullptr, "Network Share Status", 12, 28, 150);
    COMBOBOX_SambaEnabled = PageList(GroupBox6, "COMBOBOX_SambaEnabled", {"Disable", "Enable"}, 170, 26);
    connect(COMBOBOX_SambaEnabled, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_SambaEnabledChange(); });
    PANEL_NetworkShare = new QWidget(GroupBox6);
    PANEL_NetworkShare->setObjectName("PANEL_NetworkShare");
    PANEL_NetworkShare->setGeometry(4, 60, 362, 416);
    PANEL_NetworkShare->hide();
    auto edit = [this](const char* name, int y, int length) {
        auto* e = new QLineEdit(PANEL_NetworkShare);
        e->setObjectName(name);
        e->setGeometry(120, y, 220, 24);
        e->setMaxLength(length);
        return e;
    };
    PageLabel(PANEL_NetworkShare, nullptr, "PC Name", 8, 6, 100);
    EDIT_PCName = edit("EDIT_PCName", 4, 63);
    PageLabel(PANEL_NetworkShare, nullptr, "Workgroup", 8, 36, 100);
    EDIT_WorkGroup = edit("EDIT_WorkGroup", 34, 15);
    PageLabel(PANEL_NetworkShare, nullptr, "User Name", 8, 66, 100);
    LABEL_DvrBackup = PageLabel(PANEL_NetworkShare, "LABEL_DvrBackup", "dvrbackup", 120, 66, 200);
    PageLabel(PANEL_NetworkShare, nullptr, "Password", 8, 96, 100);
    EDIT_NetPassword = edit("EDIT_NetPassword", 94, 63);
    EDIT_NetPassword->setEchoMode(QLineEdit::Password);
    // OnCheckTypeA: the name rule, then the record page's preview follows.
    for (QLineEdit* e : {EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword}) filters::BindFilter(e, filters::Rule::kName);
    PageLabel(PANEL_NetworkShare, nullptr, "Camera", 8, 128, 100);
    FRAME_SambaSelectCam = new TFRAME_SelectDevice(PANEL_NetworkShare);
    FRAME_SambaSelectCam->setObjectName("FRAME_SambaSelectCam");
    FRAME_SambaSelectCam->setGeometry(110, 124, 250, 288);
}

// ---- page 3: system ----

void TDVRRemoteSetup4::TabSheet5Show() {
    PAGECONTROL_Main->setEnabled(false);
    BUTTON_Save->setEnabled(false);
    SwitchPage(3);
    remotesetup4::SetupPageDataOver<RemoteSetup4> data(*RemoteSetup1);
    const QString enable = siLang1.q("IDS_385"), disable = siLang1.q("IDS_386");

    remotesetup4::FillDateTime(data, LABEL_Date, LABEL_Time);
    const DvrSecurity security = data.Security();
    LABEL_ColorAdjustValue->setText(remotesetup4::SecurityText(security.HideColorAdjust, enable, disable));
    LABEL_RemoteRebootValue->setText(remotesetup4::SecurityText(security.RemoteReboot, enable, disable));
    LABEL_MonitorPasswdValue->setText(remotesetup4::SecurityText(security.MonitorPasswd, enable, disable));
    LABEL_PlaybackPasswdValue->setText(remotesetup4::SecurityText(security.PlaybackPasswd, enable, disable));
    remotesetup4::FillWatchdog(data, COMBOBOX_Watchdog, kept_);

    GROUPBOX_SystemID->setVisible(m_apiVersion >= 700);
    if (m_apiVersion >= 700) {
        std::string id;
        RemoteSetup1->GetSystemID(&id);
        LABEL_SystemID->setText(QString::fromStdString(id));
    }
    remotesetup4::FillTimeZone(data, LABEL_TZ, CHECKBOX_Daylight, LABEL_DS);
    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    remotesetup4::FillRecycle(data, CSPINEDIT_Recycle, kept_);

    PAGECONTROL_Main->setEnabled(true);
    if (!m_closing && isVisible()) TabSheet5->setFocus();
}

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

    if (m_apiVersion >= 700) {
        COMBOBOX_RemoteMonitor->clear();
        COMBOBOX_RemoteMonitor->addItems({siLang1.q("IDS_386"), siLang1.q("IDS_385")});
    }
    remotesetup4::FillRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    remotesetup4::FillAddresses(data, LABEL_IP, LABEL_NetMask, LABEL_Gateway, LABEL_DNS);
    remotesetup4::FillDdns(data, LABEL_DDNS);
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
    if (cameras.empty()) FRAME_SambaSelectCam->ClearDeviceList();
    else FRAME_SambaSelectCam->SetDeviceList(cameras.data(), int(cameras.size()));
    // The flags go back when the operator ticked or cleared a camera: the
    // DVR's own text (which may say more than the boxes) stays otherwise.
    std::vector<bool> shown;
    for (const auto& entry : cameras) shown.push_back(entry.Checked);
    kept_.Remember("exports", false, QString::fromStdString(remotesetup4::ExportFlags(shown)));

    remotesetup4::FillShareSwitch(data, COMBOBOX_SambaEnabled, PANEL_NetworkShare, kept_);
    remotesetup4::FillShareTexts(data, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword, kept_);

    COMBOBOX_MonitorFrameRate->clear();
    for (const std::string& rate : remotesetup4::SplitRates(data.NetworkService("qaxil", "monitor_total_output_fps_list"))) {
        COMBOBOX_MonitorFrameRate->addItem(QString::fromStdString(rate));
    }
    bool read = false;
    const std::string rate = data.NetworkService("qaxil", "monitor_total_output_fps", &read);
    COMBOBOX_MonitorFrameRate->setCurrentIndex(COMBOBOX_MonitorFrameRate->findText(QString::fromStdString(rate)));
    // A rate missing from the DVR's own list is not the operator's to lose.
    kept_.Remember("rate", read && COMBOBOX_MonitorFrameRate->currentIndex() >= 0, COMBOBOX_MonitorFrameRate->currentText());

    if (m_loadState == 4) BUTTON_Save->setEnabled(true);
    PAGECONTROL_Main->setEnabled(true);
    if (!m_closing && isVisible()) TabSheet2->setFocus();
}

bool TDVRRemoteSetup4::SaveNetwork() {
    if (!remotesetup4::CheckPort(this, siLang1, CSPINEDIT_NetworkPort)) return false;
    remotesetup4::SetupPageDataOver<RemoteSetup4> data(*RemoteSetup1);
    remotesetup4::SaveRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    if (remotesetup4::SavePort(data, CSPINEDIT_NetworkPort, kept_))
        m_expectedServerUrl = "http://" + m_host + ":" + CSPINEDIT_NetworkPort->text().toStdString();
    kept_.WriteUnlessKept("rate", COMBOBOX_MonitorFrameRate->currentText(), [&] {
        data.SetNetworkService("qaxil", "monitor_total_output_fps", COMBOBOX_MonitorFrameRate->currentText().toStdString());
    });
    remotesetup4::SaveShareSwitch(data, COMBOBOX_SambaEnabled, kept_);
    remotesetup4::SaveShareTexts(data, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword, kept_);

    std::array<TFRAME_SelectDevice::DEVICE_STATUS, TFRAME_SelectDevice::kMaxItems> entries{};
    int count = 0;
    FRAME_SambaSelectCam->GetDeviceList(entries.data(), &count);
    std::vector<bool> ticked;
    for (int i = 0; i < count; ++i) ticked.push_back(entries[std::size_t(i)].Checked);
    const std::string flags = remotesetup4::ExportFlags(ticked);
    kept_.WriteUnlessKept("exports", QString::fromStdString(flags),
                          [&] { data.SetNetworkService("samba", "exports", flags); });
    return true;
}

void TDVRRemoteSetup4::CSPINEDIT_NetworkPortChange() { remotesetup4::PortTyped(CSPINEDIT_NetworkPort, true); }

void TDVRRemoteSetup4::COMBOBOX_SambaEnabledChange() {
    switch (COMBOBOX_SambaEnabled->currentIndex()) {
    case 0: PANEL_NetworkShare->hide(); break;
    case 1: PANEL_NetworkShare->show(); break;
    default:
        qCDebug(lcRemoteSetup4) << "COMBOBOX_SambaEnabledChange(): enum COMBO_INDEX type out of range";
        break;
    }
}

int TDVRRemoteSetup4::ListedCameraCount() const { return std::min(m_cameras, remotesetup4::kMaxCameras); }
