/*
 * Runs numbered one-shot timers on top of Qt's repeating object timers. Two maps mirror each
 * other, so a timer is found by the view's number or by Qt's, and starting, stopping and expiry
 * change both together.
 */
#include "tovik/view/ViewClock.h"

#include <QDeadlineTimer>
#include <QTimerEvent>

#include <algorithm>

namespace tovik::view {

QtViewClock::QtViewClock(QObject* parent) : QObject(parent) {}

QtViewClock::~QtViewClock() = default;

uint32_t QtViewClock::TickCount() const {
    // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days; compare ticks by
    // unsigned difference.
    return static_cast<uint32_t>(QDeadlineTimer::current(Qt::CoarseTimer).deadline());
}

void QtViewClock::StartTimer(unsigned id, int64_t ms) {
    StopTimer(id);
    // Qt's timers take an int; the longest one here is a day.
    const int interval = static_cast<int>(std::clamp<int64_t>(ms, 0, 0x7FFFFFFF));
    const int qtId = startTimer(interval, Qt::CoarseTimer);
    // Without a Qt timer neither map gets an entry, so IsTimerRunning stays false.
    if (qtId == 0) return;
    qtIds_[id] = qtId;
    ourIds_[qtId] = id;
}

void QtViewClock::StopTimer(unsigned id) {
    auto it = qtIds_.find(id);
    if (it == qtIds_.end()) return;
    killTimer(it->second);
    ourIds_.erase(it->second);
    qtIds_.erase(it);
}

bool QtViewClock::IsTimerRunning(unsigned id) const { return qtIds_.count(id) != 0; }

void QtViewClock::timerEvent(QTimerEvent* event) {
    auto it = ourIds_.find(event->timerId());
    if (it == ourIds_.end()) {
        killTimer(event->timerId());
        return;
    }
    const unsigned id = it->second;
    StopTimer(id);  // one-shot: gone before the handler may start it again
    Fire(id);
}

}  // namespace tovik::view
