#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/Message.h"

class QTimer;

namespace platform {

class ThreadMessageQueue;

// An invisible message target bound to the thread that creates it, the
// stand-in for a message-only window: workers post (message, wParam, lParam,
// payload) to it from any thread, and its handler runs on the owner thread, in
// posting order. This is how a COM object's workers reach it and how its
// events end up on the container's thread.
//
// Delivery follows the owner thread: on a thread with a ThreadMessageQueue
// the messages go through that queue (its loop's Dispatch runs the handler);
// on any other thread they are Qt events of the thread's event loop.
//
// Post may be called from any thread; everything else, including destruction,
// only on the owner thread. A message posted to a window that is destroyed
// before it arrives is dropped with its payload. The handler may destroy the
// window.
class HiddenWindow : public QObject {
public:
    using Handler = std::function<LRESULT(Message&)>;

    explicit HiddenWindow(Handler handler = {}, Clock& clock = SystemClock());
    ~HiddenWindow() override;

    WindowHandle handle() const { return handle_; }
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // From any thread. False when the window is gone.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload = {}) const;
    static bool Post(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam,
                     std::unique_ptr<MessagePayload> payload = {});

    // Runs the handler at once; owner thread only (0 from any other thread).
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload = {});

    // Window timers: WM_TIMER with wParam = id every intervalMs (clamped like
    // the system's) until killed; setting an id that runs restarts it. Only
    // one WM_TIMER per timer is pending, however many periods were missed.
    bool SetTimer(UINT_PTR id, unsigned intervalMs);
    // One WM_TIMER at `due` on the window's clock, not clamped (pacing finer
    // than the shortest period), after which the timer is gone. Replaces a
    // timer of the same id.
    bool SetTimerOnce(UINT_PTR id, Clock::TimePoint due);
    bool KillTimer(UINT_PTR id);

    // Used by ThreadMessageQueue::Dispatch.
    static LRESULT DispatchQueued(Message& msg);

protected:
    // Override or set a handler; the default runs the handler.
    virtual LRESULT OnMessage(Message& msg);
    bool event(QEvent* e) override;

private:
    struct Timer {
        UINT_PTR id;
        Clock::Duration interval;
        Clock::TimePoint due;
        bool once = false;
    };

    LRESULT Deliver(Message& msg);
    void FireDueTimers();
    void ArmTimer();

    const WindowHandle handle_;
    Clock& clock_;
    Handler handler_;
    // The owner thread's queue when messages go through one.
    std::shared_ptr<ThreadMessageQueue> queue_;
    // Qt-delivered timers (queue_ null).
    std::vector<Timer> timers_;
    QTimer* tick_ = nullptr;
    std::uint64_t listener_ = 0;
    std::atomic<bool> checkPosted_{false};
    // Lets code that called the handler see that the window was destroyed.
    std::shared_ptr<bool> alive_;
};

}  // namespace platform
