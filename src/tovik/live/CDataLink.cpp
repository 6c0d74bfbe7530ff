/*
 * Keeps one long HTTP reply flowing from a device to a callback, and checks that the device still
 * answers while nothing arrives. Open starts a read thread, which judges the reply headers, hands
 * over the chunks, and posts acceptance and end to a hidden window. The window's messages and
 * timers are handled on the owner's thread, where they become session events, so the timer and
 * exchange flags need no lock. Values the read thread writes for the other side are atomic.
 */
#include "tovik/live/CDataLink.h"

#include <algorithm>
#include <system_error>

#include "platform/ThreadMessageQueue.h"
#include "tovik/http/DvrParsers.h"
#include "tovik/live/CCrmRequest.h"
#include "tovik/live/LiveLog.h"
#include "tovik/util/DecimalText.h"

namespace {

constexpr UINT kMsgReadEnded = WM_USER + 8;
constexpr UINT kMsgReady = WM_USER + 9;
constexpr UINT kMsgKeepAliveDone = WM_USER + 10;
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT_PTR kOpenTimer = 2;

constexpr std::chrono::milliseconds kConnectTimeout{3000};
constexpr std::chrono::milliseconds kSendTimeout{15000};
// The flow's own silence is judged by the idle watch on the session's
// clock; this only keeps a connection whose peer vanished from living
// forever.
constexpr std::chrono::milliseconds kFlowReceiveTimeout{0x0FFFFFFF};

using Ns = std::chrono::nanoseconds;

}  // namespace

CDataLink::CDataLink(DataRoutine routine, platform::ThreadId sessionThread, UINT sessionMessage, std::string token,
                     int quality, int bandwidth, int keepAliveSeconds, int streamMode, platform::Clock& clock,
                     DataLinkTimings timings)
    : routine_(std::move(routine)),
      sessionThread_(sessionThread),
      sessionMessage_(sessionMessage),
      token_(std::move(token)),
      quality_(quality),
      bandwidth_(bandwidth),
      keepAlive_(std::chrono::milliseconds(static_cast<int64_t>(keepAliveSeconds) * 1000)),
      streamMode_(StreamModeText(streamMode)),
      clock_(clock),
      timings_(timings) {}

// Close runs only for an open exchange, since otherwise it would merely post an end message. Both
// threads are joined before the window goes, because each uses this object's members and posts to
// the window as its last act.
CDataLink::~CDataLink() {
    if (exchangeOpen_) Close();
    handler_ = -1;
    if (readThread_.joinable()) readThread_.join();
    if (keepAliveThread_.joinable()) keepAliveThread_.join();
    window_.reset();
}

const char* CDataLink::StreamModeText(int mode) { return mode == 1 ? "fullspeed" : "bandwidth"; }

const char* CDataLink::LanguageCode(MULTI_LANGUAGE language) { return LogLanguageWord(language); }

std::string CDataLink::OpenRequestHeaders() const {
    return "HX-Auth:\t" + token_ + "\nQuality: " + std::to_string(quality_) + "\t\nBandwidth: " + std::to_string(bandwidth_) +
           "\nLanguage: " + LanguageCode(language_) + "\nStream-Mode: " + streamMode_ + "\nHX-KeepAlive: 1";
}

int64_t CDataLink::NowNs() const { return std::chrono::duration_cast<Ns>(clock_.Now().time_since_epoch()).count(); }

platform::HttpRequest CDataLink::BaseRequest(const std::string& verb, const std::string& path) const {
    platform::HttpRequest request;
    request.verb = verb;
    request.host = host_;
    request.port = port_;
    request.path = path;
    request.userAgent = CCrmRequest::kUserAgent;
    request.user = user_;
    request.password = password_;
    return request;
}

