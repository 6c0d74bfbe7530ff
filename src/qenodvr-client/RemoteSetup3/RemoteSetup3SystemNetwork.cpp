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
#include "qenodvr-client/RemoteSetup4/SetupSheets.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

Q_LOGGING_CATEGORY(lcSetup3Pages, "velmora.remotesetup3")

namespace {

namespace filters = qenodvr::setupfilters;
using Setup3PageData = remotesetup4::SetupPageDataOver<RemoteSetup>;

// The DVR's format number is the index plus one: 1 is NTSC-J and 9 is PAL-N. Reordering the table
// changes what ShowSystem displays.
constexpr const char* kSetup3TvStandards[] = {"NTSC-J", "NTSC-M", "PAL-B", "PAL-D", "PAL-G",
                                              "PAL-H",  "PAL-I",  "PAL-M", "PAL-N"};
// `read` must not be null, since it is written unconditionally. After a failed read the text is
// empty, whatever the call left in it.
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
    remotesetup4::BuildDateTimeGroup(TabSheet5,
                                     {GroupBox1, LABEL_Date, LABEL_Time, LABEL_TZ, LABEL_DS, CHECKBOX_Daylight});
    remotesetup4::BuildRecycleGroup(TabSheet5, GROUPBOX_DiskRecycle, CSPINEDIT_Recycle,
                                    [this] { CSPINEDIT_RecycleChange(); });
    remotesetup4::BuildSecurityGroup(TabSheet5, GROUPBOX_Security, QRect(390, 12, 370, 124),
                                     {{"Playback Password", "LABEL_PlaybackPasswdValue", LABEL_PlaybackPasswdValue},
                                      {"Hide Color Adjust", "LABEL_ColorAdjustValue", LABEL_ColorAdjustValue},
                                      {"Monitor Password", "LABEL_MonitorPasswdValue", LABEL_MonitorPasswdValue}});
    remotesetup4::BuildWatchdogGroup(TabSheet5, GroupBox7, COMBOBOX_Watchdog, QRect(390, 146, 370, 64));

    GroupBox12 = remotesetup4::PageGroup(TabSheet5, "GroupBox12", "Voice Dialer Setting", QRect(12, 246, 360, 150));
    remotesetup4::PageLabel(GroupBox12, nullptr, "Dial Mode", 12, 28, 100);
    COMBOBOX_DialMode = remotesetup4::PageList(GroupBox12, "COMBOBOX_DialMode", {"Tone", "Pulse"}, 120, 26);
    remotesetup4::PageLabel(GroupBox12, nullptr, "Voice to", 12, 58, 100);
    // Rows are 28 pixels apart, so the boxes sit at 56, 84 and 112. Object names count from 1 and
    // the array from 0; ShowSystem and SaveSystem make the same shift for "voicedialerto1" to
    // "voicedialerto3".
    for (int i = 0; i < 3; ++i) {
        remotesetup4::PageLabel(GroupBox12, nullptr, QString::number(i + 1), 100, 58 + 28 * i, 16);
        auto* edit = new QLineEdit(GroupBox12);
        edit->setObjectName(QString("EDIT_DialNumber%1").arg(i + 1));
        edit->setGeometry(120, 56 + 28 * i, 220, 24);
        edit->setMaxLength(60);
        // Digits, and "+" for a country code.
        filters::BindFilter(edit, filters::Rule::kNumber, {.keepPlus = true});
        EDIT_DialNumber[std::size_t(i)] = edit;
    }

    GroupBox5 = remotesetup4::PageGroup(TabSheet5, "GroupBox5", "TV-Out", QRect(390, 220, 370, 64));
    // Created empty; ShowSystem puts the name of the current standard here.
    LABEL_Tvout = remotesetup4::PageLabel(GroupBox5, "LABEL_Tvout", "", 12, 28, 200);
    COMBOBOX_TVOUT = remotesetup4::PageList(GroupBox5, "COMBOBOX_TVOUT",
                                            {"Disable", "NTSC-J", "NTSC-M", "PAL-B", "PAL-D", "PAL-G", "PAL-H",
                                             "PAL-I", "PAL-M", "PAL-N"},
                                            190, 26);
    COMBOBOX_TVOUT->hide();
}

