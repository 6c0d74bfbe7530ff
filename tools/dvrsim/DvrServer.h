#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Auth.h"
#include "DeviceModel.h"
#include "Fault.h"
#include "Journal.h"
#include "LiveHub.h"
#include "VoiceServer.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace dvrsim {

class DeviceHttpServer;

struct RouteOptions {
    // Query parameters that must have these values for the route to match
    // (several routes may share a path).
    std::vector<std::pair<std::string, std::string>> params;
    bool authenticate = true;
    // What separates the query's parameters ('+' in the first generation
    // of the recording requests). A query that does not split into
    // name=value pairs, or names a parameter twice, is refused with 400.
    char querySeparator = '&';
};

// One simulated DVR: an HTTP server on 127.0.0.1 that answers the device
// API from a DeviceState. Route files (routes/*.cpp) add their requests with
// Route; every request passes one dispatcher that journals it, checks the
// credentials, applies the faults a test has set and then calls the route.
//
// Threads: each client connection is served on a thread of its own, so long
// or stalled replies never block other requests. State, faults and journal
// are guarded; route handlers read and change the state through Read and
// Update, never holding the lock while they wait.
class DvrServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    using RouteOptions = dvrsim::RouteOptions;

    // `port` 0 picks a free port; `address` is a loopback address.
    explicit DvrServer(DeviceState state, int port = 0, std::string address = "127.0.0.1");
    ~DvrServer();
    DvrServer(const DvrServer&) = delete;
    DvrServer& operator=(const DvrServer&) = delete;

    // Binds 127.0.0.1 and starts serving; false with the reason when the
    // port cannot be had.
    bool Start(std::string* error = nullptr);
    // Ends every wait and stall, stops accepting and joins the threads.
    void Stop();
    int Port() const { return port_; }
    const std::string& Address() const { return address_; }

    // The device model.
    DeviceState State() const;
    void Update(const std::function<void(DeviceState&)>& change);
    template <class Fn>
    auto Read(Fn fn) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return fn(state_);
    }

    // Faults apply in the order added; the first that matches a request is
    // used (and counted when it is limited).
    void AddFault(Fault fault);
    void ClearFaults();
    // Ends every delay and stall at once; later faults wait again.
    void Release();
    // Requests now held by a hold, a delay or a stall.
    std::size_t Waiting() const;
    // Requests held by a hold fault now, and since the start.
    std::size_t Holding() const;
    std::size_t HeldCount() const;

    std::vector<JournalEntry> Requests() const { return journal_.Entries(); }
    // The requests whose path starts with the prefix.
    std::vector<JournalEntry> Requests(const std::string& pathPrefix) const;
    void ClearJournal() { journal_.Clear(); }
    // TCP connections accepted since the start.
    std::size_t ConnectionCount() const { return connections_->load(); }
    // Called once per answered request (for the program's log).
    void SetRequestLogger(std::function<void(const JournalEntry&)> logger);

    // The live side: sessions, data flows and what tests make them send.
    LiveHub& Live() { return *live_; }

    // Two-way audio on its own loopback address and port (0: a free one),
    // checking logins against the device's user and password. Not started
    // with the HTTP side; Stop ends it too.
    bool StartVoice(const std::string& address, int port, std::string* error = nullptr);
    VoiceServer& Voice() { return *voice_; }

    // For route files; routes are added before Start.
    void Route(const std::string& method, const std::string& path, Handler handler, RouteOptions options = {});
    // Waits up to `time`, or until released or stopped; false when stopping.
    bool Wait(std::chrono::milliseconds time);
    bool Stopping() const { return stopping_.load(); }
    // The request's Content-Type as the client sent it.
    static std::string ContentType(const httplib::Request& request);

private:
    struct RouteEntry {
        std::string method;
        std::string path;
        Handler handler;
        RouteOptions options;
    };

    void Dispatch(const httplib::Request& request, httplib::Response& response);
    // Journals a request the server refused before routing.
    void JournalRefusal(int status, const std::string& method, const std::string& target, int clientPort);
    const RouteEntry* FindRoute(const httplib::Request& request) const;
    // The methods of the routes of a path, for a 405's Allow; empty when
    // no route serves the path.
    std::vector<std::string> AllowedMethods(const std::string& path) const;
    bool TakeFault(const httplib::Request& request, Fault& fault);
    // Holds the request until a release, the client's close or the stop;
    // true after a release.
    bool Hold(const httplib::Request& request);
    void ApplyBodyFault(const Fault& fault, httplib::Response& response);

    std::unique_ptr<DeviceHttpServer> server_;
    std::unique_ptr<LiveHub> live_;
    std::unique_ptr<VoiceServer> voice_;
    std::thread thread_;
    int port_ = 0;
    int requestedPort_ = 0;
    std::string address_;
    Auth auth_;
    Journal journal_;
    std::shared_ptr<std::atomic<std::size_t>> connections_;
    std::vector<RouteEntry> routes_;

    mutable std::mutex mutex_;  // state, faults, release generation, logger
    DeviceState state_;
    std::vector<Fault> faults_;
    std::function<void(const JournalEntry&)> logger_;
    std::condition_variable wake_;
    std::uint64_t releases_ = 0;
    std::size_t waiting_ = 0;
    std::size_t holding_ = 0;
    std::size_t held_ = 0;
    std::atomic<bool> stopping_{false};
};

}  // namespace dvrsim
