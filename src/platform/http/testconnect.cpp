/*
 * Runs a thread that aborts an HttpClient once the time-out has passed since start_, which Resume
 * and Reset set to the current time. The thread and the owner's calls share start_, done_ and
 * client_ under mutex_, and wake_ cuts a wait short.
 */
#include "platform/http/testconnect.h"

#include "platform/http/HttpClient.h"

testconnect::testconnect(bool createSuspended, long timeoutMs, platform::Clock& clock)
    : timeoutMs_(timeoutMs), clock_(clock) {
    if (clock_.IsManual()) {
        listener_ = clock_.AddListener([this] {
            // With the lock held, the notify cannot fall between the thread's look at the clock
            // and its wait.
            std::lock_guard<std::mutex> lock(mutex_);
            wake_.notify_all();
        });
    }
    if (!createSuspended) Resume();
}

testconnect::~testconnect() {
    Done();
    // Joins before the members the thread uses are destroyed.
    WaitFor();
    if (listener_) clock_.RemoveListener(listener_);
}

void testconnect::Guard(platform::HttpClient* client) {
    std::lock_guard<std::mutex> lock(mutex_);
    client_ = client;
    wake_.notify_all();
}

void testconnect::Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    client_ = nullptr;
    wake_.notify_all();
}

void testconnect::Resume() {
    // An ended thread stays joinable until joined, so a restart needs WaitFor first.
    if (thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        start_ = clock_.Now();
        done_ = false;
    }
    timedOut_.store(false);
    thread_ = std::thread([this] { Execute(); });
}

void testconnect::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    start_ = clock_.Now();
}

void testconnect::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void testconnect::Execute() {
    const auto timeout = std::chrono::milliseconds(timeoutMs_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (clock_.Now() - start_ < timeout) {
        if (done_) return;
        wake_.wait_for(lock, kPoll);
    }
    // Called with mutex_ held, so Done cannot return while the abort is running.
    if (client_) client_->Abort();
    timedOut_.store(true);
}
