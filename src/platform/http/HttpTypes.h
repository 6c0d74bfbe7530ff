#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Limits of one exchange. Each link sets its own; nothing is process-wide.
struct HttpTimeouts {
    // Establishing the TCP connection (name lookup included).
    std::chrono::milliseconds connect{30000};
    // Longest pause while the request is being sent.
    std::chrono::milliseconds send{15000};
    // Longest pause while waiting for the reply's headers or its body.
    std::chrono::milliseconds receive{30000};
};

// Why an exchange failed. Callers that report phase-dependent codes look at
// HttpResponse::headersReceived as well: a time-out or an abort before the
// reply's headers is a failed send, after them a failed body read.
enum class HttpError {
    None,
    Setup,     // the request could not be made (path with control characters, no memory)
    Headers,   // an extra header line is malformed
    Connect,   // refused, unreachable, name not found or connect time-out
    Send,      // sending the request or waiting for the reply's headers failed
    Watchdog,  // the watchdog or the deadline expired
    Timeout,   // no progress within the send or receive time-out
    Body,      // reading the body failed or it ended before its announced length
    TooLarge,  // the collected body or the headers passed their limit
    Aborted,   // HttpClient::Abort
    Stopped,   // a handler asked to stop the transfer
};

const char* HttpErrorName(HttpError error);

struct HttpRequest {
    std::string verb = "GET";
    std::string host;
    std::uint16_t port = 80;
    std::string path = "/";  // request target with its query string
    std::string userAgent;
    // Header lines "Name: value", each ended by "\n" (a "\r" before it is
    // dropped); empty lines are skipped. A caller's Content-Length is
    // ignored: the length always comes from the body actually sent.
    std::string extraHeaders;
    // Credentials for HTTP authentication (Basic or Digest, whichever the
    // server's challenge asks for), sent as their UTF-8 bytes. Empty user and
    // password: no authentication.
    std::string user;
    std::string password;
    const void* body = nullptr;  // owned by the caller, alive during Perform
    std::size_t bodyLength = 0;
    HttpTimeouts timeouts;
    // Time from the start of the exchange to the reply's headers; zero or
    // less: no watchdog.
    std::chrono::milliseconds watchdog{0};
    // Restart the watchdog on every body chunk, so it also bounds the pauses
    // of the body.
    bool watchdogPerChunk = false;
    // Time from the start of the exchange to the end of the body; zero or
    // less: none. A peer that sends a byte now and then keeps the receive
    // time-out and the per-chunk watchdog from ever running out, never this.
    // Ends the exchange as the watchdog does (HttpError::Watchdog).
    std::chrono::milliseconds deadline{0};
    // TCP keep-alive on the connection: probes after this much idle time and
    // then at the same interval; zero: off.
    std::chrono::seconds tcpKeepAlive{0};
    // Largest piece handed to a chunk handler.
    std::size_t chunkSize = 16384;
    // Largest body collected by the whole-body form of Perform.
    std::size_t maxBodyBytes = 64u << 20;
};

struct HttpResponse {
    HttpError error = HttpError::None;
    bool headersReceived = false;
    int status = 0;
    // The final reply's status line and header lines as received (CRLF).
    std::string rawHeaders;
    // The body when collected whole; empty when it went to a chunk handler.
    std::string body;
    std::uint64_t bodyBytes = 0;
    // libcurl's result code and text, for diagnostics only.
    int transportCode = 0;
    std::string errorText;

    bool ok() const { return error == HttpError::None; }
    // The first header of that name (compared without regard to case), with
    // surrounding blanks removed.
    std::optional<std::string> Header(std::string_view name) const;
};

// Handlers of a streamed reply; both run on the thread that called Perform.
struct HttpHandlers {
    // Called once, when the final reply's headers are known. Returning false
    // ends the transfer with HttpError::Stopped.
    std::function<bool(const HttpResponse& head)> onHeaders;
    // Called with each piece of the body, at most chunkSize bytes, as soon as
    // it arrives. Returning false ends the transfer with HttpError::Stopped.
    std::function<bool(const char* data, std::size_t size)> onChunk;
};

}  // namespace platform
