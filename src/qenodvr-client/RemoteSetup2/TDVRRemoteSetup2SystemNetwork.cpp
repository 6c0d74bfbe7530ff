// The system and network pages of the generation-2 setup form. The system
// page shows the DVR's clock, zone, serial ports and TV-out and edits the
// watchdog and the voice dialer; the network page shows the interface and
// edits the remote monitor and the network share. A value the page could
// not read or list is shown without a choice and goes back to the DVR only
// once the operator changed its control.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup2/Pages2Rules.h"
#include "qenodvr-client/RemoteSetup2/Setup2Edits.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"
#include "qenodvr-client/RemoteSetup4/SetupSheets.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace pages2 = remotesetup2::pages;
namespace filters2 = qenodvr::setupfilters;
using remotesetup4::PageGroup;
using remotesetup4::PageLabel;
using remotesetup4::PageList;

// Both BuildSystemSheet and BuildNetworkSheet call this first, so neither depends on which page is
// built earlier; the once flag turns the second call into nothing. The left text of each pair is
// the key that siLang1 is asked for, so it has to match the spelling used in the calls below.
void RegisterPages2Texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup2", {
            {"Disable", "Disable"},
            {"Warning", "Warning"},
            {"Port must be more than 80 less than 65535", "Port must be more than 80 less than 65535"},
        });
    });
}

// The edit belongs to its parent widget, which deletes it. The height is fixed at 24, so callers
// choose place and width alone.
QLineEdit* Pages2Edit(QWidget* parent, const char* name, int x, int y, int w = 200) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, 24);
    return edit;
}

// The box's signals are held back while the page fills it, so nothing that listens for a new
// choice takes this for the operator's. The former blocked state is put back instead of a plain
// false, which keeps an outer block in force. An index of -1 leaves the box without a choice.
void Pages2Select(QComboBox* box, int index) {
    const bool blocked = box->blockSignals(true);
    box->setCurrentIndex(index);
    box->blockSignals(blocked);
}

// Fills an edit with its signals held back, for the same reason as in Pages2Select, and restores
// the former blocked state afterwards.
void Pages2SetText(QLineEdit* edit, const std::string& text) {
    const bool blocked = edit->blockSignals(true);
    edit->setText(QString::fromStdString(text));
    edit->blockSignals(blocked);
}

}  // namespace

// ---- system ----

