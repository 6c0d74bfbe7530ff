/*
 * Gives a thread a message queue that other threads reach by thread id. A thread-local holder owns
 * the queue and a global registry keeps weak references, so Post can find it without owning it for
 * longer than the call. Posted messages are stored, while timer messages are made in Next only
 * when asked for. One mutex guards messages, timers and the closed flag, and each change that
 * could give a waiting Get something to do notifies the condition variable.
 */
#include "platform/ThreadMessageQueue.h"

#include <atomic>
#include <unordered_map>

#include "platform/HiddenWindow.h"

namespace platform {

namespace {

std::mutex g_registryMutex;
std::unordered_map<ThreadId, std::weak_ptr<ThreadMessageQueue>>& Registry() {
    // Never destroyed, so threads that end late in the process can still take their queue out.
    // Access needs g_registryMutex.
    static auto* registry = new std::unordered_map<ThreadId, std::weak_ptr<ThreadMessageQueue>>;
    return *registry;
}

// Ends the thread's queue when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadMessageQueue> queue;
    ~QueueHolder() { ThreadMessageQueue::DestroyCurrent(); }
};
thread_local QueueHolder t_holder;

}  // namespace

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::Find(ThreadId thread) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = Registry().find(thread);
    // lock() yields null if the queue is already being destroyed, so callers see the same result
    // as for a thread without one.
    return it == Registry().end() ? nullptr : it->second.lock();
}

ThreadId CurrentThreadId() {
    static std::atomic<ThreadId> next{1};
    // Numbers start at 1 and are not reused when a thread ends, so an old id does not come to mean
    // a newer thread.
    thread_local ThreadId id = next++;
    return id;
}

ThreadMessageQueue::ThreadMessageQueue(ThreadId thread, Clock& clock) : threadId_(thread), clock_(clock) {
    if (clock_.IsManual()) {
        // Waits on a manual clock have no timeout, so this notification is what makes Get look at
        // its timers again. Taking the mutex keeps it from slipping in between Get's check and its
        // wait.
        listener_ = clock_.AddListener([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            cv_.notify_all();
        });
    }
}

ThreadMessageQueue::~ThreadMessageQueue() { Close(); }

ThreadMessageQueue& ThreadMessageQueue::ForCurrentThread(Clock& clock) {
    if (!t_holder.queue) {
        // A private constructor rules out make_shared.
        std::shared_ptr<ThreadMessageQueue> queue(new ThreadMessageQueue(CurrentThreadId(), clock));
        {
            std::lock_guard<std::mutex> lock(g_registryMutex);
            Registry()[queue->threadId_] = queue;
        }
        t_holder.queue = std::move(queue);
    }
    return *t_holder.queue;
}

ThreadMessageQueue* ThreadMessageQueue::Current() { return t_holder.queue.get(); }

void ThreadMessageQueue::DestroyCurrent() {
    // Moving the pointer out first makes a second call, such as the holder's destructor after an
    // explicit call, do nothing.
    std::shared_ptr<ThreadMessageQueue> queue = std::move(t_holder.queue);
    if (!queue) return;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        // Out of the registry before closing: new posts by id no longer find the queue, and a
        // poster that already holds it gets false from the closed flag.
        Registry().erase(queue->threadId_);
    }
    queue->Close();
}

void ThreadMessageQueue::Close() {
    std::deque<Message> left;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Runs once from DestroyCurrent and again from the destructor; the second run stops here.
        if (closed_) return;
        closed_ = true;
        left.swap(posted_);
        timers_.clear();
    }
    // Done without holding mutex_, which the listener itself takes. A listener_ of 0 means none
    // was added.
    if (listener_) clock_.RemoveListener(listener_);
    // Payloads are freed here, outside the lock: their destructors may post.
    left.clear();
}

bool ThreadMessageQueue::Post(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam,
                              std::unique_ptr<MessagePayload> payload) {
    auto queue = Find(thread);
    if (!queue) return false;
    return queue->Post(Message{0, message, wParam, lParam, std::move(payload)});
}

