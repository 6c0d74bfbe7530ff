#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace platform {

// Where waiting and ticking code takes its time from. Production code uses
// SystemClock(); tests hand in a ManualClock and move time themselves, so
// nothing in a test sleeps for real.
class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepFor(Duration d) = 0;

    // A manual clock calls every listener after each step of its time, so
    // code that waits for a deadline can look again; a real clock never
    // calls them and waiters use real time-outs instead. A listener must not
    // call back into the clock.
    virtual bool IsManual() const { return false; }
    virtual std::uint64_t AddListener(std::function<void()>) { return 0; }
    // After it returns the listener is not running and is never called again.
    virtual void RemoveListener(std::uint64_t) {}
};

// steady_clock and real sleeps.
Clock& SystemClock();

// Time that moves only when told: Advance, or SleepFor (which passes the time
// at once instead of blocking). Starts at an arbitrary fixed point.
class ManualClock final : public Clock {
public:
    TimePoint Now() const override;
    void SleepFor(Duration d) override { Advance(d); }
    void Advance(Duration d);

    bool IsManual() const override { return true; }
    std::uint64_t AddListener(std::function<void()> listener) override;
    void RemoveListener(std::uint64_t id) override;

private:
    std::atomic<std::int64_t> nowNs_{1'000'000'000'000};
    std::mutex mutex_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
