#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/http/HostLookup.h"
#include "support/HeldNames.h"
#include "support/LateRelease.h"

using namespace std::chrono_literals;
using platform::HostLookup;
using platform::LookUpIPv4;

namespace {

// Names answer at once or, held, only when let go, as a name server that
// does not answer would.
class SlowNames : public ::testing::Test {
protected:
    velmora::test::HeldNames names{"dvr.test", "127.0.0.1", false};
};

TEST_F(SlowNames, AnswerAsTheHookSaysAndLeaveDottedAddressesAlone) {
    std::string address;
    EXPECT_EQ(LookUpIPv4("dvr.test", address), HostLookup::Found);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(LookUpIPv4("other.test", address), HostLookup::Failed);
    EXPECT_EQ(LookUpIPv4("10.1.2.3", address), HostLookup::Found);
    EXPECT_EQ(address, "10.1.2.3");
    EXPECT_EQ(names.Asked(), 2) << "a dotted address is no name to look up";
}

TEST_F(SlowNames, ACallerGivesUpOnASlowNameWithoutWaitingForIt) {
    names.Hold();
    // The caller gives up once the name is being looked up; the name server
    // answers only after 20 s, so a caller that waited for it fails.
    velmora::test::LateRelease late(names.LetGoLater());
    std::string address = "kept";
    EXPECT_EQ(LookUpIPv4("dvr.test", address, [&] { return names.Asked() > 0; }), HostLookup::GaveUp);
    EXPECT_FALSE(late.Done()) << "the caller waited for the name";
    EXPECT_EQ(address, "kept");

    EXPECT_EQ(LookUpIPv4("dvr.test", address, {}, 100ms), HostLookup::GaveUp) << "a limit ends the wait too";
}

}  // namespace
