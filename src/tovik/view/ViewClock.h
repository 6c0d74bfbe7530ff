#pragma once

// Where a view takes its time from: a millisecond tick (for expiring
// drawings) and one-shot timers identified by number (selection time-out,
// zoom label, motion-to-zoom). Production views use QtViewClock; tests pass
// a clock they advance by hand. A timer's handler runs on the view's thread.

#include <QObject>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace tovik::view {

class ViewClock {
public:
    using Handler = std::function<void(unsigned id)>;

    virtual ~ViewClock() = default;

    // Milliseconds; wraps around like a 32-bit tick count.
    virtual uint32_t TickCount() const = 0;
    // Starts timer `id`, replacing a running one of the same id. It fires
    // once, `ms` milliseconds from now.
    virtual void StartTimer(unsigned id, int64_t ms) = 0;
    virtual void StopTimer(unsigned id) = 0;
    virtual bool IsTimerRunning(unsigned id) const = 0;

    void SetHandler(Handler handler) { handler_ = std::move(handler); }

protected:
    void Fire(unsigned id) {
        if (handler_) handler_(id);
    }

private:
    Handler handler_;
};

class QtViewClock final : public QObject, public ViewClock {
public:
    explicit QtViewClock(QObject* parent = nullptr);
    ~QtViewClock() override;

    uint32_t TickCount() const override;
    void StartTimer(unsigned id, int64_t ms) override;
    void StopTimer(unsigned id) override;
    bool IsTimerRunning(unsigned id) const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::unordered_map<unsigned, int> qtIds_;   // our id -> Qt's timer id
    std::unordered_map<int, unsigned> ourIds_;  // Qt's timer id -> our id
};

}  // namespace tovik::view
