/*
 * These tests check a message queue that belongs to one thread: posting from other threads,
 * freeing of payloads, peeking, timers, and windows served by the queue's loop. ForCurrentThread
 * gives the calling thread its queue, so a worker calls it first and then passes its thread id or
 * window handle through a promise; a post before that would find no queue. Timers read a
 * ManualClock, so time moves only by Advance and limits can be checked to the millisecond. The
 * main thread's queue can outlive a test, which is why a test that gives it a local clock destroys
 * it at the end.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "platform/HiddenWindow.h"
#include "platform/ThreadMessageQueue.h"

using namespace std::chrono_literals;
using platform::Message;
using platform::ThreadId;
using platform::ThreadMessageQueue;

namespace {

// A payload whose release the test can see: the token's use count drops.
using Token = std::shared_ptr<int>;

}  // namespace

TEST(ThreadMessageQueue, MessagesFromSeveralSendersArriveInTheirOrderUntilQuit) {
    std::promise<ThreadId> ready;
    std::vector<std::pair<UINT, LPARAM>> received;
    int exitCode = -1;
    std::thread worker([&] {
        auto& queue = ThreadMessageQueue::ForCurrentThread();
        ready.set_value(queue.threadId());
        Message msg;
        while (queue.Get(msg)) {
            // Odd numbers carry a payload of 1000, even ones none. So i = 3 is recorded as 1003
            // and i = 4 as 4, and a payload that reached the wrong message would show in the sum.
            int* n = platform::PayloadAs<int>(msg);
            received.emplace_back(msg.message, msg.lParam + (n ? *n : 0));
        }
        // Get returns false for WM_QUIT but still fills msg, so the exit code can be read from
        // wParam after the loop.
        exitCode = static_cast<int>(msg.wParam);
    });
    ThreadId id = ready.get_future().get();

    constexpr int kEach = 300;
    auto sender = [&](UINT message) {
        for (int i = 0; i < kEach; ++i) {
            // A failed ASSERT returns from this lambda only, so the joins and the quit message
            // below still happen.
            ASSERT_TRUE(ThreadMessageQueue::Post(id, message, 0, i, i % 2 ? platform::MakePayload<int>(1000) : nullptr));
        }
    };
    std::thread a(sender, WM_USER + 1), b(sender, WM_USER + 2);
    a.join();
    b.join();
    // Posted after both joins, so it stands behind all 600 messages. Sent earlier, it could end
    // the loop with messages unread.
    ThreadMessageQueue::Post(id, WM_QUIT, 7, 0);
    worker.join();

    EXPECT_EQ(exitCode, 7);
    ASSERT_EQ(received.size(), 2u * kEach);
    // Only the order within one sender is fixed. The two senders may interleave in any way, so
    // each message number is checked on its own.
    for (UINT message : {WM_USER + 1, WM_USER + 2}) {
        SCOPED_TRACE(message);
        int next = 0;
        for (const auto& [m, value] : received) {
            if (m != message) continue;
            EXPECT_EQ(value, next + (next % 2 ? 1000 : 0));
            ++next;
        }
        EXPECT_EQ(next, kEach);
    }
}

TEST(ThreadMessageQueue, PostingFailsWithoutAQueueAndFreesThePayload) {
    Token token = std::make_shared<int>(0);
    // The payload holds a copy of the token, which would make the count 2. A count of 1 afterwards
    // shows that the failed post destroyed the payload.
    EXPECT_FALSE(ThreadMessageQueue::Post(999999, WM_USER, 0, 0, platform::MakePayload<Token>(token)));
    EXPECT_EQ(token.use_count(), 1);

    // A queue that ended with its thread frees what was still in it.
    std::promise<ThreadId> ready;
    // Keeps the worker and its queue alive until the count of 2 has been read. The worker never
    // reads its queue, so only the end of the queue can free the payload.
    std::promise<void> go;
    std::thread worker([&] {
        ready.set_value(ThreadMessageQueue::ForCurrentThread().threadId());
        go.get_future().wait();
    });
    ThreadId id = ready.get_future().get();
    ASSERT_TRUE(ThreadMessageQueue::Post(id, WM_USER, 0, 0, platform::MakePayload<Token>(token)));
    EXPECT_EQ(token.use_count(), 2);
    go.set_value();
    worker.join();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(ThreadMessageQueue::Post(id, WM_USER, 0, 0));
}

TEST(ThreadMessageQueue, PeekLeavesOrTakesTheFirstMessage) {
    auto& queue = ThreadMessageQueue::ForCurrentThread();
    Message msg;
    // Peek does not wait: an empty queue gives false. The second argument decides whether the
    // message is taken out.
    EXPECT_FALSE(queue.Peek(msg, false));
    ThreadMessageQueue::Post(queue.threadId(), WM_USER + 1, 1, 2, platform::MakePayload<int>(3));
    ThreadMessageQueue::Post(queue.threadId(), WM_USER + 2, 0, 0);
    ASSERT_TRUE(queue.Peek(msg, false));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.payload, nullptr) << "the payload stays with the queued message";
    // The same message comes again because the Peek before left it in place; its payload is handed
    // over only now that it is removed.
    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    ASSERT_NE(platform::PayloadAs<int>(msg), nullptr);
    EXPECT_EQ(*platform::PayloadAs<int>(msg), 3);
    EXPECT_EQ(platform::PayloadAs<double>(msg), nullptr) << "a payload of another type is not handed out";
    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_FALSE(queue.Peek(msg, true));
}

TEST(ThreadMessageQueue, TimersTickOnTheClockAndYieldToPostedMessages) {
    platform::ManualClock clock;
    auto& queue = ThreadMessageQueue::ForCurrentThread(clock);
    Message msg;
    ASSERT_TRUE(queue.SetTimer(5, 100));
    ASSERT_TRUE(queue.SetTimer(6, 0));  // the shortest period, 10 ms

    clock.Advance(9ms);
    EXPECT_FALSE(queue.Peek(msg, true));
    clock.Advance(1ms);
    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 6u);
    EXPECT_EQ(msg.window, 0u);
    // The tick was used up by the Peek above and the clock has not moved since, so nothing is due.
    EXPECT_FALSE(queue.Peek(msg, true));
    ASSERT_TRUE(queue.KillTimer(6));
    EXPECT_FALSE(queue.KillTimer(6));

    // Many missed periods give one WM_TIMER, after the posted messages.
    clock.Advance(450ms);
    // The clock stands at 460 ms, so timer 5 came due before this post was made. The posted
    // message is still delivered first: the kind of message decides, not its age.
    ThreadMessageQueue::Post(queue.threadId(), WM_USER, 0, 0);
    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(queue.Peek(msg, true));

    // Setting a running timer again restarts its period.
    clock.Advance(60ms);
    // The clock stands at 520 ms, so the new period ends at 620 ms: nothing at 580 ms, a tick at
    // 620 ms.
    ASSERT_TRUE(queue.SetTimer(5, 100));
    clock.Advance(60ms);
    EXPECT_FALSE(queue.Peek(msg, true));
    clock.Advance(40ms);
    EXPECT_TRUE(queue.Peek(msg, true));
    // The queue refers to the clock, which ends with this test.
    ThreadMessageQueue::DestroyCurrent();
}

TEST(ThreadMessageQueue, ATimerOnceFiresAtItsMomentOnlyOnce) {
    platform::ManualClock clock;
    auto& queue = ThreadMessageQueue::ForCurrentThread(clock);
    Message msg;
    // Finer than the shortest period of a repeating timer.
    ASSERT_TRUE(queue.SetTimerOnce(7, clock.Now() + 3ms));
    clock.Advance(2ms);
    EXPECT_FALSE(queue.Peek(msg, true));
    clock.Advance(1ms);
    ASSERT_TRUE(queue.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 7u);
    clock.Advance(1000ms);
    EXPECT_FALSE(queue.Peek(msg, true)) << "gone after firing";
    EXPECT_FALSE(queue.KillTimer(7));
    // Setting it again replaces the moment; a repeating timer of the same id
    // replaces it too.
    ASSERT_TRUE(queue.SetTimerOnce(7, clock.Now() + 5ms));
    // The moment moves from 5 ms to 8 ms ahead, so the Peek after 5 ms finds nothing.
    ASSERT_TRUE(queue.SetTimerOnce(7, clock.Now() + 8ms));
    clock.Advance(5ms);
    EXPECT_FALSE(queue.Peek(msg, true));
    ASSERT_TRUE(queue.SetTimer(7, 100));
    clock.Advance(100ms);
    ASSERT_TRUE(queue.Peek(msg, true));
    clock.Advance(100ms);
    EXPECT_TRUE(queue.Peek(msg, true)) << "repeating again";
    ThreadMessageQueue::DestroyCurrent();
}

TEST(ThreadMessageQueue, ABlockedGetWakesWhenItsTimerComesDue) {
    platform::ManualClock clock;
    std::promise<ThreadId> ready;
    std::promise<WPARAM> fired;
    std::thread worker([&] {
        auto& queue = ThreadMessageQueue::ForCurrentThread(clock);
        queue.SetTimer(42, 5000);
        // Set after the timer, so that the main thread cannot move the clock before the 5000 ms
        // have begun to count.
        ready.set_value(queue.threadId());
        Message msg;
        queue.Get(msg);
        // A message other than WM_TIMER gives 0, which fails against the expected 42.
        fired.set_value(msg.message == WM_TIMER ? msg.wParam : 0);
        queue.Get(msg);  // until quit
    });
    ThreadId id = ready.get_future().get();
    auto result = fired.get_future();
    clock.Advance(4999ms);
    EXPECT_EQ(result.wait_for(0ms), std::future_status::timeout);
    clock.Advance(1ms);
    EXPECT_EQ(result.get(), 42u);
    ThreadMessageQueue::Post(id, WM_QUIT, 0, 0);
    worker.join();
}

TEST(ThreadMessageQueue, WindowsOfAQueueThreadAreServedByItsLoop) {
    platform::ManualClock clock;
    std::promise<platform::WindowHandle> ready;
    std::vector<std::pair<UINT, WPARAM>> seen;
    std::promise<void> ticked;
    ThreadId ownerId = 0, handledOn = 0;
    Token token = std::make_shared<int>(0);
    std::thread worker([&] {
        auto& queue = ThreadMessageQueue::ForCurrentThread(clock);
        // Written before the promise is set, so the main thread can read it once it has the
        // handle.
        ownerId = queue.threadId();
        std::unique_ptr<platform::HiddenWindow> window;
        window = std::make_unique<platform::HiddenWindow>(
            [&](Message& m) -> LRESULT {
                handledOn = platform::CurrentThreadId();
                seen.emplace_back(m.message, m.wParam);
                // A promise takes a value only once. The clock moves by exactly one period of 1000
                // ms, so one tick comes.
                if (m.message == WM_TIMER) ticked.set_value();
                // The window is destroyed from inside its own handler. After this the handler only
                // returns and uses none of its captures, which may have ended with the window.
                if (m.message == WM_USER + 9) window.reset();
                return 0;
            },
            clock);
        window->SetTimer(3, 1000);
        ready.set_value(window->handle());
        Message msg;
        while (queue.Get(msg)) ThreadMessageQueue::Dispatch(msg);
    });
    platform::WindowHandle handle = ready.get_future().get();
    ASSERT_TRUE(platform::HiddenWindow::Post(handle, WM_USER + 1, 11, 0));
    clock.Advance(1000ms);
    // Posted messages go ahead of timers. Without this wait the message that destroys the window
    // could overtake the tick, and WM_TIMER would be missing from seen.
    ticked.get_future().wait();
    ASSERT_TRUE(platform::HiddenWindow::Post(handle, WM_USER + 9, 0, 0));
    // Queued behind the message that destroys the window: dropped, payload freed.
    platform::HiddenWindow::Post(handle, WM_USER + 2, 0, 0, platform::MakePayload<Token>(token));
    ThreadMessageQueue::Post(ownerId, WM_QUIT, 0, 0);
    worker.join();

    EXPECT_EQ(handledOn, ownerId);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 11}, {WM_TIMER, 3}, {WM_USER + 9, 0}}));
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(platform::HiddenWindow::Post(handle, WM_USER, 0, 0));
}
