// The system and network pages of the generation-3 setup form: generation
// 4's steps over this generation's setup object, in this generation's order,
// beside the voice dialer, the TV-out label, the frame-rate row and the
// share's camera panels.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>

#include "controls/TCSpinEdit.h"
#include "controls/TogglePanel.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

Q_LOGGING_CATEGORY(lcSetup3Pages, "velmora.remotesetup3")

namespace {

namespace filters = qenodvr::setupfilters;
using Setup3PageData = remotesetup4::SetupPageDataOver<RemoteSetup>;

QLabel* Setup3PageLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 160) {
    auto* label = new QLabel(text, parent);
    // What the DVR sends is shown as it is, never as markup.
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QGroupBox* Setup3PageGroup(QWidget* parent, const char* name, const char* caption, QRect at) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(at);
    return group;
}

QComboBox* Setup3PageList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 120) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

constexpr const char* kSetup3TvStandards[] = {"NTSC-J", "NTSC-M", "PAL-B", "PAL-D", "PAL-G",
                                              "PAL-H",  "PAL-I",  "PAL-M", "PAL-N"};
std::string Setup3Alarm(RemoteSetup& setup, const char* type, const char* attr, bool* read) {
    std::string value;
    *read = SUCCEEDED(setup.GetAlarm(type, attr, &value));
    if (!*read) value.clear();
    return value;
}

// The live frame rates the DVR takes, by the list's entries.
constexpr int kSetup3MonitorRates[] = {30, 60, 120};

}  // namespace

// ---- the sheets ----

