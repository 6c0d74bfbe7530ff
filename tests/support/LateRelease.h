#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::test {

// Lets a peer's held work go (a DVR's held request, a slow lookup) only when
// `after` has passed, long beyond anything the step under test may take even
// on a busy machine, and long before the client's own time-outs would end it.
// A step that waits for the peer then fails the test instead of merely
// slowing it, and no step is timed. Done() ends the wait early and tells
// whether the release was needed.
class LateRelease {
public:
    explicit LateRelease(std::function<void()> release, std::chrono::milliseconds after = std::chrono::seconds(20))
        : thread_([this, release = std::move(release), after] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!wake_.wait_for(lock, after, [this] { return done_; })) {
                  fired_ = true;
                  release();
              }
          }) {}
    ~LateRelease() { Done(); }
    LateRelease(const LateRelease&) = delete;
    LateRelease& operator=(const LateRelease&) = delete;

    // True once the release has happened: the step waited for the peer.
    bool Fired() const { return fired_.load(); }
    // Stops waiting; true when the release had to happen.
    bool Done() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_.load();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace velmora::test
