/*
 * Keeps a thread's events running while it waits for a condition. Each round asks `done`, runs
 * what is pending in the thread's message queue and in Qt, and sleeps only when nothing ran. The
 * count of running waits is kept per thread, while a WaitWakeup is shared with the worker that
 * ends the sleep early.
 */
#include "platform/EventLoopWait.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>

#include <thread>

#include "platform/ThreadMessageQueue.h"

namespace platform {

namespace {

thread_local int waitsRunningHere = 0;

class CountedEventLoopWait {
public:
    CountedEventLoopWait() { ++waitsRunningHere; }
    ~CountedEventLoopWait() { --waitsRunningHere; }
    CountedEventLoopWait(const CountedEventLoopWait&) = delete;
    CountedEventLoopWait& operator=(const CountedEventLoopWait&) = delete;
};

}  // namespace

int WaitsRunning() { return waitsRunningHere; }

bool RunPendingEvents() {
    bool ran = false;
    if (ThreadMessageQueue* queue = ThreadMessageQueue::Current()) {
        Message msg;
        while (queue->Peek(msg, true)) {
            if (msg.message == WM_QUIT && msg.window == 0) {
                queue->PostQuit(static_cast<int>(msg.wParam));
                // Leaves at once, since the loop would otherwise take out the quit message it has
                // just put back.
                return ran;
            }
            ThreadMessageQueue::Dispatch(msg);
            ran = true;
        }
    }
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        ran = dispatcher->processEvents(QEventLoop::AllEvents) || ran;
    return ran;
}

void WaitRunningEvents(const std::function<bool()>& done, std::chrono::milliseconds poll) {
    const CountedEventLoopWait counted;
    while (!done()) {
        // Events that keep coming are run back to back; a quiet thread
        // sleeps a little between looks at the worker.
        if (!RunPendingEvents() && !done()) std::this_thread::sleep_for(poll);
    }
}

void WaitWakeup::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag remembers a wake that comes before the sleep, which a bare notify would lose.
        pending_ = true;
    }
    woken_.notify_all();
}

void WaitWakeup::Sleep(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    woken_.wait_for(lock, time, [this] { return pending_; });
    // Several wakes before one sleep count as a single one.
    pending_ = false;
}

void WaitRunningEvents(const std::function<bool()>& done, WaitWakeup& wakeup, std::chrono::milliseconds poll) {
    const CountedEventLoopWait counted;
    while (!done()) {
        if (!RunPendingEvents() && !done()) wakeup.Sleep(poll);
    }
}

}  // namespace platform
