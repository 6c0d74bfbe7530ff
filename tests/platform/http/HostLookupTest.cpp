#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/http/HostLookup.h"
#include "support/LateRelease.h"

using namespace std::chrono_literals;
using platform::HostLookup;
using platform::LookUpIPv4;

namespace {

// Names answer at once or, held, only when let go, as a name server that
// does not answer would.
class SlowNames : public ::testing::Test {
protected:
    struct Names {
        std::atomic<int> asked{0};
        std::mutex mutex;
        std::condition_variable wake;
        bool held = false;
    };
    void SetUp() override {
        // A resolver thread given up on may outlive the test: it keeps its
        // own share of what it reads.
        platform::SetHostLookupHookForTests([names = names](const std::string& host, std::string& address) {
            ++names->asked;
            {
                std::unique_lock<std::mutex> lock(names->mutex);
                names->wake.wait(lock, [&] { return !names->held; });
            }
            if (host != "dvr.test") return false;
            address = "127.0.0.1";
            return true;
        });
    }
    void TearDown() override {
        Hold(false);
        platform::SetHostLookupHookForTests({});
    }
    void Hold(bool held) {
        {
            std::lock_guard<std::mutex> lock(names->mutex);
            names->held = held;
        }
        names->wake.notify_all();
    }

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
    Hold(true);
    // The caller gives up once the name is being looked up; the name server
    // answers only after 20 s, so a caller that waited for it fails.
    velmora::test::LateRelease late([this] { Hold(false); });
    std::string address = "kept";
    EXPECT_EQ(LookUpIPv4("dvr.test", address, [&] { return names->asked.load() > 0; }), HostLookup::GaveUp);
    EXPECT_FALSE(late.Done()) << "the caller waited for the name";
    EXPECT_EQ(address, "kept");

    EXPECT_EQ(LookUpIPv4("dvr.test", address, {}, 100ms), HostLookup::GaveUp) << "a limit ends the wait too";
}

}  // namespace
