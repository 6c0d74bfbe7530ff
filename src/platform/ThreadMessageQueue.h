#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/Message.h"

namespace platform {

// The calling thread's id for message queues; assigned at first use.
ThreadId CurrentThreadId();

// The message queue of one thread, for worker threads written as message
// loops:
//
//   auto& queue = platform::ThreadMessageQueue::ForCurrentThread();
//   platform::Message msg;
//   while (queue.Get(msg)) {
//       if (msg.window) platform::ThreadMessageQueue::Dispatch(msg);
//       else HandleThreadMessage(msg);
//   }
//
// Any thread may post to it by thread id; only its own thread gets, peeks and
// sets timers. Posted messages come out in the order they were posted; a
// timer whose time has come produces one WM_TIMER (wParam = timer id) when no
// posted message is waiting, however many periods it missed. Hidden windows
// created on a thread that has a queue receive their messages and timers
// through it (Dispatch hands them over). The queue ends with its thread;
// messages still in it are freed with their payloads.
class ThreadMessageQueue {
public:
    // The calling thread's queue, created at the first call with the clock
    // given then (later calls ignore the argument). The clock must outlive
    // the queue.
    static ThreadMessageQueue& ForCurrentThread(Clock& clock = SystemClock());
    // Null when the calling thread has no queue.
    static ThreadMessageQueue* Current();
    // The queue of a thread; null when it has none.
    static std::shared_ptr<ThreadMessageQueue> Find(ThreadId thread);
    // False when the thread has no queue (never had one, or it has ended).
    static bool Post(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam,
                     std::unique_ptr<MessagePayload> payload = {});
    // Runs the message's window handler on this thread; thread messages and
    // messages of windows that are gone are dropped. Returns the handler's
    // result, else 0.
    static LRESULT Dispatch(Message& msg);
    // Ends the calling thread's queue before the thread ends.
    static void DestroyCurrent();

    ~ThreadMessageQueue();
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    ThreadId threadId() const { return threadId_; }
    Clock& clock() const { return clock_; }

    // Waits for the next message. False when it is WM_QUIT (wParam holds the
    // exit code); any other thread can end the wait by posting.
    bool Get(Message& out);
    // The next message without waiting; false when there is none. Without
    // `remove` the message stays first in the queue.
    bool Peek(Message& out, bool remove);
    // From any thread; false once the queue has ended.
    bool Post(Message msg);
    void PostQuit(int exitCode);

    // Timers of the thread (window 0) or of a window of this thread, by id; a
    // second SetTimer with the same window and id replaces the first. Only
    // from the queue's own thread.
    bool SetTimer(UINT_PTR id, unsigned intervalMs, WindowHandle window = 0);
    // A timer that fires once, at `due` (not clamped: for pacing finer than
    // the shortest period), then is gone; it replaces a timer of the same
    // window and id.
    bool SetTimerOnce(UINT_PTR id, Clock::TimePoint due, WindowHandle window = 0);
    bool KillTimer(UINT_PTR id, WindowHandle window = 0);
    void KillTimers(WindowHandle window);

private:
    struct Timer {
        WindowHandle window;
        UINT_PTR id;
        Clock::Duration interval;
        Clock::TimePoint due;
        bool once = false;
    };

    ThreadMessageQueue(ThreadId thread, Clock& clock);
    bool Next(Message& out, bool remove, std::unique_lock<std::mutex>& lock);
    void Close();

    const ThreadId threadId_;
    Clock& clock_;
    std::uint64_t listener_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Message> posted_;
    std::vector<Timer> timers_;
    bool closed_ = false;
};

}  // namespace platform
