/*
 * Sends HTTP requests to one device over a kept connection and gathers each reply in one reused
 * buffer. Connect only settles the address and the credentials; Request combines them with the
 * pending headers and body, runs the exchange and records the outcome in the two status fields and
 * hasReply_. The readers of the reply's text and length go by that flag, so they come up empty
 * after a failed request.
 */
#include "tovik/http/CRemoteLinkW.h"

#include "tovik/http/HttpLog.h"
#include "tovik/util/HostName.h"
#include "tovik/util/TextConvert.h"

CRemoteLinkW::CRemoteLinkW() : reply_(kReplyStep, 64u << 20), client_(platform::HttpClient::Connection::Keep) {
    timeouts_.connect = std::chrono::milliseconds(10000);
    timeouts_.send = std::chrono::milliseconds(120000);
    timeouts_.receive = std::chrono::milliseconds(120000);
}

CRemoteLinkW::~CRemoteLinkW() { Close(); }

bool CRemoteLinkW::Connect(const DVR_CONNECT_INFO& info) {
    if (connected_) return false;
    if (!client_.IsValid()) {
        linkStatus_ = LINK_E_SESSION;
        return false;
    }
    char address[255] = {};
    // An Abort during a slow lookup ends the lookup too, and a resolver that
    // does not answer is given up after the connect time-out, as a silent
    // host would be: nothing waiting for this link waits longer.
    switch (ConvertHostName(info.host.c_str(), address, sizeof address, [this] { return client_.IsAborted(); },
                            timeouts_.connect)) {
    case CONVERT_HOSTNAME_RESOLVED: host_ = address; break;
    // A failed lookup does not fail Connect: the host text is used as given, and a bad name shows
    // up at the first request.
    case CONVERT_HOSTNAME_FAILED: host_ = info.host; break;
    default:
        linkStatus_ = LINK_E_CONNECT;
        return false;
    }
    port_ = info.port;
    user_ = info.user;
    password_ = info.password;
    client_.ClearAbort();
    connected_ = true;
    return true;
}

void CRemoteLinkW::SetRequestBody(const void* data, std::size_t length) {
    body_ = data;
    // A null pointer forces the length to 0, so a request never announces bytes it has no memory
    // for.
    bodyLength_ = data ? length : 0;
}

bool CRemoteLinkW::Get(const std::string& extraHeaders, const std::string& path) {
    // These headers stay set after the call, and a later Request sends them again unless they are
    // replaced.
    extraHeaders_ = extraHeaders;
    SetRequestBody(nullptr, 0);
    return Request("GET", path);
}

bool CRemoteLinkW::Request(const std::string& verb, const std::string& path) {
    // The previous reply is withdrawn before the first check that can fail, so an early return
    // cannot leave it readable as the new one.
    hasReply_ = false;
    httpStatus_ = 0;
    auto finish = [&](int status) {
        linkStatus_ = status;
        qCDebug(lcTovikHttp) << verb.c_str() << host_.c_str() << port_ << path.c_str() << "http" << httpStatus_
                             << "link status" << status;
        return status == LINK_SUCCESS;
    };
    if (!connected_) return finish(LINK_E_OPEN_REQUEST);
    if (!reply_.Start()) return finish(LINK_E_READ_BODY);

    platform::HttpRequest request;
    request.verb = verb;
    request.host = host_;
    request.port = port_;
    request.path = path;
    request.userAgent = kUserAgent;
    request.extraHeaders = extraHeaders_;
    request.user = user_;
    request.password = password_;
    request.body = body_;
    request.bodyLength = bodyLength_;
    request.timeouts = timeouts_;

    platform::HttpResponse response;
    const int status = RunLinkRequest(client_, request, reply_, response);
    // Kept even when the exchange fails later, so a reply that broke off after its headers still
    // shows its HTTP status, while 0 means no headers came.
    if (response.headersReceived) httpStatus_ = response.status;
    if (status != LINK_SUCCESS) {
        reply_.Reset();
        return finish(status);
    }
    reply_.Terminate();
    hasReply_ = true;
    return finish(LINK_SUCCESS);
}

const std::wstring& CRemoteLinkW::GetResponseText() {
    replyText_ = Utf8ToWide(ResponseBody());
    return replyText_;
}

std::string_view CRemoteLinkW::ResponseBody() const {
    if (!hasReply_) return {};
    return std::string_view(reply_.data(), reply_.size());
}

void CRemoteLinkW::Close() {
    // The last reply and both status values are left alone and stay readable after closing.
    client_.CloseConnections();
    connected_ = false;
}
