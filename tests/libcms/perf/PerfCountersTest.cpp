/*
 * Checks the CPU, memory, network and disk readings, mostly against a temporary folder that takes
 * the place of /proc and a clock the tests move by hand. A test writes a file, opens a counter,
 * rewrites the file and asks for the usage, which comes from the difference between two readings.
 * Opening a CPU counter already takes its first reading, while the first network usage call
 * returns 0 and serves as the base for the next. The last test reads the real files of the
 * machine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "libcms/perf/PerfCounters.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// A fake /proc whose files the tests rewrite between readings.
class FakeProc {
public:
    FakeProc() : root_(velmora::test::MakeTempDir("proc")) { fs::create_directories(root_ / "net"); }

    // The cpu0 and intr lines follow whatever the test passes, so the reader has to pick the total
    // line out from its neighbours.
    void Stat(const std::string& cpuLine) { Write("stat", cpuLine + "\ncpu0 1 2 3 4\nintr 5\n"); }
    void Meminfo(const std::string& text) { Write("meminfo", text); }
    // Interfaces with their received and sent byte totals.
    void NetDev(const std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>>& ifs) {
        std::string text =
            "Inter-|   Receive                                                |  Transmit\n"
            " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets "
            "errs drop fifo colls carrier compressed\n";
        // Each line has eight receive columns and then eight transmit columns, so the sent bytes
        // are the ninth number after the name.
        for (const auto& [name, rx, tx] : ifs) {
            text += "  " + name + ": " + std::to_string(rx) + " 10 0 0 0 0 0 0 " +
                    std::to_string(tx) + " 20 0 0 0 0 0 0\n";
        }
        Write("net/dev", text);
    }

    cms::PerfSources Sources() {
        cms::PerfSources s;
        s.procRoot = root_;
        // The lambda reads now through this, so changing now moves the counter's time. The
        // FakeProc must outlive each use of the clock, which is why tests declare it before their
        // counters.
        s.clock = [this] { return now; };
        return s;
    }

    const fs::path& root() const { return root_; }
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};

private:
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the next reading finds
        // the whole new text.
        std::ofstream(root_ / name, std::ios::trunc) << text;
    }
    fs::path root_;
};

// Closes the counter on every way out of a test, including a failed ASSERT.
struct CpuCloser {
    void operator()(CPU_COUNTER* c) const { CloseCpuCounter(c); }
};
struct NetCloser {
    void operator()(NETWORK_COUNTERS* c) const { CloseNetworkCounters(c); }
};

TEST(PerfCounters, CpuUsageIsTheBusyShareSinceThePreviousReading) {
    // The percentage is busy time over total time between the two lines, rounded down: 999 of 1000
    // ticks gives 99. In "half busy", 20+10+10 of 80 ticks are busy, as the 10 of I/O wait count
    // as idle. Guest time is already part of user time; adding it again would give 100 of 150, or
    // 66, instead of 50. Lines with only four columns are accepted too.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        int percent;
    };
    // user nice system idle iowait irq softirq steal guest guest_nice
    const Case cases[] = {
        {"99.9 percent reads 99", "cpu  100 0 0 1000 0 0 0 0 0 0",
         "cpu  1099 0 0 1001 0 0 0 0 0 0", 99},
        {"half busy", "cpu  0 0 0 0 0 0 0 0", "cpu  20 10 10 30 10 0 0 0", 50},
        {"idle", "cpu  5 5 5 5", "cpu  5 5 5 105", 0},
        {"waiting for I/O is idle", "cpu  0 0 0 0 0 0 0 0", "cpu  25 0 0 0 75 0 0 0", 25},
        {"irq, softirq and steal are busy", "cpu  0 0 0 0 0 0 0 0", "cpu  0 0 0 70 0 10 10 10",
         30},
        {"guest time is not counted twice", "cpu  0 0 0 0 0 0 0 0 0 0",
         "cpu  50 0 0 50 0 0 0 0 50 0", 50},
        {"no time passed", "cpu  7 0 0 7", "cpu  7 0 0 7", 0},
        {"counters that went back fail", "cpu  100 0 0 100", "cpu  10 0 0 10", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProc proc;
        // Must be written before opening, because that reading is the base for the percentage.
        proc.Stat(c.before);
        std::unique_ptr<CPU_COUNTER, CpuCloser> cpu(OpenCpuCounter(proc.Sources()));
        ASSERT_TRUE(cpu);
        proc.Stat(c.after);
        EXPECT_EQ(GetCpuUsage(cpu.get()), c.percent);
    }
}

TEST(PerfCounters, CpuCounterFailures) {
    FakeProc proc;
    EXPECT_EQ(OpenCpuCounter(proc.Sources()), nullptr);  // no stat file
    // The file still holds a cpu0 line here, so the line of a single processor is not taken for
    // the total.
    proc.Stat("intr 5");
    EXPECT_EQ(OpenCpuCounter(proc.Sources()), nullptr);  // no cpu line
    EXPECT_EQ(GetCpuUsage(nullptr), -1);

    proc.Stat("cpu  1 0 0 1");
    std::unique_ptr<CPU_COUNTER, CpuCloser> cpu(OpenCpuCounter(proc.Sources()));
    ASSERT_TRUE(cpu);
    fs::remove(proc.root() / "stat");
    EXPECT_EQ(GetCpuUsage(cpu.get()), -1);
    EXPECT_NE(cpu->status, 0);
    proc.Stat("cpu  2 0 0 1");
    // The failed reading left the old base in place: from "1 0 0 1" to "2 0 0 1" one busy tick
    // passed and no idle one, hence 100. Success also clears the status.
    EXPECT_EQ(GetCpuUsage(cpu.get()), 100);
    EXPECT_EQ(cpu->status, 0);

    // The kernel's idle and I/O-wait times may go back (a processor taken
    // offline, a wait count corrected): that reading fails, and the next one
    // counts from it.
    proc.Stat("cpu  2 0 0 0");
    EXPECT_EQ(GetCpuUsage(cpu.get()), -1);
    proc.Stat("cpu  5 0 0 1");
    // Three busy ticks of four since "2 0 0 0". Measured from the reading before the failed one,
    // idle would not have moved and the result would be 100.
    EXPECT_EQ(GetCpuUsage(cpu.get()), 75);
}

TEST(PerfCounters, UsedMemoryIsTheCommittedMemoryInMiB) {
    FakeProc proc;
    EXPECT_EQ(GetUsedMemoryMB(proc.Sources()), -1);
    proc.Meminfo("MemTotal:       16384000 kB\nCommitted_AS:    2097151 kB\n");
    // 2097151 kB is 1 kB short of 2048 MiB, so the result is rounded down. Without a Committed_AS
    // line the call returns -1, even if MemTotal is there.
    EXPECT_EQ(GetUsedMemoryMB(proc.Sources()), 2047);
    proc.Meminfo("MemTotal:       16384000 kB\n");
    EXPECT_EQ(GetUsedMemoryMB(proc.Sources()), -1);
}

TEST(PerfCounters, NetworkUsageSumsEveryInterfaceButTheLoopback) {
    FakeProc proc;
    proc.NetDev({{"lo", 0, 0}, {"eth0", 1000, 1000}, {"wlan0", 0, 0}});
    std::unique_ptr<NETWORK_COUNTERS, NetCloser> net(OpenNetworkCounters(proc.Sources()));
    ASSERT_TRUE(net);
    // The loopback is already left out of the count when the counters are opened.
    EXPECT_EQ(net->CountersUsed, 2);
    // The first reading has nothing to compare with.
    EXPECT_EQ(GetNetworkUsage(net.get()), 0);

    // Two seconds, 256000 + 64000 bytes on the interfaces, loopback traffic
    // aside: 160000 bytes/s = 1250 kbit/s.
    proc.now += std::chrono::seconds(2);
    proc.NetDev({{"lo", 99999999, 99999999}, {"eth0", 1000 + 200000, 1000 + 56000},
                 {"wlan0", 64000, 0}});
    // A kbit is 1024 bits here: 160000 * 8 / 1024 = 1250.
    EXPECT_EQ(GetNetworkUsage(net.get()), 1250);

    // An interface that went away or restarted its totals is skipped.
    proc.now += std::chrono::seconds(1);
    proc.NetDev({{"eth0", 0, 0}, {"wlan0", 64000 + 128, 0}});
    // eth0 fell from 201000 to 0 and adds nothing; the 128 new bytes on wlan0 are 1024 bits, or 1
    // kbit/s.
    EXPECT_EQ(GetNetworkUsage(net.get()), 1);
    proc.now += std::chrono::seconds(1);
    proc.NetDev({{"eth0", 1024, 0}});
    // The restarted total of 0 became the new base for eth0, so its 1024 bytes give 8 kbit/s.
    // wlan0 is missing and skipped.
    EXPECT_EQ(GetNetworkUsage(net.get()), 8);

    fs::remove(proc.root() / "net" / "dev");
    EXPECT_EQ(GetNetworkUsage(net.get()), -1);
    EXPECT_EQ(GetNetworkUsage(nullptr), -1);
    EXPECT_EQ(OpenNetworkCounters(proc.Sources()), nullptr);
}

TEST(PerfCounters, OnlyTheFirst256InterfacesAreMeasured) {
    FakeProc proc;
    std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>> ifs;
    for (int i = 0; i < 300; ++i) ifs.emplace_back("veth" + std::to_string(i), 0, 0);
    proc.NetDev(ifs);
    std::unique_ptr<NETWORK_COUNTERS, NetCloser> net(OpenNetworkCounters(proc.Sources()));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->CountersUsed, MAX_COUNTER);
    // Takes the base reading that the next call compares with.
    EXPECT_EQ(GetNetworkUsage(net.get()), 0);

    proc.now += std::chrono::seconds(1);
    std::get<1>(ifs[255]) = 1024;        // measured: 8 kbit/s
    std::get<1>(ifs[256]) = 1024 * 100;  // beyond the 256th: not measured
    proc.NetDev(ifs);
    // Counting the 257th interface as well would give 808.
    EXPECT_EQ(GetNetworkUsage(net.get()), 8);
}

TEST(PerfCounters, DiskFreeBytesOfAFolderAndOfNoFolder) {
    fs::path dir = velmora::test::MakeTempDir("disk");
    EXPECT_GT(GetDiskFreeBytes(dir.string()), 0);
    // A folder that cannot be measured gives 0, not the -1 of the other readings.
    EXPECT_EQ(GetDiskFreeBytes((dir / "missing").string()), 0);
    EXPECT_EQ(GetDiskFreeBytes(""), 0);
}

// The machine's own files parse too.
TEST(PerfCounters, ReadsThisMachinesProcFiles) {
    std::unique_ptr<CPU_COUNTER, CpuCloser> cpu(OpenCpuCounter());
    ASSERT_TRUE(cpu);
    int usage = GetCpuUsage(cpu.get());
    // Hardly any time passes between opening and reading, and no elapsed time counts as 0 percent,
    // so 0 has to be allowed.
    EXPECT_GE(usage, 0);
    EXPECT_LE(usage, 100);
    EXPECT_GT(GetUsedMemoryMB(), 0);
    std::unique_ptr<NETWORK_COUNTERS, NetCloser> net(OpenNetworkCounters());
    ASSERT_TRUE(net);
    EXPECT_GE(GetNetworkUsage(net.get()), 0);
}

}  // namespace
