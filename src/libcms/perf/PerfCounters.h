#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// The load of the machine for the main window's system-information panel and
// the free space of a disk for the profile manager's disk check. The figures
// come from the kernel's /proc files; the root of those files and the clock
// of the rates come from outside so that tests read fake files.

namespace cms {

struct PerfSources {
    std::filesystem::path procRoot = "/proc";
    // Time base of the network rate; a steady clock unless told otherwise.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

}  // namespace cms

inline constexpr int MAX_COUNTER = 256;

// The processor measurement: the last reading of the kernel's CPU times.
struct CPU_COUNTER {
    cms::PerfSources sources;
    std::uint64_t total = 0;  // all CPU time so far, in clock ticks
    std::uint64_t idle = 0;   // of which idle or waiting for I/O
    int status = 0;           // 0 when the last reading succeeded
};

// The network measurement: one counter per interface found when it was
// opened, at most MAX_COUNTER, with the byte totals of the last reading.
struct NETWORK_COUNTERS {
    cms::PerfSources sources;
    std::array<std::string, MAX_COUNTER> counters;  // interface names
    std::array<std::uint64_t, MAX_COUNTER> bytes{};  // received + sent at the last reading
    std::array<bool, MAX_COUNTER> valid{};           // `bytes` holds a reading
    int CountersUsed = 0;
    std::chrono::steady_clock::time_point last{};
    int status = 0;
};

// Null when /proc/stat cannot be read. The first reading is taken here, so the
// first GetCpuUsage already gives the usage since the open.
CPU_COUNTER* OpenCpuCounter(const cms::PerfSources& sources = {});
// Processor usage since the previous reading in whole percent (cut toward
// zero); -1 on failure or for null.
int GetCpuUsage(CPU_COUNTER* counter);
void CloseCpuCounter(CPU_COUNTER* counter);

// Committed memory (Committed_AS) in MiB, rounded down; -1 when unknown.
int GetUsedMemoryMB(const cms::PerfSources& sources = {});

// Null when /proc/net/dev cannot be read. No first reading is taken: the
// first GetNetworkUsage counts no interface yet and gives 0.
NETWORK_COUNTERS* OpenNetworkCounters(const cms::PerfSources& sources = {});
// Bytes received and sent per second over all measured interfaces since the
// previous reading, in kbit/s (cut toward zero); -1 on failure or for null.
int GetNetworkUsage(NETWORK_COUNTERS* counters);
void CloseNetworkCounters(NETWORK_COUNTERS* counters);

// Free bytes of the disk that holds the folder, as an unprivileged user may
// use them; 0 when the system cannot tell (a missing folder, for one).
std::int64_t GetDiskFreeBytes(const std::string& path);
