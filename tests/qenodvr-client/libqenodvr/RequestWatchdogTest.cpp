/*
 * Checks that a watchdog aborts an HTTP exchange that has stopped making progress and leaves a
 * moving or finished one alone. The exchange runs on a second thread against a simulated DVR,
 * while the test thread moves a manual clock that the client and the watchdog share. Tests with a
 * stalled exchange first wait for the server to report it, so that the clock does not move too
 * early.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "DvrServer.h"
#include "platform/Clock.h"
#include "platform/http/HttpClient.h"
#include "qenodvr-client/libqenodvr/testconnect.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using velmora::test::WaitFor;

namespace {

class RequestWatchdog : public ::testing::Test {
protected:
    void SetUp() override {
        dvr = std::make_unique<dvrsim::DvrServer>(dvrsim::DeviceState{});
        ASSERT_TRUE(dvr->Start());
    }
    // One exchange guarded by `dog`, as the health check makes it: the
    // watchdog is reset after every block read.
    std::future<platform::HttpResponse> Exchange(testconnect& dog, const std::string& path) {
        // `dog` is taken by reference and must outlive the future. The tests declare it first, so
        // the future is destroyed, and its thread joined, before it.
        return std::async(std::launch::async, [this, &dog, path] {
            platform::HttpRequest r;
            r.host = "127.0.0.1";
            r.port = static_cast<std::uint16_t>(dvr->Port());
            r.path = path;
            r.user = r.password = "admin";
            r.userAgent = "RAZ ezodo duvizir/1.2";
            // Far above the watchdog's 1000 ms, so that a stalled exchange is ended by the
            // watchdog and not by this limit.
            r.timeouts.receive = 600s;
            platform::HttpHandlers h;
            h.onChunk = [&](const char*, std::size_t size) {
                // Comes before the count grows: a test that sees `received` rise then knows the
                // restart has already happened.
                dog.Reset();
                received += size;
                return true;
            };
            dog.Guard(&client);
            dog.Resume();
            platform::HttpResponse reply = client.Perform(r, h);
            dog.Done();
            dog.WaitFor();
            return reply;
        });
    }

    platform::ManualClock clock;
    platform::HttpClient client{platform::HttpClient::Connection::CloseAfterEach, clock};
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::atomic<std::size_t> received{0};
};

TEST_F(RequestWatchdog, AbortsAnExchangeWithoutProgress) {
    dvrsim::Fault hold;
    hold.hold = true;
    dvr->AddFault(hold);
    testconnect dog(true, 1000, clock);
    auto reply = Exchange(dog, "/qaxil/info/productinfo.php");
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    clock.Advance(999ms);
    // A short real wait, giving an abort that came 1 ms early time to show.
    EXPECT_EQ(reply.wait_for(100ms), std::future_status::timeout);
    EXPECT_FALSE(dog.TimedOut());
    clock.Advance(1ms);
    EXPECT_EQ(reply.get().error, platform::HttpError::Aborted);
    EXPECT_TRUE(dog.TimedOut());
    EXPECT_TRUE(client.IsAborted());
}

TEST_F(RequestWatchdog, EveryBlockRestartsTheTimeOut) {
    dvrsim::Fault blocks;
    blocks.blockBytes = 500;
    dvr->AddFault(blocks);
    testconnect dog(true, 1000, clock);
    auto reply = Exchange(dog, "/qaxil/misc/channel-snapshot?channel=0");
    // 900 ms before every block: several seconds in all, never 1 s at once.
    std::size_t seen = 0;
    while (reply.wait_for(0s) != std::future_status::ready) {
        ASSERT_TRUE(WaitFor([&] {
            // Waiting alone is not enough. The last block must also have reached the client, or
            // two steps of 900 ms could add up to 1800 ms without a restart. The second condition
            // lets the loop end after the final block.
            return (dvr->Waiting() == 1 && received > seen) || reply.wait_for(0s) == std::future_status::ready;
        }));
        seen = received;
        clock.Advance(900ms);
        dvr->Release();
    }
    const platform::HttpResponse r = reply.get();
    EXPECT_EQ(r.error, platform::HttpError::None);
    // More than 2000 bytes at 500 a block takes at least five blocks, so the pauses together far
    // exceed 1000 ms.
    EXPECT_GT(r.bodyBytes, 2000u);
    EXPECT_FALSE(dog.TimedOut());
}

TEST_F(RequestWatchdog, AnOwnerThatIsDoneEndsItWithoutAnAbort) {
    testconnect dog(true, 1000, clock);
    EXPECT_EQ(Exchange(dog, "/qaxil/info/productinfo.php").get().status, 200);
    EXPECT_FALSE(dog.TimedOut());
    EXPECT_FALSE(client.IsAborted());

    // Started at once, it guards nothing until told, and times out by
    // itself.
    testingconnect idle(false, 50, clock);
    clock.Advance(60ms);
    idle.WaitFor();
    EXPECT_TRUE(idle.TimedOut());
}

}  // namespace
