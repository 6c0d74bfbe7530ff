/*
 * Starts a simulated recorder in-process and reads its event log over real HTTP, checking the
 * status, headers and text of the replies. The fixture starts the server before a test body runs,
 * and requests then go to the port it reports with admin credentials. Switches in the device
 * state, changed through Update while the server runs, alter the log that later requests receive.
 * The last test splits control between two threads: a worker receives the stream while the test
 * thread waits for the hold, inspects the partial text and releases it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "DvrServer.h"
#include "platform/http/HttpClient.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// Restarts the search one character past each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class EventLogRoutesTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no request is made to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(dvr.Start()); }

    platform::HttpRequest Request(const std::string& query) {
        platform::HttpRequest r;
        r.host = "127.0.0.1";
        r.port = static_cast<std::uint16_t>(dvr.Port());
        // The path already ends in "&", so callers pass their parameters without a leading
        // separator.
        r.path = "/qaxil/device/storage?type=log&" + query;
        r.user = "admin";
        r.password = "admin";
        r.timeouts.receive = 20s;
        return r;
    }
    platform::HttpResponse Get(const std::string& query) {
        platform::HttpClient client;
        return client.Perform(Request(query));
    }

    dvrsim::DvrServer dvr{dvrsim::DeviceState{}};
};

TEST_F(EventLogRoutesTest, ServesADaysLogByKind) {
    struct Case {
        const char* control;
        std::size_t records;
        std::vector<const char*> words;  // event types present
    };
    const Case cases[] = {
        {"log-view-all", 120, {"System", "Device", "Disk", "Alarm", "POS"}},
        {"log-view-system", 24, {"System"}},
        {"log-view-device", 72, {"Device", "Disk", "Alarm"}},
        {"log-view-pos", 24, {"POS"}},
    };
    // The three narrower kinds split the full log between them: 24 + 72 + 24 = 120.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const auto reply = Get(std::string("control=") + c.control + "&ymd=240315&language=eng");
        ASSERT_TRUE(reply.ok());
        ASSERT_EQ(reply.status, 200);
        EXPECT_NE(reply.Header("Transfer-Encoding").value_or("").find("chunked"), std::string::npos);
        EXPECT_EQ(Count(reply.body, "<log "), c.records);
        std::size_t typed = 0;
        for (const char* word : c.words) typed += Count(reply.body, std::string("event_type=\"") + word + "\"");
        // The listed types together must account for the whole record count, so a record of a type
        // outside the list makes the sum fall short.
        EXPECT_EQ(typed, c.records);
        EXPECT_NE(reply.body.find("no=\"1\" event_type="), std::string::npos) << "numbered from 1";
        EXPECT_NE(reply.body.find("</supervision>"), std::string::npos);
    }
    // 2024-03-15 00:00 UTC, one record a minute.
    EXPECT_NE(Get("control=log-view-all&ymd=240315").body.find("timestamp=\"1710460860\""), std::string::npos);
    EXPECT_NE(Get("control=log-view-all&ymd=240315&language=chn").body.find("event_type=\"\xE7\xB3\xBB\xE7\xB5\xB1\""),
              std::string::npos);

    EXPECT_EQ(Get("control=log-view-everything&ymd=240315").status, 400);
    EXPECT_EQ(Get("control=log-view-all&ymd=24-03-15").status, 400);
    // Same query as the one that succeeds above, so the missing credentials are what the 401
    // answers.
    platform::HttpRequest anonymous = Request("control=log-view-all&ymd=240315");
    anonymous.user.clear();
    anonymous.password.clear();
    platform::HttpClient client;
    EXPECT_EQ(client.Perform(anonymous).status, 401);
}

TEST_F(EventLogRoutesTest, SwitchesMakeTheReplyMisbehave) {
    struct Case {
        const char* name;
        std::function<void(dvrsim::EventLogSetup&)> set;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"capitals",
         [](dvrsim::EventLogSetup& s) { s.upperCase = true; },
         [](const std::string& body) {
             EXPECT_EQ(Count(body, "<LOG NO=\""), 120u);
             EXPECT_EQ(Count(body, " EVENT_TYPE=\""), 120u);
         }},
        {"fractional time stamps",
         [](dvrsim::EventLogSetup& s) { s.fractionalTime = true; },
         [](const std::string& body) { EXPECT_NE(body.find("timestamp=\"1710460800.250\""), std::string::npos); }},
        {"unknown attribute",
         [](dvrsim::EventLogSetup& s) { s.unknownAttributeAt = 4; },
         [](const std::string& body) {
             // The ASSERT also guards the next line, which needs the attribute's position to
             // exist.
             ASSERT_EQ(Count(body, " extra=\"1\""), 1u);
             // Searches backwards from the attribute to the "<" that opens its tag. The switch
             // counts records from 0 and the log numbers them from 1, so position 4 is the record
             // with no="5".
             const std::size_t record = body.rfind('<', body.find(" extra="));
             EXPECT_EQ(body.compare(record, 12, "<log no=\"5\" "), 0);
         }},
        {"truncated",
         [](dvrsim::EventLogSetup& s) { s.truncateAfter = 12; },
         [](const std::string& body) {
             // Counts closed tags, because the thirteenth record is cut inside its opening tag and
             // "<log " would match it as well. The HTTP reply itself still completes, as the
             // loop's ok() check requires.
             EXPECT_EQ(Count(body, "/>"), 12u);
             EXPECT_TRUE(body.ends_with("<log no=\""));
         }},
        {"25 records", [](dvrsim::EventLogSetup& s) { s.records = 25; },
         [](const std::string& body) { EXPECT_EQ(Count(body, "<log "), 25u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvr.Update([&](dvrsim::DeviceState& s) {
            // Back to defaults first, so that one case's switch doesn't carry over into the next.
            s.eventLog = {};
            c.set(s.eventLog);
        });
        const auto reply = Get("control=log-view-all&ymd=240315");
        ASSERT_TRUE(reply.ok());
        c.check(reply.body);
    }
}

TEST_F(EventLogRoutesTest, TheStreamCanBeHeldMidwayUntilReleased) {
    dvr.Update([](dvrsim::DeviceState& s) {
        // Ten is not a multiple of four, so the hold falls partway through a group: 4 + 4 + 2
        // records must have arrived, not 8 or 12.
        s.eventLog.holdAfter = 10;
        s.eventLog.chunkRecords = 4;
    });
    std::mutex mutex;
    std::string received;
    // Perform blocks until the reply ends, so it needs its own thread while this one looks at the
    // partial stream. The future is declared after the mutex and the string, so it is destroyed
    // first and its destructor waits for the worker that uses them.
    auto done = std::async(std::launch::async, [&] {
        platform::HttpClient client;
        platform::HttpHandlers handlers;
        handlers.onChunk = [&](const char* data, std::size_t size) {
            std::lock_guard<std::mutex> lock(mutex);
            received.append(data, size);
            return true;
        };
        return client.Perform(Request("control=log-view-all&ymd=240315"), handlers);
    });
    auto records = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return Count(received, "<log ");
    };
    // Both conditions are needed: the server may already be holding while its last bytes are still
    // on their way to the client.
    velmora::test::WaitFor([&] { return dvr.Waiting() > 0 && records() >= 10; });
    // EXPECT rather than ASSERT up to the release: returning early would skip Release and leave
    // the future's destructor waiting on a held stream.
    EXPECT_EQ(dvr.Waiting(), 1u);
    EXPECT_EQ(records(), 10u) << "held after ten records";
    dvr.Release();
    const auto reply = done.get();
    ASSERT_TRUE(reply.ok());
    // No lock needed here, since get() returned after the worker had finished with the string.
    EXPECT_EQ(Count(received, "<log "), 120u);
}

}  // namespace
