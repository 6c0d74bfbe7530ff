/*
 * Provides real time from steady_clock, and a manual time held as an atomic nanosecond count that
 * Advance moves before running the listeners.
 */
#include "platform/Clock.h"

#include <thread>

namespace platform {

namespace {

class RealClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void SleepFor(Duration d) override { std::this_thread::sleep_for(d); }
};

}  // namespace

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

Clock::TimePoint ManualClock::Now() const {
    return TimePoint(std::chrono::nanoseconds(nowNs_.load()));
}

void ManualClock::Advance(Duration d) {
    std::lock_guard<std::mutex> lock(mutex_);
    nowNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    // Runs with the mutex held, so RemoveListener waits until a round is over; a listener that
    // added or removed one would lock the same mutex twice.
    for (auto& [id, listener] : listeners_) listener();
}

std::uint64_t ManualClock::AddListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint64_t id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ManualClock::RemoveListener(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.erase(id);
}

}  // namespace platform
