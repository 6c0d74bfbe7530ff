/*
 * HttpClient is tested over real loopback connections, against a LoopbackServer whose paths each
 * show one behaviour and, for authentication, against a simulated device that lists the statuses
 * it answered. Perform blocks until the exchange ends and reports a failure as an error kind in
 * the response; handlers can take the headers and the body as they arrive. Tests of time limits
 * and aborts therefore run Perform on a second thread, wait until the exchange has reached a known
 * point, and only then act. Client ports and request counts on the server side show what was
 * really sent, which a response alone does not tell.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "DvrServer.h"
#include "LoopbackPort.h"
#include "LoopbackServer.h"
#include "support/WaitFor.h"

using platform::HttpClient;
using platform::HttpError;
using platform::HttpRequest;
using platform::HttpResponse;
using namespace std::chrono_literals;

namespace {

// GoogleTest makes a new fixture object for each test, so every test starts with its own server,
// no ports recorded and a request count of zero.
class HttpClientTest : public ::testing::Test {
protected:
    HttpRequest Request(const std::string& path) {
        HttpRequest r;
        r.host = "127.0.0.1";
        r.port = static_cast<std::uint16_t>(server.port());
        r.path = path;
        r.userAgent = "Velmora Test";
        return r;
    }
    velmora::test::LoopbackServer server;
};

TEST_F(HttpClientTest, GetGivesStatusHeadersAndBody) {
    HttpClient client;
    HttpResponse r = client.Perform(Request("/hello"));
    ASSERT_TRUE(r.ok()) << r.errorText;
    EXPECT_TRUE(r.headersReceived);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_TRUE(r.rawHeaders.starts_with("HTTP/1.1 200"));
    // The server puts blanks around this value. The lookup ignores case and returns the value
    // without them.
    EXPECT_EQ(r.Header("x-REPLY"), "spaced value");
    EXPECT_EQ(r.Header("X-Absent"), std::nullopt);

    HttpResponse missing = client.Perform(Request("/missing"));
    // ok() speaks of the exchange, not of the status: a 404 that arrived whole is still ok.
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not here");

    HttpResponse empty = client.Perform(Request("/empty"));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.status, 204);
    EXPECT_TRUE(empty.body.empty());
}

TEST_F(HttpClientTest, SendsFixedAndExtraHeaders) {
    HttpClient client;
    HttpRequest req = Request("/headers");
    // A blank first line, mixed line ends, a tab before a value and a header without a value are
    // all accepted. The caller's Content-Length is left out, since 999 would announce a body that
    // this GET does not send.
    req.extraHeaders = "\nX-One: 1\r\nX-Tab:\tvalue\nX-Empty:\nContent-Length: 999\n";
    HttpResponse r = client.Perform(req);
    ASSERT_TRUE(r.ok()) << r.errorText;
    EXPECT_NE(r.body.find("Accept=*/*\n"), std::string::npos);
    EXPECT_NE(r.body.find("Pragma=no-cache\n"), std::string::npos);
    EXPECT_NE(r.body.find("User-Agent=Velmora Test\n"), std::string::npos);
    EXPECT_NE(r.body.find("X-One=1\n"), std::string::npos);
    EXPECT_NE(r.body.find("X-Tab=value\n"), std::string::npos);
    EXPECT_EQ(r.body.find("Content-Length"), std::string::npos);
    EXPECT_EQ(r.body.find("Expect"), std::string::npos);
}

