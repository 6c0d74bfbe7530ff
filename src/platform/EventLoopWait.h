#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

// Waiting for a worker without freezing the thread that waits.
//
// An object whose Play or Stop has to wait for its worker thread keeps its
// caller's thread alive meanwhile: timers fire, windows paint, other
// objects deliver their events. The events that run inside such a wait may
// call the waiting object again, so the object guards its waiting calls
// with a ReentryGuard and decides what a nested call means (a second stop
// returns at once; a play is remembered and runs once the stop is over).
//
//   platform::ReentryGuard guard(stopWaiting_);
//   if (!guard.Entered()) return;              // a stop of ours is running
//   worker_->AskToEnd();
//   platform::WaitRunningEvents([&] { return worker_->Ended(); });
//
// The worker must end within a bounded time once asked (every request it
// may be blocked in has its own limit or is aborted by the ask), since the
// wait itself has no limit.

// Runs the events that wait on the calling thread now: its
// ThreadMessageQueue when it has one (a WM_QUIT found there is put back for
// the thread's own loop) and Qt's events. True when any ran.
bool RunPendingEvents();

// Returns once `done` holds, running the calling thread's events meanwhile.
// `done` is asked after every round of events and at least every `poll`, so
// a worker that ends need not post anything to end the wait.
void WaitRunningEvents(const std::function<bool()>& done,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(2));

// The waits in WaitRunningEvents under way on the calling thread, nested
// ones included. Something queued to run at one loop's level (a scripted
// answer to a dialog) compares this with what it saw when that loop began:
// a higher count means it was picked up by a wait the loop's own events
// started, below which it must not block.
int WaitsRunning();

// A worker's word to a thread in WaitRunningEvents that its `done` may hold
// now, so the wait need not sleep out its poll: a worker whose exchange
// takes a fraction of a millisecond is not made to look slow by the wait.
// Wake may be called from any thread, before or during the wait.
class WaitWakeup {
public:
    void Wake();
    // Sleeps until woken (since the last sleep) or for `time`.
    void Sleep(std::chrono::milliseconds time);

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;
};

// As above; the sleeps between looks end early when `wakeup` is woken.
void WaitRunningEvents(const std::function<bool()>& done, WaitWakeup& wakeup,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(2));

// Marks one waiting call of an object as running for the scope's lifetime.
// The flag belongs to the object and must outlive the guard (an object that
// waits keeps itself alive for the call).
class ReentryGuard {
public:
    explicit ReentryGuard(bool& busy) : busy_(busy), entered_(!busy) {
        if (entered_) busy_ = true;
    }
    ~ReentryGuard() {
        if (entered_) busy_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    // False when a call of the same object was already waiting: this one is
    // nested inside its events.
    bool Entered() const { return entered_; }

private:
    bool& busy_;
    const bool entered_;
};

}  // namespace platform
