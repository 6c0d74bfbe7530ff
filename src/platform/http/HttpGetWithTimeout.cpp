/*
 * Performs a single GET on a client that lives for the call, guarded by a testconnect that is
 * reset by the final headers and by each body block, and folds the outcome into a few result
 * codes. RequestAbort links the call to another thread: its mutex covers both the request to abort
 * and the pointer to the running client, which is attached just before Perform and detached before
 * the client is destroyed.
 */
#include "platform/http/HttpGetWithTimeout.h"

#include "platform/http/HttpClient.h"
#include "platform/http/testconnect.h"

#include <cstring>

namespace platform {

// The client is called with the mutex held, so Detach, and with it the client's destruction, waits
// until this call is over.
void RequestAbort::Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_ = true;
    if (client_) client_->Abort();
}

bool RequestAbort::Asked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
}

bool RequestAbort::Attach(platform::HttpClient* client) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A request refused here never detaches: keeping its client would let a
    // later Abort reach it after it has gone.
    if (asked_) return false;
    client_ = client;
    return true;
}

void RequestAbort::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    client_ = nullptr;
}

int HttpGetWithTimeout(const std::string& host, int port, const std::string& path, const std::string& user,
                       const std::string& password, std::string& rawHeaders, std::string& body, int& status,
                       long timeoutMs, std::size_t limit, Clock& clock, RequestAbort* abort,
                       const HttpGetOptions& options) {
    rawHeaders.clear();
    body.clear();
    if (port < 1 || port > 65535) return kHttpGetNoSession;
    platform::HttpClient client(platform::HttpClient::Connection::CloseAfterEach, clock);
    if (!client.IsValid()) return kHttpGetNoSession;

    platform::HttpRequest request;
    request.host = host;
    request.port = static_cast<std::uint16_t>(port);
    request.path = path;
    request.userAgent = "RAZ ezodo duvizir/1.2";
    request.user = user;
    request.password = password;
    // The watchdog decides; the client's own limits only stand behind it.
    const auto backstop = std::chrono::milliseconds(timeoutMs) * 6;
    request.timeouts.send = backstop;
    request.timeouts.receive = backstop;
    request.chunkSize = 1023;

    bool tooLarge = false;
    testconnect dog(true, timeoutMs, clock);
    platform::HttpHandlers handlers;
    handlers.onHeaders = [&](const platform::HttpResponse&) {
        dog.Reset();
        return true;
    };
    handlers.onChunk = [&](const char* data, std::size_t size) {
        dog.Reset();
        // A block "ab\0cd" adds just "ab"; the next block is appended right after it.
        body.append(data, options.blocksToFirstZero ? ::strnlen(data, size) : size);
        // Tested after the append, so the body may pass the limit by part of a block: with limit
        // 2000, blocks of 1023 give 1023, then 2046, and the read stops there.
        if (limit != 0 && body.size() > limit) {
            tooLarge = true;
            return false;
        }
        return true;
    };
    if (abort && !abort->Attach(&client)) return kHttpGetTimedOut;
    dog.Guard(&client);
    dog.Resume();
    const platform::HttpResponse reply = client.Perform(request, handlers);
    dog.Done();
    dog.WaitFor();
    if (abort) abort->Detach();

    if (reply.headersReceived) {
        status = reply.status;
        rawHeaders = reply.rawHeaders;
    }
    // Abort and time-out come before the other outcomes; errors not named below, such as a refused
    // connection, end as kHttpGetRead.
    if (dog.TimedOut() || (abort && abort->Asked())) return kHttpGetTimedOut;
    if (reply.error == platform::HttpError::Timeout || reply.error == platform::HttpError::Watchdog) {
        return kHttpGetTimedOut;
    }
    if (tooLarge) return kHttpGetTooLarge;
    return kHttpGetRead;
}

}  // namespace platform
