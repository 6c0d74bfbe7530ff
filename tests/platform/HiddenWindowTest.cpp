#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

#include "platform/HiddenWindow.h"
#include "platform/ThreadMessageQueue.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using platform::HiddenWindow;
using platform::Message;

namespace {

using Token = std::shared_ptr<int>;

void PumpPending() { QCoreApplication::sendPostedEvents(); }

}  // namespace

TEST(HiddenWindow, MessagesPostedByWorkersArriveInOrderOnTheOwnerThread) {
    const platform::ThreadId owner = platform::CurrentThreadId();
    std::vector<std::vector<LPARAM>> bySender(3);
    int wrongThread = 0;
    HiddenWindow window([&](Message& m) -> LRESULT {
        if (platform::CurrentThreadId() != owner) ++wrongThread;
        int* extra = platform::PayloadAs<int>(m);
        bySender.at(m.wParam).push_back(m.lParam + (extra ? *extra : 0));
        return 0;
    });

    constexpr int kEach = 500;
    std::vector<std::thread> workers;
    for (WPARAM sender = 0; sender < 3; ++sender) {
        workers.emplace_back([&, sender] {
            for (int i = 0; i < kEach; ++i) {
                window.Post(WM_USER + 1, sender, i, sender == 1 ? platform::MakePayload<int>(0) : nullptr);
            }
        });
    }
    for (auto& w : workers) w.join();
    ASSERT_TRUE(velmora::test::WaitFor([&] {
        return bySender[0].size() == kEach && bySender[1].size() == kEach && bySender[2].size() == kEach;
    }));
    EXPECT_EQ(wrongThread, 0);
    for (const auto& seq : bySender) {
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seq[i], i);
    }
}

TEST(HiddenWindow, PayloadsAreFreedWhenTheWindowGoesFirst) {
    Token token = std::make_shared<int>(0);
    auto window = std::make_unique<HiddenWindow>([](Message&) -> LRESULT { return 0; });
    platform::WindowHandle handle = window->handle();
    ASSERT_TRUE(HiddenWindow::Post(handle, WM_USER, 0, 0, platform::MakePayload<Token>(token)));
    EXPECT_EQ(token.use_count(), 2);
    window.reset();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(HiddenWindow::Post(handle, WM_USER, 0, 0, platform::MakePayload<Token>(token)));
    EXPECT_EQ(token.use_count(), 1);

    // A handler that keeps the payload takes it out of the message.
    Token kept;
    HiddenWindow keeper([&](Message& m) -> LRESULT {
        kept = *platform::PayloadAs<Token>(m);
        return 0;
    });
    keeper.Post(WM_USER, 0, 0, platform::MakePayload<Token>(token));
    PumpPending();
    EXPECT_EQ(kept, token);
}

TEST(HiddenWindow, AHandlerMayDestroyItsWindow) {
    int handled = 0;
    Token token = std::make_shared<int>(0);
    std::unique_ptr<HiddenWindow> window;
    window = std::make_unique<HiddenWindow>([&](Message&) -> LRESULT {
        ++handled;
        window.reset();
        return 0;
    });
    window->Post(WM_USER, 0, 0);
    window->Post(WM_USER, 0, 0, platform::MakePayload<Token>(token));
    PumpPending();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(HiddenWindow, SendRunsTheHandlerAtOnceOnTheOwnerThreadOnly) {
    HiddenWindow window([](Message& m) -> LRESULT { return static_cast<LRESULT>(m.wParam) * 2; });
    EXPECT_EQ(window.Send(WM_USER, 21, 0), 42);
    LRESULT fromWorker = -1;
    std::thread([&] { fromWorker = window.Send(WM_USER, 21, 0); }).join();
    EXPECT_EQ(fromWorker, 0);
}

TEST(HiddenWindow, TimersFollowTheClock) {
    platform::ManualClock clock;
    std::vector<WPARAM> fired;
    HiddenWindow window(
        [&](Message& m) -> LRESULT {
            if (m.message == WM_TIMER) fired.push_back(m.wParam);
            return 0;
        },
        clock);
    auto advance = [&](std::chrono::milliseconds d) {
        clock.Advance(d);
        PumpPending();
    };

    window.SetTimer(0, 3000);
    window.SetTimer(1, 1000);
    advance(999ms);
    EXPECT_TRUE(fired.empty());
    advance(1ms);
    EXPECT_EQ(fired, std::vector<WPARAM>{1});
    advance(2000ms);  // timer 1 is due (missed once) together with timer 0
    EXPECT_EQ(fired, (std::vector<WPARAM>{1, 1, 0}));
    fired.clear();

    EXPECT_TRUE(window.KillTimer(1));
    EXPECT_FALSE(window.KillTimer(1));
    window.SetTimer(0, 10000);  // restarts timer 0 with a new period
    advance(9999ms);
    EXPECT_TRUE(fired.empty());
    advance(1ms);
    EXPECT_EQ(fired, std::vector<WPARAM>{0});
}

TEST(HiddenWindow, ATimerOnceFiresOnceAndMayBeSetAgainFromItsHandler) {
    platform::ManualClock clock;
    std::vector<WPARAM> fired;
    HiddenWindow* self = nullptr;
    HiddenWindow window(
        [&](Message& m) -> LRESULT {
            if (m.message != WM_TIMER) return 0;
            fired.push_back(m.wParam);
            if (fired.size() == 1) self->SetTimerOnce(4, clock.Now() + 2ms);
            return 0;
        },
        clock);
    self = &window;
    window.SetTimerOnce(4, clock.Now() + 3ms);
    clock.Advance(2ms);
    PumpPending();
    EXPECT_TRUE(fired.empty());
    clock.Advance(1ms);
    PumpPending();
    EXPECT_EQ(fired, std::vector<WPARAM>{4});
    clock.Advance(2ms);
    PumpPending();
    EXPECT_EQ(fired, (std::vector<WPARAM>{4, 4}));
    clock.Advance(1000ms);
    PumpPending();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_FALSE(window.KillTimer(4));
}

TEST(HiddenWindow, ATimerHandlerMayKillOrDestroy) {
    platform::ManualClock clock;
    int ticks = 0;
    std::unique_ptr<HiddenWindow> window;
    window = std::make_unique<HiddenWindow>(
        [&](Message& m) -> LRESULT {
            if (m.message != WM_TIMER) return 0;
            ++ticks;
            if (m.wParam == 1) window->KillTimer(2);  // 2 was due too: it must not fire
            if (m.wParam == 3) window.reset();
            return 0;
        },
        clock);
    window->SetTimer(1, 100);
    window->SetTimer(2, 100);
    clock.Advance(100ms);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ticks, 1);
    window->KillTimer(1);
    window->SetTimer(3, 50);
    clock.Advance(50ms);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(window, nullptr);
    clock.Advance(1000ms);  // nothing is listening any more
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ticks, 2);
}

TEST(HiddenWindow, TimersRunOnTheRealClockToo) {
    int ticks = 0;
    HiddenWindow window([&](Message& m) -> LRESULT {
        if (m.message == WM_TIMER && m.wParam == 9) ++ticks;
        return 0;
    });
    window.SetTimer(9, 10);
    EXPECT_TRUE(velmora::test::WaitFor([&] { return ticks >= 3; }));
}
