#pragma once

#include <cstdint>
#include <string>

#include "platform/ComDate.h"
#include "platform/HResult.h"

namespace backup {

// A DVR slot (the DVR's index in the profile) and a camera index both run
// from 0 to 63.
inline constexpr int kDvrSlots = 64;
inline constexpr int kCameras = 64;

// OpenDvrDatabase's success.
inline constexpr HRESULT kDvrDatabaseOpen = 100;

inline constexpr const char* kDvrDatabaseName = "filesta.bdb";
inline constexpr const char* kLogDatabaseName = "FKLog.mdb";

constexpr bool IsDvrSlot(int dvr) { return dvr >= 0 && dvr < kDvrSlots; }
constexpr bool IsCamera(int camera) { return camera >= 0 && camera < kCameras; }

// The backup state of a listed file (column fFileState of cam%03d).
enum class FileState : int {
    kWaiting = 0,
    kDownloading = 1,
    kComplete = 2,
    kNotFound = 3,
    kCancelled = 4,
    kFailed = 5,  // shown "CRC ERROR"
    kRecycled = 6,
};

// The two log tables of FKLog.mdb, by the kind WriteEventLog takes.
enum class LogTable : int {
    kLobby = 5,        // program and login events
    kBackupEvent = 6,  // backup events
};

}  // namespace backup
