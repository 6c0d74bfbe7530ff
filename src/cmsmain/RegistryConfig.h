#pragma once

#include <cstdint>
#include <string>

#include "platform/SettingsStore.h"

// velmora's settings that the main window reads once when it is built: alarm
// sounds, colours, retry and polling, the range option, the health-check
// interval, and whether further screens are used. Plain logic; the window
// shows the messages.

inline constexpr const char* kVelmoraSettingsKey = "SOFTWARE\\DVR\\DVR\\Velmora200";

// The fifteen settings, in their order. A sound "on" is 1 when its switch
// reads "Y"; a sound file is kept only while its switch is on.
struct REGISTRY_CONFIG {
    int32_t EnableAlarmMotion = 0;
    std::string AlarmMotion;
    int32_t EnableAlarmDisconnect = 0;
    std::string AlarmDisconnect;
    int32_t ColorMotion = 0;     // a colour as 0x00BBGGRR
    int32_t ColorSequencer = 0;  // a colour as 0x00BBGGRR
    int32_t RetryTimes = 0;
    int32_t PollingDuration = 0;  // seconds
    int32_t EnableAlarmPopup = 0;
    int32_t EnableAlarmNosignal = 0;
    std::string AlarmNosignal;
    int32_t EnableAlarmSignalfail = 0;
    std::string AlarmSignalfail;
    int32_t RangeOption = 0;
    int32_t HealthCheck = 0;  // minutes

    bool operator==(const REGISTRY_CONFIG&) const = default;
};

namespace cmsmain {

// The defaults a missing value gets.
inline constexpr int32_t kDefaultColorMotion = 0x80FF;
inline constexpr int32_t kDefaultColorSequencer = 0xFFFFFF;
inline constexpr int32_t kDefaultRetryTimes = 9;
inline constexpr int32_t kDefaultPollingDuration = 10;
inline constexpr int32_t kDefaultRangeOption = 0;
inline constexpr int32_t kDefaultHealthCheck = 2;

struct RegistryConfigRead {
    bool keyOpened = false;  // false: nothing was read, the record is zero
    REGISTRY_CONFIG config;
    bool singleScreen = true;  // "EnableMultiscreen" is not "Y"
};

// Opens (creating it when missing) velmora's key and reads the settings. A
// value that is missing is written with its default and this run uses that
// default; a value the user has is never overwritten. A value of the wrong
// kind counts as missing for this run but is left as it is.
RegistryConfigRead ReadRegistryConfig(platform::SettingsStore& store = platform::SettingsStore::Default());

}  // namespace cmsmain
