/*
 * Runs one blocking HTTP exchange at a time by driving a libcurl multi handle from its own loop.
 * Both Perform overloads end in Run, which makes one Exchange, or two when Basic credentials sent
 * unasked met a challenge for another scheme. Exchange sets the options, then alternates
 * curl_multi_perform with a bounded wait. On the same thread libcurl calls the callbacks, which
 * record headers, body and progress in a Transfer that the loop reads to judge time-outs and
 * stops. Another thread steps in through the atomic abort flag and Wake, while the set of Basic
 * servers is shared under its own mutex.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/http/HttpHeaders.h"

Q_LOGGING_CATEGORY(lcHttp, "velmora.platform.http")

namespace platform {

namespace {

// A reply's header block larger than this is refused: a device has no
// reason to send more, and the block is kept in memory whole.
constexpr std::size_t kMaxHeaderBytes = 64u << 10;

// Longest single wait of the transfer loop; deadlines and aborts usually end
// a wait much earlier.
constexpr std::chrono::milliseconds kMaxWait{1000};

// The clients may be built on several threads at once, and curl_global_init must have finished
// before other libcurl calls; call_once makes late comers wait for the first.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The servers (host:port) that asked for Basic credentials and took them,
// for every client of the process: the links open a client per request, and
// each would otherwise wait for the challenge again, so a DVR polled once a
// second would see every request twice. No other server ever gets
// credentials unasked; a refusal forgets the server.
class BasicServers {
public:
    bool Knows(const std::string& server) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return servers_.count(server) != 0;
    }
    void Remember(const std::string& server) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Bounded: forgetting costs one challenge per server, never a login.
        if (servers_.size() >= kMaxServers) servers_.clear();
        // The size test above runs before the insert, so the set holds at most kMaxServers
        // entries; inserting a server that is already there changes nothing.
        servers_.insert(server);
    }
    void Forget(const std::string& server) {
        std::lock_guard<std::mutex> lock(mutex_);
        servers_.erase(server);
    }

private:
    static constexpr std::size_t kMaxServers = 4096;
    mutable std::mutex mutex_;
    std::unordered_set<std::string> servers_;
};

// A function-local static is built on first use, and the language makes that safe when several
// clients ask at the same moment.
BasicServers& KnownBasicServers() {
    static BasicServers servers;
    return servers;
}

// Space counts as well, since a space or line break inside a host, path or verb would split the
// request line. The cast matters where char is signed: the byte 0xC3 would be negative there and
// pass for a control character, while as 195 it is accepted. Empty text yields false, so callers
// test for emptiness themselves.
bool HasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

// State of one exchange, shared with libcurl's callbacks.
struct Transfer {
    const HttpRequest& request;
    const HttpHandlers* handlers = nullptr;  // null: collect the body
    std::atomic<bool>& abortFlag;
    Clock& clock;
    HttpResponse response;

    // Taken by Run before the first try and handed to both, so request.deadline spans the whole of
    // a repeated exchange.
    Clock::TimePoint started;
    // Moved by a ready connection, upload progress, header lines and body bytes; the send and
    // receive time-outs count from here.
    Clock::TimePoint lastActivity;
    // The watchdog counts from the start of the first try, then from the moment the headers became
    // final, and with watchdogPerChunk from the latest body data.
    Clock::TimePoint watchdogBase;
    // Until OnConnected sets this, the loop leaves the send and receive time-outs out and
    // libcurl's connect time-out governs.
    bool connected = false;
    bool finalHeaders = false;
    curl_off_t uploaded = 0;
    // Set by a callback before it makes libcurl give up. Exchange prefers it to libcurl's result,
    // which would tell no more than that a callback refused.
    HttpError stopReason = HttpError::None;

    // The header block being received; an interim reply (1xx, or a 401 that
    // libcurl may answer with credentials) is replaced by the next one.
    std::string block;
    int blockStatus = 0;
    bool blockComplete = false;

    // Credentials went with the first try as Basic: a refusal whose
    // challenge no longer offers Basic is not the reply (the exchange goes
    // again with the challenge), so its body reaches no handler.
    CURL* easy = nullptr;
    bool sentBasic = false;

    Transfer(const HttpRequest& r, const HttpHandlers* h, std::atomic<bool>& abort, Clock& c)
        : request(r), handlers(h), abortFlag(abort), clock(c) {}

    // True for a 401 to unasked Basic credentials whose challenge lacks Basic: with Digest alone
    // offered, the Basic bit is clear and the result is true. With Basic still offered the login
    // itself was refused, and the 401 stands as the reply. The second try runs with sentBasic
    // false, so this cannot ask for a third.
    bool SchemeChanged() const {
        if (!sentBasic || blockStatus != 401) return false;
        long offered = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTPAUTH_AVAIL, &offered);
        return (offered & CURLAUTH_BASIC) == 0;
    }

    // Chooses between the send and the receive time-out in the loop; a request without a body
    // counts as uploaded from the start.
    bool UploadDone() const {
        return request.body == nullptr || uploaded >= static_cast<curl_off_t>(request.bodyLength);
    }

    // The headers of the reply that carries the body are known: the first
    // body byte arrived, the transfer ended, or a block ended whose status
    // cannot be followed by another reply.
    bool FinalizeHeaders(Clock::TimePoint now) {
        // OnBody calls this for every block of data, so the work below must happen once; later
        // calls just report whether the exchange may go on.
        if (finalHeaders) return stopReason == HttpError::None;
        finalHeaders = true;
        response.headersReceived = true;
        response.status = blockStatus;
        response.rawHeaders = block;
        watchdogBase = now;
        if (handlers && handlers->onHeaders && !handlers->onHeaders(response)) {
            stopReason = HttpError::Stopped;
            return false;
        }
        return true;
    }
};

int ParseStatusLine(std::string_view line) {
    // "HTTP/1.1 200 OK"
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return 0;
    int status = 0;
    int digits = 0;
    for (std::size_t i = space + 1; i < line.size() && digits < 3; ++i, ++digits) {
        char c = line[i];
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return digits == 3 ? status : 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const auto now = t->clock.Now();
    t->lastActivity = now;
    if (t->finalHeaders) return n;  // trailers of a chunked body
    std::string_view line(data, n);
    // A status line opens a new block, so the size limit below applies to one block, not to the
    // sum of an interim reply and the final one.
    if (line.starts_with("HTTP/")) {
        t->block.clear();
        t->blockComplete = false;
        t->blockStatus = ParseStatusLine(line);
    }
    // Tested before the append, so the block never outgrows the limit: exactly 65536 bytes pass,
    // one more ends the transfer. Returning less than n is how a callback tells libcurl to fail.
    if (t->block.size() + n > kMaxHeaderBytes) {
        t->stopReason = HttpError::TooLarge;
        return 0;
    }
    t->block.append(line);
    if (line == "\r\n" || line == "\n") {
        t->blockComplete = true;
        // A 200 or 404 is final as soon as its blank line arrives, so the headers handler runs
        // before any body. A 100 will be followed by another block, and a 401 may be, so those
        // wait for body data or the end of the transfer.
        if (t->blockStatus >= 200 && t->blockStatus != 401) {
            if (!t->FinalizeHeaders(now)) return 0;
        }
    }
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const auto now = t->clock.Now();
    t->lastActivity = now;
    if (t->abortFlag.load()) {
        t->stopReason = HttpError::Aborted;
        return 0;
    }
    // Must come before FinalizeHeaders, or the handlers would see the 401 that the second try
    // replaces. Returning n discards the data yet lets the transfer end normally, which Exchange
    // needs in order to ask for that try.
    if (!t->finalHeaders && t->SchemeChanged()) return n;
    if (!t->FinalizeHeaders(now)) return 0;
    if (t->request.watchdogPerChunk) t->watchdogBase = now;
    t->response.bodyBytes += n;
    if (!t->handlers) {
        // A body of exactly maxBodyBytes is kept. With a maximum of 100 and 90 held, 20 more make
        // 110 and are refused: the body stays at 90 bytes, though bodyBytes already counts 110.
        if (t->response.body.size() + n > t->request.maxBodyBytes) {
            t->stopReason = HttpError::TooLarge;
            return 0;
        }
        t->response.body.append(data, n);
        return n;
    }
    if (!t->handlers->onChunk) return n;
    // Pieces are cut within one callback's data and not joined across calls: with chunkSize 1023,
    // a write of 1024 bytes reaches the handler as 1023 and 1. The floor of 1 keeps the loop
    // advancing when chunkSize is 0.
    const size_t piece = std::max<size_t>(1, t->request.chunkSize);
    for (size_t off = 0; off < n; off += piece) {
        if (!t->handlers->onChunk(data + off, std::min(piece, n - off))) {
            t->stopReason = HttpError::Stopped;
            return 0;
        }
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    // libcurl also calls this while nothing moves, so just a changed upload count is activity;
    // otherwise a stalled send would never time out.
    if (ulnow != t->uploaded) {
        t->uploaded = ulnow;
        t->lastActivity = t->clock.Now();
    }
    if (t->abortFlag.load()) {
        t->stopReason = HttpError::Aborted;
        return 1;
    }
    return 0;
}

// Called when the connection is ready and before the request goes out, on a reused connection too.
// A repeat of the request after a challenge comes through here again, so the upload count starts
// over.
int OnConnected(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    t->connected = true;
    t->uploaded = 0;
    t->lastActivity = t->clock.Now();
    return CURL_PREREQFUNC_OK;
}

// Consulted after stopReason and the loop's own reasons, so it covers failures libcurl found
// itself. The stage reached decides the unclear ones: a broken connection is Send before the final
// headers and Body after them.
HttpError ErrorFromCurl(CURLcode code, const Transfer& t) {
    switch (code) {
    case CURLE_OK:
        return HttpError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return HttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return t.connected ? (t.finalHeaders ? HttpError::Body : HttpError::Send) : HttpError::Connect;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_FAILED_INIT:
        return HttpError::Setup;
    case CURLE_PARTIAL_FILE:
        return HttpError::Body;
    default:
        return t.finalHeaders ? HttpError::Body : HttpError::Send;
    }
}

std::string BuildUrl(const HttpRequest& r) {
    std::string host = r.host;
    if (host.find(':') != std::string::npos && !host.starts_with('[')) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(r.port) + r.path;
}

}  // namespace

struct HttpClient::Impl {
    Connection mode;
    Clock& clock;
    // A manual clock wakes the transfer's wait whenever it moves.
    std::uint64_t listener = 0;
    // Guards `multi` against Abort and the clock's listener during
    // CloseConnections and destruction.
    std::mutex mutex;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::atomic<bool> abort{false};

    Impl(Connection m, Clock& c) : mode(m), clock(c) {
        GlobalInit();
        multi = curl_multi_init();
        easy = curl_easy_init();
        // For a clock that is not manual, listener stays 0, which the destructor reads as nothing
        // to remove.
        if (clock.IsManual()) listener = clock.AddListener([this] { Wake(); });
    }
    ~Impl() {
        // First, and outside `mutex`: the clock holds its own lock while it
        // calls the listener, which takes `mutex`.
        if (listener) clock.RemoveListener(listener);
        std::lock_guard<std::mutex> lock(mutex);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
    }

    // Ends the current wait of the transfer loop, or the next one.
    void Wake() {
        std::lock_guard<std::mutex> lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }

    HttpResponse Run(const HttpRequest& request, const HttpHandlers* handlers);
    // One try of the exchange. `sendBasic`: credentials go at once as Basic.
    // `again` is set when the server refused them with a challenge of
    // another scheme, so the exchange must go again with the challenge.
    HttpResponse Exchange(const HttpRequest& request, const HttpHandlers* handlers, bool sendBasic,
                          Clock::TimePoint started, bool& again);
};

HttpClient::HttpClient(Connection mode, Clock& clock) : impl_(std::make_unique<Impl>(mode, clock)) {}

HttpClient::~HttpClient() = default;

bool HttpClient::IsValid() const { return impl_->multi && impl_->easy; }

HttpResponse HttpClient::Perform(const HttpRequest& request) { return impl_->Run(request, nullptr); }

HttpResponse HttpClient::Perform(const HttpRequest& request, const HttpHandlers& handlers) {
    return impl_->Run(request, &handlers);
}

void HttpClient::Abort() {
    // The flag is stored before the wake, so the loop finds it set when its wait ends.
    impl_->abort.store(true);
    impl_->Wake();
}

void HttpClient::ClearAbort() { impl_->abort.store(false); }

bool HttpClient::IsAborted() const { return impl_->abort.load(); }

// The kept connections belong to the multi handle, so replacing it closes them. The easy handle is
// attached to it just during an Exchange, and the mutex keeps Wake off the handle while it is
// swapped. If the new one cannot be made, IsValid turns false and Exchange fails with Setup.
void HttpClient::CloseConnections() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    impl_->multi = curl_multi_init();
}

HttpResponse HttpClient::Impl::Run(const HttpRequest& request, const HttpHandlers* handlers) {
    // The key uses the host as the request spells it, so two spellings of one server are learned
    // separately.
    const std::string server = request.host + ":" + std::to_string(request.port);
    const bool credentials = !request.user.empty() || !request.password.empty();
    const bool sendBasic = credentials && KnownBasicServers().Knows(server);
    const Clock::TimePoint started = clock.Now();
    bool again = false;
    HttpResponse response = Exchange(request, handlers, sendBasic, started, again);
    // The deadline still counts from the first try.
    if (again) response = Exchange(request, handlers, false, started, again);
    return response;
}

HttpResponse HttpClient::Impl::Exchange(const HttpRequest& request, const HttpHandlers* handlers, bool sendBasic,
                                        Clock::TimePoint started, bool& again) {
    again = false;
    Transfer t(request, handlers, abort, clock);
    t.easy = easy;
    t.sentBasic = sendBasic;
    // Returns a copy of what has been gathered so far, so a failed exchange may still carry a
    // status, headers and part of the body.
    auto fail = [&](HttpError error, std::string text) {
        t.response.error = error;
        t.response.errorText = std::move(text);
        qCDebug(lcHttp) << request.verb.c_str() << request.host.c_str() << request.port << request.path.c_str()
                        << "failed:" << HttpErrorName(error) << t.response.errorText.c_str();
        return t.response;
    };

    if (!multi || !easy) return fail(HttpError::Setup, "no libcurl handles");
    if (abort.load()) return fail(HttpError::Aborted, "aborted before start");
    if (request.host.empty()) return fail(HttpError::Connect, "no host");
    if (HasControlCharacters(request.host) || HasControlCharacters(request.path) || !request.path.starts_with('/'))
        return fail(HttpError::Setup, "host or path not usable in a request line");

    std::string headerError;
    auto lines = ParseHeaderLines(request.extraHeaders, &headerError);
    if (!lines) return fail(HttpError::Headers, headerError);

    curl_slist* headerList = nullptr;
    auto add = [&](const std::string& line) {
        if (curl_slist* next = curl_slist_append(headerList, line.c_str())) headerList = next;
    };
    auto given = [&](std::string_view name) {
        return std::any_of(lines->begin(), lines->end(), [&](const HeaderLine& l) { return HeaderNameEquals(l.name, name); });
    };
    if (!given("Accept")) add("Accept: */*");
    if (!given("Pragma")) add("Pragma: no-cache");
    // A name without a value removes the header libcurl would add itself: "Expect: 100-continue"
    // would hold back a larger body until the server answers or a pause runs out.
    add("Expect:");
    for (const HeaderLine& l : *lines) {
        // libcurl writes the length from the body size given below; a second one from the caller
        // could contradict it.
        if (HeaderNameEquals(l.name, "Content-Length")) continue;
        bool emptyValue = l.value.find_first_not_of(" \t") == std::string::npos;
        // libcurl reads "Name:" as "remove this header" and "Name;" as "send it empty".
        add(emptyValue ? l.name + ";" : l.name + ":" + l.value);
    }

    const std::string url = BuildUrl(request);
    // The handle is used again for each exchange; without the reset, credentials, verb or body
    // settings of the previous request would leak into this one. Connections kept for reuse
    // survive it.
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, mode == Connection::Keep ? 0L : 1L);
    // Zero would select libcurl's own long default instead of no waiting, hence the floor of 1 ms.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(1, request.timeouts.connect.count())));
    if (request.tcpKeepAlive.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, static_cast<long>(request.tcpKeepAlive.count()));
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, static_cast<long>(request.tcpKeepAlive.count()));
    }
    if (!request.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    const std::string server = request.host + ":" + std::to_string(request.port);
    const bool credentials = !request.user.empty() || !request.password.empty();
    if (credentials) {
        // With a single scheme libcurl sends the credentials at once. With two it first asks
        // without them, then picks from what the 401 offers.
        const long schemes = sendBasic ? CURLAUTH_BASIC : (CURLAUTH_BASIC | CURLAUTH_DIGEST);
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, schemes);
        curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (request.verb == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.verb == "POST") {
        static const char kEmpty[] = "";
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the data, so the body must stay valid until
        // the transfer ends. A null pointer would make it fetch the body through its read
        // callback, hence the empty string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body ? request.body : kEmpty);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body ? request.bodyLength : 0));
    } else if (request.verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (HasControlCharacters(request.verb) || request.verb.empty()) {
            curl_slist_free_all(headerList);
            return fail(HttpError::Setup, "verb not usable in a request line");
        }
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
    }
    const long bufferSize = static_cast<long>(std::clamp<std::size_t>(request.chunkSize, 1024, CURL_MAX_READ_SIZE));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, bufferSize);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this line OnProgress would not run, and neither
    // upload activity nor its abort check would be seen.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);

    // The lock covers just the reading of the pointer. Held through the transfer, it would block
    // Wake, and so Abort, until the end.
    CURLM* m = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        m = multi;
    }
    if (curl_multi_add_handle(m, easy) != CURLM_OK) {
        curl_slist_free_all(headerList);
        return fail(HttpError::Setup, "cannot start the transfer");
    }

    t.started = t.watchdogBase = started;
    t.lastActivity = clock.Now();
    bool done = false;
    CURLcode result = CURLE_OK;
    HttpError own = HttpError::None;  // an end decided by this loop
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            own = HttpError::Setup;
            break;
        }
        int queued = 0;
        // The result is copied out here because the message is no longer valid once the easy
        // handle is removed.
        while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                done = true;
            }
        }
        // Checked before the abort flag and the clocks, so a reply that is already complete is not
        // turned into a time-out.
        if (done || t.stopReason != HttpError::None) break;
        if (abort.load()) {
            own = HttpError::Aborted;
            break;
        }

        const auto now = clock.Now();
        Clock::TimePoint deadline = now + kMaxWait;
        // Without watchdogPerChunk the watchdog guards the time up to the final headers, and the
        // body is left to the receive time-out and the deadline.
        const bool watchdogRuns = request.watchdog.count() > 0 && (!t.finalHeaders || request.watchdogPerChunk);
        if (watchdogRuns) {
            const auto expiry = t.watchdogBase + request.watchdog;
            if (now >= expiry) {
                own = HttpError::Watchdog;
                break;
            }
            deadline = std::min(deadline, expiry);
        }
        if (request.deadline.count() > 0) {
            const auto expiry = t.started + request.deadline;
            if (now >= expiry) {
                own = HttpError::Watchdog;
                break;
            }
            deadline = std::min(deadline, expiry);
        }
        if (t.connected) {
            const auto limit = t.UploadDone() ? request.timeouts.receive : request.timeouts.send;
            const auto expiry = t.lastActivity + limit;
            if (now >= expiry) {
                own = HttpError::Timeout;
                break;
            }
            deadline = std::min(deadline, expiry);
        }
        // The cast drops fractions, and the extra millisecond keeps the wait from ending just
        // short of the expiry and spinning. With a watchdog of 5000 ms and 4200 gone, 800 remain,
        // less than kMaxWait, so the poll gets 801 unless another limit is nearer.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        curl_multi_poll(m, nullptr, 0, static_cast<int>(std::max<long long>(1, wait)), nullptr);
    }
    // The handle must leave the multi handle before the header list is freed and before t goes out
    // of scope, since libcurl holds pointers to both.
    curl_multi_remove_handle(m, easy);
    curl_slist_free_all(headerList);

    if (done && result == CURLE_OK && t.stopReason == HttpError::None && own == HttpError::None) {
        if (!t.finalHeaders && t.SchemeChanged()) {
            // Forgetting comes first so that later requests wait for the challenge again. Run
            // discards the response returned here.
            KnownBasicServers().Forget(server);
            again = true;
            return t.response;
        }
        // An empty body after an interim-looking block: that block was final.
        if (!t.finalHeaders && t.blockComplete) t.FinalizeHeaders(clock.Now());
        if (!t.finalHeaders) return fail(HttpError::Send, "no reply headers");
        if (t.stopReason != HttpError::None) return fail(t.stopReason, "stopped by the headers handler");
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        if (code > 0) t.response.status = static_cast<int>(code);
        long offered = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTPAUTH_AVAIL, &offered);
        if (t.response.status == 401) {
            KnownBasicServers().Forget(server);
        } else if (credentials && offered == CURLAUTH_BASIC) {
            KnownBasicServers().Remember(server);
        }
        qCDebug(lcHttp) << request.verb.c_str() << request.host.c_str() << request.port << request.path.c_str() << "->"
                        << t.response.status << t.response.bodyBytes << "bytes";
        return t.response;
    }
    // Stays 0 when the loop itself ended the exchange, as libcurl had not reported a result by
    // then.
    t.response.transportCode = static_cast<int>(result);
    if (t.stopReason != HttpError::None) return fail(t.stopReason, "stopped");
    if (own != HttpError::None) return fail(own, "ended by the client");
    return fail(ErrorFromCurl(result, t), curl_easy_strerror(result));
}

}  // namespace platform
