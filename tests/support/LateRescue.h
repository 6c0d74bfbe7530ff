#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::test {

// Lets a held peer go after a long time, so that a test whose code under
// test would wait for that peer ends all the same, and fails: the test
// asserts !Needed() once the wait it checks is over. A wall-clock bound
// would fail a slow machine; this only fails when the peer had to be let go.
class LateRescue {
public:
    explicit LateRescue(std::function<void()> letGo, std::chrono::milliseconds after = std::chrono::seconds(60))
        : thread_([this, letGo = std::move(letGo), after] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (wake_.wait_for(lock, after, [this] { return dismissed_; })) return;
              needed_ = true;
              lock.unlock();
              letGo();
          }) {}
    ~LateRescue() {
        Dismiss();
        thread_.join();
    }
    LateRescue(const LateRescue&) = delete;
    LateRescue& operator=(const LateRescue&) = delete;

    // The wait is over: the peer is not let go any more. True when it had
    // been let go.
    bool Dismiss() {
        std::lock_guard<std::mutex> lock(mutex_);
        dismissed_ = true;
        wake_.notify_all();
        return needed_;
    }
    bool Needed() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return needed_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool dismissed_ = false;
    bool needed_ = false;
    std::thread thread_;
};

}  // namespace velmora::test