TEST_F(HttpClientTest, RefusesRequestsThatCouldInjectIntoTheRequest) {
    struct Case {
        const char* name;
        std::string path;
        std::string headers;
        HttpError error;
    };
    // One bad line refuses the whole request, even after a good one as in the first case. Bad
    // header text gives Headers, a bad path gives Setup.
    const Case cases[] = {
        {"header without colon", "/hello", "X-Good: 1\nNoColon\n", HttpError::Headers},
        {"name with blank", "/hello", "Bad Name: 1\n", HttpError::Headers},
        {"carriage return inside a value", "/hello", "X-A: 1\rInjected: 2\n", HttpError::Headers},
        {"line break in path", "/hello\r\nX-Injected: 1", "", HttpError::Setup},
        {"blank in path", "/hello world", "", HttpError::Setup},
        {"path without slash", "hello", "", HttpError::Setup},
    };
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest req = Request(c.path);
        req.extraHeaders = c.headers;
        EXPECT_EQ(client.Perform(req).error, c.error);
    }
    // No port was recorded, so each request was refused before anything reached the server.
    EXPECT_TRUE(server.ClientPorts().empty());
}

TEST_F(HttpClientTest, PostsTheBodyAsGiven) {
    unsigned char record[128];
    // Values wrap at 256, so i = 37 gives 259 - 256 = 3. The record thus holds bytes above 127 as
    // well as zeros at 0 and 5, and a body treated as a C string would be cut short.
    for (int i = 0; i < 128; ++i) record[i] = static_cast<unsigned char>(i * 7);
    record[5] = 0;
    HttpClient client;
    HttpRequest req = Request("/echo");
    req.verb = "POST";
    req.body = record;
    req.bodyLength = sizeof record;
    HttpResponse r = client.Perform(req);
    ASSERT_TRUE(r.ok()) << r.errorText;
    EXPECT_EQ(r.Header("X-Content-Length"), "128");
    EXPECT_EQ(r.body, std::string(reinterpret_cast<const char*>(record), sizeof record));

    // A POST without a body still has to announce a length of 0.
    req.body = nullptr;
    req.bodyLength = 0;
    r = client.Perform(req);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.Header("X-Content-Length"), "0");
}

TEST_F(HttpClientTest, DeliversTheBodyInChunksOfTheChosenSize) {
    HttpClient client;
    HttpRequest req = Request("/big?n=100000");
    req.chunkSize = 1000;
    std::string collected;
    std::size_t largest = 0;
    int headerCalls = 0;
    platform::HttpHandlers handlers;
    handlers.onHeaders = [&](const HttpResponse& head) {
        ++headerCalls;
        EXPECT_EQ(head.status, 200);
        // Headers have to come before the first chunk, so collected is still empty here. A call in
        // the middle of the body would give a remainder such as 1000.
        EXPECT_EQ(collected.size() % 100000, 0u);
        return true;
    };
    handlers.onChunk = [&](const char* data, std::size_t size) {
        largest = std::max(largest, size);
        collected.append(data, size);
        return true;
    };
    HttpResponse r = client.Perform(req, handlers);
    ASSERT_TRUE(r.ok()) << r.errorText;
    EXPECT_EQ(headerCalls, 1);
    EXPECT_LE(largest, 1000u);
    EXPECT_EQ(collected.size(), 100000u);
    EXPECT_EQ(r.bodyBytes, 100000u);
    // With a chunk handler the body is not collected in the response; bodyBytes still counts what
    // passed through.
    EXPECT_TRUE(r.body.empty());
    // The body repeats the alphabet, so offset 26 is an "a" again.
    EXPECT_EQ(collected.substr(26, 3), "abc");

    // A handler that returns false ends the transfer, and the caller sees Stopped rather than a
    // network error. The same holds for the headers handler below.
    handlers.onChunk = [](const char*, std::size_t) { return false; };
    EXPECT_EQ(client.Perform(req, handlers).error, HttpError::Stopped);
    handlers.onHeaders = [](const HttpResponse&) { return false; };
    EXPECT_EQ(client.Perform(req, handlers).error, HttpError::Stopped);
}

TEST_F(HttpClientTest, BoundsTheCollectedBody) {
    HttpClient client;
    HttpRequest req = Request("/big?n=5000");
    req.maxBodyBytes = 4096;
    HttpResponse r = client.Perform(req);
    EXPECT_EQ(r.error, HttpError::TooLarge);
    // The limit is inclusive: 5000 bytes fit into 5000, while 4096 was too small for them.
    req.maxBodyBytes = 5000;
    EXPECT_TRUE(client.Perform(req).ok());
}