void TDVRRemoteSetup2::BuildSystemSheet() {
    RegisterPages2Texts();
    QWidget* sheet = TabSheet5;
    GroupBox1 = PageGroup(sheet, "GroupBox1", "DVR Date Time", QRect(12, 12, 360, 150));
    // Disabling the group disables its children too, so the clock and zone can be looked at but
    // not operated.
    GroupBox1->setEnabled(false);
    PageLabel(GroupBox1, "Label_Date", "Date", 12, 26, 100);
    LABEL_Date = PageLabel(GroupBox1, "LABEL_Date", "", 120, 26, 220);
    PageLabel(GroupBox1, "Label_Time", "Time", 12, 52, 100);
    LABEL_Time = PageLabel(GroupBox1, "LABEL_Time", "", 120, 52, 220);
    PageLabel(GroupBox1, "Label_TZ", "Time Zone", 12, 78, 100);
    LABEL_TZ = PageLabel(GroupBox1, "LABEL_TZ", "", 120, 78, 220);
    LABEL_DS = PageLabel(GroupBox1, "LABEL_DS", "Daylight Saving", 120, 104, 220);
    // Hidden until ShowSystem finds daylight saving switched on; the check box below takes the
    // same value but stays hidden.
    LABEL_DS->hide();
    CHECKBOX_Daylight = new QCheckBox("Daylight Saving", GroupBox1);
    CHECKBOX_Daylight->setObjectName("CHECKBOX_Daylight");
    CHECKBOX_Daylight->hide();
    // Setting the clock is not this page's: these stay hidden.
    DATETIMEPICKER_Date = new QDateEdit(GroupBox1);
    DATETIMEPICKER_Date->setObjectName("DATETIMEPICKER_Date");
    COMBOBOX_TZ = PageList(GroupBox1, "COMBOBOX_TZ", {}, 120, 78, 150);
    // Each row pairs the address of a spin member with that of its label, so one loop can create
    // the three pairs and store them in the form. The last number is the highest position: 23 for
    // the hours, 59 for minutes and seconds.
    struct {
        controls::UpDown** spin;
        QLabel** label;
        const char* spinName;
        const char* labelName;
        int max;
    } spins[] = {{&UPDOWN_HH, &LABEL_HH, "UPDOWN_HH", "LABEL_HH", 23},
                 {&UPDOWN_NN, &LABEL_NN, "UPDOWN_NN", "LABEL_NN", 59},
                 {&UPDOWN_SS, &LABEL_SS, "UPDOWN_SS", "LABEL_SS", 59}};
    // The pairs stand 60 pixels apart: the labels at 120, 180 and 240, each spin 24 pixels to the
    // right of its label, at 144, 204 and 264.
    int x = 120;
    for (const auto& s : spins) {
        *s.label = PageLabel(GroupBox1, s.labelName, "0", x, 124, 24);
        auto* spin = new controls::UpDown(GroupBox1);
        spin->setObjectName(s.spinName);
        spin->SetRange(0, s.max);
        spin->setGeometry(x + 24, 122, 16, 24);
        spin->MirrorPositionInLabel();
        *s.spin = spin;
        x += 60;
    }
    // These are filled or created for completeness of the form but can't be reached by the
    // operator; SaveSystem reads none of them.
    for (QWidget* w : std::initializer_list<QWidget*>{DATETIMEPICKER_Date, COMBOBOX_TZ, UPDOWN_HH, UPDOWN_NN,
                                                      UPDOWN_SS, LABEL_HH, LABEL_NN, LABEL_SS}) {
        w->setEnabled(false);
        w->hide();
    }

    auto* serial = PageGroup(sheet, "GroupBox4", "Serial Port ", QRect(12, 172, 360, 80));
    LABEL_COM1 = PageLabel(serial, "LABEL_COM1", "COM1:  ", 12, 24, 330);
    LABEL_COM2 = PageLabel(serial, "LABEL_COM2", "COM2:  ", 12, 50, 330);
    auto* tv = PageGroup(sheet, "GroupBox5", "TV-Out", QRect(12, 262, 360, 60));
    LABEL_Tvout = PageLabel(tv, "LABEL_Tvout", "", 12, 26, 330);
    COMBOBOX_TVOUT = PageList(tv, "COMBOBOX_TVOUT", {}, 12, 24, 150);
    COMBOBOX_TVOUT->hide();
    GroupBox_Security = PageGroup(sheet, "GroupBox_Security", "Security", QRect(12, 332, 360, 60));
    COMBOBOX_Playbackpassword =
        PageList(GroupBox_Security, "COMBOBOX_Playbackpassword", {"Disable", "Enable"}, 12, 24, 150);
    GroupBox_Security->hide();

    auto* watchdog = PageGroup(sheet, "GroupBox7", "Watchdog", QRect(390, 12, 360, 60));
    // The item's index, not its caption, is what SaveSystem sends as the timeout: "Disable" is 0,
    // "15" is 1 and "30" is 4. Inserting or reordering items here would therefore change the
    // meaning of values already stored.
    COMBOBOX_Watchdog = PageList(watchdog, "COMBOBOX_Watchdog",
                                 {"Disable", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"}, 12, 24, 150);
    GroupBox12 = PageGroup(sheet, "GroupBox12", "Voice Dialer Setting", QRect(390, 82, 360, 150));
    PageLabel(GroupBox12, "Label_DialMode", "Dial Mode", 12, 26, 100);
    // The order matters to ShowSystem and SaveSystem, which take index 0 as "tone" and index 1 as
    // "pulse".
    COMBOBOX_DialMode = PageList(GroupBox12, "COMBOBOX_DialMode", {"Tone", "Pulse"}, 120, 24, 100);
    // Index i serves the setting "voicedialerto" plus i + 1: index 0 is EDIT_DialNumber1 at height
    // 56, index 2 is EDIT_DialNumber3 at height 116. ShowSystem and SaveSystem build their keys by
    // the same rule.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "EDIT_DialNumber" + std::to_string(i + 1);
        PageLabel(GroupBox12, nullptr, QString("Voice to %1").arg(i + 1), 12, 58 + i * 30, 100);
        QLineEdit* edit = Pages2Edit(GroupBox12, name.c_str(), 120, 56 + i * 30, 220);
        // OnCheckTypeE: digits and "+".
        filters2::BindFilter(edit, filters2::Rule::kNumber, filters2::NumberOptions{true});
        remotesetup2::LimitTyping(edit, 60);
        EDIT_DialNumber[std::size_t(i)] = edit;
    }
}

// Runs one read and notes in pageUnread_ when it gave nothing, which PageWrites later consults.
// The caller gets an empty string in that case, so it has to look at pageUnread_ to tell a missing
// value from a stored empty one.
std::string TDVRRemoteSetup2::PageRead(const char* key, const std::function<HRESULT(std::string*)>& read) {
    // The setup object leaves the text alone when the DVR lacks the
    // setting, and says so for a missing type only.
    static const std::string kPages2Unset(1, '\x01');
    // The text starts as a one-character marker. If it is still there after a successful call, the
    // read left it alone and the setting counts as unread; an empty string from the DVR differs
    // from the marker and counts as read.
    std::string value = kPages2Unset;
    if (FAILED(read(&value)) || value == kPages2Unset) {
        pageUnread_.insert(key);
        return {};
    }
    return value;
}

// Decides whether a value may go to the setup object. A key that was read may go, changed or not.
// An unread key goes only if it differs from the text noted in pageFilled_: an unread list is
// noted as "-1", so choosing its second item gives "1" and is written. An unread key with no note
// is held back.
bool TDVRRemoteSetup2::PageWrites(const char* key, const std::string& now) const {
    if (!pageUnread_.count(key)) return true;
    const auto it = pageFilled_.find(key);
    return it != pageFilled_.end() && it->second != now;
}

void TDVRRemoteSetup2::ShowSystem() {
    RemoteSetup& setup = *RemoteSetup1;
    // The marks of an earlier showing go first, or a setting that failed then and reads well now
    // would still count as unread. Just this page's keys are erased, because the network page
    // keeps its own in the same containers.
    for (const char* key : {"watchdog", "dialmode", "voicedialerto1", "voicedialerto2", "voicedialerto3"}) {
        pageUnread_.erase(key);
        pageFilled_.erase(key);
    }
    // Firmware "36..." has no voice dialer to show, but its values go back.
    GroupBox12->setVisible(m_dvrVersion.rfind("36", 0) != 0);
    std::string value;
    // The shared text is cleared before each read, since a read may leave it alone and the
    // previous value would then appear under the wrong label. The result of the call is not looked
    // at: a failed read shows as an empty label.
    auto time = [&](const char* type, const char* attr) {
        value.clear();
        setup.GetTimeInfo(type, attr, &value);
        return QString::fromStdString(value);
    };
    // Works like time, for the numbered devices, and returns a copy, so a later call can reuse the
    // shared text.
    auto device = [&](const char* type, long no, const char* attr) {
        value.clear();
        setup.GetDeviceInfo(type, no, attr, &value);
        return value;
    };
    LABEL_Date->setText(time("datetime", "date"));
    LABEL_Time->setText(time("datetime", "time"));
    LABEL_COM1->setText(QString::fromStdString("COM1:  " + device("comport", 0, "dev")));
    LABEL_COM2->setText(QString::fromStdString("COM2:  " + device("comport", 1, "dev")));
    // Without a text for the stored format the label keeps what it had.
    if (const auto tv = pages2::TvOutText(device("tvout", 0, "format"), siLang1("Disable"))) {
        LABEL_Tvout->setText(QString::fromStdString(*tv));
    }
    // The attribute's name doubles as the key in pageUnread_ and pageFilled_, which SaveSystem
    // uses again when it writes.
    auto dialer = [&](const std::string& key) {
        return PageRead(key.c_str(), [&](std::string* v) { return setup.GetAlarm("voicedialer", key, v); });
    };
    const std::string mode = dialer("dialmode");
    // A mode that is not "tone", an empty one too, is pulse dialling.
    Pages2Select(COMBOBOX_DialMode, pageUnread_.count("dialmode") ? -1 : mode == "tone" ? 0 : 1);
    for (int i = 0; i < 3; ++i) {
        const std::string key = "voicedialerto" + std::to_string(i + 1);
        const std::string number = dialer(key);
        // An unread number leaves the edit as it was. That text is noted in pageFilled_ below, so
        // it is not sent unless the operator edits it.
        if (!pageUnread_.count(key)) Pages2SetText(EDIT_DialNumber[std::size_t(i)], number);
    }
    // This read does not go through PageRead, so the missing value is caught here instead: a text
    // for which Position finds no item marks the key unread and leaves the list without a choice.
    const std::optional<int> watchdog =
        remotesetup3::record::Position(device("watchdog", 0, "timeout"), COMBOBOX_Watchdog->count());
    if (!watchdog) pageUnread_.insert("watchdog");
    Pages2Select(COMBOBOX_Watchdog, watchdog.value_or(-1));
    LABEL_TZ->setText(time("timezone", "zone"));
    const bool daylight = pages2::NonZero(time("timezone", "daylight").toStdString());
    CHECKBOX_Daylight->setChecked(daylight);
    LABEL_DS->setVisible(daylight);
    // The notes are taken from the controls once they are filled, not from the DVR's texts,
    // because SaveSystem compares against what the controls hold. Taken any earlier, they would
    // make the page's own filling look like an operator's change.
    pageFilled_["watchdog"] = std::to_string(COMBOBOX_Watchdog->currentIndex());
    pageFilled_["dialmode"] = std::to_string(COMBOBOX_DialMode->currentIndex());
    for (int i = 0; i < 3; ++i) {
        pageFilled_["voicedialerto" + std::to_string(i + 1)] = EDIT_DialNumber[std::size_t(i)]->text().toStdString();
    }
    // While the form is closing the page must not pull the focus to itself.
    if (!m_closing) TabSheet5->setFocus();
}

bool TDVRRemoteSetup2::SaveSystem() {
    // In any load state but 4 nothing is written, and true is still returned so that the caller is
    // not held on this page.
    if (m_loadState != 4) return true;
    RemoteSetup& setup = *RemoteSetup1;
    const int watchdog = COMBOBOX_Watchdog->currentIndex();
    // An index of -1 means no choice and must not reach the DVR as a number, so it is ruled out
    // before PageWrites is asked.
    if (watchdog >= 0 && PageWrites("watchdog", std::to_string(watchdog))) {
        setup.SetDeviceInfo("watchdog", 0, "timeout", std::to_string(watchdog));
    }
    const int mode = COMBOBOX_DialMode->currentIndex();
    if (mode >= 0 && PageWrites("dialmode", std::to_string(mode))) {
        setup.SetAlarm("voicedialer", "dialmode", mode == 0 ? "tone" : "pulse");
    }
    // A number that was read is sent even when the operator emptied it, which is how a stored
    // number gets removed.
    for (int i = 0; i < 3; ++i) {
        const std::string key = "voicedialerto" + std::to_string(i + 1);
        const std::string number = EDIT_DialNumber[std::size_t(i)]->text().toStdString();
        if (PageWrites(key.c_str(), number)) setup.SetAlarm("voicedialer", key, number);
    }
    return true;
}

// ---- network ----

void TDVRRemoteSetup2::BuildNetworkSheet() {
    // Repeated here on purpose: the call costs nothing when the system page has already registered
    // the texts.
    RegisterPages2Texts();
    QWidget* sheet = TabSheet2;
    auto* monitor = PageGroup(sheet, "GroupBox8", "Remote Monitor", QRect(12, 12, 360, 130));
    PageLabel(monitor, "Label_RemoteMonitor", "Remote Monitor ", 12, 26, 120);
    // The index is the stored value here too: 0 for "Disable", 1 for "JPEG", 2 for "MPEG-4".
    // ShowNetwork and SaveNetwork rely on that order.
    COMBOBOX_RemoteMonitor = PageList(monitor, "COMBOBOX_RemoteMonitor", {"Disable", "JPEG", "MPEG-4"}, 140, 24, 150);
    PageLabel(monitor, "Label_Port", "Network Port", 12, 58, 120);
    EDIT_Port = Pages2Edit(monitor, "EDIT_Port", 140, 56, 80);
    EDIT_Port->setText("80");
    // EDIT_PortChange: digits only.
    filters2::BindFilter(EDIT_Port, filters2::Rule::kNumber);
    remotesetup2::LimitTyping(EDIT_Port, 5);
    UPDOWN_Port = new controls::UpDown(monitor);
    UPDOWN_Port->setObjectName("UPDOWN_Port");
    UPDOWN_Port->setGeometry(222, 56, 16, 24);
    UPDOWN_Port->SetRange(pages2::kPortSpinMin, pages2::kPortSpinMax);
    // The arrows hold the port less kPortOffset, so the offset comes off on the way in, here and
    // in ShowNetwork, and goes back on in UPDOWN_PortChangingEx. The start position matches the
    // "80" put into the edit above.
    UPDOWN_Port->SetPosition(80 - pages2::kPortOffset);
    UPDOWN_Port->OnClick = [this](QObject*) { UPDOWN_PortChangingEx(); };
    LABEL_MonitorFrameRate = PageLabel(monitor, "LABEL_MonitorFrameRate", "Frame Rate", 12, 90, 120);
    COMBOBOX_MonitorFrameRate =
        PageList(monitor, "COMBOBOX_MonitorFrameRate", {"Low", "Middle", "High"}, 140, 88, 150);
    // Both stay hidden until ShowNetwork sees an API version above 130.
    LABEL_MonitorFrameRate->hide();
    COMBOBOX_MonitorFrameRate->hide();

    GroupBox3 = PageGroup(sheet, "GroupBox3", "Network", QRect(12, 152, 360, 140));
    // The interface's values are for reading; no save method here writes them.
    GroupBox3->setEnabled(false);
    const struct {
        QLabel** label;
        const char* name;
        const char* caption;
    } interfaces[] = {{&LABEL_IP, "LABEL_IP", "IP Address"},
                      {&LABEL_NetMask, "LABEL_NetMask", "Netmask"},
                      {&LABEL_Gateway, "LABEL_Gateway", "Gateway"},
                      {&LABEL_DNS, "LABEL_DNS", "DNS"}};
    // The four rows land at heights 26, 52, 78 and 104.
    int y = 26;
    for (const auto& i : interfaces) {
        PageLabel(GroupBox3, nullptr, i.caption, 12, y, 120);
        *i.label = PageLabel(GroupBox3, i.name, "", 140, y, 200);
        y += 26;
    }
    GroupBox2 = PageGroup(sheet, "GroupBox2", "DDNS", QRect(12, 302, 360, 60));
    LABEL_DDNS = PageLabel(GroupBox2, "LABEL_DDNS", "", 12, 26, 330);
    GROUPBOX_PPPoE = PageGroup(sheet, "GROUPBOX_PPPoE", "PPPoE", QRect(12, 372, 360, 60));
    LABEL_PPPoE = PageLabel(GROUPBOX_PPPoE, "LABEL_PPPoE", "", 12, 26, 330);

    auto* share = PageGroup(sheet, "GroupBox9", "Network Share", QRect(390, 12, 370, 260));
    PageLabel(share, "Label_SambaEnabled", "Network Share Status", 12, 26, 150);
    COMBOBOX_SambaEnabled = PageList(share, "COMBOBOX_SambaEnabled", {"Disable", "Enable"}, 170, 24, 150);
    PageLabel(share, "Label_PCName", "PC Name", 12, 58, 150);
    EDIT_PCName = Pages2Edit(share, "EDIT_PCName", 170, 56, 180);
    filters2::BindFilter(EDIT_PCName, filters2::Rule::kName);
    remotesetup2::LimitTyping(EDIT_PCName, 63);
    PageLabel(share, "Label_WorkGroup", "Workgroup", 12, 90, 150);
    EDIT_WorkGroup = Pages2Edit(share, "EDIT_WorkGroup", 170, 88, 180);
    filters2::BindFilter(EDIT_WorkGroup, filters2::Rule::kName);
    remotesetup2::LimitTyping(EDIT_WorkGroup, 15);
    PageLabel(share, "Label_NetPassword", "Password", 12, 122, 150);
    EDIT_NetPassword = Pages2Edit(share, "EDIT_NetPassword", 170, 120, 180);
    EDIT_NetPassword->setEchoMode(QLineEdit::Password);
    filters2::BindFilter(EDIT_NetPassword, filters2::Rule::kLowerName);
    remotesetup2::LimitTyping(EDIT_NetPassword, 63);
    PageLabel(share, "Label_SambaCamera", "Camera", 12, 156, 150);
    // Sixteen panels in two rows of eight. Camera 1 sits at 12, 180; camera 8 at 306, 180; camera
    // 9 starts the second row at 12, 214. The array is indexed from 0, so camera n is element n -
    // 1.
    for (int n = 1; n <= 16; ++n) {
        auto* panel = new controls::TogglePanel(QString::number(n), share);
        panel->setObjectName(QString("PANEL_SAMBA%1").arg(n));
        panel->setAlignment(Qt::AlignCenter);
        panel->setGeometry(12 + ((n - 1) % 8) * 42, 180 + ((n - 1) / 8) * 34, 38, 30);
        // One handler serves the sixteen panels and tells them apart by the sender.
        panel->OnClick = [this](QObject* sender) { PANEL_SAMBA1Click(sender); };
        panel->ShowMark();
        PANEL_SAMBA[std::size_t(n - 1)] = panel;
    }
}

void TDVRRemoteSetup2::ShowNetwork() {
    RemoteSetup& setup = *RemoteSetup1;
    // Each key set by this page has to be in this list, or its mark from an earlier showing would
    // outlive a good read.
    for (const char* key : {"monitor", "port", "monitor_framerate", "samba_enable", "pcname", "group", "passwd",
                            "exports"}) {
        pageUnread_.erase(key);
        pageFilled_.erase(key);
    }
    std::string value;
    // The key names the control in the page's books, while type and attr address the setting;
    // "samba_enable" and "enable" show that the two can differ.
    auto service = [&](const char* key, const char* type, const char* attr) {
        return PageRead(key, [&](std::string* v) { return setup.GetNetworkService(type, attr, v); });
    };
    // These values are shown and never written, so they need no entry in pageUnread_. The return
    // by copy lets the host and domain be read in one expression although both calls share the
    // same text.
    auto net = [&](const char* type, const char* attr) {
        value.clear();
        setup.GetNetworkInterface(type, attr, &value);
        return value;
    };
    // Covers both a failed read and a stored text with no item to match: either way the key is
    // marked unread and the list shows no choice. Marking a key twice does no harm.
    auto list = [&](QComboBox* box, const char* key, const std::string& stored) {
        const std::optional<int> item = remotesetup3::record::Position(stored, box->count());
        if (!item) pageUnread_.insert(key);
        Pages2Select(box, item.value_or(-1));
    };
    list(COMBOBOX_RemoteMonitor, "monitor", service("monitor", "qaxil", "monitor"));
    LABEL_IP->setText(QString::fromStdString(net("ipaddress", "ip")));
    LABEL_NetMask->setText(QString::fromStdString(net("ipaddress", "netmask")));
    LABEL_Gateway->setText(QString::fromStdString(net("ipaddress", "gateway")));
    LABEL_DNS->setText(QString::fromStdString(net("ipaddress", "dns")));
    if (m_newQuality) {
        const bool on = pages2::NonZero(net("ddns", "enable"));
        LABEL_DDNS->setText(on ? QString::fromStdString(net("ddns", "hostname") + "." + net("ddns", "domain"))
                               : siLang1.q("Disable"));
    } else {
        GroupBox2->hide();
    }
    // PPPoE appears from API version 131 on; at 130 the group is hidden and its settings are not
    // even read.
    if (m_apiVersion < 131) {
        GROUPBOX_PPPoE->hide();
    } else {
        LABEL_PPPoE->setText(pages2::NonZero(net("pppoe", "enable")) ? QString::fromStdString(net("pppoe", "ip"))
                                                                      : siLang1.q("Disable"));
    }
    const std::string port = service("port", "qaxil", "port");
    // An unread port leaves both the edit and the arrows where they stood. Otherwise both are set
    // together, so the first press of an arrow steps from the port shown; text that is not a
    // number counts as 0 for the arrows.
    if (!pageUnread_.count("port")) {
        Pages2SetText(EDIT_Port, port);
        UPDOWN_Port->SetPosition(QString::fromStdString(port).toInt() - pages2::kPortOffset);
    }
    const std::string exports = service("exports", "samba", "exports");
    // With four cameras, panels 1 to 4 are shown and set, while 5 to 16 are hidden and keep their
    // state, which SharedExports ignores.
    for (int n = 1; n <= 16; ++n) {
        controls::TogglePanel* panel = PANEL_SAMBA[std::size_t(n - 1)];
        panel->setVisible(n <= m_cameras);
        if (n <= m_cameras) panel->Set(pages2::Exported(exports, n));
    }
    list(COMBOBOX_SambaEnabled, "samba_enable", service("samba_enable", "samba", "enable"));
    const struct {
        QLineEdit* edit;
        const char* key;
    } texts[] = {{EDIT_PCName, "pcname"}, {EDIT_WorkGroup, "group"}, {EDIT_NetPassword, "passwd"}};
    for (const auto& t : texts) {
        // For these three settings the key is also the attribute's name, so one text serves both.
        const std::string text = service(t.key, "samba", t.key);
        if (!pageUnread_.count(t.key)) Pages2SetText(t.edit, text);
    }
    // On older versions the rate is not read. Its entry in pageFilled_ is still made below, but
    // SaveNetwork tests the version again before writing.
    if (m_apiVersion > 130) {
        LABEL_MonitorFrameRate->show();
        COMBOBOX_MonitorFrameRate->show();
        const std::optional<int> rate =
            pages2::MonitorFrameRateItem(service("monitor_framerate", "qaxil", "monitor_framerate"));
        // A rate no item shows goes back as it is until the operator picks one.
        if (!rate) pageUnread_.insert("monitor_framerate");
        Pages2Select(COMBOBOX_MonitorFrameRate, rate.value_or(-1));
    }
    pageFilled_["monitor"] = std::to_string(COMBOBOX_RemoteMonitor->currentIndex());
    pageFilled_["port"] = EDIT_Port->text().toStdString();
    pageFilled_["monitor_framerate"] = std::to_string(COMBOBOX_MonitorFrameRate->currentIndex());
    pageFilled_["samba_enable"] = std::to_string(COMBOBOX_SambaEnabled->currentIndex());
    pageFilled_["pcname"] = EDIT_PCName->text().toStdString();
    pageFilled_["group"] = EDIT_WorkGroup->text().toStdString();
    pageFilled_["passwd"] = EDIT_NetPassword->text().toStdString();
    // Built from the panels by the method SaveNetwork uses, so an untouched page compares equal
    // even if the DVR words its list differently.
    pageFilled_["exports"] = SharedExports();
    if (!m_closing) TabSheet2->setFocus();
}

// Reduces the panels to sixteen flags and lets ExportsText word them. ShowNetwork calls it for the
// note and SaveNetwork for the value, so both texts follow the same form.
std::string TDVRRemoteSetup2::SharedExports() const {
    std::array<bool, 16> shared{};
    for (std::size_t i = 0; i < shared.size(); ++i) {
        // Panels of cameras the DVR does not have are never set.
        shared[i] = int(i) < m_cameras && PANEL_SAMBA[i]->Tag == 1;
    }
    return pages2::ExportsText(shared);
}

bool TDVRRemoteSetup2::SaveNetwork() {
    if (m_loadState != 4) return true;
    const std::string port = EDIT_Port->text().toStdString();
    // The port is tested before the first write, so a refused one leaves the setup object
    // untouched by this save. The false keeps the caller from going on, and the edit is put back
    // to "80". The test applies to an unread port as well.
    if (!pages2::PortAcceptable(port)) {
        cmsmain::ShowMessage(this, siLang1("Port must be more than 80 less than 65535"), siLang1("Warning"),
                             cmsmain::Dialogs::Icon::kError);
        EDIT_Port->setText("80");
        return false;
    }
    RemoteSetup& setup = *RemoteSetup1;
    const int monitor = COMBOBOX_RemoteMonitor->currentIndex();
    if (monitor >= 0 && PageWrites("monitor", std::to_string(monitor))) {
        setup.SetNetworkService("qaxil", "monitor", std::to_string(monitor));
    }
    // The expected address changes along with the port setting. An unread port that nobody edited
    // changes neither.
    if (PageWrites("port", port)) {
        setup.SetNetworkService("qaxil", "port", port);
        // The form serves this DVR at this address only: a reconnection to
        // another port reopens it.
        m_expectedServerUrl = "http://" + m_host + ":" + port;
    }
    const int rate = COMBOBOX_MonitorFrameRate->currentIndex();
    // The rate's index is not its stored value, unlike the other lists here, so
    // MonitorFrameRateValue translates it on the way out, as MonitorFrameRateItem does on the way
    // in.
    if (m_apiVersion > 130 && rate >= 0 && PageWrites("monitor_framerate", std::to_string(rate))) {
        setup.SetNetworkService("qaxil", "monitor_framerate", pages2::MonitorFrameRateValue(rate));
    }
    const int share = COMBOBOX_SambaEnabled->currentIndex();
    if (share >= 0 && PageWrites("samba_enable", std::to_string(share))) {
        setup.SetNetworkService("samba", "enable", std::to_string(share));
    }
    const struct {
        QLineEdit* edit;
        const char* key;
    } texts[] = {{EDIT_PCName, "pcname"}, {EDIT_WorkGroup, "group"}, {EDIT_NetPassword, "passwd"}};
    // A name or password that was read is sent even when it is now empty.
    for (const auto& t : texts) {
        const std::string text = t.edit->text().toStdString();
        if (PageWrites(t.key, text)) setup.SetNetworkService("samba", t.key, text);
    }
    const std::string exports = SharedExports();
    if (PageWrites("exports", exports)) setup.SetNetworkService("samba", "exports", exports);
    return true;
}

void TDVRRemoteSetup2::UPDOWN_PortChangingEx() {
    // The arrows step from their own position, not from what was typed.
    Pages2SetText(EDIT_Port, std::to_string(UPDOWN_Port->Position() + pages2::kPortOffset));
}

// A sender that is not a TogglePanel gives a null cast and is ignored. Nothing is written here;
// the new state reaches the setup object through SharedExports on saving.
void TDVRRemoteSetup2::PANEL_SAMBA1Click(QObject* sender) {
    if (auto* panel = qobject_cast<controls::TogglePanel*>(sender)) panel->Invert();
}