void TDVRRemoteSetup::BuildNetworkSheet() {
    TabSheet2->setFocusPolicy(Qt::StrongFocus);
    remotesetup4::BuildAddressGroup(TabSheet2, {GroupBox3, LABEL_IP, LABEL_NetMask, LABEL_Gateway, LABEL_DNS});
    remotesetup4::BuildRemoteControlGroup(TabSheet2, GroupBox8, COMBOBOX_RemoteMonitor, CSPINEDIT_NetworkPort, 130,
                                          [this] { CSPINEDIT_NetworkPortChange(); });
    LABEL_MonitorFrameRate = remotesetup4::PageLabel(GroupBox8, "LABEL_MonitorFrameRate", "Frame Rate", 12, 96, 120);
    COMBOBOX_MonitorFrameRate =
        remotesetup4::PageList(GroupBox8, "COMBOBOX_MonitorFrameRate", {"Low", "Middle", "High"}, 150, 94);
    // The row stays hidden until ShowNetwork finds an API version of 131 or later.
    LABEL_MonitorFrameRate->hide();
    COMBOBOX_MonitorFrameRate->hide();
    remotesetup4::BuildServiceGroups(TabSheet2, {GroupBox2, LABEL_DDNS, GROUPBOX_PPPoE, LABEL_PPPoE}, 298);

    // Has to come before the filters and the camera panels below, which use the edit boxes and
    // PANEL_NetworkShare as their parent.
    remotesetup4::BuildShareGroup(
        TabSheet2,
        {GroupBox6, COMBOBOX_SambaEnabled, PANEL_NetworkShare, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword}, 300,
        [this] { COMBOBOX_SambaEnabledChange(); });
    // The names take the camera-name rule and the record page's preview
    // follows, as the record page's own name box does; the password is a
    // lower-case name.
    for (QLineEdit* e : {EDIT_PCName, EDIT_WorkGroup})
        filters::BindFilter(e, filters::Rule::kCameraName, {}, [this] { COMBOBOX_TimePosChange(); });
    filters::BindFilter(EDIT_NetPassword, filters::Rule::kLowerName);
    // Eight panels to a row, 30 pixels apart both ways: k = 10 gives column 1 of row 1, at x 140
    // and y 156. The caption is the camera number counted from 1, the array slot is one less.
    for (int k = 1; k <= kMaxCameras; ++k) {
        auto* panel = new controls::TogglePanel(QString::number(k), PANEL_NetworkShare);
        panel->setObjectName(QString("PANEL_SAMBA%1").arg(k));
        panel->setGeometry(110 + ((k - 1) % 8) * 30, 126 + ((k - 1) / 8) * 30, 28, 28);
        // One handler serves all the panels and learns from the sender which of them was clicked.
        panel->OnClick = [this](QObject* sender) { PANEL_SAMBA1Click(sender); };
        PANEL_SAMBA[std::size_t(k - 1)] = panel;
    }
}

// ---- page 4: system ----

void TDVRRemoteSetup::ShowSystem() {
    // Fills the page from the setup object and notes in kept_ what was shown, so that SaveSystem
    // can tell a value the operator set from one the page could not read.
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
    // 0 shows the output as disabled and 1 to 9 pick a standard, so 8 reads entry 7, PAL-M. A
    // number outside that range leaves the label with the text it had.
    if (standard == 0) LABEL_Tvout->setText(siLang1.q("Disable"));
    else if (standard >= 1 && standard <= 9) LABEL_Tvout->setText(kSetup3TvStandards[standard - 1]);

    bool read = false;
    // Anything but "tone" shows as Pulse, even an empty or unread mode. That is why the mode
    // counts as read only when it is not empty: the Pulse on show may not be the DVR's answer.
    const std::string mode = Setup3Alarm(*RemoteSetup1, "voicedialer", "dialmode", &read);
    COMBOBOX_DialMode->setCurrentIndex(mode == "tone" ? 0 : 1);
    // The key and the form of the text have to match those SaveSystem hands to WriteUnlessKept,
    // here the item's text and not its index.
    kept_.Remember("dialmode", read && !mode.empty(), COMBOBOX_DialMode->currentText());
    // `read` is set afresh by each call. Unlike the mode, an empty number is a valid answer, so
    // only the success of the read counts.
    for (int i = 0; i < 3; ++i) {
        const std::string attr = "voicedialerto" + std::to_string(i + 1);
        EDIT_DialNumber[std::size_t(i)]->setText(
            QString::fromStdString(Setup3Alarm(*RemoteSetup1, "voicedialer", attr.c_str(), &read)));
        kept_.Remember(attr, read, EDIT_DialNumber[std::size_t(i)]->text());
    }
    remotesetup4::FillWatchdog(data, COMBOBOX_Watchdog, kept_);
    remotesetup4::FillTimeZone(data, LABEL_TZ, CHECKBOX_Daylight, LABEL_DS);
    remotesetup4::FillRecycle(data, CSPINEDIT_Recycle, kept_);
    // The focus is left alone while the form is closing or not on screen.
    if (!m_closing && isVisible()) TabSheet5->setFocus();
}

