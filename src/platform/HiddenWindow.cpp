/*
 * Delivers messages and timers to a handler on the thread that created the window, by one of two
 * routes fixed at construction: that thread's ThreadMessageQueue, or Qt events when it has none. A
 * process-wide table from handle to window, guarded by one mutex, lets other threads post by
 * handle without holding a pointer. Both routes end in Deliver, which calls OnMessage and so the
 * handler. Timers follow the same split; on the Qt route they live in timers_ and FireDueTimers
 * runs them, woken by a QTimer or by a manual clock's listener.
 */
#include "platform/HiddenWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/ThreadHandover.h"
#include "platform/ThreadMessageQueue.h"

namespace platform {

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kCheckTimersEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(Message m) : QEvent(kMessageEvent), msg(std::move(m)) {}
    Message msg;
};

// The window pointer is borrowed: it may be used under g_windowsMutex or on the owner thread,
// because the destructor erases the entry under that lock.
struct WindowEntry {
    HiddenWindow* window;
    ThreadId owner;
    bool queued;  // delivered through the owner thread's queue, else by Qt
    std::weak_ptr<ThreadMessageQueue> queue;
};

// Recursive: freeing a payload that could not be posted may post again.
std::recursive_mutex g_windowsMutex;
// Never freed, so a window destroyed late in program exit still finds the table. Callers hold
// g_windowsMutex.
std::unordered_map<WindowHandle, WindowEntry>& Windows() {
    static auto* windows = new std::unordered_map<WindowHandle, WindowEntry>;
    return *windows;
}

// Starts at 1 because 0 means no window; atomic since windows may be created on several threads at
// once.
WindowHandle NextHandle() {
    static std::atomic<WindowHandle> next{1};
    return next++;
}

}  // namespace

HiddenWindow::HiddenWindow(Handler handler, Clock& clock)
    : handle_(NextHandle()), clock_(clock), handler_(std::move(handler)), alive_(std::make_shared<bool>(true)) {
    // Decided once: a window made before its thread gets a queue keeps using Qt events for life.
    if (ThreadMessageQueue::Current()) queue_ = ThreadMessageQueue::Find(CurrentThreadId());
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        Windows().emplace(handle_, WindowEntry{this, CurrentThreadId(), queue_ != nullptr, queue_});
    }
    if (!queue_) {
        if (clock_.IsManual()) {
            listener_ = clock_.AddListener([this] {
                // Several clock advances before the event loop runs post only one check; event()
                // clears the flag.
                if (checkPosted_.exchange(true)) return;
                // The clock may be advanced on another thread.
                auto* check = new QEvent(kCheckTimersEvent);
                MarkHandedOver(check);
                QCoreApplication::postEvent(this, check);
            });
        } else {
            tick_ = new QTimer(this);
            tick_->setSingleShot(true);
            tick_->setTimerType(Qt::PreciseTimer);
            QObject::connect(tick_, &QTimer::timeout, this, [this] { FireDueTimers(); });
        }
    }
}

HiddenWindow::~HiddenWindow() {
    *alive_ = false;
    if (listener_) clock_.RemoveListener(listener_);
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        // Qt events are posted under the same lock, so Post cannot add one once the entry is gone.
        Windows().erase(handle_);
    }
    if (queue_) queue_->KillTimers(handle_);
    // QObject's destructor drops the Qt events still pending for this window,
    // and their payloads with them.
}

bool HiddenWindow::Post(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload) const {
    return Post(handle_, message, wParam, lParam, std::move(payload));
}

bool HiddenWindow::Post(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam,
                        std::unique_ptr<MessagePayload> payload) {
    // Declared outside the locked scope, so when the window is unknown the payload is freed after
    // the lock is released. The caller has given it up even when the result is false.
    Message msg{window, message, wParam, lParam, std::move(payload)};
    std::shared_ptr<ThreadMessageQueue> queue;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        auto it = Windows().find(window);
        if (it == Windows().end()) return false;
        if (!it->second.queued) {
            // Under the lock, so the window cannot be destroyed meanwhile.
            auto* event = new MessageEvent(std::move(msg));
            MarkHandedOver(event);
            QCoreApplication::postEvent(it->second.window, event);
            return true;
        }
        queue = it->second.queue.lock();
        if (!queue) return false;  // the owner thread has ended
    }
    // A window destroyed from here on just finds its message dropped.
    return queue->Post(std::move(msg));
}

