/*
 * Moves values between the setup data adapter and the controls of the system and network pages. A
 * fill shows what the DVR answered and tells KeptValues whether the value was usable; the matching
 * save passes the control's present content through WriteUnlessKept under the same key. Each fill
 * therefore has to run before its save, with the same KeptValues object. SavePort does not test
 * the range itself, so CheckPort belongs before it.
 */
#include "qenodvr-client/RemoteSetup4/SetupPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

namespace remotesetup4 {

namespace {

namespace filters = qenodvr::setupfilters;

void SetupPagesTyped(TCSpinEdit* box, const std::optional<filters::BoundedNumber>& bounded) {
    const filters::Filtered f =
        bounded ? filters::ApplyBounded(*bounded, box->text()) : filters::Apply(filters::Rule::kNumber, box->text());
    // The text is set only when the filter changed it, because setText moves the cursor to the end
    // and would disturb typing in the middle. It does not emit textEdited, so a handler on that
    // signal is not run again.
    if (f.text != box->text()) box->setText(f.text);
    if (f.caretToEnd) box->setCursorPosition(int(f.text.size()));
}

// The attribute word is also the key in KeptValues, and SaveShare has to use the same word to find
// it.
void SetupPagesFillEdit(SetupPageData& data, QLineEdit* edit, const char* attr, KeptValues& kept) {
    bool read = false;
    edit->setText(QString::fromStdString(data.NetworkService("samba", attr, &read)));
    // The box's own text is remembered, not the raw answer, since a maximum length may shorten it
    // and the save compares against the box.
    kept.Remember(attr, read, edit->text());
}

}  // namespace

void KeptValues::Remember(const std::string& key, bool read, const QString& shown) {
    // A successful read drops the note of an earlier failure; otherwise a refill could leave the
    // save blocked.
    if (read) unread_.erase(key);
    else unread_[key] = shown;
}

// Only an unread key whose control still shows the remembered text is held back. A key that was
// read is written even if unchanged, and so is a key never remembered. Changing an unread value
// and then changing it back counts as unchanged.
void KeptValues::WriteUnlessKept(const std::string& key, const QString& now, const std::function<void()>& write) const {
    auto it = unread_.find(key);
    if (it != unread_.end() && it->second == now) return;
    write();
}

// Labels are never written back, so these reads need no entry in KeptValues; a failed read shows
// as empty text.
void FillDateTime(SetupPageData& data, QLabel* date, QLabel* time) {
    date->setText(QString::fromStdString(data.TimeInfo("datetime", "date")));
    time->setText(QString::fromStdString(data.TimeInfo("datetime", "time")));
}

void FillTimeZone(SetupPageData& data, QLabel* zone, QCheckBox* daylight, QLabel* daylightLabel) {
    zone->setText(QString::fromStdString(data.TimeInfo("timezone", "zone")));
    const bool on = LeadingNumber(data.TimeInfo("timezone", "daylight")) != 0;
    daylight->setChecked(on);
    daylightLabel->setVisible(on);
}

void FillWatchdog(SetupPageData& data, QComboBox* watchdog, KeptValues& kept) {
    bool read = false;
    const std::string timeout = data.DeviceInfo("watchdog", 0, "timeout", &read);
    // A time-out outside the list reads as nothing at all.
    const std::optional<int> position = ListPosition(timeout, kWatchdogEntries);
    // The fallback row is "Disable", but it is remembered as unread, so saving an untouched page
    // does not turn the watchdog off.
    watchdog->setCurrentIndex(position ? *position : 0);
    kept.Remember("watchdog", read && position, watchdog->currentText());
}

void SaveWatchdog(SetupPageData& data, QComboBox* watchdog, const KeptValues& kept) {
    kept.WriteUnlessKept("watchdog", watchdog->currentText(), [&] {
        // The DVR takes the row number, not the seconds: choosing "20", the third row, writes "2".
        data.SetDeviceInfo("watchdog", 0, "timeout", std::to_string(watchdog->currentIndex()));
    });
}

void FillRecycle(SetupPageData& data, TCSpinEdit* recycle, KeptValues& kept) {
    bool read = false;
    recycle->setText(QString::fromStdString(data.DeviceInfo("storage", 0, "recycle_days", &read)));
    kept.Remember("recycle", read, recycle->text());
}

void SaveRecycle(SetupPageData& data, TCSpinEdit* recycle, const KeptValues& kept) {
    const QString days = recycle->text();
    kept.WriteUnlessKept("recycle", days, [&] { data.SetDeviceInfo("storage", 0, "recycle_days", days.toStdString()); });
}

void FillAddresses(SetupPageData& data, QLabel* ip, QLabel* netmask, QLabel* gateway, QLabel* dns) {
    ip->setText(QString::fromStdString(data.NetworkInterface("ipaddress", "ip")));
    netmask->setText(QString::fromStdString(data.NetworkInterface("ipaddress", "netmask")));
    gateway->setText(QString::fromStdString(data.NetworkInterface("ipaddress", "gateway")));
    dns->setText(QString::fromStdString(data.NetworkInterface("ipaddress", "dns")));
}

void FillDdns(SetupPageData& data, QLabel* ddns) {
    const std::string enable = data.NetworkInterface("ddns", "enable");
    // A failed read comes back as empty text and so shows "Disable". When on, host "cam" and
    // domain "example.org" show as "cam.example.org".
    if (!enable.empty() && LeadingNumber(enable) != 0) {
        ddns->setText(QString::fromStdString(data.NetworkInterface("ddns", "hostname") + "." +
                                             data.NetworkInterface("ddns", "domain")));
    } else {
        ddns->setText("Disable");
    }
}

void FillPppoe(SetupPageData& data, QLabel* pppoe) {
    const bool on = LeadingNumber(data.NetworkInterface("pppoe", "enable")) != 0;
    // With the switch on but no address read, the label is empty, which keeps that state apart
    // from "Disable".
    pppoe->setText(on ? QString::fromStdString(data.NetworkInterface("pppoe", "ip")) : QString("Disable"));
}

void FillRemoteMonitor(SetupPageData& data, QComboBox* monitor, KeptValues& kept) {
    bool read = false;
    // The list's own count is the limit, so the items have to be in place before the fill.
    const std::optional<int> position = ListPosition(data.NetworkService("qaxil", "monitor", &read), monitor->count());
    // Index -1 shows no choice and gives an empty current text. That text is remembered, so
    // nothing is written until the operator picks a row.
    monitor->setCurrentIndex(position ? *position : -1);
    kept.Remember("monitor", read && position, monitor->currentText());
}

void SaveRemoteMonitor(SetupPageData& data, QComboBox* monitor, const KeptValues& kept) {
    kept.WriteUnlessKept("monitor", monitor->currentText(), [&] {
        data.SetNetworkService("qaxil", "monitor", std::to_string(monitor->currentIndex()));
    });
}

void FillPort(SetupPageData& data, TCSpinEdit* port, KeptValues& kept) {
    bool read = false;
    port->setText(QString::fromStdString(data.NetworkService("qaxil", "port", &read)));
    // An empty port is none the DVR could listen on: it is not written back.
    kept.Remember("port", read && !port->text().isEmpty(), port->text());
}

bool CheckPort(QWidget* owner, const platform::FormTexts& texts, TCSpinEdit* port) {
    // If the port box is destroyed while the message is up, this guarded pointer turns null and
    // the correction below is skipped.
    QPointer<TCSpinEdit> box(port);
    const filters::Filtered digits = filters::ApplyBounded({kPortMax, std::nullopt, "80"}, port->text());
    // An empty box (a port the page could not read) is checked by no one.
    const std::optional<long long> value = filters::DigitsValue(digits.text);
    // Digits that give no value count as one above the maximum, so they fail the upper limit. Both
    // limits themselves pass; a filtered value of 79 fails and puts "80" in the box.
    const long long number = value ? *value : digits.text.isEmpty() ? kPortMin : kPortMax + 1LL;
    if (number >= kPortMin && number <= kPortMax) return true;
    cmsmain::ShowMessage(owner, texts("Port must be more than 80 less than 65535"), texts("Warning"),
                         cmsmain::Dialogs::Icon::kError);
    if (box) box->setText(number < kPortMin ? "80" : "65535");
    return false;
}

bool SavePort(SetupPageData& data, TCSpinEdit* port, const KeptValues& kept) {
    bool written = false;
    const QString text = port->text();
    kept.WriteUnlessKept("port", text, [&] {
        data.SetNetworkService("qaxil", "port", text.toStdString());
        // Set inside the callback, so the result tells whether a write was made, not whether the
        // port differs from the DVR's.
        written = true;
    });
    return written;
}

void FillShare(SetupPageData& data, const ShareControls& share, KeptValues& kept) {
    bool read = false;
    const std::optional<int> position = ListPosition(data.NetworkService("samba", "enable", &read), 2);
    share.enabled->setCurrentIndex(position ? *position : -1);
    kept.Remember("samba", read && position, share.enabled->currentText());
    // Set directly, because the switch signals only when its index changes and ShareSwitched
    // leaves the panel alone at -1.
    share.panel->setVisible(share.enabled->currentIndex() == 1);
    SetupPagesFillEdit(data, share.pcName, "pcname", kept);
    SetupPagesFillEdit(data, share.group, "group", kept);
    SetupPagesFillEdit(data, share.password, "passwd", kept);
}

void RememberExports(KeptValues& kept, const std::string& shown) {
    // Always noted as unread, even when the flags were read, as this is what makes WriteUnlessKept
    // hold back unchanged flags. Without this call SaveShare would write them each time.
    kept.Remember("exports", false, QString::fromStdString(shown));
}

void SaveShare(SetupPageData& data, const ShareControls& share, const std::string& exports, const KeptValues& kept) {
    kept.WriteUnlessKept("samba", share.enabled->currentText(), [&] {
        data.SetNetworkService("samba", "enable", std::to_string(share.enabled->currentIndex()));
    });
    // These texts are handled whether or not the panel is visible, so edits made before switching
    // the share off are still written.
    const std::pair<const char*, QLineEdit*> texts[] = {
        {"pcname", share.pcName}, {"group", share.group}, {"passwd", share.password}};
    for (const auto& [attr, edit] : texts) {
        kept.WriteUnlessKept(attr, edit->text(),
                             [&] { data.SetNetworkService("samba", attr, edit->text().toStdString()); });
    }
    kept.WriteUnlessKept("exports", QString::fromStdString(exports),
                         [&] { data.SetNetworkService("samba", "exports", exports); });
}

bool ShareSwitched(const ShareControls& share) {
    switch (share.enabled->currentIndex()) {
    case 0: share.panel->hide(); return true;
    case 1: share.panel->show(); return true;
    // At -1 nothing is chosen, so the panel keeps its present state.
    default: return false;
    }
}

void RecycleTyped(TCSpinEdit* recycle, bool bounded) {
    SetupPagesTyped(recycle, bounded ? std::optional<filters::BoundedNumber>({kRecycleMax, 0, "0"}) : std::nullopt);
}

void PortTyped(TCSpinEdit* port, bool bounded) {
    SetupPagesTyped(port, bounded ? std::optional<filters::BoundedNumber>({kPortMax, std::nullopt, "80"}) : std::nullopt);
}

}  // namespace remotesetup4
