#pragma once

// A view clock that moves only when the test says so.

#include "tovik/view/ViewClock.h"

#include <map>

class ManualViewClock final : public tovik::view::ViewClock {
public:
    uint32_t TickCount() const override { return static_cast<uint32_t>(now_); }

    void StartTimer(unsigned id, int64_t ms) override { due_[id] = now_ + ms; }
    void StopTimer(unsigned id) override { due_.erase(id); }
    bool IsTimerRunning(unsigned id) const override { return due_.count(id) != 0; }

    // Moves time on, firing every timer that falls due on the way, in order.
    void Advance(int64_t ms) {
        const int64_t end = now_ + ms;
        for (;;) {
            auto next = due_.end();
            for (auto it = due_.begin(); it != due_.end(); ++it) {
                if (it->second <= end && (next == due_.end() || it->second < next->second)) next = it;
            }
            if (next == due_.end()) break;
            now_ = next->second;
            const unsigned id = next->first;
            due_.erase(next);
            Fire(id);
        }
        now_ = end;
    }

private:
    int64_t now_ = 100000;
    std::map<unsigned, int64_t> due_;
};
