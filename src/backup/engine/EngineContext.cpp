/*
 * Supplies the engine's clocks, its reading of a drive and its download defaults. Dates are in
 * days, so seconds are divided by 86400 on the way.
 */
#include "backup/engine/EngineContext.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <ctime>

namespace backup {

EngineClock::EngineClock()
    : timers_(&platform::SystemClock()), network_(&platform::SystemClock()), wallNow_(&EngineClock::LocalNow) {}

EngineClock::EngineClock(platform::Clock& timers, std::function<DATE()> wallNow, platform::Clock& network)
    : timers_(&timers), network_(&network), wallNow_(std::move(wallNow)) {}

std::function<DATE()> EngineClock::Following(platform::Clock& clock, DATE start) {
    const platform::Clock::TimePoint origin = clock.Now();
    // The clock is captured by reference and must outlive the returned function. After 43200
    // seconds the result is start + 0.5.
    return [&clock, origin, start] {
        const double seconds = std::chrono::duration<double>(clock.Now() - origin).count();
        return start + seconds / 86400.0;
    };
}

DATE EngineClock::LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from zero. A time that cannot be converted gives 0.0.
    const auto date = platform::PartsToDate(
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0});
    return date.value_or(0.0);
}

std::optional<Volume> ProbeVolume(const std::filesystem::path& folder) {
    struct statvfs fs {};
    struct stat st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &fs) != 0 || ::stat(folder.c_str(), &st) != 0) return std::nullopt;
    Volume volume;
    volume.id = static_cast<std::uint64_t>(st.st_dev);
    // f_bavail counts in units of f_frsize: 262144 blocks of 4096 bytes are 1 GiB.
    volume.freeBytes = static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
    std::error_code error;
    std::filesystem::path at = std::filesystem::absolute(folder, error).lexically_normal();
    if (error) return std::nullopt;
    // A folder /mnt/a/b on a drive mounted at /mnt/a stops at /mnt/a, as /mnt has another device
    // number. The root has no relative part and ends the walk.
    while (at.has_relative_path()) {
        const std::filesystem::path up = at.parent_path();
        struct stat above {};
        if (::stat(up.c_str(), &above) != 0 || above.st_dev != st.st_dev) break;
        at = up;
    }
    volume.mountPoint = at.string();
    return volume;
}

tovik::DownloadOptions EngineSettings::DownloadDefaults() {
    tovik::DownloadOptions options;
    options.connectTimeout = std::chrono::milliseconds(10000);
    options.receiveTimeout = std::chrono::milliseconds(10000);
    options.blockBytes = 4096;
    options.userAgent = "RAZ ezodo duvizir/1.2";
    options.progressWhenTaken = true;
    return options;
}

}  // namespace backup