TEST_F(HttpClientTest, KeepsOrClosesTheConnectionAsAsked) {
    HttpClient keep(HttpClient::Connection::Keep);
    ASSERT_TRUE(keep.Perform(Request("/hello")).ok());
    ASSERT_TRUE(keep.Perform(Request("/hello")).ok());
    // Each open connection has its own client port, so the number of distinct ports is the number
    // of connections: one for both requests.
    EXPECT_EQ(server.ClientPorts().size(), 1u);

    HttpClient once;
    ASSERT_TRUE(once.Perform(Request("/hello")).ok());
    ASSERT_TRUE(once.Perform(Request("/hello")).ok());
    // The set still holds the port of the first client. Two requests that each close their
    // connection add two more, which makes 3.
    EXPECT_EQ(server.ClientPorts().size(), 3u);
}

TEST_F(HttpClientTest, AnswersBasicChallengeWithUtf8Credentials) {
    HttpClient client;
    HttpRequest req = Request("/private");
    // Without a user there is nothing to answer the challenge with, so the 401 and its body are
    // handed on as the reply.
    HttpResponse anonymous = client.Perform(req);
    ASSERT_TRUE(anonymous.ok());
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.body, "who are you");

    req.user = "user";
    // C3 A4 is "ä" in UTF-8. The server compares the whole Authorization value, so the single
    // Latin-1 byte E4 would be refused.
    req.password = "p\xC3\xA4ssword";
    HttpResponse r = client.Perform(req);
    ASSERT_TRUE(r.ok()) << r.errorText;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "secret");

    req.password = "wrong";
    r = client.Perform(req);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.status, 401);
}

// The statuses a simulated device answered since the last call.
std::vector<int> Answered(const dvrsim::DvrServer& dvr, std::size_t& seen) {
    std::vector<int> statuses;
    const auto entries = dvr.Requests();
    for (std::size_t i = seen; i < entries.size(); ++i) statuses.push_back(entries[i].status);
    // The next call starts behind these entries: with seen at 2 and three entries in the list, it
    // returns only the third.
    seen = entries.size();
    return statuses;
}

// Each request on a client of its own, as the links make them.
HttpResponse AskProduct(const dvrsim::DvrServer& dvr, const std::string& password,
                        std::vector<int>* headerStatuses = nullptr) {
    HttpRequest req;
    req.host = "127.0.0.1";
    req.port = static_cast<std::uint16_t>(dvr.Port());
    req.path = "/qaxil/info/productinfo.php";
    req.user = "admin";
    req.password = password;
    // The client ends with this call. When a later request sends its credentials at once, that
    // knowledge must have been kept outside the client object.
    HttpClient client;
    if (!headerStatuses) return client.Perform(req);
    platform::HttpHandlers handlers;
    handlers.onHeaders = [headerStatuses](const HttpResponse& r) {
        headerStatuses->push_back(r.status);
        return true;
    };
    return client.Perform(req, handlers);
}

TEST(HttpClientAuth, ABasicServerGetsTheCredentialsWithTheFirstTryOnceItAskedForThem) {
    struct Case {
        const char* auth;
        std::vector<int> first, later;
    };
    // The first request goes out without credentials and is repeated after the 401. Basic
    // credentials can then be sent ahead, but a Digest answer is computed from the server's
    // challenge, so that exchange keeps its 401 each time.
    const Case cases[] = {
        {"basic", {401, 200}, {200}},
        {"digest", {401, 200}, {401, 200}},
        {"both", {401, 200}, {401, 200}},  // the client answers with Digest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auth);
        dvrsim::DeviceState state;
        state.auth = c.auth;
        dvrsim::DvrServer dvr(state);
        ASSERT_TRUE(dvr.Start());
        std::size_t seen = 0;
        EXPECT_EQ(AskProduct(dvr, "admin").status, 200);
        EXPECT_EQ(Answered(dvr, seen), c.first);
        // Two rounds show that the later behaviour lasts and is not just the effect of the second
        // request.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(AskProduct(dvr, "admin").status, 200);
            EXPECT_EQ(Answered(dvr, seen), c.later);
        }
        dvr.Stop();
    }
}

