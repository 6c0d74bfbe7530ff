/*
 * Runs data links against a small server on the loopback address and checks the request they send,
 * the events they post and the reason they give for a refusal. RunLink opens a link and then pumps
 * the test thread's message queue, because the link reports its progress there, until the end
 * event arrives or time runs out. The server works on a thread of its own and shares its list of
 * requests with the test under a mutex. The closing tests use links directly to count end events
 * and to check that an unusable host posts none.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ThreadMessageQueue.h"
#include "tovik/live/CDataLink.h"
#include "tovik/live/LiveMessages.h"

using namespace std::chrono_literals;

namespace {

// Answers every connection with one canned reply and keeps the requests'
// bytes exactly as they arrived, header by header.
class RawReplyServer {
public:
    // The socket is listening before the constructor returns, so a link can connect at once; the
    // system queues the connection until Serve accepts it.
    explicit RawReplyServer(std::string reply) : reply_(std::move(reply)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the system pick a free one.
        // getsockname then reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, because Serve needs the listening socket from its first step.
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawReplyServer() {
        // The shutdown wakes the accept that Serve is blocked in; it fails and the loop returns.
        // Only then can join finish, and without the join destroying the thread object would end
        // the process.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int port() const { return port_; }
    std::vector<std::string> Requests() {
        // The caller gets a copy made under the lock, so it can read it while the server thread
        // adds more.
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            // The whole request is searched each time, since the blank line that ends the headers
            // may be split between two reads. If the peer closes first, what came so far is still
            // recorded.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            {
                // Recorded before the reply goes out, so once a link has seen the reply its
                // request is sure to be in the list.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            // Without MSG_NOSIGNAL, sending to a peer that has already closed would raise SIGPIPE
            // and end the test program.
            send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// Runs a link on the test thread, which stands in for the session thread,
// until the link reports its end.
struct LinkRun {
    std::vector<WPARAM> events;
    // Both numbers keep -1 when Open fails, because RunLink then returns before it asks the link
    // for them.
    int refusal = -1;
    int32_t handler = -1;
};

LinkRun RunLink(int port, const std::string& token = "0123abcd", int quality = 1, int mode = 0,
                MULTI_LANGUAGE language = MULTI_LANGUAGE_ENG) {
    auto& queue = platform::ThreadMessageQueue::ForCurrentThread();
    LinkRun run;
    CDataLink link([](const uint8_t*, std::size_t) { return true; }, queue.threadId(), tovik::LIVE_SESSION_DATALINK_EVENT,
                   token, quality, 768000, 10, mode);
    // Has to come before Open, since the language travels in the headers of the open request.
    link.SetLanguage(language);
    if (!link.Open("127.0.0.1:" + std::to_string(port), "admin", "pw")) return run;
    // Bounds the wait, so a link that never reports its end gives a failed comparison and not a
    // hanging test.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    platform::Message msg;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!queue.Peek(msg, true)) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        // A message with a window belongs to that window's handler and is passed on; the link's
        // events come without one and are read here.
        if (msg.window) {
            platform::ThreadMessageQueue::Dispatch(msg);
            continue;
        }
        if (msg.message != tovik::LIVE_SESSION_DATALINK_EVENT) continue;
        run.events.push_back(msg.wParam);
        if (msg.wParam == tovik::DATALINK_EVENT_ENDED) break;
    }
    // Asked while the link still exists, and after its end, when the reply has been dealt with.
    run.refusal = link.RefusalReason();
    run.handler = link.DataflowHandler();
    return run;
}

}  // namespace

TEST(DataLink, SendsTheOpenRequestWithItsHeadersExactlyAsTheDevicesExpect) {
    RawReplyServer server("HTTP/1.1 200 OK\r\nHandler: 12\r\nConnection: close\r\n\r\n");
    // Quality, mode and language all differ from RunLink's defaults, so the headers can only match
    // if these arguments reached the request.
    const LinkRun run = RunLink(server.port(), "feedbeef", 2, 1, MULTI_LANGUAGE_CHN_T);
    EXPECT_EQ(run.handler, 12);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_TRUE(request.starts_with("POST /qaxil/crm/dataflow/open HTTP/1.1\r\n")) << request;
    // Each text includes the line breaks on both sides, so it must match a whole header line. The
    // tab after HX-Auth and the one behind the quality value are part of what is expected.
    for (const char* line : {"\r\nHX-Auth:\tfeedbeef\r\n", "\r\nQuality: 2\t\r\n", "\r\nBandwidth: 768000\r\n",
                             "\r\nLanguage: chn\r\n", "\r\nStream-Mode: fullspeed\r\n", "\r\nHX-KeepAlive: 1\r\n",
                             "\r\nUser-Agent: HARVANE REMOTE MONITOR\r\n"}) {
        EXPECT_NE(request.find(line), std::string::npos) << line << " in\n" << request;
    }
}

TEST(DataLink, NamesLanguagesAndStreamModesWithTheDevicesWords) {
    const std::pair<MULTI_LANGUAGE, const char*> languages[] = {
        {MULTI_LANGUAGE_ENG, "eng"}, {MULTI_LANGUAGE_GRM, "grm"}, {MULTI_LANGUAGE_CHN_T, "chn"}, {MULTI_LANGUAGE_JPN, "jpn"},
        {MULTI_LANGUAGE_FRN, "frn"}, {MULTI_LANGUAGE_PTG, "ptg"}, {MULTI_LANGUAGE_SPN, "spn"}, {MULTI_LANGUAGE(7), "eng"}};
    for (const auto& [language, word] : languages) EXPECT_STREQ(CDataLink::LanguageCode(language), word);
    EXPECT_STREQ(CDataLink::StreamModeText(0), "bandwidth");
    EXPECT_STREQ(CDataLink::StreamModeText(1), "fullspeed");
    EXPECT_STREQ(CDataLink::StreamModeText(7), "bandwidth");

    // This link is never opened, so an empty callback and thread id 0 will do; only its settings
    // are turned into text.
    CDataLink link({}, 0, 0, "tok", 0, 56000, 10, 0);
    // The lines are joined by single line feeds with none at the end, whereas the request on the
    // wire has a carriage return before each.
    EXPECT_EQ(link.OpenRequestHeaders(),
              "HX-Auth:\ttok\nQuality: 0\t\nBandwidth: 56000\nLanguage: eng\nStream-Mode: bandwidth\nHX-KeepAlive: 1");
    EXPECT_EQ(link.KeepAliveInterval(), 10s);
}

TEST(DataLink, TellsWhyTheDeviceRefusedTheFlow) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<WPARAM> events;
        int refusal;
    };
    const std::vector<WPARAM> ended = {tovik::DATALINK_EVENT_ENDED};
    const std::vector<WPARAM> readyThenEnded = {tovik::DATALINK_EVENT_READY, tovik::DATALINK_EVENT_ENDED};
    // A known code in a 200 reply wins even over a handler, as the first row shows. Otherwise the
    // handler alone decides: without one the flow is refused, with one it is ready whatever the
    // status. That flow ends as well, because the server closes after its reply.
    const Case cases[] = {
        {"code 100", "HTTP/1.1 200 OK\r\nDLERRORCODE: 100\r\nHandler: 3\r\n", ended, DATALINK_REFUSAL_CODE_100},
        {"code 200", "HTTP/1.1 200 OK\r\nDLERRORCODE: 200\r\n", ended, DATALINK_REFUSAL_CODE_200},
        {"code 1007", "HTTP/1.1 200 OK\r\nDLERRORCODE: 1007\r\n", ended, DATALINK_REFUSAL_CODE_1007},
        {"another code", "HTTP/1.1 200 OK\r\nDLERRORCODE: 5\r\n", ended, DATALINK_REFUSAL_NO_HANDLER},
        {"no code and no handler", "HTTP/1.1 200 OK\r\n", ended, DATALINK_REFUSAL_NO_HANDLER},
        {"a code counts only in a 200 reply", "HTTP/1.1 503 Busy\r\nDLERRORCODE: 100\r\n", ended,
         DATALINK_REFUSAL_NO_HANDLER},
        {"any reply with a handler is a flow", "HTTP/1.1 500 Oops\r\nHandler: 4\r\n", readyThenEnded, DATALINK_REFUSAL_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table's replies stop after their last header, so the blank line that ends the header
        // block is added here.
        RawReplyServer server(c.reply + "Connection: close\r\n\r\n");
        const LinkRun run = RunLink(server.port());
        EXPECT_EQ(run.events, c.events);
        EXPECT_EQ(run.refusal, c.refusal);
    }
}

TEST(DataLink, ReportsItsEndOnceHoweverOftenItIsClosed) {
    // A link the idle watch closed can be closed again by a stop before its
    // reading's end has reached the session.
    RawReplyServer server("HTTP/1.1 200 OK\r\nHandler: 12\r\nConnection: close\r\n\r\n");
    auto& queue = platform::ThreadMessageQueue::ForCurrentThread();
    CDataLink link([](const uint8_t*, std::size_t) { return true; }, queue.threadId(), tovik::LIVE_SESSION_DATALINK_EVENT,
                   "t", 1, 768000, 10, 0);
    ASSERT_TRUE(link.Open("127.0.0.1:" + std::to_string(server.port()), "admin", "pw"));
    // The first close may come before any reply, the second waits for the reading to finish, and
    // the third meets a link that has already ended.
    link.Close();
    link.CloseAndWait();
    link.Close();

    // Nothing but this thread posts any more, so what is queued is all there is.
    int ended = 0;
    platform::Message msg;
    // Runs until the queue is empty, so messages that a dispatch adds are counted too.
    while (queue.Peek(msg, true)) {
        if (msg.window) {
            platform::ThreadMessageQueue::Dispatch(msg);
        } else if (msg.message == tovik::LIVE_SESSION_DATALINK_EVENT && msg.wParam == tovik::DATALINK_EVENT_ENDED) {
            ++ended;
        }
    }
    EXPECT_EQ(ended, 1);
}

TEST(DataLink, RefusesHostTextsItCannotUseWithoutReportingAnEnd) {
    // In turn: no host, a port above 65535, a port that is no number, a user part and a path.
    for (const char* host : {"", "127.0.0.1:99999", "127.0.0.1:http", "user@127.0.0.1:80", "127.0.0.1/path"}) {
        SCOPED_TRACE(host);
        auto& queue = platform::ThreadMessageQueue::ForCurrentThread();
        CDataLink link([](const uint8_t*, std::size_t) { return true; }, queue.threadId(), tovik::LIVE_SESSION_DATALINK_EVENT,
                       "t", 1, 768000, 10, 0);
        EXPECT_FALSE(link.Open(host, "admin", "pw"));
        platform::Message msg;
        // The false result is the whole report. A caller must not wait for an end event after it,
        // which is why RunLink returns at once.
        EXPECT_FALSE(queue.Peek(msg, true));
    }
}