// True means that the page does not object to going on, not that anything was written: before load
// state 4 it returns true with the setup object untouched.
bool TDVRRemoteSetup::SaveSystem() {
    if (m_loadState != 4) return true;
    Setup3PageData data(*RemoteSetup1);
    remotesetup4::SaveWatchdog(data, COMBOBOX_Watchdog, kept_);
    // Written also while the group is hidden: the DVR keeps what it had.
    const int mode = COMBOBOX_DialMode->currentIndex();
    // A list without a choice has index -1 and writes nothing.
    if (mode == 0 || mode == 1) {
        kept_.WriteUnlessKept("dialmode", COMBOBOX_DialMode->currentText(),
                              [&] { RemoteSetup1->SetAlarm("voicedialer", "dialmode", mode == 0 ? "tone" : "pulse"); });
    }
    for (int i = 0; i < 3; ++i) {
        const std::string attr = "voicedialerto" + std::to_string(i + 1);
        const QString number = EDIT_DialNumber[std::size_t(i)]->text();
        // The text is compared under the key ShowSystem remembered it by, and the lambda runs only
        // if a write is due. A number the operator empties is passed on as empty text.
        kept_.WriteUnlessKept(attr, number, [&] { RemoteSetup1->SetAlarm("voicedialer", attr, number.toStdString()); });
    }
    remotesetup4::SaveRecycle(data, CSPINEDIT_Recycle, kept_);
    return true;
}

void TDVRRemoteSetup::CSPINEDIT_RecycleChange() { remotesetup4::RecycleTyped(CSPINEDIT_Recycle, false); }

// ---- page 5: network ----