TEST(HttpClientAuth, ARefusalOrAChangedSchemeIsAnsweredAsWithoutTheEarlierChallenge) {
    dvrsim::DvrServer dvr{dvrsim::DeviceState{}};
    ASSERT_TRUE(dvr.Start());
    std::size_t seen = 0;
    ASSERT_EQ(AskProduct(dvr, "admin").status, 200);
    // The result is dropped on purpose: the call only moves seen past the opening exchange.
    Answered(dvr, seen);

    // A wrong password is refused as before, and the server is asked for its
    // challenge again afterwards.
    std::vector<int> headers;
    EXPECT_EQ(AskProduct(dvr, "wrong", &headers).status, 401);
    EXPECT_EQ(headers, std::vector<int>{401});
    // A single 401 means that the credentials went with the first try and were not tried again
    // after the refusal.
    EXPECT_EQ(Answered(dvr, seen), std::vector<int>{401});
    EXPECT_EQ(AskProduct(dvr, "admin").status, 200);
    EXPECT_EQ(Answered(dvr, seen), (std::vector<int>{401, 200}));

    // The device now wants Digest: the Basic try's refusal is not the reply.
    dvr.Update([](dvrsim::DeviceState& s) { s.auth = "digest"; });
    // The list still holds the 401 from the wrong password.
    headers.clear();
    const HttpResponse r = AskProduct(dvr, "admin", &headers);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(headers, std::vector<int>{200}) << "the handlers saw only the reply";
    // The first 401 refuses the Basic credentials sent ahead. The exchange then starts over as
    // with an unknown server: 401 with the Digest challenge, then 200.
    EXPECT_EQ(Answered(dvr, seen), (std::vector<int>{401, 401, 200}));
    EXPECT_EQ(AskProduct(dvr, "admin").status, 200);
    EXPECT_EQ(Answered(dvr, seen), (std::vector<int>{401, 200})) << "Digest keeps its exchange";
    dvr.Stop();
}

