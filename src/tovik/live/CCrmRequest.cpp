/*
 * Runs a live session's control requests against a DVR, one GET each. The public calls supply
 * callbacks that build the request headers and judge the reply; Exchange finds the address,
 * performs the request and records a failure or rejection in failed_. Control requests go through
 * client_, which Close aborts for good, and closing requests through closingClient_, so a session
 * can still be taken down after a stop. The tovik helpers split host texts and resolve names for
 * this class and for device queries.
 */
#include "tovik/live/CCrmRequest.h"

#include <QUrl>

#include <algorithm>

#include <pugixml.hpp>

#include "tovik/live/LiveLog.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/HostName.h"
#include "tovik/util/TextConvert.h"
#include "tovik/util/VersionText.h"

namespace tovik {

bool SplitHostPort(const std::string& hostPort, std::string& host, uint16_t& port) {
    const QUrl url(QStringLiteral("http://") + QString::fromStdString(hostPort), QUrl::StrictMode);
    // Only a bare host with an optional port passes: "user@host", "host?x" and even "host/" are
    // refused, the last because its path is "/".
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.path().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return false;
    host = url.host().toStdString();
    port = static_cast<uint16_t>(url.port(80));
    // An explicit port 0 gets through the URL check and is refused here, when host and port have
    // already been written.
    return port != 0;
}

bool ConnectInfoFor(const std::string& hostPort, const std::string& user, const std::string& password,
                    DVR_CONNECT_INFO& info) {
    uint16_t port = 80;
    if (!SplitHostPort(hostPort, info.host, port)) return false;
    info.port = port;
    info.user = user;
    info.password = password;
    return true;
}

bool ResolveDeviceHost(const std::string& host, std::string& address, const std::function<bool()>& giveUp) {
    char resolved[64] = {};
    switch (ConvertHostName(host.c_str(), resolved, sizeof resolved, giveUp)) {
    case CONVERT_HOSTNAME_RESOLVED:
        address = resolved;
        return true;
    case CONVERT_HOSTNAME_FAILED:
        // The name is passed on unresolved and the call still succeeds, so true does not mean that
        // the lookup worked.
        address = host;
        return true;
    case CONVERT_HOSTNAME_NOHOST:
        return false;
    default:
        qCDebug(lcTovikLive) << "The status is CONVERT_HOSTNAME_UNKNOW or undefine.";
        return false;
    }
}

}  // namespace tovik

namespace {

constexpr std::size_t kMaxProduct = 31;
constexpr std::size_t kMaxProductVersion = 15;
constexpr std::size_t kMaxToken = 32;
constexpr std::size_t kMaxCodec = 4;
constexpr int kMaxChannels = 64;

// Only ever clears `present`, never sets it. A caller starts with true, chains several reads and
// finds it still true only if every header was there.
int HeaderNumber(const platform::HttpResponse& reply, const char* name, bool& present) {
    const auto value = reply.Header(name);
    present = present && value.has_value();
    return value ? ReadDecimal(std::string_view(*value)) : 0;
}

std::string HeaderText(const platform::HttpResponse& reply, const char* name, std::size_t limit, bool& present) {
    const auto value = reply.Header(name);
    present = present && value.has_value();
    return value ? CutUtf8Text(*value, limit) : std::string();
}

std::string HandlerHeader(int32_t handler) { return "Handler: " + std::to_string(handler) + "\n"; }

}  // namespace

CCrmRequest::CCrmRequest(const std::string& hostPort, const std::string& user, const std::string& password)
    : user_(user), password_(password) {
    // An unusable host text is only remembered here; each later request then fails in Address
    // before anything is sent.
    hostValid_ = tovik::SplitHostPort(hostPort, host_, port_);
}

bool CCrmRequest::Send(const std::string& path, const BodyCallback& body, const HeaderBuilder& headers,
                       const StatusCallback& status) {
    return Exchange(Kind::Control, path, body, headers, status);
}

