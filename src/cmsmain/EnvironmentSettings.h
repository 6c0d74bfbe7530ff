#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cmsmain/RegistryConfig.h"
#include "platform/SettingsStore.h"

// The environment setup's fifteen values of velmora's settings key as the
// dialog edits them, and their reading and writing. Plain logic; the dialog
// maps them onto its controls.

namespace cmsmain {

inline constexpr int32_t kRetryUnlimited = 2147483647;
inline constexpr std::array<int32_t, 5> kPollingChoices{10, 600, 1800, 3600, 7200};
inline constexpr std::array<int32_t, 8> kHealthCheckMinutes{0, 1, 3, 5, 10, 20, 30, 60};

struct EnvironmentEntries {
    bool motion = false;
    std::string motionPath;
    bool noSignal = false;
    std::string noSignalPath;
    bool captureFail = false;
    std::string captureFailPath;
    bool disconnect = false;
    bool popup = false;
    std::string disconnectPath;
    uint32_t colourMotion = kDefaultColorMotion;
    uint32_t colourSequencer = kDefaultColorSequencer;
    int32_t retryTimes = kDefaultRetryTimes;
    int32_t pollingDuration = kDefaultPollingDuration;
    int32_t rangeOption = kDefaultRangeOption;  // -1: none chosen
    int32_t healthCheck = 0;                     // minutes

    bool operator==(const EnvironmentEntries&) const = default;
};

// Reads the key (created when missing). A switch is on only for "Y"; a
// value that is missing or of the other kind leaves its entry as it was.
// False, with nothing read, when the key cannot be opened.
bool ReadEnvironment(platform::SettingsStore& store, EnvironmentEntries& entries);

// The fifteen values in the order they are written.
std::vector<std::pair<std::string, platform::SettingValue>> EnvironmentValues(const EnvironmentEntries& entries);

// Writes the fifteen values as one change of the store, so a failure
// leaves none of them written. Other values of the key stay. False when
// the key cannot be opened or the store not written.
bool WriteEnvironment(platform::SettingsStore& store, const EnvironmentEntries& entries);

// The health-check list position of a number of minutes: 0 ("Disabled")
// for a value outside the eight choices.
int HealthCheckIndex(int32_t minutes);
// The minutes of a list position; 0 outside the list.
int32_t HealthCheckMinutesAt(int index);

}  // namespace cmsmain
