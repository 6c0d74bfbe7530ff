#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/http/HostLookup.h"

using namespace std::chrono_literals;
using platform::HostLookup;
using platform::LookUpIPv4;

namespace {

// Names answer after a while, as a slow name server would.
class SlowNames : public ::testing::Test {
protected:
    struct Names {
        std::atomic<int> delayMs{0};
        std::atomic<int> asked{0};
    };
    void SetUp() override {
        // A resolver thread given up on may outlive the test: it keeps its
        // own share of what it reads.
        platform::SetHostLookupHookForTests([names = names](const std::string& host, std::string& address) {
            ++names->asked;
            std::this_thread::sleep_for(std::chrono::milliseconds(names->delayMs.load()));
            if (host != "dvr.test") return false;
            address = "127.0.0.1";
            return true;
        });
    }
    void TearDown() override { platform::SetHostLookupHookForTests({}); }

    std::shared_ptr<Names> names = std::make_shared<Names>();
};

TEST_F(SlowNames, AnswerAsTheHookSaysAndLeaveDottedAddressesAlone) {
    std::string address;
    EXPECT_EQ(LookUpIPv4("dvr.test", address), HostLookup::Found);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(LookUpIPv4("other.test", address), HostLookup::Failed);
    EXPECT_EQ(LookUpIPv4("10.1.2.3", address), HostLookup::Found);
    EXPECT_EQ(address, "10.1.2.3");
    EXPECT_EQ(names->asked, 2) << "a dotted address is no name to look up";
}

TEST_F(SlowNames, ACallerGivesUpOnASlowNameWithoutWaitingForIt) {
    names->delayMs = 3000;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop = true;
    });
    std::string address = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LookUpIPv4("dvr.test", address, [&] { return stop.load(); }), HostLookup::GaveUp);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(address, "kept");
    stopper.join();

    EXPECT_EQ(LookUpIPv4("dvr.test", address, {}, 100ms), HostLookup::GaveUp) << "a limit ends the wait too";
}

}  // namespace
