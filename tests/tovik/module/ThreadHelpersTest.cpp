/*
 * Tests two free helpers: posting a thread message with retries, and leaving COM error information
 * behind a failed voice call. The posting tests pass a ManualClock, so waiting shows up as clock
 * movement and costs no real time.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/ErrorInfo.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/module/ThreadHelpers.h"
#include "tovik/typelib/TovikTypeLib.h"

using namespace std::chrono_literals;

// The thread id is meant to belong to no message queue, so the attempts fail and the waits add up.
TEST(PostThreadMessageRetry, GivesUpAfterThreeAttemptsAndFortyFiveMilliseconds) {
    platform::ManualClock clock;
    auto start = clock.Now();
    tovik::PostThreadMessageRetry(987654, WM_USER, 1, 2, clock);
    EXPECT_EQ(clock.Now() - start, 45ms);
}

TEST(PostThreadMessageRetry, DeliversAtOnceToAThreadWithAQueue) {
    platform::ManualClock clock;
    std::promise<platform::ThreadId> ready;
    std::promise<std::pair<WPARAM, LPARAM>> got;
    std::thread worker([&] {
        auto& queue = platform::ThreadMessageQueue::ForCurrentThread();
        // The id is published once the queue exists; posting earlier could miss it and move the
        // clock.
        ready.set_value(queue.threadId());
        platform::Message msg;
        queue.Get(msg);
        got.set_value({msg.wParam, msg.lParam});
    });
    platform::ThreadId id = ready.get_future().get();
    auto start = clock.Now();
    tovik::PostThreadMessageRetry(id, WM_USER + 3, 7, -8, clock);
    EXPECT_EQ(got.get_future().get(), std::make_pair(WPARAM{7}, LPARAM{-8}));
    EXPECT_EQ(clock.Now(), start);
    worker.join();
}

TEST(ReportVoiceCallError, LeavesTheCallsErrorInformation) {
    EXPECT_EQ(tovik::ReportVoiceCallError(L"Can't open the wave device \u00e9"), E_FAIL);
    auto info = platform::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->guid, CLSID_CVoiceCall);
    EXPECT_EQ(info->source, "Tovik.VoiceCall");
    // U+00E9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(info->description, "Can't open the wave device \xc3\xa9");
    EXPECT_EQ(info->helpContext, 0u);

    // A null text still replaces the earlier report, with an empty description.
    EXPECT_EQ(tovik::ReportVoiceCallError(nullptr), E_FAIL);
    info = platform::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "");
}