void TDVRRemoteSetup::ShowNetwork() {
    // Fills the page in an order that matters for the share: the camera panels are set first, then
    // their combined state is remembered. Groups the DVR's API does not have are hidden and not
    // filled.
    Setup3PageData data(*RemoteSetup1);
    remotesetup4::FillRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    remotesetup4::FillAddresses(data, LABEL_IP, LABEL_NetMask, LABEL_Gateway, LABEL_DNS);
    GroupBox2->setVisible(m_newQuality);
    if (m_newQuality) remotesetup4::FillDdns(data, LABEL_DDNS);
    // The frame-rate row below and SaveNetwork test for the same version, so a change to one bound
    // has to be made in all of them.
    GROUPBOX_PPPoE->setVisible(m_apiVersion >= 131);
    if (m_apiVersion >= 131) remotesetup4::FillPppoe(data, LABEL_PPPoE);
    remotesetup4::FillPort(data, CSPINEDIT_NetworkPort, kept_);

    // One character per camera, in camera order: "101" exports cameras 1 and 3 and leaves camera 2
    // off. A digit other than 0 counts as on, and cameras past the end of the text keep the state
    // their panel had.
    const std::string exports = data.NetworkService("samba", "exports");
    for (int k = 0; k < kMaxCameras; ++k) {
        controls::TogglePanel* panel = PANEL_SAMBA[std::size_t(k)];
        // Only a channel known to have no camera loses its panel; one beyond the end of
        // m_CameraType still gets it.
        if (std::size_t(k) < m_CameraType.size() && m_CameraType[std::size_t(k)] == qenodvr::setupframe::kNoCamera) {
            panel->hide();
            continue;
        }
        panel->show();
        // A character that is no digit (or none) leaves the panel as it was.
        if (std::size_t(k) < exports.size() && exports[std::size_t(k)] >= '0' && exports[std::size_t(k)] <= '9')
            panel->Set(exports[std::size_t(k)] != '0');
    }
    // Must follow the loop, because ExportsShown reads the panels. What is remembered is the
    // page's own form of the flags, the one SaveNetwork compares later, and not the DVR's text.
    remotesetup4::RememberExports(kept_, ExportsShown());
    remotesetup4::FillShare(data, Share(), kept_);

    const bool rateRow = m_apiVersion >= 131;
    LABEL_MonitorFrameRate->setVisible(rateRow);
    COMBOBOX_MonitorFrameRate->setVisible(rateRow);
    if (rateRow) {
        bool read = false;
        // The rate is matched by number against kSetup3MonitorRates, so "60" gives position 1,
        // Middle. A rate such as 25 matches nothing, and the list keeps the entry it had.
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
    // isHidden tells whether the panel itself was hidden, as ShowNetwork does for a missing
    // camera. isVisible would also be false for panels on a tab that is not in front, and their
    // cameras would drop out of the export. Panels that are on, hidden and off, in that order,
    // give "100".
    for (controls::TogglePanel* panel : PANEL_SAMBA) flags.push_back(!panel->isHidden() && panel->Tag == 1 ? '1' : '0');
    return flags;
}

bool TDVRRemoteSetup::SaveNetwork() {
    if (m_loadState != 4) return true;
    // The port is checked before the first write, so a refused port returns false with nothing
    // from this page in the setup object.
    if (!remotesetup4::CheckPort(this, siLang1, CSPINEDIT_NetworkPort)) return false;
    Setup3PageData data(*RemoteSetup1);
    remotesetup4::SaveRemoteMonitor(data, COMBOBOX_RemoteMonitor, kept_);
    // When SavePort reports a write, the expected server address is rebuilt from the host and the
    // port now in the box.
    if (remotesetup4::SavePort(data, CSPINEDIT_NetworkPort, kept_))
        m_expectedServerUrl = "http://" + m_host + ":" + CSPINEDIT_NetworkPort->text().toStdString();
    if (m_apiVersion >= 131) {
        const int position = COMBOBOX_MonitorFrameRate->currentIndex();
        // Low, Middle and High go back as 30, 60 and 120. The list's entries, kSetup3MonitorRates
        // and these texts share one order and have to change together.
        kept_.WriteUnlessKept("framerate", COMBOBOX_MonitorFrameRate->currentText(), [&] {
            data.SetNetworkService("qaxil", "monitor_framerate", position == 0 ? "30" : position == 1 ? "60" : "120");
        });
    }
    // The flags are built by the same method as the ones ShowNetwork remembered, so an untouched
    // set of panels compares equal.
    remotesetup4::SaveShare(data, Share(), ExportsShown(), kept_);
    return true;
}

void TDVRRemoteSetup::CSPINEDIT_NetworkPortChange() { remotesetup4::PortTyped(CSPINEDIT_NetworkPort, false); }

void TDVRRemoteSetup::COMBOBOX_SambaEnabledChange() {
    if (!remotesetup4::ShareSwitched(Share()))
        qCDebug(lcSetup3Pages) << "COMBOBOX_SambaEnabledChange(): enum COMBO_INDEX type out of range";
}

// Bundles the share's controls for the generation-4 steps. The pointers are copied at each call,
// so it is of use only once BuildNetworkSheet has created them.
remotesetup4::ShareControls TDVRRemoteSetup::Share() const {
    return {COMBOBOX_SambaEnabled, PANEL_NetworkShare, EDIT_PCName, EDIT_WorkGroup, EDIT_NetPassword};
}

void TDVRRemoteSetup::PANEL_SAMBA1Click(QObject* sender) {
    // A sender that is not a toggle panel, or is null, is ignored.
    if (auto* panel = qobject_cast<controls::TogglePanel*>(sender)) panel->Invert();
}
