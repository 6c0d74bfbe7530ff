/*
 * Moves the environment entries between a plain struct and the settings key, and maps health-check
 * minutes to list positions. Reading goes value by value over the entries the caller passes in, so
 * whatever they hold beforehand acts as the default. Writing first turns the entries into a list
 * of names and typed values, then sets them all inside one store update. The two directions share
 * no table of names.
 */
#include "cmsmain/EnvironmentSettings.h"

#include "platform/RegistryKey.h"

namespace cmsmain {

namespace {

// Only a missing value keeps the caller's setting; a string that is present but differs from "Y",
// such as "y" or an empty one, turns the switch off.
void ReadSwitch(const platform::RegistryKey& key, const char* name, bool& on) {
    if (auto v = key.ReadString(name)) on = *v == "Y";
}

void ReadText(const platform::RegistryKey& key, const char* name, std::string& text) {
    if (auto v = key.ReadString(name)) text = *v;
}

// The cast lets the unsigned colours share the signed integer read: a stored -1 becomes
// 0xFFFFFFFF, and EnvironmentValues casts it back to -1.
template <typename T>
void ReadNumber(const platform::RegistryKey& key, const char* name, T& number) {
    if (auto v = key.ReadInt(name)) number = T(*v);
}

platform::SettingValue Switch(bool on) { return platform::SettingValue::String(on ? "Y" : "N"); }

}  // namespace

bool ReadEnvironment(platform::SettingsStore& store, EnvironmentEntries& e) {
    platform::RegistryKey key;
    if (!key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, store)) return false;
    ReadSwitch(key, "EnableAlarmMotion", e.motion);
    ReadText(key, "AlarmMotion", e.motionPath);
    ReadSwitch(key, "EnableAlarmNosignal", e.noSignal);
    ReadText(key, "AlarmNosignal", e.noSignalPath);
    ReadSwitch(key, "EnableAlarmSignalfail", e.captureFail);
    ReadText(key, "AlarmSignalfail", e.captureFailPath);
    ReadSwitch(key, "EnableAlarmDisconnect", e.disconnect);
    ReadSwitch(key, "EnableAlarmPopup", e.popup);
    ReadText(key, "AlarmDisconnect", e.disconnectPath);
    ReadNumber(key, "ColorMotion", e.colourMotion);
    ReadNumber(key, "ColorSequencer", e.colourSequencer);
    ReadNumber(key, "RetryTimes", e.retryTimes);
    ReadNumber(key, "PollingDuration", e.pollingDuration);
    ReadNumber(key, "RangeOption", e.rangeOption);
    ReadNumber(key, "HealthCheck", e.healthCheck);
    return true;
}

// Each name and kind must match its read in ReadEnvironment; one changed on a single side would be
// written but no longer read back, and its entry would silently keep the default.
std::vector<std::pair<std::string, platform::SettingValue>> EnvironmentValues(const EnvironmentEntries& e) {
    using V = platform::SettingValue;
    return {
        {"EnableAlarmMotion", Switch(e.motion)},
        {"AlarmMotion", V::String(e.motionPath)},
        {"EnableAlarmNosignal", Switch(e.noSignal)},
        {"AlarmNosignal", V::String(e.noSignalPath)},
        {"EnableAlarmSignalfail", Switch(e.captureFail)},
        {"AlarmSignalfail", V::String(e.captureFailPath)},
        {"EnableAlarmDisconnect", Switch(e.disconnect)},
        {"EnableAlarmPopup", Switch(e.popup)},
        {"AlarmDisconnect", V::String(e.disconnectPath)},
        {"ColorMotion", V::Int32(int32_t(e.colourMotion))},
        {"ColorSequencer", V::Int32(int32_t(e.colourSequencer))},
        {"RetryTimes", V::Int32(e.retryTimes)},
        {"PollingDuration", V::Int32(e.pollingDuration)},
        {"RangeOption", V::Int32(e.rangeOption)},
        {"HealthCheck", V::Int32(e.healthCheck)},
    };
}

bool WriteEnvironment(platform::SettingsStore& store, const EnvironmentEntries& e) {
    platform::RegistryKey key;
    if (!key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, store)) return false;
    const auto values = EnvironmentValues(e);
    // Returning false from the callback at the first value that cannot be set is what reports the
    // failure to the store, so the loop must not carry on past it.
    return store.Update([&](platform::SettingsTree& tree) {
        for (const auto& [name, value] : values) {
            if (!tree.SetValue(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, name, value)) return false;
        }
        return true;
    });
}

// 5 minutes is position 3. A value outside the choices, such as 7, maps to position 0, which
// HealthCheckMinutesAt turns into 0 minutes, so the round trip does not preserve it.
int HealthCheckIndex(int32_t minutes) {
    for (std::size_t i = 0; i < kHealthCheckMinutes.size(); ++i) {
        if (kHealthCheckMinutes[i] == minutes) return int(i);
    }
    return 0;
}

int32_t HealthCheckMinutesAt(int index) {
    // A list with no selection commonly reports -1; the test before the cast keeps it from
    // becoming a huge index.
    if (index < 0 || index >= int(kHealthCheckMinutes.size())) return 0;
    return kHealthCheckMinutes[std::size_t(index)];
}

}  // namespace cmsmain
