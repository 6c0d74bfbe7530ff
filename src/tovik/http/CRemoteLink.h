#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/http/HttpClient.h"
#include "tovik/http/LinkStatus.h"
#include "tovik/http/ReplyBuffer.h"

// The request link of the control and information objects: one whole
// exchange per request (connection opened and closed each time), a reply
// callback that judges the reply, and a watchdog that bounds the time from
// the start of the exchange to the reply's headers.
//
// Authentication is HTTP authentication with the stored user name and
// password (their UTF-8 bytes); they never go into a header of this class.
// The HTTP status is not judged here: the callback decides, and the device's
// refusal header "RIZOD-Result" is read with QueryResultCode from inside it.
//
// Threads: a link is used by one thread at a time; Abort may be called from
// any thread.
class CRemoteLink {
public:
    // Called with the link, the user data, the HTTP status, the body (zero
    // terminated), the body length plus one, and the accept flag (preset to
    // false; set it to accept the reply).
    using ReplyCallback = std::function<void(CRemoteLink* link, void* userData, int httpStatus, const char* body,
                                             std::size_t lengthPlusOne, bool* accept)>;

    static constexpr std::size_t kFixedBodySize = 128;
    static constexpr std::size_t kReplyStep = 4096;
    static constexpr const char* kUserAgent = "Tovik QENO Client";
    static constexpr const char* kResultHeader = "RIZOD-Result";

    CRemoteLink();
    virtual ~CRemoteLink();
    CRemoteLink(const CRemoteLink&) = delete;
    CRemoteLink& operator=(const CRemoteLink&) = delete;

    // Stores the target, clears the body text and sends a GET.
    bool Get(const std::string& host, int port, const std::string& path, const std::string& user,
             const std::string& password, const std::string& extraHeaders);
    // Stores the target, sets the body text and sends a POST.
    bool Post(const std::string& host, int port, const std::string& path, const std::string& user,
              const std::string& password, const std::string& extraHeaders, const std::string& body);
    // One whole exchange with the stored target. With useFixedBody the 128
    // bytes at the fixed-body pointer are sent instead of the body text.
    bool SendRequest(const char* verb, bool useFixedBody);

    // From inside the reply callback: the number in the reply header
    // "RIZOD-Result"; false when no reply is open or it has no such header.
    bool QueryResultCode(int* code) const;

    // Forgets the open reply; nothing stays open between exchanges anyway.
    void Close();

    // For callers that build the request themselves before SendRequest.
    void SetTarget(const std::string& host, int port, const std::string& path, const std::string& user,
                   const std::string& password);
    void SetExtraHeaders(const std::string& headers) { extraHeaders_ = headers; }
    // The caller keeps the 128 bytes alive until SendRequest returns.
    void SetFixedBody(const unsigned char* body) { fixedBody_ = body; }
    void SetReplyCallback(ReplyCallback callback, void* userData);

    int LinkStatus() const { return linkStatus_; }

    // The watchdog in whole seconds (30 unless set; 0 or less: none), or with
    // a finer time for callers that need one.
    int WatchdogSeconds() const;
    void SetWatchdogSeconds(int seconds);
    std::chrono::milliseconds WatchdogTime() const { return watchdog_; }
    void SetWatchdogTime(std::chrono::milliseconds time) { watchdog_ = time; }

    // The whole exchange, body included, ends by this time (120 s unless
    // set, never less than the watchdog; zero: no limit): a device
    // trickling its reply cannot hold the caller past it. Abort ends it
    // sooner.
    std::chrono::milliseconds Deadline() const { return deadline_; }
    void SetDeadline(std::chrono::milliseconds time) { deadline_ = time; }

    // Connect 30000 ms, send 15000 ms, receive 30000 ms unless set.
    const platform::HttpTimeouts& Timeouts() const { return timeouts_; }
    void SetTimeouts(const platform::HttpTimeouts& timeouts) { timeouts_ = timeouts; }

    // Largest reply body read (64 MiB unless set); a longer one fails with -6.
    void SetMaxReplyBytes(std::size_t bytes) { maxReplyBytes_ = bytes; }

    // Ends the running exchange, and every later one at once, until
    // ResetAbort.
    void Abort() { client_.Abort(); }
    void ResetAbort() { client_.ClearAbort(); }

private:
    std::string host_;
    int port_ = 80;
    std::string path_;
    std::string user_;
    std::string password_;
    std::string extraHeaders_;
    std::string body_;
    const unsigned char* fixedBody_ = nullptr;
    int linkStatus_ = LINK_SUCCESS;
    std::chrono::milliseconds watchdog_{30000};
    std::chrono::milliseconds deadline_{120000};
    platform::HttpTimeouts timeouts_;
    std::size_t maxReplyBytes_ = 64u << 20;
    ReplyCallback callback_;
    void* userData_ = nullptr;

    platform::HttpClient client_;
    bool replyOpen_ = false;
    std::string replyHeaders_;
};
