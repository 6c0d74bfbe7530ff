#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace cmsmain {

// The exit status of a program the watchdog had to end.
inline constexpr int kForcedExitStatus = 3;

// Ends the program when a close takes longer than its limit. It counts on a
// thread of its own, so a GUI thread held up anywhere (a device that will
// not stop, a modal loop) cannot hold it up too.
//
// When the time is up it logs what was still stopping, runs the last words
// the close prepared (files that can still be written), then the end.
// Both run on the watchdog's thread and at most once, also when the GUI
// thread's own exit timer asks for the end at the same moment (ForceEnd).
//
// Threads: Arm, Disarm, SetStopping, Stopped and ForceEnd from any thread;
// the last words and the end run on whichever thread ends the program.
class ExitWatchdog {
public:
    // `end` ends the process (never returns in production); `clock` times
    // the limit (a manual clock's steps wake the watchdog).
    ExitWatchdog(std::chrono::milliseconds limit, std::function<void()> end,
                 platform::Clock& clock = platform::SystemClock());
    ~ExitWatchdog();
    ExitWatchdog(const ExitWatchdog&) = delete;
    ExitWatchdog& operator=(const ExitWatchdog&) = delete;

    // Starts the count (again from now); `lastWords` replaces earlier ones.
    void Arm(std::function<void()> lastWords);
    // The close ended in time.
    void Disarm();
    bool Armed() const;

    // What is being stopped now, for the log of a forced end.
    void SetStopping(std::vector<std::string> names);
    void Stopped(const std::string& name);

    // Ends the program now, as when the time is up.
    void ForceEnd();
    bool Ended() const;

private:
    void Run();

    const std::chrono::milliseconds limit_;
    std::function<void()> end_;
    platform::Clock& clock_;
    std::uint64_t listener_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
    bool quit_ = false;
    bool ended_ = false;
    platform::Clock::TimePoint deadline_{};
    std::function<void()> lastWords_;
    std::vector<std::string> stopping_;
    std::thread thread_;
};

}  // namespace cmsmain