bool ThreadMessageQueue::Post(Message msg) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!closed_) {
            posted_.push_back(std::move(msg));
            cv_.notify_all();
            return true;
        }
    }
    return false;  // msg and its payload are freed outside the lock
}

// The quit message joins the end of the queue, so messages posted earlier are still delivered
// first.
void ThreadMessageQueue::PostQuit(int exitCode) {
    Post(Message{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0, nullptr});
}

// The caller must hold mutex_. Posted messages go before timers; among due timers the one with the
// earliest time wins, and on a tie the one that comes first in the list.
bool ThreadMessageQueue::Next(Message& out, bool remove, std::unique_lock<std::mutex>&) {
    if (!posted_.empty()) {
        if (remove) {
            out = std::move(posted_.front());
            posted_.pop_front();
        } else {
            const Message& m = posted_.front();
            // A peeked copy goes without its payload, which has a single owner and stays with the
            // queued message.
            out = Message{m.window, m.message, m.wParam, m.lParam, nullptr};
        }
        return true;
    }
    Clock::TimePoint now = clock_.Now();
    Timer* due = nullptr;
    for (Timer& t : timers_) {
        if (t.due <= now && (!due || t.due < due->due)) due = &t;
    }
    if (!due) return false;
    out = Message{due->window, WM_TIMER, due->id, 0, nullptr};
    // The message is already built, because erasing makes the due pointer invalid. A peek changes
    // nothing, so the timer stays due.
    if (remove && due->once) {
        timers_.erase(timers_.begin() + (due - timers_.data()));
    } else if (remove) {
        // Counted from now, not from the missed time: with a period of 100, due at 100 and read at
        // 350, it gives one message and is next due at 450.
        due->due = now + due->interval;
    }
    return true;
}

bool ThreadMessageQueue::Get(Message& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (closed_) {
            out = Message{0, WM_QUIT, 0, 0, nullptr};
            return false;
        }
        if (Next(out, true, lock)) return out.message != WM_QUIT;
        if (timers_.empty() || clock_.IsManual()) {
            cv_.wait(lock);
        } else {
            // Sleeps until the earliest timer at most. Any wake-up, even a spurious one, just goes
            // round the loop and checks everything again.
            Clock::TimePoint next = timers_.front().due;
            for (const Timer& t : timers_) next = std::min(next, t.due);
            cv_.wait_until(lock, next);
        }
    }
}

bool ThreadMessageQueue::Peek(Message& out, bool remove) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !closed_ && Next(out, remove, lock);
}

bool ThreadMessageQueue::SetTimer(UINT_PTR id, unsigned intervalMs, WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    Clock::Duration interval = std::chrono::milliseconds(ClampTimerInterval(intervalMs));
    Clock::TimePoint due = clock_.Now() + interval;
    for (Timer& t : timers_) {
        if (t.window == window && t.id == id) {
            // The new entry has once at its default of false, so this also turns a one-shot timer
            // into a periodic one.
            t = Timer{window, id, interval, due};
            cv_.notify_all();
            return true;
        }
    }
    timers_.push_back(Timer{window, id, interval, due});
    cv_.notify_all();
    return true;
}

bool ThreadMessageQueue::SetTimerOnce(UINT_PTR id, Clock::TimePoint due, WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
    timers_.push_back(Timer{window, id, Clock::Duration::zero(), due, true});
    cv_.notify_all();
    return true;
}

bool ThreadMessageQueue::KillTimer(UINT_PTR id, WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Next makes timer messages on demand, so a killed timer leaves none behind in the queue.
    auto n = std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
    return n != 0;
}

void ThreadMessageQueue::KillTimers(WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}

LRESULT ThreadMessageQueue::Dispatch(Message& msg) {
    if (!msg.window) return 0;
    return HiddenWindow::DispatchQueued(msg);
}

}  // namespace platform
