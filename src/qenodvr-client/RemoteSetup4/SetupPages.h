#pragma once

// The system and network pages' steps every generation shares, over a data
// adapter: the generation-4 and generation-3 setup objects answer the same
// type and attribute words, so one fill or write-back serves both forms,
// each calling the steps in its own order beside its own additions. A value
// a step could not read (or match to its list) is kept in KeptValues and
// goes back to the DVR only when the operator changed it. GUI thread only.

#include <QString>

#include <functional>
#include <map>
#include <string>

#include "tovik/typelib/SetupTypes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TCSpinEdit;

namespace platform {
class FormTexts;
}

namespace remotesetup4 {

// What the pages read and write. A reader returns the empty text for a
// value it could not read, and says so through `ok`.
class SetupPageData {
public:
    virtual ~SetupPageData() = default;
    virtual std::string TimeInfo(const char* type, const char* attr, bool* ok = nullptr) = 0;
    virtual std::string DeviceInfo(const char* type, long no, const char* attr, bool* ok = nullptr) = 0;
    virtual void SetDeviceInfo(const char* type, long no, const char* attr, const std::string& value) = 0;
    virtual std::string NetworkService(const char* type, const char* attr, bool* ok = nullptr) = 0;
    virtual void SetNetworkService(const char* type, const char* attr, const std::string& value) = 0;
    virtual std::string NetworkInterface(const char* type, const char* attr) = 0;
    // The DVR's security switches; all off when it reports none.
    virtual DvrSecurity Security() = 0;
};

// The adapter over a setup object of either generation.
template <class Setup>
class SetupPageDataOver final : public SetupPageData {
public:
    explicit SetupPageDataOver(Setup& setup) : setup_(setup) {}
    std::string TimeInfo(const char* type, const char* attr, bool* ok = nullptr) override {
        return Read([&](std::string* v) { return setup_.GetTimeInfo(type, attr, v); }, ok);
    }
    std::string DeviceInfo(const char* type, long no, const char* attr, bool* ok = nullptr) override {
        return Read([&](std::string* v) { return setup_.GetDeviceInfo(type, no, attr, v); }, ok);
    }
    void SetDeviceInfo(const char* type, long no, const char* attr, const std::string& value) override {
        setup_.SetDeviceInfo(type, no, attr, value);
    }
    std::string NetworkService(const char* type, const char* attr, bool* ok = nullptr) override {
        return Read([&](std::string* v) { return setup_.GetNetworkService(type, attr, v); }, ok);
    }
    void SetNetworkService(const char* type, const char* attr, const std::string& value) override {
        setup_.SetNetworkService(type, attr, value);
    }
    std::string NetworkInterface(const char* type, const char* attr) override {
        return Read([&](std::string* v) { return setup_.GetNetworkInterface(type, attr, v); }, nullptr);
    }
    DvrSecurity Security() override {
        DvrSecurity security{};
        setup_.GetSecurity(&security);
        return security;
    }

private:
    template <class F>
    static std::string Read(F read, bool* ok) {
        std::string value;
        const HRESULT hr = read(&value);
        if (FAILED(hr)) value.clear();
        if (ok) *ok = SUCCEEDED(hr);
        return value;
    }
    Setup& setup_;
};

// What the pages showed of each value they could not read, by key.
class KeptValues {
public:
    void Remember(const std::string& key, bool read, const QString& shown);
    // Writes through `write` unless `key` was unread and its control still
    // shows what the fill put there.
    void WriteUnlessKept(const std::string& key, const QString& now, const std::function<void()>& write) const;

private:
    std::map<std::string, QString> unread_;
};

// ---- the system page ----

void FillDateTime(SetupPageData& data, QLabel* date, QLabel* time);
// Zone and daylight; the daylight label shows while daylight saving is on.
void FillTimeZone(SetupPageData& data, QLabel* zone, QCheckBox* daylight, QLabel* daylightLabel);
// "Enable"/"Disable" (the texts given) of a switch.
inline QString SecurityText(int32_t value, const QString& enable, const QString& disable) {
    return value == 1 ? enable : disable;
}
void FillWatchdog(SetupPageData& data, QComboBox* watchdog, KeptValues& kept);
void SaveWatchdog(SetupPageData& data, QComboBox* watchdog, const KeptValues& kept);
void FillRecycle(SetupPageData& data, TCSpinEdit* recycle, KeptValues& kept);
void SaveRecycle(SetupPageData& data, TCSpinEdit* recycle, const KeptValues& kept);

// ---- the network page ----

void FillAddresses(SetupPageData& data, QLabel* ip, QLabel* netmask, QLabel* gateway, QLabel* dns);
void FillDdns(SetupPageData& data, QLabel* ddns);
void FillPppoe(SetupPageData& data, QLabel* pppoe);
void FillRemoteMonitor(SetupPageData& data, QComboBox* monitor, KeptValues& kept);
void SaveRemoteMonitor(SetupPageData& data, QComboBox* monitor, const KeptValues& kept);
void FillPort(SetupPageData& data, TCSpinEdit* port, KeptValues& kept);
// The port box's check before a write-back: false after the warning, the
// box set to the nearer limit.
bool CheckPort(QWidget* owner, const platform::FormTexts& texts, TCSpinEdit* port);
// True when the port was written (the form then expects the DVR there).
bool SavePort(SetupPageData& data, TCSpinEdit* port, const KeptValues& kept);
// The share: its switch, the panel the switch shows while on, and the
// three texts on that panel.
struct ShareControls {
    QComboBox* enabled;
    QWidget* panel;
    QLineEdit* pcName;
    QLineEdit* group;
    QLineEdit* password;
};
void FillShare(SetupPageData& data, const ShareControls& share, KeptValues& kept);
// What the page shows of the exported cameras after its fill, as the flags
// SaveShare then takes: they go back only once the operator changed them,
// the DVR's own text (which may say more than the page) stays otherwise.
void RememberExports(KeptValues& kept, const std::string& shown);
void SaveShare(SetupPageData& data, const ShareControls& share, const std::string& exports, const KeptValues& kept);
// The switch's handler: false for a position that is neither off nor on.
bool ShareSwitched(const ShareControls& share);

// The typing rules of the recycle and port boxes: generation 4 brings the
// value below the limit as it is typed (`bounded`), the older generations
// only take out what is not a digit.
void RecycleTyped(TCSpinEdit* recycle, bool bounded);
void PortTyped(TCSpinEdit* port, bool bounded);

}  // namespace remotesetup4
