/*
 * Turns the kernel's running totals into load figures. The CPU and network measurements keep their
 * previous reading in a heap object that the caller opens, passes to each query and closes. A
 * successful query compares a new reading with the stored one and replaces it, so two users of one
 * counter would shorten each other's interval. Memory and disk space are read directly and need no
 * counter.
 */
#include "libcms/perf/PerfCounters.h"

#include <climits>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/statvfs.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPerf, "velmora.perf")

namespace {

struct InterfaceBytes {
    std::string name;
    std::uint64_t bytes = 0;  // received + sent
};

std::chrono::steady_clock::time_point Now(const cms::PerfSources& sources) {
    return sources.clock ? sources.clock() : std::chrono::steady_clock::now();
}

// Total and idle CPU ticks from the "cpu" line of /proc/stat: user, nice,
// system, idle, iowait, irq, softirq, steal (guest time is inside user).
bool ReadCpuTimes(const cms::PerfSources& sources, std::uint64_t* total, std::uint64_t* idle,
                  bool* readable) {
    // The outcome of opening is reported apart from the result, so that OpenCpuCounter can tell a
    // file that does not open from one without a usable "cpu" line.
    std::ifstream in(sources.procRoot / "stat");
    *readable = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        // The space in the prefix matters: it skips the per-core lines such as "cpu0" and takes
        // the line with the sums.
        if (line.rfind("cpu ", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        std::vector<std::uint64_t> v;
        std::uint64_t n = 0;
        while (v.size() < 8 && fields >> n) v.push_back(n);
        // Idle is the fourth value and required; iowait and the later ones count only when
        // present.
        if (v.size() < 4) return false;
        *total = 0;
        for (std::uint64_t x : v) *total += x;
        *idle = v[3] + (v.size() > 4 ? v[4] : 0);
        return true;
    }
    return false;
}

// Every interface of /proc/net/dev but the loopback, in file order.
bool ReadInterfaces(const cms::PerfSources& sources, std::vector<InterfaceBytes>* out) {
    std::ifstream in(sources.procRoot / "net" / "dev");
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;  // the two heading lines
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        if (name.empty() || name == "lo") continue;
        std::istringstream fields(line.substr(colon + 1));
        // Value 0 is the received bytes and value 8 the sent bytes, so a line with fewer than nine
        // numbers is dropped.
        std::uint64_t v[9] = {};
        int read = 0;
        while (read < 9 && fields >> v[read]) ++read;
        if (read < 9) continue;
        out->push_back({name, v[0] + v[8]});
    }
    return true;
}

int CutToInt(double value) {
    // The limits come before the cast, because converting a double outside the range of int is
    // undefined.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= 0) return 0;
    return static_cast<int>(value);
}

}  // namespace

CPU_COUNTER* OpenCpuCounter(const cms::PerfSources& sources) {
    auto* counter = new CPU_COUNTER;
    counter->sources = sources;
    bool readable = false;
    if (!ReadCpuTimes(sources, &counter->total, &counter->idle, &readable)) {
        qCWarning(lcPerf) << (readable ? "Find the performance object failed!" : "Open query failed!");
        delete counter;
        return nullptr;
    }
    return counter;
}

int GetCpuUsage(CPU_COUNTER* counter) {
    if (!counter) return -1;
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
    bool readable = false;
    // A failed read leaves the stored totals alone, so the next success covers the longer
    // interval.
    if (!ReadCpuTimes(counter->sources, &total, &idle, &readable)) {
        qCWarning(lcPerf) << "Read counter value failed!";
        counter->status = -1;
        return -1;
    }
    const std::uint64_t previousTotal = std::exchange(counter->total, total);
    const std::uint64_t previousIdle = std::exchange(counter->idle, idle);
    // Times that went back give no rate; the next reading counts from these.
    if (total < previousTotal || idle < previousIdle) {
        qCWarning(lcPerf) << "Read counter value failed!";
        counter->status = -1;
        return -1;
    }
    std::uint64_t elapsed = total - previousTotal;
    std::uint64_t idled = idle - previousIdle;
    counter->status = 0;
    if (elapsed == 0) return 0;
    // Keeps the unsigned subtraction below from wrapping around when idle grew more than the
    // total.
    if (idled > elapsed) idled = elapsed;
    // Totals going from 1000 to 1200 with idle going from 700 to 850 give elapsed 200 and idled
    // 150, so 100 * 50 / 200 = 25.
    return CutToInt(100.0 * static_cast<double>(elapsed - idled) / static_cast<double>(elapsed));
}