bool CDataLink::Open(const std::string& hostPort, const std::string& user, const std::string& password) {
    // State leaves 0 below and is never set back, so one link object serves one flow.
    if (state_ != 0) return false;
    window_ = std::make_unique<platform::HiddenWindow>([this](platform::Message& m) { return OnMessage(m); }, clock_);
    window_->setObjectName(kWindowClass);
    windowHandle_ = window_->handle();
    if (!tovik::SplitHostPort(hostPort, hostName_, port_)) return false;
    state_ = 1;
    if (!tovik::ResolveDeviceHost(hostName_, host_, giveUp_) || (giveUp_ && giveUp_())) return false;
    user_ = user;
    password_ = password;

    platform::HttpRequest request = BaseRequest("POST", kOpenPath);
    request.extraHeaders = OpenRequestHeaders();
    request.timeouts = {kConnectTimeout, kSendTimeout, kFlowReceiveTimeout};
    request.chunkSize = kChunkBytes;
    // The keep-alives travel on a connection of their own; this finds a
    // flow connection that died on the way while the device still answers
    // them.
    request.tcpKeepAlive = std::chrono::duration_cast<std::chrono::seconds>(keepAlive_);
    state_ = 3;
    // Seeds the silence count. The ready message can be handled before the read thread has stamped
    // a time of its own, and CheckIdle would then measure from zero.
    lastDataNs_ = NowNs();
    // The limit runs from before the request can reach the device.
    window_->SetTimer(kOpenTimer, static_cast<unsigned>(timings_.openLimit.count()));
    try {
        readThread_ = std::thread(&CDataLink::ReadLoop, this, std::move(request));
    } catch (const std::system_error&) {
        window_->KillTimer(kOpenTimer);
        return false;
    }
    // Set after the thread has started, yet no message is lost: the window's messages are handled
    // on this same thread, which gets back to its loop only once Open has returned.
    exchangeOpen_ = true;
    return true;
}

// Perform blocks here for the whole life of the flow and calls both handlers on this thread. The
// end message goes out on every outcome: a failed connection, a refusal, an abort or a normal end.
void CDataLink::ReadLoop(platform::HttpRequest request) {
    platform::HttpHandlers handlers;
    handlers.onHeaders = [this](const platform::HttpResponse& head) { return ReadOpenReply(head); };
    handlers.onChunk = [this](const char* data, std::size_t size) {
        lastDataNs_ = NowNs();
        if (closing_) return false;
        return routine_(reinterpret_cast<const uint8_t*>(data), size);
    };
    const platform::HttpResponse reply = client_.Perform(request, handlers);
    qCDebug(lcTovikLive) << "data flow of" << hostName_.c_str() << "ended:" << platform::HttpErrorName(reply.error)
                         << "status" << reply.status << reply.bodyBytes << "bytes";
    platform::HiddenWindow::Post(windowHandle_, kMsgReadEnded, 0, 0);
}

bool CDataLink::ReadOpenReply(const platform::HttpResponse& head) {
    headersSeen_ = true;
    if (head.status == 200) {
        // The header's presence refuses the flow, whatever its number. Three codes keep a reason
        // of their own; another, such as 300, is recorded as NO_HANDLER.
        if (const auto code = head.Header("DLERRORCODE")) {
            switch (ReadDecimal(std::string_view(*code))) {
            case 100: refusal_ = DATALINK_REFUSAL_CODE_100; break;
            case 200: refusal_ = DATALINK_REFUSAL_CODE_200; break;
            case 1007: refusal_ = DATALINK_REFUSAL_CODE_1007; break;
            default: refusal_ = DATALINK_REFUSAL_NO_HANDLER; break;
            }
            qCInfo(lcTovikLive) << hostName_.c_str() << "refused the data flow with code" << code->c_str();
            return false;
        }
    }
    const auto handler = head.Header("Handler");
    if (!handler) {
        refusal_ = DATALINK_REFUSAL_NO_HANDLER;
        qCInfo(lcTovikLive) << hostName_.c_str() << "gave no data-flow handler (status" << head.status << ")";
        return false;
    }
    // Stored before the ready message is posted, so the session finds the assigned number and not
    // -1 when it handles that event.
    handler_ = ReadDecimal(std::string_view(*handler));
    if (!platform::HiddenWindow::Post(windowHandle_, kMsgReady, 0, 0)) return false;
    lastDataNs_ = NowNs();
    state_ = 4;
    return true;
}

// Does not wait: it marks the exchange closed, aborts both requests and stops the timers, and the
// read thread's end message reports the result later. A second call finds the flag cleared and
// posts the end message itself, which NotifyClosed drops if the end was already reported.
void CDataLink::Close() {
    if (!exchangeOpen_) {
        if (window_) window_->Post(kMsgReadEnded, 0, 0);
        return;
    }
    exchangeOpen_ = false;
    closing_ = true;
    client_.Abort();
    keepAliveClient_.Abort();
    window_->KillTimer(kIdleTimer);
    window_->KillTimer(kOpenTimer);
}

void CDataLink::WaitReadThread() {
    if (readThread_.joinable()) readThread_.join();
}

void CDataLink::CloseAndWait() {
    Close();
    WaitReadThread();
}

