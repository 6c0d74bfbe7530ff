#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tovik/typelib/StreamTypes.h"

// What a video grid's window makes of a DVR's new status: the comparison of
// the latest status with the one it handled last, camera by camera and then
// for the inputs and outputs, as a list of steps (events to log, alarm
// sounds, cameras to zoom). Plain logic; the main window and each monitor
// window carry the steps out on their own tables.
namespace qenodvr {

// Event codes of a DVR's status (the `param2` of dvrevent).
enum StatusEventCode : int {
    kEventMotion = 1,
    kEventInput = 2,
    kEventOutput = 3,
    kEventAnalytics = 4,
    kEventNoSignal = 5,
    kEventCaptureFail = 6,
    kEventRecord = 7,
    kEventCameraEnable = 9,
    kEventSignalBack = 11,
};

// Bits of a camera's status word as the windows read them. Recording is
// 0x40 here, whatever the stream's own enumeration calls recording.
inline constexpr uint32_t kSignalState = 0x7;
inline constexpr uint32_t kSignalEnabled = 0x10;
inline constexpr uint32_t kSignalMotion = 0x20;
inline constexpr uint32_t kSignalRecording = 0x40;
inline constexpr uint32_t kAnalyticsBits[] = {0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000};

// Switch bits of a camera's ALARM_AUDIO and SAVE_LOG entries.
inline constexpr int32_t kSwitchMotion = 1;
inline constexpr int32_t kSwitchNoSignal = 2;
inline constexpr int32_t kSwitchCaptureFail = 4;

// Capture failures are reported only by DVRs up to this API version.
inline constexpr unsigned long kLastCaptureFailApi = 140;

enum class AlarmSoundKind { kMotion, kNoSignal, kSignalFail, kDisconnect };

// One device event to log (kind 1): the arguments a window's LogEvent takes
// besides the DVR, its clock and the texts.
struct StatusLog {
    int code = 0;
    int on = 0;
    int camera = 0;
    // Camera events: 1 when the camera is in range; analytics: the bit;
    // inputs and outputs: 1.
    int value = 0;
    int shown = 0;
    // Inputs and outputs: the changed bits and the new bits.
    int subKind = 0;
    int detail = 0;

    bool operator==(const StatusLog&) const = default;
};

struct StatusStep {
    enum class Kind { kLog, kSound, kZoom };
    Kind kind = Kind::kLog;
    StatusLog log;                                 // kLog
    AlarmSoundKind sound = AlarmSoundKind::kMotion;  // kSound
    int camera = 0;                                // kSound, kZoom

    bool operator==(const StatusStep&) const = default;
};

// How a window compares. The main window follows the DVR slot's per-camera
// sound and log switches and reports capture failures and the end of
// motion; a monitor window has no such switches (everything counts as on)
// and may leave the last two out.
struct StatusDiffRules {
    bool perCameraSwitches = true;
    bool captureFailures = true;
    bool motionEnd = true;
};

struct StatusDiffInput {
    const DEVICE_STATUS* latest = nullptr;
    const DEVICE_STATUS* handled = nullptr;
    int cameraCount = 0;  // bounded to 0..64 here
    // Per camera: the window showing it, numbered from 1; 0 when not shown.
    const std::array<int32_t, TOVIK_MAX_CHANNEL>* windowOf = nullptr;
    // Per camera: ALARM_AUDIO and SAVE_LOG bits, and the station's motion
    // switch (MOTION_ALARM, or the device's camera switch).
    std::array<int32_t, TOVIK_MAX_CHANNEL> soundSwitches{};
    std::array<int32_t, TOVIK_MAX_CHANNEL> logSwitches{};
    std::array<int32_t, TOVIK_MAX_CHANNEL> motionSwitches{};
    unsigned long apiVersion = 0;  // 0 when unknown
    bool motionSound = false;      // EnableAlarmMotion
    bool noSignalSound = false;    // EnableAlarmNosignal
    bool signalFailSound = false;  // EnableAlarmSignalfail
    int rangeOption = 0;           // 0 every camera counts, 1 only shown ones
    bool autoZoom = false;         // event-to-zoom in its automatic mode
    StatusDiffRules rules;
};

// The steps of one handled status, in the order they are carried out.
std::vector<StatusStep> DiffDeviceStatus(const StatusDiffInput& in);

}  // namespace qenodvr
