#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/HiddenWindow.h"
#include "platform/http/HttpClient.h"
#include "tovik/http/DvrRecords.h"

// Why the DVR did not accept a data flow.
enum DATALINK_REFUSAL : int {
    DATALINK_REFUSAL_NONE = 0,
    DATALINK_REFUSAL_NO_HANDLER = 1,      // refused otherwise, or no "Handler" given
    DATALINK_REFUSAL_CODE_100 = 2,        // "DLERRORCODE" 100
    DATALINK_REFUSAL_CODE_200 = 3,        // "DLERRORCODE" 200
    DATALINK_REFUSAL_CODE_1007 = 4,       // "DLERRORCODE" 1007
};

// Time limits of a data link. The defaults are the production values;
// tests shorten them.
struct DataLinkTimings {
    // From sending the open request to the reply's headers.
    std::chrono::milliseconds openLimit{2000};
    // The longest a keep-alive request may take to be answered.
    std::chrono::milliseconds keepAliveWatchdog{120000};
};

// The live data flow of one DVR: the POST of "/qaxil/crm/dataflow/open"
// whose reply body carries the packets for as long as it stays open, a read
// thread that hands the body to the owner in chunks of at most 16384 bytes,
// and the keep-alive of an idle flow.
//
// The link has a hidden window ("DATALINKWND") on the session thread that
// creates it. Its messages:
// - WM_USER+8: the reading ended; posts DATALINK_EVENT_ENDED to the session.
// - WM_USER+9: the device accepted the flow; posts DATALINK_EVENT_READY.
// - WM_USER+10: a keep-alive request finished (wParam 1 answered, 0 not).
// - WM_TIMER 1: the idle watch (below); WM_TIMER 2: the open limit.
//
// Idle watch: the read thread stamps the time of every chunk. When no byte
// arrived for the keep-alive interval (DvrPollingDuration seconds), a GET of
// "/" goes to the device on a connection of its own, and again after every
// further interval of silence. A flow is kept open for as long as its
// keep-alives are answered, however quiet it is: a keep-alive that fails or
// is not answered within its watchdog closes the link, so the session ends
// with an unexpected close and the stream's restart policy applies. The
// flow's own connection carries TCP keep-alive at the same interval, which
// ends the reading when that connection died while the device still answers
// the keep-alives.
//
// The end of a link is reported exactly once as DATALINK_EVENT_ENDED: by the
// read thread when its reading ends, or by Close when nothing was open.
//
// Threads: constructed, opened, closed and destroyed on the session thread;
// the data routine runs on the read thread; keep-alive requests run on a
// worker of their own.
class CDataLink {
public:
    // Called on the read thread with each chunk; returning false ends the
    // reading (the flow can no longer be trusted).
    using DataRoutine = std::function<bool(const uint8_t* data, std::size_t size)>;

    static constexpr const char* kWindowClass = "DATALINKWND";
    static constexpr const char* kOpenPath = "/qaxil/crm/dataflow/open";
    static constexpr std::size_t kChunkBytes = 16384;

    CDataLink(DataRoutine routine, platform::ThreadId sessionThread, UINT sessionMessage, std::string token, int quality,
              int bandwidth, int keepAliveSeconds, int streamMode, platform::Clock& clock = platform::SystemClock(),
              DataLinkTimings timings = {});
    ~CDataLink();
    CDataLink(const CDataLink&) = delete;
    CDataLink& operator=(const CDataLink&) = delete;

    void SetLanguage(MULTI_LANGUAGE language) { language_ = language; }
    // Asked while Open looks the host up; true ends the lookup (a stop).
    void SetGiveUp(std::function<bool()> giveUp) { giveUp_ = std::move(giveUp); }

    // Starts the open request and its read thread. False when the link was
    // opened before, the host text cannot be used or the thread cannot
    // start; nothing is reported for such a link. Otherwise the outcome
    // follows as DATALINK_EVENT_READY and, at the end, DATALINK_EVENT_ENDED.
    bool Open(const std::string& hostPort, const std::string& user, const std::string& password);
    // Ends the request, the keep-alive and the reading; when none was open
    // posts WM_USER+8 to itself instead, so the end is always reported.
    void Close();
    void CloseAndWait();
    // Waits for the read thread to end.
    void WaitReadThread();

    // -1 until the device assigned one.
    int32_t DataflowHandler() const { return handler_.load(); }
    int RefusalReason() const { return refusal_.load(); }
    // 0 new, 1 connecting, 3 request sent, 4 reading.
    int State() const { return state_.load(); }

    // The open request's headers, exactly as they go out.
    std::string OpenRequestHeaders() const;
    std::chrono::milliseconds KeepAliveInterval() const { return keepAlive_; }

    // "bandwidth" for 0, "fullspeed" for 1, "bandwidth" for anything else.
    static const char* StreamModeText(int mode);
    // The language word of the open request.
    static const char* LanguageCode(MULTI_LANGUAGE language);

private:
    LRESULT OnMessage(platform::Message& msg);
    void NotifyClosed();
    void OnReady();
    void OnTimer(UINT_PTR id);
    void OnKeepAliveDone(bool answered);
    // Starts a keep-alive when one is due and sets the idle timer for the
    // next one.
    void CheckIdle();
    void StartKeepAlive();
    void ReadLoop(platform::HttpRequest request);
    bool ReadOpenReply(const platform::HttpResponse& head);
    platform::HttpRequest BaseRequest(const std::string& verb, const std::string& path) const;
    int64_t NowNs() const;

    DataRoutine routine_;
    const platform::ThreadId sessionThread_;
    const UINT sessionMessage_;
    const std::string token_;
    const int quality_;
    const int bandwidth_;
    const std::chrono::milliseconds keepAlive_;
    const std::string streamMode_;
    MULTI_LANGUAGE language_ = MULTI_LANGUAGE_ENG;
    std::function<bool()> giveUp_;
    platform::Clock& clock_;
    const DataLinkTimings timings_;

    std::string host_;  // the address connected to
    std::string hostName_;
    uint16_t port_ = 80;
    std::string user_;
    std::string password_;

    std::unique_ptr<platform::HiddenWindow> window_;
    std::atomic<int> state_{0};
    std::atomic<int32_t> handler_{-1};
    std::atomic<int> refusal_{DATALINK_REFUSAL_NONE};
    std::atomic<bool> headersSeen_{false};
    // From a successful Open until Close: there is an exchange to end.
    bool exchangeOpen_ = false;
    platform::WindowHandle windowHandle_ = 0;
    std::atomic<bool> closing_{false};
    // Session thread only: DATALINK_EVENT_ENDED went out.
    bool endReported_ = false;

    platform::HttpClient client_;
    std::thread readThread_;
    std::atomic<int64_t> lastDataNs_{0};

    platform::HttpClient keepAliveClient_;
    std::thread keepAliveThread_;
    bool keepAliveRunning_ = false;
    int64_t lastKeepAliveNs_ = 0;
};