void CloseCpuCounter(CPU_COUNTER* counter) { delete counter; }

int GetUsedMemoryMB(const cms::PerfSources& sources) {
    std::ifstream in(sources.procRoot / "meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Committed_AS:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kib = 0;
        if (!(fields >> kib)) break;
        return CutToInt(static_cast<double>(kib / 1024));
    }
    qCWarning(lcPerf) << "Read counter value failed!";
    return -1;
}

NETWORK_COUNTERS* OpenNetworkCounters(const cms::PerfSources& sources) {
    std::vector<InterfaceBytes> interfaces;
    if (!ReadInterfaces(sources, &interfaces)) {
        qCWarning(lcPerf) << "Find the performance object failed!";
        return nullptr;
    }
    auto* counters = new NETWORK_COUNTERS;
    counters->sources = sources;
    for (const InterfaceBytes& i : interfaces) {
        // Interfaces past the limit, like those that appear after the open, are not measured.
        if (counters->CountersUsed >= MAX_COUNTER) break;
        counters->counters[static_cast<std::size_t>(counters->CountersUsed++)] = i.name;
    }
    return counters;
}

int GetNetworkUsage(NETWORK_COUNTERS* counters) {
    if (!counters) return -1;
    std::vector<InterfaceBytes> interfaces;
    if (!ReadInterfaces(counters->sources, &interfaces)) {
        counters->status = -1;
        return -1;
    }
    counters->status = 0;
    auto now = Now(counters->sources);
    // On the first call `last` is still the clock's epoch, but no slot is valid yet, so this span
    // is not used.
    double seconds = std::chrono::duration<double>(now - counters->last).count();
    double bytesPerSecond = 0;
    for (int i = 0; i < counters->CountersUsed; ++i) {
        std::size_t slot = static_cast<std::size_t>(i);
        const InterfaceBytes* found = nullptr;
        for (const InterfaceBytes& f : interfaces) {
            if (f.name == counters->counters[slot]) found = &f;
        }
        // A vanished interface, or one whose totals went back, has no rate.
        if (!found) {
            // Should the interface return, its first reading only sets a new base; otherwise the
            // bytes of the whole gap would be divided by the last interval alone.
            counters->valid[slot] = false;
            continue;
        }
        if (counters->valid[slot] && found->bytes >= counters->bytes[slot] && seconds > 0) {
            bytesPerSecond += static_cast<double>(found->bytes - counters->bytes[slot]) / seconds;
        }
        // Stored even when the total went back, so the next call measures from the new value.
        counters->bytes[slot] = found->bytes;
        counters->valid[slot] = true;
    }
    counters->last = now;
    // The last factor is 1/1024: 128000 bytes per second are 1024000 bits per second, which gives
    // 1000.
    return CutToInt(bytesPerSecond * 8 * 0.0009765625);
}

void CloseNetworkCounters(NETWORK_COUNTERS* counters) {
    if (!counters) return;
    counters->CountersUsed = 0;
    delete counters;
}

std::int64_t GetDiskFreeBytes(const std::string& path) {
    struct statvfs fs {};
    if (path.empty() || ::statvfs(path.c_str(), &fs) != 0) return 0;
    // A 128-bit product of two 64-bit values cannot overflow, so the limit check below sees the
    // true size.
    unsigned __int128 bytes = static_cast<unsigned __int128>(fs.f_bavail) * fs.f_frsize;
    if (bytes > static_cast<unsigned __int128>(INT64_MAX)) return INT64_MAX;
    return static_cast<std::int64_t>(bytes);
}
