#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stop_token>

#include "DvrServer.h"
#include "qenodvr-client/libqenodvr/BackgroundQueries.h"
#include "qenodvr-client/libqenodvr/DeviceQueries.h"
#include "support/LateRescue.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using velmora::test::LateRescue;

namespace {

constexpr const char* kProductPath = "/qaxil/info/productinfo.php";

class DeviceQueries : public ::testing::Test {
protected:
    void SetUp() override {
        dvrsim::DeviceState state;
        state.apiVersion = "7.43";
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
    }
    qenodvr::DeviceAddress Address() const { return {"127.0.0.1", dvr->Port(), "admin", "admin"}; }
    // A product reply whose body comes one byte a second: every idle limit
    // is kept from running out, and it would take minutes to finish.
    void TrickleTheProductReply() {
        dvrsim::Fault trickle;
        trickle.pathPrefix = kProductPath;
        trickle.trickleEvery = 1s;
        dvr->AddFault(trickle);
    }
    std::unique_ptr<dvrsim::DvrServer> dvr;
};

}  // namespace

TEST_F(DeviceQueries, TheApiVersionQuestionEndsByACommandsDeadlineOrAtAStop) {
    EXPECT_EQ(qenodvr::QueryApiVersion(Address(), {}), std::optional<unsigned long>(743));

    // Three times a request time-out of one second ends the trickle, long
    // before the link's general limit would.
    TrickleTheProductReply();
    {
        LateRescue rescue([&] { dvr->Stop(); });
        EXPECT_EQ(qenodvr::QueryApiVersion(Address(), {}, 1), std::nullopt);
        EXPECT_FALSE(rescue.Dismiss()) << "the DVR had to let go of the question";
    }

    // A stop asked for before the question: nothing reaches the DVR.
    dvr->ClearJournal();
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(qenodvr::QueryApiVersion(Address(), stopped.get_token()), std::nullopt);
    EXPECT_TRUE(dvr->Requests(kProductPath).empty());
}

TEST_F(DeviceQueries, LettingGoOfTheQueriesAbortsTheQuestionUnderWay) {
    TrickleTheProductReply();
    bool answered = false;
    LateRescue rescue([&] { dvr->Stop(); });
    {
        qenodvr::BackgroundQueries queries;
        queries.Run<std::optional<unsigned long>>(
            // A time-out that only the abort can beat.
            [address = Address()](std::stop_token stop) { return qenodvr::QueryApiVersion(address, stop, 600); },
            [&](std::optional<unsigned long>) { answered = true; });
        ASSERT_TRUE(velmora::test::WaitFor([&] { return dvr->Waiting() == 1; })) << "the reply trickles";
        queries.Cancel();
        EXPECT_FALSE(rescue.Needed()) << "the DVR had to let go of the question";

        // The queries stay usable after letting go.
        dvr->ClearFaults();
        dvr->Release();
        std::optional<unsigned long> version;
        queries.Run<std::optional<unsigned long>>(
            [address = Address()](std::stop_token stop) { return qenodvr::QueryApiVersion(address, stop); },
            [&](std::optional<unsigned long> v) { version = v; });
        EXPECT_TRUE(velmora::test::WaitFor([&] { return version.has_value(); }));
        EXPECT_EQ(version, std::optional<unsigned long>(743));
    }
    // Its result would have come before the second one.
    EXPECT_FALSE(answered) << "a result of a query let go of is dropped";
    EXPECT_FALSE(rescue.Dismiss());
}
