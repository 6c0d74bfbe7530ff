/*
 * Ends the program through a callback when an armed deadline passes. Arm sets the deadline and
 * wakes Run, which sleeps on its own thread in short steps, compares the clock and calls ForceEnd.
 * One mutex guards the flags, the deadline, the last words and the list of names. ForceEnd
 * releases it before running the callbacks, so these can call methods such as Ended without a
 * deadlock.
 */
#include "cmsmain/ExitWatchdog.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

namespace cmsmain {

namespace {

Q_LOGGING_CATEGORY(lcExit, "velmora.main.exit")

// Longest real wait between looks at the deadline.
constexpr std::chrono::milliseconds kLook{100};

}  // namespace

ExitWatchdog::ExitWatchdog(std::chrono::milliseconds limit, std::function<void()> end, platform::Clock& clock)
    : limit_(limit), end_(std::move(end)), clock_(clock) {
    if (clock_.IsManual()) listener_ = clock_.AddListener([this] { wake_.notify_all(); });
    // The thread starts last because Run reads the members set above it.
    thread_ = std::thread(&ExitWatchdog::Run, this);
}

ExitWatchdog::~ExitWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // If the thread is inside ForceEnd, the join waits for its callbacks to return. The listener
    // is removed afterwards but before wake_ is destroyed, since it notifies wake_.
    if (thread_.joinable()) thread_.join();
    if (listener_) clock_.RemoveListener(listener_);
}

void ExitWatchdog::Arm(std::function<void()> lastWords) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        deadline_ = clock_.Now() + limit_;
        lastWords_ = std::move(lastWords);
    }
    wake_.notify_all();
}

void ExitWatchdog::Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    stopping_.clear();
}

bool ExitWatchdog::Armed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return armed_;
}

void ExitWatchdog::SetStopping(std::vector<std::string> names) {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = std::move(names);
}

void ExitWatchdog::Stopped(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(stopping_.begin(), stopping_.end(), name);
    // Only the first match goes, so a name listed twice must be reported twice; an unknown name is
    // ignored.
    if (it != stopping_.end()) stopping_.erase(it);
}

bool ExitWatchdog::Ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void ExitWatchdog::ForceEnd() {
    std::function<void()> lastWords;
    std::vector<std::string> stopping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is tested and set under one lock, so of two threads arriving together only the
        // first goes on.
        if (ended_) return;
        ended_ = true;
        armed_ = false;
        lastWords = std::move(lastWords_);
        stopping = stopping_;
    }
    std::string names;
    for (const std::string& n : stopping) names += (names.empty() ? "" : ", ") + n;
    qCWarning(lcExit, "the close did not end within %lld ms; still stopping: %s; the program ends",
              static_cast<long long>(limit_.count()), names.empty() ? "nothing" : names.c_str());
    if (lastWords) {
        // A standard exception from the last words is logged and swallowed so that the end below
        // is still reached.
        try {
            lastWords();
        } catch (const std::exception& e) {
            qCWarning(lcExit, "writing before the forced end failed: %s", e.what());
        }
    }
    if (end_) end_();
}

void ExitWatchdog::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (quit_) return;
        if (armed_ && !ended_ && clock_.Now() >= deadline_) {
            // ForceEnd locks the same non-recursive mutex, so it must be free here. The loop then
            // starts over to look at quit_ again.
            lock.unlock();
            ForceEnd();
            lock.lock();
            continue;
        }
        if (!armed_ || ended_) {
            // No timeout is needed: Arm and the destructor change the state under the mutex and
            // then notify.
            wake_.wait(lock);
            continue;
        }
        // On a real clock the wait is the time left, held within 1 to 100 ms: 5000 ms left waits
        // 100, 30 waits 30, and a remainder cut to 0 waits 1 instead of spinning.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - clock_.Now());
        // A manual clock wakes the wait when it moves.
        wake_.wait_for(lock, clock_.IsManual() ? kLook : std::clamp(wait, std::chrono::milliseconds(1), kLook));
    }
}

}  // namespace cmsmain
