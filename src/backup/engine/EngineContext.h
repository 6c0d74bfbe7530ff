#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/ComDate.h"
#include "tovik/records/DownloadRecord.h"

namespace backup {

class TFORM_ADODataSetCenter;

// Where the engine takes its time from: the window timers and the wall
// clock of the schedules on one clock, the network's time-outs and the
// download's throttle on another. Production runs both on the system's
// clocks; tests move the timers on a ManualClock while the exchanges with
// the simulator run in real time.
class EngineClock {
public:
    // The system clocks and local time.
    EngineClock();
    EngineClock(platform::Clock& timers, std::function<DATE()> wallNow,
                platform::Clock& network = platform::SystemClock());

    platform::Clock& timers() const { return *timers_; }
    platform::Clock& network() const { return *network_; }
    // The current local date-time.
    DATE Now() const { return wallNow_(); }

    // A wall clock that stands at `start` now and moves with `clock`.
    static std::function<DATE()> Following(platform::Clock& clock, DATE start);
    static DATE LocalNow();

private:
    platform::Clock* timers_;
    platform::Clock* network_;
    std::function<DATE()> wallNow_;
};

// What a drive tells of itself: the file system holding a folder.
struct Volume {
    std::string mountPoint;  // the drive's text
    std::uint64_t id = 0;    // the file system's device number
    std::uint64_t freeBytes = 0;  // what an ordinary user may still write
};
// nullopt when the folder's file system does not answer.
using VolumeProbe = std::function<std::optional<Volume>(const std::filesystem::path& folder)>;
// statvfs of the folder, the mount point found by walking up to where the
// device number changes.
std::optional<Volume> ProbeVolume(const std::filesystem::path& folder);

// The engine's fixed figures, which tests shorten or scale.
struct EngineSettings {
    long dateListTimeoutMs = 3000;
    long fileListTimeoutMs = 120000;
    // A list body longer than this fails its exchange.
    std::size_t listBodyLimit = 64u << 20;
    // The product read's time-out in seconds (RemoteInfo's request time-out).
    long productTimeoutSeconds = 10;
    tovik::DownloadOptions download = DownloadDefaults();
    // The disk thresholds' megabyte.
    std::int64_t megabyte = 1048576;
    VolumeProbe probe = ProbeVolume;

    // 4096-byte blocks with progress after each, ten seconds to the headers
    // and between blocks, the backup's user agent.
    static tovik::DownloadOptions DownloadDefaults();
};

// What every part of the engine shares: the data module, the clocks and the
// figures. The scheduler owns it; tasks and threads keep a reference.
struct EngineContext {
    TFORM_ADODataSetCenter& data;
    EngineClock clock;
    EngineSettings settings;
};

}  // namespace backup