bool CCrmRequest::Address(Kind kind, std::string& address) {
    if (!hostValid_) return false;
    // A closing request skips the lookup when an earlier one succeeded, so a slow resolver cannot
    // use up its short time limit.
    if (kind == Kind::Closing && !address_.empty()) {
        address = address_;
        return true;
    }
    // A stop ends a slow lookup along with the request.
    const auto started = std::chrono::steady_clock::now();
    auto giveUp = [&] {
        // A closing lookup goes by the clock alone: after a Close, Closed() stays true and would
        // end it at once.
        return kind == Kind::Control ? Closed() : std::chrono::steady_clock::now() - started >= kClosingRequestLimit;
    };
    // A lookup that was given up can still return true with the bare name, so giveUp is asked
    // again; otherwise that name would be kept in address_ and the request would go on.
    if (!tovik::ResolveDeviceHost(host_, address, giveUp) || giveUp()) return false;
    address_ = address;
    return true;
}

bool CCrmRequest::Exchange(Kind kind, const std::string& path, const BodyCallback& body, const HeaderBuilder& headers,
                           const StatusCallback& status) {
    // Holds the outcome of the latest exchange only, so it must be read before the next one
    // starts.
    failed_ = false;
    path_ = path;
    // A Close stays in force: a request started after a stop was asked for
    // must not reach the device and wait for it.
    if (kind == Kind::Control && Closed()) {
        failed_ = true;
        return false;
    }
    std::string address;
    if (!Address(kind, address)) {
        failed_ = true;
        return false;
    }

    progress_ = 1;
    platform::HttpRequest request;
    request.host = address;
    request.port = port_;
    request.path = path;
    request.userAgent = kUserAgent;
    request.user = user_;
    request.password = password_;
    request.timeouts = {kConnectTimeout, kSendTimeout, kReceiveTimeout};
    if (kind == Kind::Closing) {
        // Send and receive drop from 15 and 30 seconds to 3. Three phases of 3 seconds could still
        // add up to 9, so the watchdog limits the exchange as a whole.
        request.timeouts = {std::min(kConnectTimeout, kClosingRequestLimit), std::min(kSendTimeout, kClosingRequestLimit),
                            std::min(kReceiveTimeout, kClosingRequestLimit)};
        request.watchdog = kClosingRequestLimit;
    }
    request.maxBodyBytes = kMaxReplyBytes;
    if (headers) request.extraHeaders = headers();
    progress_ = 2;
    const platform::HttpResponse reply = (kind == Kind::Closing ? closingClient_ : client_).Perform(request);
    progress_ = 0;
    if (!reply.ok()) {
        qCDebug(lcTovikLive) << "control request" << path.c_str() << "to" << host_.c_str() << "failed:"
                             << platform::HttpErrorName(reply.error);
        failed_ = true;
        return false;
    }
    // The status callback judges first, and a reply it rejects never reaches the body callback.
    if (status && !status(reply.status, reply)) failed_ = true;
    // The length counts the terminating zero, so an empty body is passed as length 1.
    if (body && !failed_ && !body(reply.body.c_str(), reply.body.size() + 1)) failed_ = true;
    // A rejected reply still returns true, since the exchange itself took place. Callers that need
    // acceptance test failed_ as well.
    return true;
}

bool CCrmRequest::Hello(CRM_HELLO_RESULT& out) {
    CRM_HELLO_RESULT result;
    auto status = [&](int code, const platform::HttpResponse& reply) {
        // Starting from the status check makes any code other than 200 a rejection, even when all
        // the headers are there.
        bool present = code == 200;
        // Out-of-range counts are clamped, not rejected: 100 becomes 64 and -1 becomes 0.
        result.channelCount = std::clamp(HeaderNumber(reply, "CRM-Hello-ChannelNum", present), 0, kMaxChannels);
        result.product = HeaderText(reply, "CRM-Hello-Product", kMaxProduct, present);
        result.productVersion = HeaderText(reply, "CRM-Hello-ProductVer", kMaxProductVersion, present);
        result.apiVersion = VersionTextToNumber(HeaderText(reply, "CRM-Hello-QaxilVersion", 255, present).c_str());
        result.deviceVersion = HeaderNumber(reply, "CRM-Hello-Version", present);
        result.clientMinVersion = HeaderNumber(reply, "CRM-Hello-ClientMinVersion", present);
        result.token = HeaderText(reply, "CRM-Hello-Auth", kMaxToken, present);
        return present;
    };
    if (!Send("/qaxil/crm/hello", {}, {}, status) || failed_) return false;
    // Written only on success; a failed hello leaves the caller's result untouched.
    out = std::move(result);
    return true;
}