LRESULT CDataLink::OnMessage(platform::Message& msg) {
    switch (msg.message) {
    case kMsgReadEnded:
        NotifyClosed();
        break;
    case kMsgReady:
        OnReady();
        break;
    case kMsgKeepAliveDone:
        OnKeepAliveDone(msg.wParam != 0);
        break;
    case WM_TIMER:
        OnTimer(msg.wParam);
        break;
    default:
        break;
    }
    return 0;
}

void CDataLink::NotifyClosed() {
    // The reading's end and a Close that found nothing open both come here;
    // a stop right after the link closed itself sends both.
    if (endReported_) return;
    endReported_ = true;
    platform::ThreadMessageQueue::Post(sessionThread_, sessionMessage_, 1, 0);
}

void CDataLink::OnReady() {
    // A link closed before the device's acceptance arrived stays closed.
    if (!exchangeOpen_) return;
    window_->KillTimer(kOpenTimer);
    CheckIdle();
    platform::ThreadMessageQueue::Post(sessionThread_, sessionMessage_, 0, 0);
}

// With an interval of 30 s, the last byte at 10 s and now 25 s, the timer is set for 15000 ms.
// Bytes that arrive meanwhile do not touch the timer; when it fires, the deadline is worked out
// again from the newest stamp.
void CDataLink::CheckIdle() {
    const int64_t now = NowNs();
    const int64_t interval = std::chrono::duration_cast<Ns>(keepAlive_).count();
    // Quiet since the last byte of the flow or the last answered keep-alive.
    const int64_t quietSince = std::max(lastDataNs_.load(), lastKeepAliveNs_);
    if (!keepAliveRunning_ && now - quietSince >= interval) StartKeepAlive();
    // A keep-alive under way sets the next deadline when it ends.
    if (!exchangeOpen_ || keepAliveRunning_) return;
    // Rounded up to a whole millisecond, so 1.2 ms left gives 2 and the timer is not set short of
    // the interval. A wait above the timer's maximum is cut; the early tick finds nothing due and
    // sets the timer again.
    const int64_t waitMs = std::max<int64_t>(1, (quietSince + interval - now + 999'999) / 1'000'000);
    window_->SetTimer(kIdleTimer, static_cast<unsigned>(std::min<int64_t>(waitMs, platform::kTimerMaximumMs)));
}

void CDataLink::OnTimer(UINT_PTR id) {
    window_->KillTimer(id);
    if (!exchangeOpen_) return;
    if (id == kOpenTimer) {
        // Headers that came in time count even when the ready message is still queued behind this
        // timer.
        if (!headersSeen_) {
            qCInfo(lcTovikLive) << hostName_.c_str() << "did not answer the data-flow request in time";
            Close();
        }
        return;
    }
    if (id == kIdleTimer) CheckIdle();
}

// Reached only with the exchange open and no keep-alive under way, both checked on this thread, so
// clearing the abort cannot undo one made by Close.
void CDataLink::StartKeepAlive() {
    if (keepAliveThread_.joinable()) keepAliveThread_.join();
    keepAliveClient_.ClearAbort();
    platform::HttpRequest request = BaseRequest("GET", "/");
    request.timeouts = {kConnectTimeout, kSendTimeout, timings_.keepAliveWatchdog};
    request.watchdog = timings_.keepAliveWatchdog;
    keepAliveRunning_ = true;
    const platform::WindowHandle window = windowHandle_;
    try {
        keepAliveThread_ = std::thread([this, request = std::move(request), window] {
            const platform::HttpResponse reply = keepAliveClient_.Perform(request);
            // Received headers count as an answer whatever the status, so even a 404 shows that
            // the device is alive.
            platform::HiddenWindow::Post(window, kMsgKeepAliveDone, reply.headersReceived ? 1 : 0, 0);
        });
    } catch (const std::system_error&) {
        keepAliveRunning_ = false;
        Close();
    }
}

void CDataLink::OnKeepAliveDone(bool answered) {
    if (keepAliveThread_.joinable()) keepAliveThread_.join();
    keepAliveRunning_ = false;
    // A keep-alive aborted by Close also arrives here as unanswered; it must not be logged as a
    // silent device.
    if (!exchangeOpen_) return;
    if (!answered) {
        qCInfo(lcTovikLive) << hostName_.c_str() << "did not answer the keep-alive; closing the data flow";
        Close();
        return;
    }
    lastKeepAliveNs_ = NowNs();
    CheckIdle();
}
