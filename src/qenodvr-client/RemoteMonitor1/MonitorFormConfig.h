#pragma once

#include <array>
#include <cstdint>
#include <string>

// The settings a monitor window gets once from the main window: eleven of
// velmora's settings, in this order, and a reserved block that is copied and
// never read. A default record holds what a window without a config uses.
struct MONITOR_FORM_CONFIG {
    int32_t EnableAlarmMotion = 1;
    std::string AlarmMotion;
    int32_t EnableAlarmDisconnect = 1;
    std::string AlarmDisconnect;
    uint32_t ColorMotion = 0x80FF;  // 0x00BBGGRR: the border of a window's on-screen text
    uint32_t ColorSequencer = 0xFFFFFF;
    int32_t EnableAlarmNosignal = 1;
    std::string AlarmNosignal;
    int32_t EnableAlarmSignalfail = 1;
    std::string AlarmSignalfail;
    int32_t RangeOption = 0;  // 1: events of shown cameras only
    std::array<uint8_t, 256> reserved{};

    bool operator==(const MONITOR_FORM_CONFIG&) const = default;
};
