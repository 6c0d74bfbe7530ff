// The simulator refuses what a device's HTTP server refuses, each request
// sent as raw bytes on loopback: the answer's status, the connection closed
// after a refused head, and the journal keeping the request as it was sent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DvrServer.h"

namespace {

// "admin:admin".
constexpr const char* kLogin = "Authorization: Basic YWRtaW46YWRtaW4=\r\n";

// A status of 0 means that no connection was made or that nothing like an HTTP/1.x status line
// came back.
struct Answer {
    int status = 0;
    std::string head;
    bool closed = false;  // the server ended the connection after answering
};

// Sends `bytes` on a new connection and reads the answer until the server
// closes or a second passes.
Answer Exchange(int port, const std::string& bytes) {
    Answer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return answer;
    }
    // One send may take only part of the bytes. If the server has already closed, MSG_NOSIGNAL
    // turns the signal that would end the test program into an error, and the loop goes on to read
    // whatever answer is there.
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        // Polling in slices of 50 ms brings the loop back to its deadline, so a silent server that
        // keeps the connection open costs one second and not a hang.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // the server ending the connection.
        if (n <= 0) {
            answer.closed = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Without a blank line find gives npos, and the head is then all that was received.
    answer.head = received.substr(0, received.find("\r\n\r\n"));
    // "HTTP/1.1 " is nine characters long, so the code starts at index 9: from "HTTP/1.1 501 ..."
    // atoi reads 501 and stops at the space.
    if (received.compare(0, 7, "HTTP/1.") == 0 && received.size() > 9) answer.status = std::atoi(received.c_str() + 9);
    return answer;
}

// The server needs its state when it is constructed, so a lambda called on the spot fills one in.
// SetUp then only has to start it, before any test asks for the port.
class StrictHttp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dvr.Start()); }
    dvrsim::DvrServer dvr{[] {
        dvrsim::DeviceState s;
        s.channels = 4;
        return s;
    }()};
};