LRESULT HiddenWindow::DispatchQueued(Message& msg) {
    HiddenWindow* window = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        auto it = Windows().find(msg.window);
        if (it == Windows().end() || it->second.owner != CurrentThreadId()) return 0;
        // Copied out so that the handler runs without the lock and does not hold up posts from
        // other threads.
        window = it->second.window;
    }
    // Only the owner thread destroys the window, and that is this thread.
    return window->Deliver(msg);
}

LRESULT HiddenWindow::Send(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload) {
    ThreadId owner;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        owner = Windows().at(handle_).owner;
    }
    if (owner != CurrentThreadId()) {
        qCWarning(lcPlatform, "message 0x%x sent to a window of another thread was dropped", message);
        return 0;
    }
    Message msg{handle_, message, wParam, lParam, std::move(payload)};
    return Deliver(msg);
}

LRESULT HiddenWindow::Deliver(Message& msg) { return OnMessage(msg); }

LRESULT HiddenWindow::OnMessage(Message& msg) { return handler_ ? handler_(msg) : 0; }

bool HiddenWindow::event(QEvent* e) {
    // Before anything of the event is read: its type too was written by the
    // thread that posted it (for events of others this marks nothing).
    MarkTakenOver(e);
    if (e->type() == kMessageEvent) {
        Deliver(static_cast<MessageEvent*>(e)->msg);
        return true;  // the window may be gone now
    }
    if (e->type() == kCheckTimersEvent) {
        // Cleared before the timers run: if a handler advances the clock, the listener must be
        // able to post a new check, or that advance would go unnoticed.
        checkPosted_ = false;
        FireDueTimers();
        return true;
    }
    return QObject::event(e);
}

bool HiddenWindow::SetTimer(UINT_PTR id, unsigned intervalMs) {
    if (queue_) return queue_->SetTimer(id, intervalMs, handle_);
    Clock::Duration interval = std::chrono::milliseconds(ClampTimerInterval(intervalMs));
    Clock::TimePoint due = clock_.Now() + interval;
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
    if (it != timers_.end()) {
        *it = Timer{id, interval, due};
    } else {
        timers_.push_back(Timer{id, interval, due});
    }
    ArmTimer();
    return true;
}

bool HiddenWindow::SetTimerOnce(UINT_PTR id, Clock::TimePoint due) {
    if (queue_) return queue_->SetTimerOnce(id, due, handle_);
    std::erase_if(timers_, [&](const Timer& t) { return t.id == id; });
    timers_.push_back(Timer{id, Clock::Duration::zero(), due, true});
    ArmTimer();
    return true;
}

bool HiddenWindow::KillTimer(UINT_PTR id) {
    if (queue_) return queue_->KillTimer(id, handle_);
    bool killed = std::erase_if(timers_, [&](const Timer& t) { return t.id == id; }) != 0;
    ArmTimer();
    return killed;
}

void HiddenWindow::FireDueTimers() {
    // This copy of the shared flag outlives the window, so it can still be read after a handler
    // has destroyed it.
    std::shared_ptr<bool> alive = alive_;
    Clock::TimePoint now = clock_.Now();
    std::vector<Timer> due;
    for (const Timer& t : timers_) {
        if (t.due <= now) due.push_back(t);
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (const Timer& d : due) {
        // An earlier handler may have killed or restarted this timer.
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == d.id; });
        if (it == timers_.end() || it->due > now) continue;
        if (it->once) {
            timers_.erase(it);
        } else {
            // Counted from now, not from the missed due time: a 100 ms timer due at 1000 and seen
            // at 1350 fires once and is next due at 1450. Set before delivery, so the handler's
            // own KillTimer or SetTimer has the last word.
            it->due = now + it->interval;
        }
        Message msg{handle_, WM_TIMER, d.id, 0, nullptr};
        Deliver(msg);
        if (!*alive) return;
    }
    ArmTimer();
}

void HiddenWindow::ArmTimer() {
    if (!tick_) return;  // a manual clock wakes us through its listener
    if (timers_.empty()) {
        tick_->stop();
        return;
    }
    Clock::TimePoint next = timers_.front().due;
    for (const Timer& t : timers_) next = std::min(next, t.due);
    // Rounded up: with 1.2 ms left, a wait of 1 ms would wake too early and fire nothing.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - clock_.Now()).count();
    // An overdue timer gives a negative wait, raised to 0; one beyond the int range wakes early
    // and is armed again by FireDueTimers.
    tick_->start(static_cast<int>(std::clamp<long long>(wait, 0, 0x7FFFFFFF)));
}

}  // namespace platform
