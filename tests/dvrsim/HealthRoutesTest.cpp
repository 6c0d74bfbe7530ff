/*
 * Checks the recorder's health page from configuration to reply: JSON and live camera status words
 * fill a device state, a server is started from it, and the XML it returns is searched for the
 * expected elements. The page is then switched off on the running server, and a misspelt setting
 * must be refused with its path in the error.
 */
#include <gtest/gtest.h>

#include "Config.h"
#include "DvrServer.h"
#include "platform/http/HttpClient.h"

namespace {

platform::HttpResponse Get(const dvrsim::DvrServer& dvr) {
    platform::HttpClient client;
    platform::HttpRequest r;
    r.host = "127.0.0.1";
    r.port = static_cast<std::uint16_t>(dvr.Port());
    r.path = "/qaxil/info/health-check.php";
    r.user = r.password = "admin";
    return client.Perform(r);
}

TEST(HealthRoute, ReportsConfiguredDisksLiveCameraStatesAndStartUps) {
    dvrsim::DeviceState state;
    std::string error;
    // The disk size is above 4,294,967,295, so it would not survive a 32-bit field on its way to
    // the reply.
    ASSERT_TRUE(dvrsim::ApplyStateJson(R"({"channels": 3, "health": {"disks": [
        {"name": "sda", "size_kb": 9000000000, "used_kb": 3000, "smart_pass": false, "gc": true}],
        "bootlog": ["2024-01-02 03:04:05"]}})",
                                       state, &error))
        << error;
    // Camera 0 is left as it is and must show up as normal.
    state.live.SetStatusWord(1, 0x11);  // enabled, no signal
    state.live.SetStatusWord(2, 0x00);  // switched off
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());

    const platform::HttpResponse reply = Get(dvr);
    ASSERT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find(R"(<hd name="sda" onek_block="9000000000" used="3000" smart_support="1" smart_pass="0" gc="1"/>)"),
              std::string::npos)
        << reply.body;
    EXPECT_NE(reply.body.find(R"(<cameras count="3">)"), std::string::npos);
    const auto normal = reply.body.find(R"(<cam status="normal"/>)");
    const auto lost = reply.body.find(R"(<cam status="no-signal"/>)");
    const auto off = reply.body.find(R"(<cam status="disable"/>)");
    // A failed find gives npos, the largest value, so rising positions with the last one found
    // prove that all three states are present and in camera order.
    EXPECT_TRUE(normal < lost && lost < off && off != std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find(R"(<running time="2024-01-02 03:04:05"/>)"), std::string::npos);

    dvr.Update([](dvrsim::DeviceState& s) { s.health.supported = false; });
    EXPECT_EQ(Get(dvr).status, 404);

    // The accepted key is size_kb, so plain size must be rejected rather than ignored.
    EXPECT_FALSE(dvrsim::ApplyStateJson(R"({"health": {"disks": [{"name": "a", "size": 1}]}})", state, &error));
    EXPECT_NE(error.find("health.disks.size"), std::string::npos) << error;
}

}  // namespace
