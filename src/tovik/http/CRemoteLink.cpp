/*
 * Performs one HTTP exchange per call and reduces its outcome to a link status. Get and Post store
 * the target, headers and body, then SendRequest resolves the host, runs the request and lets the
 * reply callback judge the answer. Every exit of SendRequest goes through its finish lambda, which
 * stores the status and closes the reply. The reply headers are therefore readable only while the
 * callback runs and during the result check right after it.
 */
#include "tovik/http/CRemoteLink.h"

#include <algorithm>

#include "platform/http/HttpHeaders.h"
#include "tovik/http/HttpLog.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/HostName.h"

namespace {

// The reply header is read into a buffer of this size, terminator included.
constexpr std::size_t kResultBuffer = 64;

}  // namespace

CRemoteLink::CRemoteLink() : client_(platform::HttpClient::Connection::CloseAfterEach) {}

CRemoteLink::~CRemoteLink() { Close(); }

void CRemoteLink::SetTarget(const std::string& host, int port, const std::string& path, const std::string& user,
                            const std::string& password) {
    host_ = host;
    port_ = port;
    path_ = path;
    user_ = user;
    password_ = password;
}

void CRemoteLink::SetReplyCallback(ReplyCallback callback, void* userData) {
    callback_ = std::move(callback);
    userData_ = userData;
}

// Fractions are cut off: 1500 ms reads as 1, and 500 ms reads as 0 although that watchdog still
// runs.
int CRemoteLink::WatchdogSeconds() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(watchdog_).count());
}

void CRemoteLink::SetWatchdogSeconds(int seconds) { watchdog_ = std::chrono::seconds(std::max(0, seconds)); }

bool CRemoteLink::Get(const std::string& host, int port, const std::string& path, const std::string& user,
                      const std::string& password, const std::string& extraHeaders) {
    SetTarget(host, port, path, user, password);
    extraHeaders_ = extraHeaders;
    body_.clear();
    return SendRequest("GET", false);
}

bool CRemoteLink::Post(const std::string& host, int port, const std::string& path, const std::string& user,
                       const std::string& password, const std::string& extraHeaders, const std::string& body) {
    SetTarget(host, port, path, user, password);
    extraHeaders_ = extraHeaders;
    body_ = body;
    return SendRequest("POST", false);
}

bool CRemoteLink::QueryResultCode(int* code) const {
    if (!replyOpen_ || !code) return false;
    // At most 63 characters of the value are parsed, 64 less the terminator; a longer value is
    // cut, not refused. When false is returned, *code is left unchanged.
    auto value = platform::FindHeaderValue(replyHeaders_, kResultHeader);
    if (!value) return false;
    *code = ReadDecimal(std::string_view(*value).substr(0, kResultBuffer - 1));
    return true;
}

void CRemoteLink::Close() {
    replyOpen_ = false;
    replyHeaders_.clear();
}

bool CRemoteLink::SendRequest(const char* verb, bool useFixedBody) {
    Close();
    // Close wipes the reply headers, so anything that needs them must happen before finish is
    // called.
    auto finish = [&](int status) {
        linkStatus_ = status;
        qCDebug(lcTovikHttp) << verb << host_.c_str() << port_ << path_.c_str() << "link status" << status;
        Close();
        return status == LINK_SUCCESS;
    };

    if (!client_.IsValid()) return finish(LINK_E_SESSION);

    // The address the host resolves to; the host text as given when the
    // lookup fails. The lookup is part of connecting and of the wait for the
    // headers: a resolver that does not answer is given up as a silent host
    // would be.
    char address[255] = {};
    std::string connectTo;
    std::chrono::milliseconds lookupLimit = timeouts_.connect;
    // The shorter limit wins: a connect limit of 30000 ms with a watchdog of 5000 ms gives the
    // lookup 5000 ms. A connect limit of 0 or less gives way to the watchdog, and a watchdog of 0
    // leaves the connect limit alone.
    if (watchdog_.count() > 0 && (lookupLimit.count() <= 0 || watchdog_ < lookupLimit)) lookupLimit = watchdog_;
    switch (ConvertHostName(host_.c_str(), address, sizeof address, [this] { return client_.IsAborted(); },
                            lookupLimit)) {
    case CONVERT_HOSTNAME_RESOLVED: connectTo = address; break;
    case CONVERT_HOSTNAME_FAILED: connectTo = host_; break;
    // A lookup that neither resolved nor failed ends the exchange here instead of going on with
    // the host text.
    default: return finish(LINK_E_CONNECT);
    }
    // Tested before the cast to 16 bits, which would turn 65537 into port 1.
    if (port_ <= 0 || port_ > 65535) return finish(LINK_E_CONNECT);
    if (useFixedBody && !fixedBody_) return finish(LINK_E_SEND);

    platform::HttpRequest request;
    request.verb = verb ? verb : "GET";
    request.host = connectTo;
    request.port = static_cast<std::uint16_t>(port_);
    request.path = path_;
    request.userAgent = kUserAgent;
    request.extraHeaders = extraHeaders_;
    request.user = user_;
    request.password = password_;
    // A GET without the fixed body sends none, even if body_ still holds text from an earlier
    // Post. The request points at the stored bytes, so they must stay unchanged until the exchange
    // ends.
    if (useFixedBody) {
        request.body = fixedBody_;
        request.bodyLength = kFixedBodySize;
    } else if (request.verb != "GET") {
        request.body = body_.data();
        request.bodyLength = body_.size();
    }
    request.timeouts = timeouts_;
    // The watchdog can also raise the deadline below: 180000 ms against a deadline of 120000 ms
    // makes both 180000, while a deadline of 0 stays 0.
    request.watchdog = watchdog_;
    // The deadline never cuts short a wait for the headers that the
    // watchdog allows.
    request.deadline = deadline_.count() > 0 ? std::max(deadline_, watchdog_) : deadline_;

    ReplyBuffer buffer(kReplyStep, maxReplyBytes_);
    // Started before the request runs, so a failure here means nothing was sent.
    if (!buffer.Start()) return finish(LINK_E_READ_BODY);
    platform::HttpResponse response;
    int status = RunLinkRequest(client_, request, buffer, response);
    if (!response.headersReceived) return finish(status);

    replyOpen_ = true;
    replyHeaders_ = response.rawHeaders;
    // Only a complete reply reaches the callback, whatever its HTTP status. A callback that leaves
    // accept alone refuses the reply; with no callback set the exchange counts as a success.
    if (status == LINK_SUCCESS) {
        buffer.Terminate();
        bool accept = false;
        if (callback_) {
            callback_(this, userData_, response.status, buffer.data(), buffer.size() + 1, &accept);
            if (!accept) status = LINK_E_REFUSED;
        }
    }
    if (status != LINK_SUCCESS) {
        // A result of 309 replaces whichever failure was found, be it a refusal or a broken body;
        // with 308 the earlier status stays. An accepted reply is not examined.
        int result = 0;
        if (QueryResultCode(&result) && result == 309) status = LINK_E_RESULT_309;
    }
    return finish(status);
}