bool CCrmRequest::QueryApiVersion(int& apiVersion) {
    int version = 0;
    auto body = [&](const char* text, std::size_t lengthPlusOne) {
        pugi::xml_document document;
        // Takes off the terminating zero that Exchange counted in, so the parser sees the body
        // alone.
        if (!document.load_buffer(text, lengthPlusOne - 1)) return false;
        const pugi::xml_attribute attribute = document.select_node("//supervision/qaxil").node().attribute("version");
        // In pugixml a missing element gives a null node, whose attributes are null too, so this
        // one test covers a missing element and a missing attribute.
        if (!attribute) return false;
        version = VersionTextToNumber(attribute.value());
        return version != 0;
    };
    if (!Send("/qaxil/info/productinfo.php", body, {}, {}) || failed_) return false;
    apiVersion = version;
    return true;
}

bool CCrmRequest::Config(int32_t dataflowHandler, int camera, const std::optional<std::string>& resolution,
                         CRM_CONFIG_RESULT& out) {
    CRM_CONFIG_RESULT result;
    auto headers = [&] {
        std::string text = "Handler: 0\nDataflow: " + std::to_string(dataflowHandler) + "\nCamera: " + std::to_string(camera) + "\n";
        // Left out altogether when no resolution is given; an empty text would still send the
        // header line.
        if (resolution) text += "Resolution: " + *resolution + "\n";
        return text;
    };
    auto status = [&](int code, const platform::HttpResponse& reply) {
        if (code != 200) return false;
        bool present = true;
        result.code = HeaderNumber(reply, "CRM-Config-Code", present);
        if (!present || result.code == -1) return false;
        // Any other nonzero code is an accepted answer without a handler: Config returns true with
        // cameraHandler still -1, so callers must check the code before using the handler.
        if (result.code != 0) return true;
        result.cameraHandler = HeaderNumber(reply, "CRM-Config-Handler", present);
        result.codec = HeaderText(reply, "CRM-Config-Video", kMaxCodec, present);
        return present && result.cameraHandler != -1;
    };
    if (!Send("/qaxil/crm/control/config", {}, headers, status) || failed_) {
        // Clears the caller's result, so that a handler from an earlier call is not taken for this
        // camera's.
        out = CRM_CONFIG_RESULT{};
        return false;
    }
    out = std::move(result);
    return true;
}

bool CCrmRequest::Play(int32_t cameraHandler) {
    auto headers = [&] { return HandlerHeader(cameraHandler); };
    auto status = [](int code, const platform::HttpResponse&) { return code == 200; };
    // Send alone tells only that a reply came; failed_ adds whether its status was 200.
    return Send("/qaxil/crm/control/play", {}, headers, status) && !failed_;
}

void CCrmRequest::Destroy(int32_t cameraHandler) {
    auto headers = [&] { return HandlerHeader(cameraHandler); };
    // Sent as a closing request so that it still goes out after Close. Without callbacks no reply
    // is rejected, and the result is dropped because the caller has nothing left to decide.
    Exchange(Kind::Closing, "/qaxil/crm/control/destroy", {}, headers, {});
}

bool CCrmRequest::CloseDataflow(int32_t dataflowHandler) {
    auto headers = [&] { return HandlerHeader(dataflowHandler); };
    auto status = [](int code, const platform::HttpResponse&) { return code == 200; };
    // Also exempt from Close, but here the status callback makes an answer other than 200 count as
    // failure.
    return Exchange(Kind::Closing, "/qaxil/crm/dataflow/close", {}, headers, status) && !failed_;
}