// Each request departs from a well-formed one in the point its case names, so the status can be
// laid to that point. To add a case, start from a good request and change one thing.
TEST_F(StrictHttp, RefusedRequestsGetTheStatusADeviceAnswersAndTheirConnectionEnds) {
    const std::string host = "Host: 127.0.0.1\r\n";
    const std::string info = "/qaxil/info/productinfo.php";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // Some values are chosen with care. info.substr(6) cuts off "/qaxil", so the dot-dot path
    // would still resolve to the real page. "\x01" stands apart from "cache" because a hex escape
    // would swallow the letters c, a and c as digits. 17000 bytes of padding pass 16 KiB, which is
    // 16384. 16777217 is 16 MiB plus one, and no body follows it, so the answer has to come from
    // the declared length alone. A boundary of 71 characters is one more than multipart allows.
    const Case cases[] = {
        // The request line.
        {"a method spelled otherwise", "Get " + info + " HTTP/1.1\r\n" + host + kLogin + "\r\n", 501},
        {"a method in lower case", "get " + info + " HTTP/1.1\r\n" + host + kLogin + "\r\n", 501},
        {"a method the device does not serve", "PUT " + info + " HTTP/1.1\r\n" + host + kLogin + "Content-Length: 0\r\n\r\n", 501},
        {"HEAD", "HEAD " + info + " HTTP/1.1\r\n" + host + kLogin + "\r\n", 501},
        {"two spaces in the line", "GET  " + info + " HTTP/1.1\r\n" + host + kLogin + "\r\n", 400},
        {"a fourth word", "GET " + info + " HTTP/1.1 x\r\n" + host + kLogin + "\r\n", 400},
        {"no version", "GET " + info + "\r\n" + host + kLogin + "\r\n", 400},
        {"a version in lower case", "GET " + info + " http/1.1\r\n" + host + kLogin + "\r\n", 400},
        {"HTTP/2.0", "GET " + info + " HTTP/2.0\r\n" + host + kLogin + "\r\n", 505},
        {"an absolute URL", "GET http://127.0.0.1" + info + " HTTP/1.1\r\n" + host + kLogin + "\r\n", 400},
        {"a dot-dot segment", "GET /qaxil/x/.." + info.substr(6) + " HTTP/1.1\r\n" + host + kLogin + "\r\n", 400},
        {"a broken escape", "GET " + info + "?a=%zz HTTP/1.1\r\n" + host + kLogin + "\r\n", 400},
        {"a raw byte above 127", "GET " + info + "?a=\xC3\xA4 HTTP/1.1\r\n" + host + kLogin + "\r\n", 400},
        // Header fields.
        {"lines ending in LF alone", "GET " + info + " HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
        {"a line without a colon", "GET " + info + " HTTP/1.1\r\n" + host + kLogin + "Pragma no-cache\r\n\r\n", 400},
        {"a blank before the colon", "GET " + info + " HTTP/1.1\r\nHost : 127.0.0.1\r\n" + kLogin + "\r\n", 400},
        {"a folded line", "GET " + info + " HTTP/1.1\r\n" + host + kLogin + "Pragma: no\r\n -cache\r\n\r\n", 400},
        {"a control character", "GET " + info + " HTTP/1.1\r\n" + host + kLogin + "Pragma: no\x01" "cache\r\n\r\n", 400},
        {"no Host", "GET " + info + " HTTP/1.1\r\n" + kLogin + "\r\n", 400},
        {"two Hosts", "GET " + info + " HTTP/1.1\r\n" + host + host + kLogin + "\r\n", 400},
        {"a head longer than 16 KiB", "GET " + info + " HTTP/1.1\r\n" + host + "X-Pad: " + std::string(17000, 'x') + "\r\n\r\n", 431},
        {"an expectation", "GET " + info + " HTTP/1.1\r\n" + host + kLogin + "Expect: 200-ok\r\n\r\n", 417},
        // Bodies.
        {"a POST without a length", "POST /qaxil/crm/dataflow/open HTTP/1.1\r\n" + host + kLogin + "\r\n", 411},
        {"a length that is no number", "POST /qaxil/crm/dataflow/open HTTP/1.1\r\n" + host + kLogin + "Content-Length: 1x\r\n\r\nx", 400},
        {"two lengths", "POST /qaxil/crm/dataflow/open HTTP/1.1\r\n" + host + kLogin + "Content-Length: 1\r\nContent-Length: 1\r\n\r\nx", 400},
        {"a length and a coding", "POST /qaxil/crm/dataflow/open HTTP/1.1\r\n" + host + kLogin +
                                      "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", 400},
        {"an unknown coding", "POST /qaxil/crm/dataflow/open HTTP/1.1\r\n" + host + kLogin + "Transfer-Encoding: gzip\r\n\r\n", 501},
        {"a body over 16 MiB", "POST /qaxil/crm/dataflow/open HTTP/1.1\r\n" + host + kLogin + "Content-Length: 16777217\r\n\r\n", 413},
        {"a GET with a body", "GET " + info + " HTTP/1.1\r\n" + host + kLogin + "Content-Length: 2\r\n\r\nxx", 400},
        {"multipart without a boundary", "POST /qaxil/device/storage?type=log&control=message-query&language=eng HTTP/1.1\r\n" +
                                             host + kLogin + "Content-Type: multipart/form-data\r\nContent-Length: 1\r\n\r\nx", 400},
        {"a boundary of 71 characters", "POST /qaxil/device/storage?type=log&control=message-query&language=eng HTTP/1.1\r\n" +
                                            host + kLogin + "Content-Type: multipart/form-data; boundary=" + std::string(71, 'b') +
                                            "\r\nContent-Length: 1\r\n\r\nx", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Exchange(dvr.Port(), c.request);
        EXPECT_EQ(a.status, c.status) << a.head;
        // The requests do not ask for a close, and HTTP/1.1 keeps a connection open by default, so
        // a close seen here is the server's own decision.
        EXPECT_TRUE(a.closed) << "a refused head ends its connection";
    }
    // Each is journaled as sent, with its status.
    const auto journal = dvr.Requests();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().method, "Get");
    EXPECT_EQ(journal.front().path, info);
    EXPECT_EQ(journal.front().status, 501);
}

// These heads are well formed, so the status comes from what the request asks for: 404 for a page
// or camera that is not there, 405 with an Allow line for the wrong method, and 400 for a query
// the page cannot take.
TEST_F(StrictHttp, RequestsThatParseAreRoutedAndRefusedByPathMethodAndQuery) {
    // Everything from the space after the target to the login. A case adds its own fields and then
    // the blank line that ends the head. Connection: close lets Exchange return as soon as the
    // answer is complete and not after its full second.
    const std::string head = " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + std::string(kLogin);
    struct Case {
        const char* what;
        std::string request;
        int status;
        // Left empty where the status alone is checked.
        std::string header;  // a header line the answer must hold
    };
    // In the escape case %70 is the letter p, so the path names the same page as the first case.
    // Day 240230 would be the 30th of February. The two seek forms in one query name the same
    // moment, since 1709942400 is the start of 9 March 2024 in UTC, so they are refused for
    // standing together and not for disagreeing. Camera 009 is written properly but lies beyond
    // the four channels, hence 404 and not 400.
    const Case cases[] = {
        {"a request as it should be", "GET /qaxil/info/productinfo.php" + head + "\r\n", 200, ""},
        {"HTTP/1.0 without Host", "GET /qaxil/version.php?content=qaxil HTTP/1.0\r\n\r\n", 200, ""},
        {"an escape the path resolves", "GET /qaxil/info/%70roductinfo.php" + head + "\r\n", 200, ""},
        {"an unknown path", "GET /qaxil/info/nothing.php" + head + "\r\n", 404, ""},
        // Clients post a bare event record under a multipart type; the
        // device reads the body as it comes.
        {"a bare record under a multipart type",
         "POST /qaxil/device/storage?type=log&control=message-query&language=eng" + head +
             "Content-Type: multipart/form-data; boundary=--------1A2B3C4D5E6F\r\nContent-Length: 128\r\n\r\n" +
             std::string(128, '\0'),
         200, ""},
        {"a POST to a page of GET", "POST /qaxil/info/productinfo.php" + head + "Content-Length: 0\r\n\r\n", 405,
         "Allow: GET"},
        {"a GET of a page of POST", "GET /qaxil/crm/dataflow/open" + head + "\r\n", 405, "Allow: POST"},
        {"an empty query item", "GET /qaxil/device/do?control=trigger&&do=0&duration-sec=1" + head + "\r\n", 400, ""},
        {"a query item without a value", "GET /qaxil/device/do?control=trigger&do&duration-sec=1" + head + "\r\n", 400, ""},
        {"a parameter twice", "GET /qaxil/device/do?control=trigger&do=0&do=1&duration-sec=1" + head + "\r\n", 400, ""},
        {"a first-generation parameter twice",
         "GET /qaxil/crp/seek?dir=NEXT+cam=000+cam=001+ymd=240309+hms=00-00-00+daylight=out" + head + "\r\n", 400, ""},
        // The recording requests' own forms.
        {"a time without its zeros", "GET /qaxil/crp/seek?dir=NEXT+cam=000+ymd=240309+hms=0-0-0+daylight=out" + head + "\r\n",
         400, ""},
        {"a day that is none", "GET /qaxil/crp/seek?dir=NEXT+cam=000+ymd=240230+hms=00-00-00+daylight=out" + head + "\r\n",
         400, ""},
        {"another direction", "GET /qaxil/crp/seek?dir=PREV+cam=000+ymd=240309+hms=00-00-00+daylight=out" + head + "\r\n",
         400, ""},
        {"no daylight word", "GET /qaxil/crp/seek?dir=NEXT+cam=000+ymd=240309+hms=00-00-00+daylight=yes" + head + "\r\n",
         400, ""},
        {"both seek forms", "GET /qaxil/crp/seek?dir=NEXT+cam=000+sec=1709942400+ymd=240309" + head + "\r\n", 400, ""},
        {"ampersands where pluses go", "GET /qaxil/crp/seek?dir=NEXT&cam=000&sec=1709942400" + head + "\r\n", 400, ""},
        {"an empty index", "GET /qaxil/crp/read?idx=+frame=1" + head + "\r\n", 400, ""},
        {"a second-generation seek without cap",
         "GET /qaxil/crp2?control=seek&dir=NEXT&cam=000&ymd=240309&hms=00-00-00&daylight=out" + head + "\r\n", 400, ""},
        {"a camera the device lacks", "GET /qaxil/crp2?control=seek&dir=NEXT&cam=009&ymd=240309&hms=00-00-00&daylight=out&cap=3" +
                                          head + "\r\n",
         404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = Exchange(dvr.Port(), c.request);
        EXPECT_EQ(a.status, c.status) << a.head;
        if (!c.header.empty()) {
            // The line ends on both sides make this a match of a whole line, so "Allow: GET, POST"
            // would not pass for "Allow: GET".
            EXPECT_NE(a.head.find("\r\n" + c.header + "\r\n"), std::string::npos) << a.head;
        }
    }
}

// Gives 32 digits for the 16 bytes of an MD5, the high half of each byte first, so 0x4F becomes
// "4f". The digits must be lower case, because a digest login hashes this text again and capitals
// would change the result.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

// The value of `name="..."` in a header text.
std::string Quoted(const std::string& text, const std::string& name) {
    // A plain text search in which the first match wins, so a longer name that ends in the wanted
    // one would match too. A name that is absent gives an empty string.
    const std::size_t at = text.find(name + "=\"");
    if (at == std::string::npos) return {};
    // Skips the name, the equals sign and the opening quote: for "nonce" the value starts seven
    // characters after the match.
    const std::size_t start = at + name.size() + 2;
    return text.substr(start, text.find('"', start) - start);
}

TEST_F(StrictHttp, ADigestAnswerIsTakenOnlyInTheFormItsChallengeAsks) {
    // The change has to come before the first request, as that request carries no login and must
    // be met with a digest challenge.
    dvr.Update([](dvrsim::DeviceState& s) { s.auth = "digest"; });
    const std::string path = "/qaxil/info/productinfo.php";
    // Ends after the Connection field without the blank line, so that an Authorization field can
    // still be added.
    const std::string line = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    const Answer challenge = Exchange(dvr.Port(), line + "\r\n");
    ASSERT_EQ(challenge.status, 401);
    const std::string nonce = Quoted(challenge.head, "nonce"), opaque = Quoted(challenge.head, "opaque");
    ASSERT_FALSE(nonce.empty());

    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The answer with its response computed from the fields as changed, so
    // only the change itself can make it wrong.
    auto answer = [&](const std::function<void(Fields&)>& change, const std::string& password = "admin") {
        // What a correct client would send for this challenge, in the order it is written out. The
        // nonce and opaque values are those the server just gave.
        Fields f = {{"username", "admin"}, {"realm", "DVR"},       {"nonce", nonce},          {"uri", path},
                    {"algorithm", "MD5"},  {"qop", "auth"},       {"nc", "00000001"},        {"cnonce", "0a4f113b"},
                    {"opaque", opaque}};
        change(f);
        // The first field of that name counts and a dropped one reads as empty. With the user name
        // given twice, the hash is therefore made from the first.
        auto get = [&](const char* name) {
            for (const auto& [k, v] : f) {
                if (k == name) return v;
            }
            return std::string();
        };
        // The first hash covers user, realm and password, the second the method and target. The
        // response joins them with the nonce and, when qop is present, also with nc, cnonce and
        // qop. A dropped qop selects the older, shorter form.
        const std::string ha1 = Md5Hex(get("username") + ":" + get("realm") + ":" + password);
        const std::string ha2 = Md5Hex("GET:" + get("uri"));
        const std::string qop = get("qop");
        // Added after the change has run, so the response fits the altered fields and a change
        // cannot touch it.
        f.emplace_back("response", qop.empty() ? Md5Hex(ha1 + ":" + get("nonce") + ":" + ha2)
                                               : Md5Hex(ha1 + ":" + get("nonce") + ":" + get("nc") + ":" +
                                                        get("cnonce") + ":" + qop + ":" + ha2));
        std::string header = "Authorization: Digest ";
        for (std::size_t i = 0; i < f.size(); ++i) {
            // These three go without quotes and all others with them, as in nc=00000001,
            // cnonce="0a4f113b".
            const bool bare = f[i].first == "algorithm" || f[i].first == "qop" || f[i].first == "nc";
            header += (i ? ", " : "") + f[i].first + "=" + (bare ? f[i].second : "\"" + f[i].second + "\"");
        }
        return Exchange(dvr.Port(), line + header + "\r\n\r\n").status;
    };
    // The returned function keeps only the pointer to the name, so pass string literals, which
    // outlive it.
    auto drop = [](const char* name) {
        return [name](Fields& f) { std::erase_if(f, [&](const auto& p) { return p.first == name; }); };
    };
    // Alters a field that is present and adds nothing when it is missing.
    auto set = [](const char* name, const char* value) {
        return [name, value](Fields& f) {
            for (auto& [k, v] : f) {
                if (k == name) v = value;
            }
        };
    };
    // The control for the table below: if the unchanged answer were refused, the 401s there would
    // prove nothing. The wrong password alters the first hash alone, while all the visible fields
    // stay correct.
    EXPECT_EQ(answer([](Fields&) {}), 200) << "as the challenge asks";
    EXPECT_EQ(answer([](Fields&) {}, "wrong"), 401);
    struct Case {
        const char* what;
        std::function<void(Fields&)> change;
    };
    // Since the response is computed after the change, a realm of "dvr" arrives with a hash that
    // fits it and must be refused for differing from the challenge. For the other target, the
    // request line still asks for the plain path, so the two disagree. With auth-int and SHA-256
    // only the word changes; the hash is still made with MD5 in the auth form.
    const Case refused[] = {
        {"without qop, as the oldest clients answer", [&](Fields& f) { drop("qop")(f); drop("nc")(f); drop("cnonce")(f); }},
        {"qop auth-int", set("qop", "auth-int")},
        {"without the opaque value", drop("opaque")},
        {"another opaque value", set("opaque", "0000")},
        {"a count of seven digits", set("nc", "0000001")},
        {"without a client nonce", drop("cnonce")},
        {"another algorithm", set("algorithm", "SHA-256")},
        {"the user name in other case", set("username", "Admin")},
        {"another realm", set("realm", "dvr")},
        {"the user name twice", [](Fields& f) { f.emplace_back("username", "admin"); }},
        {"another target", set("uri", "/qaxil/info/productinfo.php?x=1")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answer(c.change), 401);
    }
}

}  // namespace
