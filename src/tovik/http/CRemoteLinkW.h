#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/http/HttpClient.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/http/LinkStatus.h"
#include "tovik/http/ReplyBuffer.h"

// The request link of the device queries and the recording fetchers: it is
// connected once, keeps one connection to the device open across its
// requests and collects each whole reply in memory.
//
// Texts given to it are UTF-8; user name and password answer the device's
// authentication challenge with their UTF-8 bytes.
//
// Threads: a link is used by one thread at a time; Abort may be called from
// any thread.
class CRemoteLinkW {
public:
    // Every reply starts with this much room, so a recorded frame or a large
    // document is read without reallocation.
    static constexpr std::size_t kReplyStep = 0x4B0000;
    static constexpr const char* kUserAgent = "Tovik QENO Client";

    CRemoteLinkW();
    ~CRemoteLinkW();
    CRemoteLinkW(const CRemoteLinkW&) = delete;
    CRemoteLinkW& operator=(const CRemoteLinkW&) = delete;

    // Resolves the host and gets ready to send; refused (false, nothing
    // changed) when the link is connected already. The connection itself is
    // made by the first request.
    bool Connect(const DVR_CONNECT_INFO& info);

    // Sends the request on the kept connection and reads the whole reply;
    // true when the body was read completely (link status 0).
    bool Request(const std::string& verb, const std::string& path);
    // Sets the extra headers, clears the body and sends a GET.
    bool Get(const std::string& extraHeaders, const std::string& path);

    // For a POST: the caller sets headers and body, then calls Request.
    void SetExtraHeaders(const std::string& headers) { extraHeaders_ = headers; }
    // The caller keeps the body alive until Request returns.
    void SetRequestBody(const void* data, std::size_t length);

    // The reply converted from UTF-8, kept until the next conversion.
    const std::wstring& GetResponseText();
    // The reply's bytes without the terminating zero.
    std::string_view ResponseBody() const;
    // The reply buffer and its length with the terminating zero counted (0
    // when there is no reply).
    const char* ResponseData() const { return reply_.data(); }
    std::size_t ResponseLength() const { return hasReply_ ? reply_.size() + 1 : 0; }

    int HttpStatus() const { return httpStatus_; }
    int LinkStatus() const { return linkStatus_; }
    bool IsConnected() const { return connected_; }

    // Closes the kept connection; Connect may be called again.
    void Close();

    // Ends the running request, and every later one at once, until the next
    // Connect.
    void Abort() { client_.Abort(); }

    // Connect 10000 ms, send and receive 120000 ms unless set.
    void SetTimeouts(const platform::HttpTimeouts& timeouts) { timeouts_ = timeouts; }
    // Largest reply read (64 MiB unless set); a longer one fails with -6.
    void SetMaxReplyBytes(std::size_t bytes) { reply_.set_limit(bytes); }

private:
    std::string host_;  // the resolved address, or the host text as given
    unsigned short port_ = 80;
    std::string user_;
    std::string password_;
    std::string extraHeaders_;
    const void* body_ = nullptr;
    std::size_t bodyLength_ = 0;
    int linkStatus_ = LINK_SUCCESS;
    int httpStatus_ = 0;
    ReplyBuffer reply_;
    bool hasReply_ = false;
    std::wstring replyText_;
    platform::HttpTimeouts timeouts_;
    platform::HttpClient client_;
    bool connected_ = false;
};
