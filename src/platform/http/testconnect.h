#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace platform {
class HttpClient;
}

// The request watchdog of blocking device requests: a thread that guards one blocking exchange of an HttpClient and aborts it
// when no progress was made for the time-out. Progress is the owner's Reset
// (after every block it reads), so the time-out counts from the start or
// from the last block, not from the start of the whole exchange.
//
// Calling protocol of an owner:
//   testconnect dog(true, 1000);
//   dog.Guard(&client); dog.Resume();
//   client.Perform(request, handlers);   // the chunk handler calls dog.Reset()
//   dog.Done(); dog.WaitFor();
//   if (dog.TimedOut()) ...              // the exchange was aborted
//
// Threads: the owner's thread makes, guards, resumes, waits for and
// destroys it; Reset, Done and TimedOut may be called from any thread. The
// watchdog looks at the time every 50 ms, and at once when Done is called or
// a manual clock moves. Its abort of the client stays in force until the
// owner's ClearAbort.
class testconnect {
public:
    static constexpr std::chrono::milliseconds kPoll{50};

    // `createSuspended` false starts the thread at once (it then guards
    // nothing until Guard is called).
    testconnect(bool createSuspended, long timeoutMs, platform::Clock& clock = platform::SystemClock());
    ~testconnect();
    testconnect(const testconnect&) = delete;
    testconnect& operator=(const testconnect&) = delete;

    // The client whose exchange is guarded.
    void Guard(platform::HttpClient* client);
    void Resume();
    // Progress: the time-out counts again from now.
    void Reset();
    // The owner is done with the exchange: the watchdog ends without acting.
    void Done();
    // Waits until the thread has ended (at once after Done).
    void WaitFor();
    bool TimedOut() const { return timedOut_.load(); }
    long TimeoutMs() const { return timeoutMs_; }

private:
    void Execute();

    const long timeoutMs_;
    platform::Clock& clock_;
    std::uint64_t listener_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    platform::HttpClient* client_ = nullptr;
    // Apart from client_: a watchdog started before its Guard still times
    // out by itself, and only Done ends it quietly.
    bool done_ = false;
    platform::Clock::TimePoint start_{};
    std::atomic<bool> timedOut_{false};
    std::thread thread_;
};

// The snapshot frame's name for the same watchdog.
using testingconnect = testconnect;