void TDVRRemoteSetup::BuildSystemSheet() {
    TabSheet5->setFocusPolicy(Qt::StrongFocus);
    GroupBox1 = Setup3PageGroup(TabSheet5, "GroupBox1", "DVR Date Time", QRect(12, 12, 360, 150));
    GroupBox1->setEnabled(false);
    Setup3PageLabel(GroupBox1, nullptr, "DVR Server Date ", 12, 26, 120);
    LABEL_Date = Setup3PageLabel(GroupBox1, "LABEL_Date", "", 140, 26, 200);
    Setup3PageLabel(GroupBox1, nullptr, "Time", 12, 52, 120);
    LABEL_Time = Setup3PageLabel(GroupBox1, "LABEL_Time", "", 140, 52, 200);
    Setup3PageLabel(GroupBox1, nullptr, "Timezone", 12, 78, 120);
    LABEL_TZ = Setup3PageLabel(GroupBox1, "LABEL_TZ", "", 140, 78, 200);
    LABEL_DS = Setup3PageLabel(GroupBox1, "LABEL_DS", "Daylight Saving", 12, 104, 200);
    LABEL_DS->hide();
    CHECKBOX_Daylight = new QCheckBox("Daylight Saving", GroupBox1);
    CHECKBOX_Daylight->setObjectName("CHECKBOX_Daylight");
    CHECKBOX_Daylight->setGeometry(140, 104, 200, 20);
    CHECKBOX_Daylight->setEnabled(false);
    CHECKBOX_Daylight->hide();

    GROUPBOX_DiskRecycle = Setup3PageGroup(TabSheet5, "GROUPBOX_DiskRecycle", "Disk Recycle", QRect(12, 172, 360, 64));
    Setup3PageLabel(GROUPBOX_DiskRecycle, nullptr, "Video recycled duration", 12, 28, 160);
    CSPINEDIT_Recycle = new TCSpinEdit(GROUPBOX_DiskRecycle);
    CSPINEDIT_Recycle->setObjectName("CSPINEDIT_Recycle");
    CSPINEDIT_Recycle->MinValue = 0;
    CSPINEDIT_Recycle->MaxValue = remotesetup4::kRecycleMax;
    CSPINEDIT_Recycle->setText("10");
    CSPINEDIT_Recycle->setGeometry(180, 26, 90, 24);
    Setup3PageLabel(GROUPBOX_DiskRecycle, nullptr, "days", 278, 28, 60);
    connect(CSPINEDIT_Recycle, &QLineEdit::textEdited, this, [this] { CSPINEDIT_RecycleChange(); });

    GROUPBOX_Security = Setup3PageGroup(TabSheet5, "GROUPBOX_Security", "Security", QRect(390, 12, 370, 124));
    const char* const rows[][2] = {{"Playback Password", "LABEL_PlaybackPasswdValue"},
                                   {"Hide Color Adjust", "LABEL_ColorAdjustValue"},
                                   {"Monitor Password", "LABEL_MonitorPasswdValue"}};
    QLabel** values[] = {&LABEL_PlaybackPasswdValue, &LABEL_ColorAdjustValue, &LABEL_MonitorPasswdValue};
    for (int i = 0; i < 3; ++i) {
        Setup3PageLabel(GROUPBOX_Security, nullptr, rows[i][0], 12, 26 + 26 * i, 160);
        *values[i] = Setup3PageLabel(GROUPBOX_Security, rows[i][1], "", 190, 26 + 26 * i, 150);
    }

    GroupBox7 = Setup3PageGroup(TabSheet5, "GroupBox7", "Watchdog", QRect(390, 146, 370, 64));
    Setup3PageLabel(GroupBox7, nullptr, "Watchdog", 12, 28, 120);
    COMBOBOX_Watchdog = Setup3PageList(GroupBox7, "COMBOBOX_Watchdog",
                                       {"Disable", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"}, 190, 26);

    GroupBox12 = Setup3PageGroup(TabSheet5, "GroupBox12", "Voice Dialer Setting", QRect(12, 246, 360, 150));
    Setup3PageLabel(GroupBox12, nullptr, "Dial Mode", 12, 28, 100);
    COMBOBOX_DialMode = Setup3PageList(GroupBox12, "COMBOBOX_DialMode", {"Tone", "Pulse"}, 120, 26);
    Setup3PageLabel(GroupBox12, nullptr, "Voice to", 12, 58, 100);
    for (int i = 0; i < 3; ++i) {
        Setup3PageLabel(GroupBox12, nullptr, QString::number(i + 1), 100, 58 + 28 * i, 16);
        auto* edit = new QLineEdit(GroupBox12);
        edit->setObjectName(QString("EDIT_DialNumber%1").arg(i + 1));
        edit->setGeometry(120, 56 + 28 * i, 220, 24);
        edit->setMaxLength(60);
        // Digits, and "+" for a country code.
        filters::BindFilter(edit, filters::Rule::kNumber, {.keepPlus = true});
        EDIT_DialNumber[std::size_t(i)] = edit;
    }

    GroupBox5 = Setup3PageGroup(TabSheet5, "GroupBox5", "TV-Out", QRect(390, 220, 370, 64));
    LABEL_Tvout = Setup3PageLabel(GroupBox5, "LABEL_Tvout", "", 12, 28, 200);
    COMBOBOX_TVOUT = Setup3PageList(GroupBox5, "COMBOBOX_TVOUT",
                                    {"Disable", "NTSC-J", "NTSC-M", "PAL-B", "PAL-D", "PAL-G", "PAL-H", "PAL-I",
                                     "PAL-M", "PAL-N"},
                                    190, 26);
    COMBOBOX_TVOUT->hide();
}

void TDVRRemoteSetup::BuildNetworkSheet() {
    TabSheet2->setFocusPolicy(Qt::StrongFocus);
    GroupBox3 = Setup3PageGroup(TabSheet2, "GroupBox3", "Network", QRect(12, 12, 360, 136));
    GroupBox3->setEnabled(false);
    const char* const rows[][2] = {{"IP", "LABEL_IP"}, {"Netmask", "LABEL_NetMask"}, {"Gateway", "LABEL_Gateway"},
                                   {"DNS", "LABEL_DNS"}};
    QLabel** labels[] = {&LABEL_IP, &LABEL_NetMask, &LABEL_Gateway, &LABEL_DNS};
    for (int i = 0; i < 4; ++i) {
        Setup3PageLabel(GroupBox3, nullptr, rows[i][0], 12, 26 + 26 * i, 100);
        *labels[i] = Setup3PageLabel(GroupBox3, rows[i][1], "", 120, 26 + 26 * i, 220);
    }

    GroupBox8 = Setup3PageGroup(TabSheet2, "GroupBox8", "Remote Control", QRect(12, 158, 360, 130));
    Setup3PageLabel(GroupBox8, nullptr, "Remote Monitor ", 12, 28, 120);
    COMBOBOX_RemoteMonitor =
        Setup3PageList(GroupBox8, "COMBOBOX_RemoteMonitor", {"Disable", "JPEG", "MPEG-4"}, 150, 26);
    Setup3PageLabel(GroupBox8, nullptr, "Network Port", 12, 62, 120);
    CSPINEDIT_NetworkPort = new TCSpinEdit(GroupBox8);
    CSPINEDIT_NetworkPort->setObjectName("CSPINEDIT_NetworkPort");
    CSPINEDIT_NetworkPort->MinValue = remotesetup4::kPortMin;
    CSPINEDIT_NetworkPort->MaxValue = remotesetup4::kPortMax;
    CSPINEDIT_NetworkPort->setText("80");
    CSPINEDIT_NetworkPort->setGeometry(150, 60, 100, 24);
    connect(CSPINEDIT_NetworkPort, &QLineEdit::textEdited, this, [this] { CSPINEDIT_NetworkPortChange(); });
    LABEL_MonitorFrameRate = Setup3PageLabel(GroupBox8, "LABEL_MonitorFrameRate", "Frame Rate", 12, 96, 120);
    COMBOBOX_MonitorFrameRate =
        Setup3PageList(GroupBox8, "COMBOBOX_MonitorFrameRate", {"Low", "Middle", "High"}, 150, 94);
    LABEL_MonitorFrameRate->hide();
    COMBOBOX_MonitorFrameRate->hide();

    GroupBox2 = Setup3PageGroup(TabSheet2, "GroupBox2", "DDNS", QRect(12, 298, 360, 60));
    Setup3PageLabel(GroupBox2, nullptr, "Domain Name", 12, 26, 100);
    LABEL_DDNS = Setup3PageLabel(GroupBox2, "LABEL_DDNS", "", 120, 26, 230);
    GROUPBOX_PPPoE = Setup3PageGroup(TabSheet2, "GROUPBOX_PPPoE", "PPPoE", QRect(12, 368, 360, 60));
    LABEL_PPPoE = Setup3PageLabel(GROUPBOX_PPPoE, "LABEL_PPPoE", "", 12, 26, 330);

    GroupBox6 = Setup3PageGroup(TabSheet2, "GroupBox6", "Network Share", QRect(390, 12, 370, 300));
    Setup3PageLabel(GroupBox6, nullptr, "Network Share Status", 12, 28, 150);
    COMBOBOX_SambaEnabled = Setup3PageList(GroupBox6, "COMBOBOX_SambaEnabled", {"Disable", "Enable"}, 170, 26);
    connect(COMBOBOX_SambaEnabled, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_SambaEnabledChange(); });
    PANEL_NetworkShare = new QWidget(GroupBox6);
    PANEL_NetworkShare->setObjectName("PANEL_NetworkShare");
    PANEL_NetworkShare->setGeometry(4, 60, 362, 236);
    PANEL_NetworkShare->hide();
    auto edit = [this](const char* name, int y, int length) {
        auto* e = new QLineEdit(PANEL_NetworkShare);
        e->setObjectName(name);
        e->setGeometry(120, y, 220, 24);
        e->setMaxLength(length);
        return e;
    };
    Setup3PageLabel(PANEL_NetworkShare, nullptr, "PC Name", 8, 6, 100);
    EDIT_PCName = edit("EDIT_PCName", 4, 63);
    Setup3PageLabel(PANEL_NetworkShare, nullptr, "Workgroup", 8, 36, 100);
    EDIT_WorkGroup = edit("EDIT_WorkGroup", 34, 15);
    Setup3PageLabel(PANEL_NetworkShare, nullptr, "User Name", 8, 66, 100);
    Setup3PageLabel(PANEL_NetworkShare, "LABEL_DvrBackup", "dvrbackup", 120, 66, 200);
    Setup3PageLabel(PANEL_NetworkShare, nullptr, "Password", 8, 96, 100);
    EDIT_NetPassword = edit("EDIT_NetPassword", 94, 63);
    EDIT_NetPassword->setEchoMode(QLineEdit::Password);
    // The names take the camera-name rule and the record page's preview
    // follows, as the record page's own name box does; the password is a
    // lower-case name.
    for (QLineEdit* e : {EDIT_PCName, EDIT_WorkGroup})
        filters::BindFilter(e, filters::Rule::kCameraName, {}, [this] { COMBOBOX_TimePosChange(); });
    filters::BindFilter(EDIT_NetPassword, filters::Rule::kLowerName);
    Setup3PageLabel(PANEL_NetworkShare, nullptr, "Camera", 8, 128, 100);
    for (int k = 1; k <= kMaxCameras; ++k) {
        auto* panel = new controls::TogglePanel(QString::number(k), PANEL_NetworkShare);
        panel->setObjectName(QString("PANEL_SAMBA%1").arg(k));
        panel->setGeometry(110 + ((k - 1) % 8) * 30, 126 + ((k - 1) / 8) * 30, 28, 28);
        panel->OnClick = [this](QObject* sender) { PANEL_SAMBA1Click(sender); };
        PANEL_SAMBA[std::size_t(k - 1)] = panel;
    }
}

// ---- page 4: system ----

void TDVRRemoteSetup::ShowSystem() {
    Setup3PageData data(*RemoteSetup1);
    const QString enable = siLang1.q("IDS_385"), disable = siLang1.q("IDS_386");
    // DVRs of the "36" series have no voice dialer.
    GroupBox12->setVisible(m_dvrVersion.rfind("36", 0) != 0);
    remotesetup4::FillDateTime(data, LABEL_Date, LABEL_Time);
    const DvrSecurity security = data.Security();
    LABEL_PlaybackPasswdValue->setText(remotesetup4::SecurityText(security.PlaybackPasswd, enable, disable));
    LABEL_ColorAdjustValue->setText(remotesetup4::SecurityText(security.HideColorAdjust, enable, disable));
    LABEL_MonitorPasswdValue->setText(remotesetup4::SecurityText(security.MonitorPasswd, enable, disable));

    // No TV-out the DVR names reads as 0: the output is off.
    const long standard = qenodvr::setupframe::LeadingNumber(data.DeviceInfo("tvout", 0, "format"));
    if (standard == 0) LABEL_Tvout->setText(siLang1.q("Disable"));
    else if (standard >= 1 && standard <= 9) LABEL_Tvout->setText(kSetup3TvStandards[standard - 1]);

    bool read = false;
    const std::string mode = Setup3Alarm(*RemoteSetup1, "voicedialer", "dialmode", &read);
    COMBOBOX_DialMode->setCurrentIndex(mode == "tone" ? 0 : 1);
    kept_.Remember("dialmode", read && !mode.empty(), COMBOBOX_DialMode->currentText());
    for (int i = 0; i < 3; ++i) {
        const std::string attr = "voicedialerto" + std::to_string(i + 1);
        EDIT_DialNumber[std::size_t(i)]->setText(
            QString::fromStdString(Setup3Alarm(*RemoteSetup1, "voicedialer", attr.c_str(), &read)));
        kept_.Remember(attr, read, EDIT_DialNumber[std::size_t(i)]->text());
    }
    remotesetup4::FillWatchdog(data, COMBOBOX_Watchdog, kept_);
    remotesetup4::FillTimeZone(data, LABEL_TZ, CHECKBOX_Daylight, LABEL_DS);
    remotesetup4::FillRecycle(data, CSPINEDIT_Recycle, kept_);
    if (!m_closing && isVisible()) TabSheet5->setFocus();
}

bool TDVRRemoteSetup::SaveSystem() {
    if (m_loadState != 4) return true;
    Setup3PageData data(*RemoteSetup1);
    remotesetup4::SaveWatchdog(data, COMBOBOX_Watchdog, kept_);
    // Written also while the group is hidden: the DVR keeps what it had.
    const int mode = COMBOBOX_DialMode->currentIndex();
    if (mode == 0 || mode == 1) {
        kept_.WriteUnlessKept("dialmode", COMBOBOX_DialMode->currentText(),
                              [&] { RemoteSetup1->SetAlarm("voicedialer", "dialmode", mode == 0 ? "tone" : "pulse"); });
    }
    for (int i = 0; i < 3; ++i) {
        const std::string attr = "voicedialerto" + std::to_string(i + 1);
        const QString number = EDIT_DialNumber[std::size_t(i)]->text();
        kept_.WriteUnlessKept(attr, number, [&] { RemoteSetup1->SetAlarm("voicedialer", attr, number.toStdString()); });
    }
    remotesetup4::SaveRecycle(data, CSPINEDIT_Recycle, kept_);
    return true;
}

void TDVRRemoteSetup::CSPINEDIT_RecycleChange() { remotesetup4::RecycleTyped(CSPINEDIT_Recycle, false); }

// ---- page 5: network ----

void TDVRRemoteSetup::ShowNetwork() {
    Setup3PageData data(*RemoteSetup1);
    remotesetup4::FillRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    remotesetup4::FillAddresses(data, LABEL_IP, LABEL_NetMask, LABEL_Gateway, LABEL_DNS);
    GroupBox2->setVisible(m_newQuality);
    if (m_newQuality) remotesetup4::FillDdns(data, LABEL_DDNS);
    GROUPBOX_PPPoE->setVisible(m_apiVersion >= 131);
    if (m_apiVersion >= 131) remotesetup4::FillPppoe(data, LABEL_PPPoE);
    remotesetup4::FillPort(data, CSPINEDIT_NetworkPort, kept_);

    const std::string exports = data.NetworkService("samba", "exports");
    for (int k = 0; k < kMaxCameras; ++k) {
        controls::TogglePanel* panel = PANEL_SAMBA[std::size_t(k)];
        if (std::size_t(k) < m_CameraType.size() && m_CameraType[std::size_t(k)] == qenodvr::setupframe::kNoCamera) {
            panel->hide();
            continue;
        }
        panel->show();
        // A character that is no digit (or none) leaves the panel as it was.
        if (std::size_t(k) < exports.size() && exports[std::size_t(k)] >= '0' && exports[std::size_t(k)] <= '9')
            panel->Set(exports[std::size_t(k)] != '0');
    }
    kept_.Remember("exports", false, QString::fromStdString(ExportsShown()));

    remotesetup4::FillShareSwitch(data, COMBOBOX_SambaEnabled, PANEL_NetworkShare, kept_);
    remotesetup4::FillShareTexts(data, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword, kept_);

    const bool rateRow = m_apiVersion >= 131;
    LABEL_MonitorFrameRate->setVisible(rateRow);
    COMBOBOX_MonitorFrameRate->setVisible(rateRow);
    if (rateRow) {
        bool read = false;
        const std::string rate = data.NetworkService("qaxil", "monitor_framerate", &read);
        const long value = qenodvr::setupframe::LeadingNumber(rate);
        int position = -1;
        for (int i = 0; i < 3; ++i) {
            if (!rate.empty() && value == kSetup3MonitorRates[i]) position = i;
        }
        if (position >= 0) COMBOBOX_MonitorFrameRate->setCurrentIndex(position);
        // A rate the list does not name is the DVR's: it goes back only
        // when the operator picks one.
        kept_.Remember("framerate", read && position >= 0, COMBOBOX_MonitorFrameRate->currentText());
    }
    if (!m_closing && isVisible()) TabSheet2->setFocus();
}

std::string TDVRRemoteSetup::ExportsShown() const {
    // Hidden panels count: a channel without a camera is not exported.
    std::string flags;
    for (controls::TogglePanel* panel : PANEL_SAMBA) flags.push_back(!panel->isHidden() && panel->Tag == 1 ? '1' : '0');
    return flags;
}

bool TDVRRemoteSetup::SaveNetwork() {
    if (m_loadState != 4) return true;
    if (!remotesetup4::CheckPort(this, siLang1, CSPINEDIT_NetworkPort)) return false;
    Setup3PageData data(*RemoteSetup1);
    remotesetup4::SaveRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    if (remotesetup4::SavePort(data, CSPINEDIT_NetworkPort, kept_))
        m_expectedServerUrl = "http://" + m_host + ":" + CSPINEDIT_NetworkPort->text().toStdString();
    if (m_apiVersion >= 131) {
        const int position = COMBOBOX_MonitorFrameRate->currentIndex();
        kept_.WriteUnlessKept("framerate", COMBOBOX_MonitorFrameRate->currentText(), [&] {
            data.SetNetworkService("qaxil", "monitor_framerate", position == 0 ? "30" : position == 1 ? "60" : "120");
        });
    }
    remotesetup4::SaveShareSwitch(data, COMBOBOX_SambaEnabled, kept_);
    remotesetup4::SaveShareTexts(data, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword, kept_);
    const std::string flags = ExportsShown();
    kept_.WriteUnlessKept("exports", QString::fromStdString(flags),
                          [&] { data.SetNetworkService("samba", "exports", flags); });
    return true;
}

void TDVRRemoteSetup::CSPINEDIT_NetworkPortChange() { remotesetup4::PortTyped(CSPINEDIT_NetworkPort, false); }

void TDVRRemoteSetup::COMBOBOX_SambaEnabledChange() {
    switch (COMBOBOX_SambaEnabled->currentIndex()) {
    case 0: PANEL_NetworkShare->hide(); break;
    case 1: PANEL_NetworkShare->show(); break;
    default: qCDebug(lcSetup3Pages) << "COMBOBOX_SambaEnabledChange(): enum COMBO_INDEX type out of range"; break;
    }
}

void TDVRRemoteSetup::PANEL_SAMBA1Click(QObject* sender) {
    if (auto* panel = qobject_cast<controls::TogglePanel*>(sender)) panel->Invert();
}
