/*
 * Runs cmsmain::HttpGetWithTimeout against a simulated DVR server, so that its results for size,
 * time, status and abort can be checked. Each request blocks, so it runs on a worker thread and
 * hands back an Outcome through a future, while the test thread adds faults to the server and
 * moves a manual clock. The two threads share the fixture's clock, abort object and server. Where
 * a test advances time, it first waits until the server reports the request as stuck.
 */
#include <gtest/gtest.h>

#include <future>

#include "DvrServer.h"
#include "cmsmain/HttpGetWithTimeout.h"
#include "platform/Clock.h"
#include "platform/http/HttpClient.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using velmora::test::WaitFor;

namespace {

// Serves both as the requested path and as the prefix of the faults, so that the faults hit these
// requests.
constexpr const char* kPath = "/qaxil/info/health-check.php";

// The status of -1 stays visible when the connection brings no response at all.
struct Outcome {
    int result = -9;
    int status = -1;
    std::string headers;
    std::string body;
};

class HealthRequest : public ::testing::Test {
protected:
    void SetUp() override {
        dvr = std::make_unique<dvrsim::DvrServer>(dvrsim::DeviceState{});
        ASSERT_TRUE(dvr->Start());
    }

    // One request as the health check makes it, on a thread of its own.
    std::future<Outcome> Get(const std::string& password = "admin", int port = 0) {
        // The thread works on members of the fixture, which must outlive it; the future of
        // std::async waits for its thread when destroyed.
        return std::async(std::launch::async, [this, password, port] {
            Outcome o;
            // Port 0 means the running server's own port. The last numbers are the time-out of
            // 10000 ms and the body limit of 100000 bytes.
            o.result = cmsmain::HttpGetWithTimeout("127.0.0.1", port ? port : dvr->Port(), kPath, "admin", password,
                                                   o.headers, o.body, o.status, 10000, 100000, clock, &abort);
            return o;
        });
    }

    // Faults stay on the server until ClearFaults, so a second size needs the first one cleared.
    void ReplaceBody(std::size_t bytes) {
        dvrsim::Fault f;
        f.pathPrefix = kPath;
        f.replaceBody = true;
        f.body = std::string(bytes, 'x');
        dvr->AddFault(f);
    }

    platform::ManualClock clock;
    cmsmain::RequestAbort abort;
    std::unique_ptr<dvrsim::DvrServer> dvr;
};

TEST_F(HealthRequest, ReadsUpToTheLimitAndRefusesOneByteMore) {
    ReplaceBody(100000);
    Outcome o = Get().get();
    EXPECT_EQ(o.result, cmsmain::kHttpGetRead);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body.size(), 100000u);
    EXPECT_NE(o.headers.find("HTTP/1.1 200"), std::string::npos);
    const auto requests = dvr->Requests(kPath);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Header("User-Agent"), "RAZ ezodo duvizir/1.2");

    dvr->ClearFaults();
    ReplaceBody(100001);
    o = Get().get();
    EXPECT_EQ(o.result, cmsmain::kHttpGetTooLarge);
}

TEST_F(HealthRequest, StallsBeforeTheHeadersAndBetweenBlocksTimeOut) {
    dvrsim::Fault hold;
    hold.pathPrefix = kPath;
    hold.hold = true;
    dvr->AddFault(hold);
    auto held = Get();
    // Time may move only once the request has arrived; an earlier step would not count towards its
    // ten seconds.
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    clock.Advance(9999ms);
    EXPECT_EQ(held.wait_for(100ms), std::future_status::timeout) << "still within its ten seconds";
    clock.Advance(1ms);
    EXPECT_EQ(held.get().result, cmsmain::kHttpGetTimedOut);

    dvr->ClearFaults();
    dvr->Release();
    // Without this wait the first request could still be counted, and the later wait for one
    // waiting request would pass too early.
    ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 0; }));
    dvrsim::Fault stall;
    stall.pathPrefix = kPath;
    stall.stallAfterBytes = 300;
    dvr->AddFault(stall);
    auto stalled = Get();
    ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 1; }));
    // The first block restarts the time-out when the client has read it,
    // which the test cannot see: time goes on in steps until the request
    // gives up, never before ten seconds.
    auto advanced = 0s;
    // The real 20 ms let the worker see each simulated second. If the block is read after one
    // step, the request gives up at about eleven.
    while (stalled.wait_for(20ms) != std::future_status::ready && advanced < 60s) {
        clock.Advance(1s);
        advanced += 1s;
    }
    EXPECT_GE(advanced, 10s);
    const Outcome o = stalled.get();
    EXPECT_EQ(o.result, cmsmain::kHttpGetTimedOut);
    EXPECT_EQ(o.status, 200) << "the headers had come";
    dvr->Release();
}

TEST_F(HealthRequest, RefusalsAndMissingPagesAreReadWithTheirStatus) {
    EXPECT_EQ(Get("wrong").get().status, 401);
    dvr->Update([](dvrsim::DeviceState& s) { s.health.supported = false; });
    const Outcome missing = Get().get();
    EXPECT_EQ(missing.result, cmsmain::kHttpGetRead);
    EXPECT_EQ(missing.status, 404);

    const int port = dvr->Port();
    dvr->Stop();
    // The port was saved before Stop, so the request goes where nothing listens any more.
    const Outcome refused = Get("admin", port).get();
    EXPECT_EQ(refused.result, cmsmain::kHttpGetRead) << "a refused connection is no time-out";
    EXPECT_EQ(refused.status, -1) << "no status came";

    abort.Abort();
    EXPECT_EQ(Get().get().result, cmsmain::kHttpGetTimedOut) << "an abort stays asked";
    // The refused request's client is gone by now: the owner's next Abort
    // (a window's close, then its destructor) must not reach it.
    platform::HttpClient refusedClient(platform::HttpClient::Connection::CloseAfterEach, clock);
    // After an abort, Attach refuses the client and keeps no hold on it, so the second Abort
    // leaves it untouched.
    EXPECT_FALSE(abort.Attach(&refusedClient));
    abort.Abort();
    EXPECT_FALSE(refusedClient.IsAborted());
}

}  // namespace
