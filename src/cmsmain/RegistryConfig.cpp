/*
 * Reads the main window's settings from the user's key into one record and fills in what is
 * missing. The two read helpers return the stored value if it has the right kind; otherwise they
 * return the default, and write it only when no value of that name exists. A run can therefore
 * change the store, but never a value already in it.
 */
#include "cmsmain/RegistryConfig.h"

#include <optional>

#include "platform/RegistryKey.h"

namespace cmsmain {

namespace {

// A text setting: its stored value, or its default (written first) when it
// is missing. Settings without a default read as empty when missing.
std::string ReadText(platform::RegistryKey& key, const char* name, const char* defaultValue) {
    if (std::optional<std::string> value = key.ReadString(name)) return *value;
    // A failed read alone does not prove the value is missing: one of another kind fails too, and
    // this test keeps it from being overwritten.
    if (defaultValue && !key.ValueExists(name)) {
        key.WriteString(name, defaultValue);
        return defaultValue;
    }
    return defaultValue ? defaultValue : "";
}

int32_t ReadInteger(platform::RegistryKey& key, const char* name, int32_t defaultValue) {
    if (std::optional<int32_t> value = key.ReadInt(name)) return *value;
    // Same rule as for texts: the default is stored only when the name is absent, yet returned
    // either way.
    if (!key.ValueExists(name)) key.WriteInt(name, defaultValue);
    return defaultValue;
}

// Only a capital Y counts as on; a lower-case y or a missing value is off.
int32_t Switch(const std::string& value) { return value == "Y" ? 1 : 0; }

}  // namespace

RegistryConfigRead ReadRegistryConfig(platform::SettingsStore& store) {
    RegistryConfigRead read;
    platform::RegistryKey key;
    // On failure the caller gets keyOpened false and the record's initial zeros, not the defaults.
    if (!key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, store)) return read;
    read.keyOpened = true;
    REGISTRY_CONFIG& c = read.config;

    // A sound's file is read only while its switch is on.
    auto sound = [&](const char* switchName, const char* fileName, const char* fileDefault, int32_t& on,
                     std::string& file) {
        on = Switch(ReadText(key, switchName, "Y"));
        // Read even with the switch off, so that a missing file setting still gets its default
        // written; the path is then discarded.
        std::string path = ReadText(key, fileName, fileDefault);
        if (on) file = std::move(path);
    };
    sound("EnableAlarmMotion", "AlarmMotion", "", c.EnableAlarmMotion, c.AlarmMotion);
    // A null default means a missing file setting is not created in the store.
    sound("EnableAlarmNosignal", "AlarmNosignal", nullptr, c.EnableAlarmNosignal, c.AlarmNosignal);
    sound("EnableAlarmSignalfail", "AlarmSignalfail", nullptr, c.EnableAlarmSignalfail, c.AlarmSignalfail);
    sound("EnableAlarmDisconnect", "AlarmDisconnect", "", c.EnableAlarmDisconnect, c.AlarmDisconnect);
    c.EnableAlarmPopup = Switch(ReadText(key, "EnableAlarmPopup", nullptr));
    // Further screens need an explicit Y; a missing value means a single screen and is not
    // written.
    read.singleScreen = ReadText(key, "EnableMultiscreen", nullptr) != "Y";

    c.ColorMotion = ReadInteger(key, "ColorMotion", kDefaultColorMotion);
    c.ColorSequencer = ReadInteger(key, "ColorSequencer", kDefaultColorSequencer);
    c.RetryTimes = ReadInteger(key, "RetryTimes", kDefaultRetryTimes);
    c.PollingDuration = ReadInteger(key, "PollingDuration", kDefaultPollingDuration);
    c.RangeOption = ReadInteger(key, "RangeOption", kDefaultRangeOption);
    c.HealthCheck = ReadInteger(key, "HealthCheck", kDefaultHealthCheck);
    return read;
}

}  // namespace cmsmain