TEST_F(HttpClientTest, ReportsWhyAnExchangeFailed) {
    // The limits run on a manual clock, moved once the exchange stands still
    // where the case wants it: before the reply ("/delay" never answers), or
    // after the 1000 bytes that "/stall" sends before it stops.
    struct Case {
        const char* name;
        std::string path;
        // 0 means no watchdog: the cases that use it end by the receive time-out or by themselves.
        std::chrono::milliseconds watchdog;
        // True starts the watchdog anew with each chunk; false lets it guard only the time until
        // the headers are in.
        bool perChunk;
        std::chrono::milliseconds receive;
        std::chrono::milliseconds advance;  // 0: the exchange ends by itself
        HttpError error;
        bool headersReceived;
    };
    const Case cases[] = {
        {"watchdog before the reply's headers", "/delay", 200ms, false, 60s, 200ms, HttpError::Watchdog, false},
        {"receive time-out before the headers", "/delay", 0ms, false, 200ms, 200ms, HttpError::Timeout, false},
        {"receive time-out inside the body", "/stall", 0ms, false, 200ms, 200ms, HttpError::Timeout, true},
        {"watchdog restarted per chunk", "/stall", 200ms, true, 60s, 200ms, HttpError::Watchdog, true},
        // A watchdog that only guards the headers lets a slow body go on.
        {"watchdog past the headers", "/stall", 200ms, false, 600ms, 600ms, HttpError::Timeout, true},
        {"body cut short", "/cut", 0ms, false, 60s, 0ms, HttpError::Body, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock;
        HttpClient client(HttpClient::Connection::CloseAfterEach, clock);
        HttpRequest req = Request(c.path);
        req.watchdog = c.watchdog;
        req.watchdogPerChunk = c.perChunk;
        req.timeouts.receive = c.receive;
        std::atomic<std::size_t> received{0};
        platform::HttpHandlers handlers;
        handlers.onChunk = [&](const char*, std::size_t size) {
            received += size;
            return true;
        };
        // One server serves all the cases, so its count already includes earlier requests. The
        // wait below needs one more than this.
        const std::size_t requestsBefore = server.RequestCount();
        auto result = std::async(std::launch::async, [&] { return client.Perform(req, handlers); });
        if (c.path == "/delay") {
            ASSERT_TRUE(velmora::test::WaitFor([&] { return server.RequestCount() > requestsBefore; }));
        } else if (c.path == "/stall") {
            // The clock may move only after all 1000 bytes have arrived. Moved earlier, it could
            // reach the limit before the headers, or a later chunk could restart the limit.
            ASSERT_TRUE(velmora::test::WaitFor([&] { return received.load() == 1000; }));
        }
        if (c.advance.count() > 0) {
            // The limit is checked from both sides: for 200 ms the clock moves by 199 ms, where
            // the exchange must still be running, and then by the last 1 ms.
            clock.Advance(c.advance - 1ms);
            EXPECT_EQ(result.wait_for(0ms), std::future_status::timeout) << "ended before its limit";
            clock.Advance(1ms);
        }
        HttpResponse r = result.get();
        EXPECT_EQ(r.error, c.error) << platform::HttpErrorName(r.error);
        EXPECT_EQ(r.headersReceived, c.headersReceived);
    }
}

TEST_F(HttpClientTest, NothingListeningIsAConnectFailure) {
    HttpClient client;
    HttpRequest req = Request("/hello");
    req.port = static_cast<std::uint16_t>(dvrsim::UnusedLoopbackPort());
    HttpResponse r = client.Perform(req);
    EXPECT_EQ(r.error, HttpError::Connect);
    EXPECT_FALSE(r.headersReceived);
    // An empty host name is reported as the same kind of failure as a port where nobody listens.
    req.host.clear();
    EXPECT_EQ(client.Perform(req).error, HttpError::Connect);
}

TEST_F(HttpClientTest, AbortFromAnotherThreadEndsABlockedTransfer) {
    HttpClient client;
    struct Case {
        const char* path;
        bool headersReceived;
    };
    for (const Case& c : {Case{"/delay", false}, Case{"/stall", true}}) {
        SCOPED_TRACE(c.path);
        // The abort of the case before is still set and would end this request at once.
        client.ClearAbort();
        HttpRequest req = Request(c.path);
        std::promise<void> started;
        bool signalled = false;
        platform::HttpHandlers handlers;
        handlers.onChunk = [&](const char*, std::size_t) {
            // More than one chunk may arrive, but a promise can be set only once.
            if (!signalled) started.set_value();
            signalled = true;
            return true;
        };
        auto result = std::async(std::launch::async, [&] { return client.Perform(req, handlers); });
        if (c.headersReceived) {
            started.get_future().wait();
        } else {
            // "/delay" sends nothing the client could report, so the server's view is used. This
            // works because the case runs first, while no port has been recorded yet.
            ASSERT_TRUE(velmora::test::WaitFor([&] { return !server.ClientPorts().empty(); }));
        }
        client.Abort();
        HttpResponse r = result.get();
        EXPECT_EQ(r.error, HttpError::Aborted);
        EXPECT_EQ(r.headersReceived, c.headersReceived);
    }
    // Sticky until cleared.
    EXPECT_EQ(client.Perform(Request("/hello")).error, HttpError::Aborted);
    client.ClearAbort();
    EXPECT_TRUE(client.Perform(Request("/hello")).ok());
}

}  // namespace
