/*
 * Runs CRemoteLink and CRemoteLinkW against a simulated DVR on the loopback address and checks
 * what each request reports. The fixture starts a server for every test, and its Get helper
 * records what the reply callback was given. Tests then compare three views of one request: the
 * link's status, the recorded reply and the server's journal of requests. Faults and device state
 * belong to the server, not to a link, so a change made for one request can reach the next one in
 * the same test.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <mutex>

#include "DvrServer.h"
#include "LoopbackPort.h"
#include "tovik/http/CRemoteLink.h"
#include "tovik/http/CRemoteLinkW.h"
#include "support/HeldNames.h"
#include "support/LateRelease.h"
#include "tovik/http/DvrQuery.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kPassword = "s3cret-Pa55";
// "admin:s3cret-Pa55" as a Basic credential.
constexpr const char* kBasicToken = "YWRtaW46czNjcmV0LVBhNTU=";

dvrsim::DeviceState Device() {
    dvrsim::DeviceState s;
    s.password = kPassword;
    s.calendar = {"2024-03-15", 3};
    return s;
}

class LinkTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a listening
    // server.
    void SetUp() override { ASSERT_TRUE(dvr.Start()); }

    DVR_CONNECT_INFO Info() const { return {"127.0.0.1", static_cast<unsigned short>(dvr.Port()), "admin", kPassword}; }

    // A GET with a callback that records what it was given and answers
    // `accept`.
    bool Get(CRemoteLink& link, const std::string& path, bool accept, int port = 0, const std::string& headers = "") {
        // The seen fields are written only when the callback runs. A request that fails before
        // that leaves the values of the previous reply in them.
        link.SetReplyCallback(
            [this, accept](CRemoteLink* l, void* user, int status, const char* body, std::size_t length, bool* ok) {
                EXPECT_EQ(user, this);
                seenStatus = status;
                // length is one more than the number of body bytes: a reply of 9 bytes comes as
                // 10, and an empty one as 1, which assigns nothing here. The subtraction needs a
                // length of at least 1.
                seenBody.assign(body, length - 1);
                seenLength = length;
                // Set back first, so a reply without the result header shows -1 and not the code
                // of an earlier reply.
                seenResult = -1;
                l->QueryResultCode(&seenResult);
                *ok = accept;
            },
            this);
        // Port 0 stands for the fixture's own server; another value is used as given.
        return link.Get("127.0.0.1", port ? port : dvr.Port(), path, "admin", kPassword, headers);
    }

    dvrsim::DvrServer dvr{Device()};
    int seenStatus = 0;
    std::string seenBody;
    std::size_t seenLength = 0;
    int seenResult = -1;
};

// Maps each way a request can end to the status the link reports. Every row gets a new link and a
// server cleared of faults, so rows can be added or moved freely. Get has to return true exactly
// for the rows that expect LINK_SUCCESS.
TEST_F(LinkTest, StatusTable) {
    struct Case {
        const char* name;
        std::function<void(dvrsim::DvrServer&, CRemoteLink&)> prepare;
        std::string path;
        bool accept;
        int status;
        std::string headers = "";
    };
    const std::string info = "/qaxil/info/productinfo.php";
    // The fault is captured by value because the returned function runs later, in the loop over
    // the rows.
    auto fault = [](dvrsim::Fault f) { return [f](dvrsim::DvrServer& d, CRemoteLink&) { d.AddFault(f); }; };
    dvrsim::Fault delayed;
    // Far longer than the 300 ms watchdog set in its row, so the headers cannot arrive first.
    delayed.delayBeforeHeaders = 60s;
    dvrsim::Fault refused309;
    refused309.headers = {{"RIZOD-Result", "309"}};
    dvrsim::Fault refused3;
    refused3.headers = {{"RIZOD-Result", "3"}};
    dvrsim::Fault cut;
    cut.closeAfterBytes = 10;
    // The same cut with a result header added. Without the header the row expects
    // LINK_E_READ_BODY, with it LINK_E_RESULT_309, so the result code takes precedence over the
    // broken body.
    dvrsim::Fault cut309 = cut;
    cut309.headers = {{"RIZOD-Result", "309"}};
    dvrsim::Fault stalled;
    stalled.stallAfterBytes = 10;

    // The callback's verdict comes before the result header: 309 with an accepting callback is a
    // success, 309 with a refusing one gives LINK_E_RESULT_309, and a refused 3 gives the plain
    // LINK_E_REFUSED.
    const Case cases[] = {
        {"accepted", nullptr, info, true, LINK_SUCCESS},
        {"judge refuses", nullptr, info, false, LINK_E_REFUSED},
        {"refused, result 309", fault(refused309), info, false, LINK_E_RESULT_309},
        {"accepted despite 309", fault(refused309), info, true, LINK_SUCCESS},
        {"refused, result 3", fault(refused3), info, false, LINK_E_REFUSED},
        {"watchdog against a reply that never comes",
         [delayed](dvrsim::DvrServer& d, CRemoteLink& l) {
             d.AddFault(delayed);
             l.SetWatchdogTime(300ms);
         },
         info, true, LINK_E_WATCHDOG},
        {"connection closed inside the body", fault(cut), info, true, LINK_E_READ_BODY},
        {"cut short with result 309", fault(cut309), info, true, LINK_E_RESULT_309},
        {"body stalls past the receive time-out",
         [stalled](dvrsim::DvrServer& d, CRemoteLink& l) {
             d.AddFault(stalled);
             // Starts from the link's current time-outs so that only the receive limit changes;
             // the server goes silent after 10 bytes and that limit has to end the request.
             platform::HttpTimeouts t = l.Timeouts();
             t.receive = 300ms;
             l.SetTimeouts(t);
         },
         info, true, LINK_E_READ_BODY},
        {"malformed extra headers", nullptr, info, true, LINK_E_ADD_HEADERS, "X-Good: 1\nNoColon\n"},
        {"path that would break the request line", nullptr, "/qaxil/info/product info.php", true, LINK_E_OPEN_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvr.ClearFaults();
        CRemoteLink link;
        // Rows with nullptr hold an empty std::function, and calling one would throw.
        if (c.prepare) c.prepare(dvr, link);
        EXPECT_EQ(Get(link, c.path, c.accept, 0, c.headers), c.status == LINK_SUCCESS);
        EXPECT_EQ(link.LinkStatus(), c.status);
    }
    dvr.Release();

    CRemoteLink link;
    EXPECT_FALSE(Get(link, info, true, dvrsim::UnusedLoopbackPort()));
    EXPECT_EQ(link.LinkStatus(), LINK_E_CONNECT);
    // An empty host ends with the same status as a port nobody listens on, although the port given
    // here is the running server's.
    EXPECT_FALSE(link.Get("", dvr.Port(), info, "admin", kPassword, ""));
    EXPECT_EQ(link.LinkStatus(), LINK_E_CONNECT);
}

// Takes three kinds of reply through the callback: a page with a body, a command that answers with
// a result code alone, and a 401 that the callback itself turns down.
TEST_F(LinkTest, CallbackSeesStatusBodyAndResultHeader) {
    CRemoteLink link;
    ASSERT_TRUE(Get(link, "/class/fun_camname.php", true));
    EXPECT_EQ(seenStatus, 200);
    EXPECT_EQ(seenBody.substr(0, 9), "Camera 1\n");
    EXPECT_EQ(seenLength, seenBody.size() + 1);
    EXPECT_EQ(seenResult, -1);  // no such header

    // A command's reply: an empty body reaches the callback with length 1.
    dvr.Update([](dvrsim::DeviceState& s) { s.resultCode = 2; });
    ASSERT_TRUE(Get(link, "/qaxil/misc/ptz?channel=0&command=left&arg0=3", true));
    EXPECT_EQ(seenLength, 1u);
    EXPECT_EQ(seenBody, "");
    EXPECT_EQ(seenResult, 2);
    // The result code can be read only while the callback runs. Afterwards the query fails, even
    // though the last reply carried a code.
    int outside = 0;
    EXPECT_FALSE(link.QueryResultCode(&outside));

    // Without valid credentials the callback judges the 401.
    link.SetReplyCallback(
        [this](CRemoteLink*, void*, int status, const char*, std::size_t, bool* ok) {
            seenStatus = status;
            *ok = status == 200;
        },
        nullptr);
    EXPECT_FALSE(link.Get("127.0.0.1", dvr.Port(), "/qaxil/info/productinfo.php", "admin", "wrong", ""));
    EXPECT_EQ(seenStatus, 401);
    EXPECT_EQ(link.LinkStatus(), LINK_E_REFUSED);
    EXPECT_FALSE(link.Get("127.0.0.1", dvr.Port(), "/qaxil/info/productinfo.php", "", "", ""));
    EXPECT_EQ(seenStatus, 401);
}

// Sends a body in both ways the link offers: set up step by step with a fixed record before
// SendRequest, and as text in a single Post call.
TEST_F(LinkTest, PostsTheFixedRecordOrTheBodyText) {
    // The bytes not listed are zero, which also ends the text inside the record.
    unsigned char record[CRemoteLink::kFixedBodySize] = {1, 4, 2, 0, 'D', 'i', 's', 'k'};
    CRemoteLink link;
    std::string reply;
    link.SetReplyCallback([&](CRemoteLink*, void*, int, const char* body, std::size_t, bool* ok) {
        // Assigning from the bare pointer reads up to the first null byte, so this depends on the
        // body being null-terminated.
        reply = body;
        *ok = true;
    },
                          nullptr);
    link.SetTarget("127.0.0.1", dvr.Port(), "/qaxil/device/storage?type=log&control=message-query&language=eng", "admin",
                   kPassword);
    // The line breaks at both ends must not spoil the headers. The length given matches the 128
    // bytes of the record, which is sent bare, without multipart framing.
    link.SetExtraHeaders("\nContent-Type: multipart/form-data; boundary=--------12AB34CD56EF\nContent-Length: 128\n");
    link.SetFixedBody(record);
    ASSERT_TRUE(link.SendRequest("POST", true)) << link.LinkStatus();
    EXPECT_NE(reply.find("log_type=\"Warn\" event_type=\"Disk\" content=\"Disk\""), std::string::npos) << reply;

    // The journal can also hold an attempt answered with 401, so the checks look at the last
    // entry.
    auto posts = dvr.Requests("/qaxil/device/storage");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back().bodySize, 128u);
    EXPECT_EQ(posts.back().Header("Content-Type"), "multipart/form-data; boundary=--------12AB34CD56EF");
    EXPECT_EQ(posts.back().Header("Content-Length"), "128");
    EXPECT_EQ(posts.back().Header("User-Agent"), "Tovik QENO Client");
    EXPECT_EQ(posts.back().Header("Pragma"), "no-cache");

    // A body text that is not a record is refused by the device.
    int status = 0;
    link.SetReplyCallback([&](CRemoteLink*, void*, int s, const char*, std::size_t, bool* ok) {
        status = s;
        *ok = true;
    },
                          nullptr);
    // Post returns true although the device answers 400, because the callback accepts every
    // status.
    ASSERT_TRUE(link.Post("127.0.0.1", dvr.Port(), "/qaxil/device/storage?type=log&control=message-query&language=eng",
                          "admin", kPassword, "", "short"));
    EXPECT_EQ(status, 400);
    EXPECT_EQ(dvr.Requests("/qaxil/device/storage").back().bodySize, 5u);
}

// After one Connect the requests name only a path, and all of them have to travel over that single
// connection.
TEST_F(LinkTest, WideLinkKeepsOneConnectionForItsRequests) {
    // Taken beforehand so that only connections made by this link are counted.
    const std::size_t before = dvr.ConnectionCount();
    CRemoteLinkW link;
    ASSERT_TRUE(link.Connect(Info()));
    EXPECT_FALSE(link.Connect(Info()));  // already connected
    ASSERT_TRUE(link.Get("", "/qaxil/info/productinfo.php"));
    EXPECT_EQ(link.HttpStatus(), 200);
    ASSERT_TRUE(link.Get("", "/class/fun_camname.php"));
    EXPECT_EQ(link.ResponseLength(), link.ResponseBody().size() + 1);
    EXPECT_EQ(link.GetResponseText().substr(0, 9), L"Camera 1\n");
    EXPECT_EQ(dvr.ConnectionCount() - before, 1u);
    auto requests = dvr.Requests();
    ASSERT_GE(requests.size(), 2u);
    // The journal includes the request answered with 401, so its repetition with credentials must
    // stay on the same connection too.
    for (const auto& r : requests) EXPECT_EQ(r.connection, requests.front().connection);
    // Only the first request waits for the Basic challenge.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.status == 401; }), 1);

    // A status other than 200 is read like any reply; judging it is the caller's.
    ASSERT_TRUE(link.Get("", "/no/such/page"));
    EXPECT_EQ(link.HttpStatus(), 404);

    // The same page was read in full above; with a limit of 100 bytes it is too long and counts as
    // a failed body read.
    link.SetMaxReplyBytes(100);
    EXPECT_FALSE(link.Get("", "/qaxil/info/productinfo.php"));
    EXPECT_EQ(link.LinkStatus(), LINK_E_READ_BODY);
    // A failed read leaves 0, without the extra one that the length of a complete reply includes.
    EXPECT_EQ(link.ResponseLength(), 0u);

    // Without Connect there is no connection to open a request on, and no reply that could give a
    // status.
    CRemoteLinkW unconnected;
    EXPECT_FALSE(unconnected.Get("", "/qaxil/info/productinfo.php"));
    EXPECT_EQ(unconnected.LinkStatus(), LINK_E_OPEN_REQUEST);
    EXPECT_EQ(unconnected.HttpStatus(), 0);
}

// Makes good and failing logins under both authentication schemes with logging switched on, then
// searches the log text and the server's journal for the password and its Basic form.
TEST_F(LinkTest, CredentialsNeverReachTheJournalOrTheLogs) {
    // Static, because a message handler is a plain function pointer and its lambda cannot capture.
    // The mutex is there since Qt may call the handler from several threads.
    static std::mutex mutex;
    static std::string logged;
    QLoggingCategory::setFilterRules("velmora.*=true");
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard<std::mutex> lock(mutex);
        logged += text.toStdString() + "\n";
    });

    for (const char* mode : {"basic", "digest"}) {
        dvr.Update([mode](dvrsim::DeviceState& s) { s.auth = mode; });
        CRemoteLink link;
        ASSERT_TRUE(Get(link, "/qaxil/info/productinfo.php", true)) << mode;
        DVR_PRODUCT_INFO product;
        ASSERT_TRUE(DvrQueryProductInfo(Info(), product)) << mode;
        DVR_CONNECT_INFO wrong = Info();
        // The wrong password contains the right one, so the search for kPassword finds either of
        // them.
        wrong.password = std::string(kPassword) + "x";
        EXPECT_FALSE(DvrQueryProductInfo(wrong, product)) << mode;
    }
    // Put back before the checks, so messages of later tests no longer end up in this string.
    qInstallMessageHandler(previous);

    // Gives the next two checks their meaning: an empty log would pass both.
    EXPECT_NE(logged.find("productinfo.php"), std::string::npos);  // the requests were logged
    EXPECT_EQ(logged.find(kPassword), std::string::npos);
    EXPECT_EQ(logged.find(kBasicToken), std::string::npos);

    // The journal keeps the scheme and masks the rest. Both flags must be set, which shows that
    // each scheme was really used.
    bool sawBasic = false;
    bool sawDigest = false;
    for (const auto& entry : dvr.Requests()) {
        for (const auto& [name, value] : entry.headers) {
            EXPECT_EQ(value.find(kPassword), std::string::npos) << name;
            EXPECT_EQ(value.find(kBasicToken), std::string::npos) << name;
            if (name == "Authorization") {
                sawBasic |= value == "Basic ***";
                sawDigest |= value == "Digest ***";
            }
        }
    }
    EXPECT_TRUE(sawBasic);
    EXPECT_TRUE(sawDigest);
}

// A name server that never answers: the link's lookup ends with its connect
// time-out, so a question to a DVR known by name (the main window's version
// question, a setup check) never outlasts the time-outs its caller counts on.
TEST_F(LinkTest, ANameTheResolverNeverAnswersIsGivenUpAfterTheConnectTimeOut) {
    velmora::test::HeldNames names("dvr.test", "127.0.0.1");
    // The resolver answers only after 20 s.
    velmora::test::LateRelease late(names.LetGoLater());
    CRemoteLinkW link;
    platform::HttpTimeouts t;
    // 200 ms against the resolver's 20 s leaves a wide gap, so a slow machine does not blur the
    // outcome.
    t.connect = 200ms;
    t.send = t.receive = 1s;
    link.SetTimeouts(t);
    // The result is not checked; what counts is that the call returns before the resolver is let
    // go.
    link.Connect({"dvr.unanswered.test", static_cast<unsigned short>(dvr.Port()), "admin", kPassword});
    EXPECT_FALSE(late.Fired()) << "the wide link's lookup waited for the resolver";
    CRemoteLink plain;
    plain.SetTimeouts(t);
    // Here the lookup is part of Get, which has to fail under the same time-outs.
    EXPECT_FALSE(plain.Get("dvr.unanswered.test", dvr.Port(), "/qaxil/info/productinfo.php", "admin", kPassword, ""));
    EXPECT_FALSE(late.Done()) << "the link's lookup waited for the resolver";
}

}  // namespace
