#pragma once

#include <memory>

#include <QLoggingCategory>

#include "platform/Clock.h"
#include "platform/http/HttpTypes.h"

Q_DECLARE_LOGGING_CATEGORY(lcHttp)

namespace platform {

// A blocking HTTP/1.1 client over libcurl: one request at a time, run on the
// calling thread until the reply has been read or the exchange failed.
//
// Every request is sent with "Accept: */*" and "Pragma: no-cache", follows no
// redirect, uses no proxy and speaks plain HTTP only. Credentials answer the
// server's Basic or Digest challenge; they are never logged. Once a server
// (host and port) has asked for Basic and taken them, every client of the
// process sends them with the first try of its requests to that server; a
// Digest server keeps its exchange.
//
// The watchdog and the send and receive time-outs run on the clock given at
// construction, so tests move them with a ManualClock instead of waiting; the
// connect time-out is libcurl's and runs on real time.
//
// Threads: Perform, CloseConnections and destruction belong to one thread at
// a time. Abort and ClearAbort may be called from any thread while the
// client exists; they never touch a libcurl handle, they only set a flag and
// wake the transfer's wait, so a blocked Perform returns within milliseconds.
class HttpClient {
public:
    enum class Connection {
        CloseAfterEach,  // every exchange opens and closes its own connection
        Keep,            // a connection to the same host and port is reused
    };

    // The clock must outlive the client.
    explicit HttpClient(Connection mode = Connection::CloseAfterEach, Clock& clock = SystemClock());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // False when libcurl could not create its handles; Perform then fails
    // with HttpError::Setup.
    bool IsValid() const;

    // Sends the request and collects the whole body (at most
    // request.maxBodyBytes).
    HttpResponse Perform(const HttpRequest& request);

    // Sends the request and hands the body to the handlers piece by piece.
    HttpResponse Perform(const HttpRequest& request, const HttpHandlers& handlers);

    // Ends the running transfer with HttpError::Aborted, and every later one
    // at once, until ClearAbort.
    void Abort();
    void ClearAbort();
    bool IsAborted() const;

    // Drops the connections kept open for reuse.
    void CloseConnections();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
