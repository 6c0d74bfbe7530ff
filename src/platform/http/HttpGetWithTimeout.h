#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "platform/Clock.h"

namespace platform {

class HttpClient;

// Lets the owner of a request that runs on a worker end it from its own
// thread. Once asked, the abort stays in force: the request under way ends
// and every later one ends at once.
class RequestAbort {
public:
    void Abort();
    bool Asked() const;

    // The request's side: the client to abort while the exchange runs.
    // Attach answers false, and keeps nothing, when the abort was asked
    // already.
    bool Attach(HttpClient* client);
    void Detach();

private:
    mutable std::mutex mutex_;
    HttpClient* client_ = nullptr;
    bool asked_ = false;
};

// What HttpGetWithTimeout tells.
enum HttpGetResult : int {
    kHttpGetRead = 0,        // sent and read; `status` set when the DVR sent one
    kHttpGetNoSession = 1,   // no HTTP client could be made (or no valid port)
    kHttpGetTimedOut = 2,    // the send or a read made no progress within the time-out (or aborted)
    kHttpGetTooLarge = 3,    // the body grew beyond the limit
};

// How the body is kept.
struct HttpGetOptions {
    // Each block of the body only up to its first zero byte, for peers whose
    // text replies are read as C strings.
    bool blocksToFirstZero = false;
};

// One watched GET of a device's page: user agent "RAZ ezodo duvizir/1.2",
// no proxy, the login by HTTP authentication, blocks of 1023 bytes. A
// watchdog (testconnect) ends the exchange when the send or any block of
// the body takes longer than `timeoutMs`; each block read restarts it. The
// body stops once it is longer than `limit` bytes (0: no limit). A
// connection the DVR refuses is a read without a status. Outputs start
// empty; `status` keeps the caller's value when no reply came. Blocks the
// calling thread, so windows call it from a worker.
int HttpGetWithTimeout(const std::string& host, int port, const std::string& path, const std::string& user,
                       const std::string& password, std::string& rawHeaders, std::string& body, int& status,
                       long timeoutMs, std::size_t limit, Clock& clock = SystemClock(),
                       RequestAbort* abort = nullptr, const HttpGetOptions& options = {});

}  // namespace platform
