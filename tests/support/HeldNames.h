#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/http/HostLookup.h"

namespace velmora::test {

// Answers the program's host-name lookups in place of the system's resolver:
// `name` resolves to `address`, every other name fails. While held, a lookup
// is answered only once let go, as by a name server that does not answer.
// Resolver threads a caller gave up on may outlive the object: they keep
// their own share of its state, and the end lets every one of them go and
// gives the system's resolver back.
class HeldNames {
public:
    HeldNames(std::string name, std::string address, bool held = true)
        : state_(std::make_shared<State>()) {
        state_->held = held;
        platform::SetHostLookupHookForTests(
            [state = state_, name = std::move(name), address = std::move(address)](const std::string& host,
                                                                                   std::string& out) {
                ++state->asked;
                {
                    std::unique_lock<std::mutex> lock(state->mutex);
                    state->wake.wait(lock, [&] { return !state->held; });
                }
                if (host != name) return false;
                out = address;
                return true;
            });
    }
    ~HeldNames() {
        LetGo();
        platform::SetHostLookupHookForTests({});
    }
    HeldNames(const HeldNames&) = delete;
    HeldNames& operator=(const HeldNames&) = delete;

    // Answers the waiting lookups and every later one at once.
    void LetGo() { SetHeld(*state_, false); }
    // Later lookups wait again.
    void Hold() { SetHeld(*state_, true); }
    // LetGo as a callable that may outlive the object (for a LateRelease).
    std::function<void()> LetGoLater() const {
        return [state = state_] { SetHeld(*state, false); };
    }
    // Lookups asked so far.
    int Asked() const { return state_->asked.load(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool held = true;
        std::atomic<int> asked{0};
    };
    static void SetHeld(State& state, bool held) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.held = held;
        }
        state.wake.notify_all();
    }

    std::shared_ptr<State> state_;
};

}  // namespace velmora::test
