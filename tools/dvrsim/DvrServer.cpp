/*
 * Runs the simulated DVR's HTTP service and makes it misbehave on demand. The constructor sets up
 * the library server and registers the routes, and Start then serves them on a loopback address.
 * Requests the library accepts arrive in Dispatch, which journals them, checks credentials and
 * query, takes a matching fault and then runs the route or answers with an error. One mutex guards
 * the device state, the faults, the logger and the wait counters, and it is not recursive. Delayed
 * and held requests sleep on one condition variable, which Release and Stop wake, and Stop depends
 * on that to join the connection threads.
 */
#include "DvrServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <list>
#include <tuple>

#include "DeviceHttpServer.h"
#include "LoopbackPort.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// Serves every accepted connection on a thread of its own and counts them.
// The library calls enqueue once per accepted connection.
class ConnectionThreads : public httplib::TaskQueue {
public:
    // The counter is shared with the server, because the library owns this queue and destroys it
    // on its own terms.
    explicit ConnectionThreads(std::shared_ptr<std::atomic<std::size_t>> count) : count_(std::move(count)) {}

    // With a thread per connection, a held or stalled request blocks nobody else, as it would in a
    // fixed pool.
    void enqueue(std::function<void()> fn) override {
        count_->fetch_add(1);
        std::lock_guard<std::mutex> lock(mutex_);
        // Joins finished threads on each new connection, so the list does not grow over the
        // server's whole life.
        Reap();
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([fn = std::move(fn), done] {
                                // Named so that a benchmark sharing the process
                                // can tell the device's time from the client's.
                                pthread_setname_np(pthread_self(), "dvrsim-http");
                                fn();
                                // Set last, so that Reap joins only threads with nothing left to
                                // do and does not block new connections.
                                done->store(true);
                            }),
                            done});
    }

    // Returns only when every connection has ended, so waiting requests must be woken before this
    // runs. The workers do not take this mutex, so joining under it cannot deadlock.
    void shutdown() override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& t : threads_) t.thread.join();
        threads_.clear();
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // The caller holds mutex_.
    void Reap() {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::shared_ptr<std::atomic<std::size_t>> count_;
    std::mutex mutex_;
    std::list<Worker> threads_;
};

// Keeps the scheme, so the journal still shows how a client logged in: "Basic abc" becomes "Basic
// ***". A value without a space becomes "***" altogether.
std::string RedactAuthorization(const std::string& value) {
    std::size_t space = value.find(' ');
    return (space == std::string::npos ? std::string() : value.substr(0, space + 1)) + "***";
}

const char* const kNotXml = "this reply is not XML <<<";

// How often a held request looks whether its client has gone.
constexpr std::chrono::milliseconds kHoldLook{50};

// Other address families give -1, which matches no real port.
int SocketPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The server's socket of a connection, found among the process's
// descriptors by its two ports (the library does not hand it to routes);
// -1 when there is none. Client and server may live in one process, so
// both ends are compared.
int FindConnectionSocket(int serverPort, int clientPort) {
    // With the error code, a directory that cannot be opened yields no entries instead of an
    // exception, and the result is -1.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        // The name outlives the parse: `end` points into it.
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long fd = std::strtol(name.c_str(), &end, 10);
        if (!end || *end) continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // Descriptors that are no sockets fail here, and the listening socket fails the next call
        // because it has no peer.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLength) != 0) continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
        // With the server on 8080 and a client on 50000, the server's end has local 8080 and peer
        // 50000. The client's own end has them reversed and does not match.
        if (SocketPort(local) == serverPort && SocketPort(peer) == clientPort) return static_cast<int>(fd);
    }
    return -1;
}

// True when the peer has closed its side (or the socket broke).
bool PeerClosed(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    // The zero time-out makes this a look and not a wait. No event and a failed poll both count as
    // still open.
    if (poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Where the request's own Content-Type is kept while the library reads the
// body (see the constructor).
const char* const kOriginalContentType = "X-Dvrsim-Content-Type";

}  // namespace

DvrServer::DvrServer(DeviceState state, int port, std::string address)
    : server_(std::make_unique<DeviceHttpServer>()),
      requestedPort_(port),
      address_(std::move(address)),
      connections_(std::make_shared<std::atomic<std::size_t>>(0)),
      state_(std::move(state)) {
    state_.Normalize();
    // Takes a function and not a copy of the credentials, so that a later Update of user or
    // password can reach the voice server.
    voice_ = std::make_unique<VoiceServer>([this] {
        return Read([](const DeviceState& st) { return std::make_pair(st.user, st.password); });
    });
    // Captures the counter alone, so the factory does not depend on this object.
    auto counter = connections_;
    server_->new_task_queue = [counter] { return new ConnectionThreads(counter); };
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(5);
    // 16 MiB, or 16777216 bytes. The library refuses larger bodies itself, before Dispatch sees
    // them.
    server_->set_payload_max_length(16u << 20);
    // A device reads every body as it comes. Clients post a bare 128-byte
    // record under a multipart content type, which the library would try to
    // parse and refuse, so the type is hidden from it until the route runs.
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& request = const_cast<httplib::Request&>(req);  // the library's own, non-const object
        auto it = request.headers.find("Content-Type");
        if (it != request.headers.end() && it->second.find("multipart/") != std::string::npos) {
            request.headers.emplace(kOriginalContentType, it->second);
            it->second = "application/octet-stream";
        }
        // Lets the library go on with reading the body and routing, now under the replaced type.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Refused requests never get to Dispatch, so they are journalled from here.
    server_->SetRefusalHandler([this](const DeviceHttpServer::Refusal& r) {
        JournalRefusal(r.status, r.method, r.target, r.clientPort);
    });
    // One catch-all handler takes everything, because FindRoute also chooses by query parameters,
    // which the library's path patterns cannot do.
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
    // The device's server takes no other method (DeviceHttpServer answers
    // them 501).
    server_->Get(".*", dispatch);
    server_->Post(".*", dispatch);
    live_ = std::make_unique<LiveHub>(*this);
    // Fills routes_ before any connection is served. FindRoute and AllowedMethods read it without
    // a lock, so routes must not be added once the server runs.
    AddAllRoutes(*this);
}

// Without the join in Stop, destroying a running std::thread would end the process.
DvrServer::~DvrServer() { Stop(); }

// Handlers should ask here and not read the header, which says "application/octet-stream" for a
// multipart request.
std::string DvrServer::ContentType(const httplib::Request& request) {
    return request.has_header(kOriginalContentType) ? request.get_header_value(kOriginalContentType)
                                                    : request.get_header_value("Content-Type");
}

bool DvrServer::Start(std::string* error) {
    // Starting a running server changes nothing and succeeds.
    if (thread_.joinable()) return true;
    if (!IsLoopbackAddress(address_)) {
        if (error) *error = address_ + " is no loopback address";
        return false;
    }
    // port_ keeps the port really served, which Hold needs to find a connection's socket.
    port_ = ServeOnLoopback(*server_, requestedPort_, thread_, address_);
    if (port_ <= 0) {
        if (error) *error = "cannot listen on " + address_ + ":" + std::to_string(requestedPort_);
        return false;
    }
    return true;
}

bool DvrServer::StartVoice(const std::string& address, int port, std::string* error) {
    return voice_->Start(address, port, error);
}

void DvrServer::Stop() {
    // Comes before the early return, since StartVoice can be used without Start.
    voice_->Stop();
    if (!thread_.joinable()) return;
    {
        // Setting the flag under the mutex keeps a waiter from missing the wake-up between testing
        // its condition and falling asleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
        wake_.notify_all();
    }
    live_->Stop();
    server_->stop();
    // The serving thread ends only after the connection threads have, so this would hang if a
    // waiting request had not been woken above.
    thread_.join();
}

// Returns a full copy, which later changes do not touch.
DeviceState DvrServer::State() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// The callback runs under mutex_, so it must not call State, Update, AddFault or another method
// that locks it. Nothing is normalized afterwards: a callback that changes the channels or the
// calendar has to call Normalize itself.
void DvrServer::Update(const std::function<void(DeviceState&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(state_);
}

void DvrServer::AddFault(Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Order counts, because TakeFault uses the first fault that matches.
    faults_.push_back(std::move(fault));
}

// A request that has already taken its fault works on a copy and carries on with it.
void DvrServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

void DvrServer::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A count and not a flag: it frees whoever is waiting now, while a wait that begins later
    // starts from the new number and is not cut short.
    ++releases_;
    wake_.notify_all();
}

void DvrServer::SetRequestLogger(std::function<void(const JournalEntry&)> logger) {
    std::lock_guard<std::mutex> lock(mutex_);
    logger_ = std::move(logger);
}

// The prefix is compared as plain text, so "/live" also finds "/lively".
std::vector<JournalEntry> DvrServer::Requests(const std::string& pathPrefix) const {
    std::vector<JournalEntry> out;
    for (JournalEntry& e : journal_.Entries()) {
        if (e.path.compare(0, pathPrefix.size(), pathPrefix) == 0) out.push_back(std::move(e));
    }
    return out;
}

// FindRoute takes the first match, so a route with required parameters must be registered before
// one for the same method and path without them.
void DvrServer::Route(const std::string& method, const std::string& path, Handler handler, RouteOptions options) {
    routes_.push_back({method, path, std::move(handler), std::move(options)});
}

// Returns true when the time has passed or Release was called, and false only when the server is
// stopping. Callers take false as the sign to give up the reply.
bool DvrServer::Wait(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t generation = releases_;
    ++waiting_;
    wake_.wait_for(lock, time, [&] { return stopping_.load() || releases_ != generation; });
    --waiting_;
    return !stopping_.load();
}

// Counts requests in Wait and in Hold, while Holding counts the latter only.
std::size_t DvrServer::Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

std::size_t DvrServer::Holding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
}

// A running total that does not go down, so a hold that has already ended can still be noticed.
std::size_t DvrServer::HeldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

bool DvrServer::Hold(const httplib::Request& request) {
    // Looked up before locking, as the search through the descriptors needs no shared state.
    const int fd = FindConnectionSocket(port_, request.remote_port);
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t generation = releases_;
    ++waiting_;
    ++holding_;
    ++held_;
    bool gone = false;
    // Nothing signals the condition when a client leaves, so the loop wakes every 50 ms to look.
    // If the socket was not found, only Release or Stop ends the hold.
    while (!stopping_.load() && releases_ == generation && !gone) {
        wake_.wait_for(lock, kHoldLook);
        gone = fd >= 0 && PeerClosed(fd);
    }
    --holding_;
    --waiting_;
    // A client that has gone counts as gone even if the release came at the same moment.
    return !gone && !stopping_.load();
}

const DvrServer::RouteEntry* DvrServer::FindRoute(const httplib::Request& request) const {
    for (const RouteEntry& r : routes_) {
        // Method and path must match exactly; there are no patterns.
        if (r.method != request.method || r.path != request.path) continue;
        bool all = true;
        for (const auto& [key, value] : r.options.params) {
            if (request.get_param_value(key.c_str()) != value) all = false;
        }
        if (all) return &r;
    }
    return nullptr;
}

// Looks at the path alone and ignores required parameters. Each method is listed once, in order of
// registration.
std::vector<std::string> DvrServer::AllowedMethods(const std::string& path) const {
    std::vector<std::string> allowed;
    for (const RouteEntry& r : routes_) {
        if (r.path == path && std::find(allowed.begin(), allowed.end(), r.method) == allowed.end())
            allowed.push_back(r.method);
    }
    return allowed;
}

bool DvrServer::TakeFault(const httplib::Request& request, Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // A positive `times` counts down, a negative one never runs out and 0 is passed over. With
        // 2, the first two matching requests get this fault and the third goes on to later ones.
        if (!it->Matches(request.method, request.path) || it->times == 0) continue;
        // Copied first, because the erase below may destroy the original.
        fault = *it;
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
        return true;
    }
    return false;
}

void DvrServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
    JournalEntry entry;
    entry.method = request.method;
    entry.path = request.path;
    // Taken from the raw target, so the journal shows the query as sent, before decoding.
    std::size_t question = request.target.find('?');
    if (question != std::string::npos) entry.query = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) {
        // These are entries the library or the pre-routing handler added; the client did not send
        // them.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT" ||
            name == kOriginalContentType)
            continue;
        if (strcasecmp(name.c_str(), "Authorization") == 0) {
            entry.headers.emplace_back(name, RedactAuthorization(value));
        } else if (strcasecmp(name.c_str(), "Content-Type") == 0) {
            entry.headers.emplace_back(name, ContentType(request));
        } else {
            entry.headers.emplace_back(name, value);
        }
    }
    entry.bodySize = request.body.size();
    entry.connection = request.remote_port;
    // Added before the answer is known, so a request that is held or delayed already shows in the
    // journal. `finish` fills in the status, so every way out of this method has to call it.
    const std::uint64_t sequence = journal_.Add(entry);

    auto finish = [&] {
        journal_.SetStatus(sequence, response.status);
        std::function<void(const JournalEntry&)> logger;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Copied under the lock and called outside it, so a logger may itself call methods
            // that lock.
            logger = logger_;
        }
        if (logger) {
            entry.sequence = sequence;
            entry.status = response.status;
            logger(entry);
        }
    };

    if (stopping_.load()) {
        response.status = 503;
        return finish();
    }
    const RouteEntry* route = FindRoute(request);
    // An unknown path asks for credentials too, so a client that is not logged in gets 401 and not
    // 404. Faults are taken only further down, so the first, unauthenticated round of a login does
    // not use one up.
    if (!route || route->options.authenticate) {
        auto [mode, user, password] = Read([](const DeviceState& s) { return std::tuple(s.auth, s.user, s.password); });
        if (!auth_.Check(request, mode, user, password)) {
            auth_.Challenge(response, mode);
            return finish();
        }
    }

    if (route && !WellFormedQuery(request.target, route->options.querySeparator)) {
        response.status = 400;
        response.set_content("400 Bad Request: the query is no list of name=value pairs", "text/plain");
        return finish();
    }

    Fault fault;
    // Taken whether or not a route was found, so a fault can also give a status to a path nobody
    // serves.
    const bool faulty = TakeFault(request, fault);
    // A held request whose client went away is not answered; a released
    // one gets the route's answer.
    if (faulty && fault.hold && !Hold(request)) {
        response.status = 503;
        return finish();
    }
    // Wait fails only on shutdown. A Release cuts the delay short and the request goes on.
    if (faulty && fault.delayBeforeHeaders.count() > 0 && !Wait(fault.delayBeforeHeaders)) {
        response.status = 503;
        return finish();
    }
    // The fault's status stands in for the route, whose handler does not run and so changes
    // nothing in the device.
    if (faulty && fault.status) {
        // A 401 needs the challenge header of the current mode, which a bare status would lack.
        if (fault.status == 401) {
            auth_.Challenge(response, Read([](const DeviceState& s) { return s.auth; }));
        } else {
            response.status = fault.status;
            response.set_content(std::to_string(fault.status) + " from the simulator", "text/plain");
        }
    } else if (!route) {
        // A path served to other methods only is there, but not for this
        // one; one served to this method with other parameters is not.
        const std::vector<std::string> allowed = AllowedMethods(request.path);
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), request.method) != allowed.end()) {
            response.status = 404;
            response.set_content("404 Not Found", "text/plain");
        } else {
            std::string list;
            for (const std::string& m : allowed) list += (list.empty() ? "" : ", ") + m;
            response.status = 405;
            response.set_header("Allow", list);
            response.set_content("405 Method Not Allowed", "text/plain");
        }
    } else {
        route->handler(request, response);
        // The library marks an unset status with -1. It is settled here so that the journal gets
        // 200.
        if (response.status == -1) response.status = 200;
    }
    // Applies to error replies as well, but not to the early returns above.
    if (faulty) ApplyBodyFault(fault, response);
    // Runs before the body is sent, so a stalled or cut body is journalled with the status of its
    // headers.
    finish();
}

// Records a request that never got to Dispatch. Its status is known at once, so a single Add is
// enough.
void DvrServer::JournalRefusal(int status, const std::string& method, const std::string& target, int clientPort) {
    JournalEntry entry;
    entry.method = method;
    const std::size_t question = target.find('?');
    // Without a '?' the count is npos and the whole target becomes the path. "/a?b=1" gives path
    // "/a" and query "b=1".
    entry.path = target.substr(0, question);
    if (question != std::string::npos) entry.query = target.substr(question + 1);
    entry.status = status;
    entry.connection = clientPort;
    entry.sequence = journal_.Add(entry);
    std::function<void(const JournalEntry&)> logger;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        logger = logger_;
    }
    if (logger) logger(entry);
}

void DvrServer::ApplyBodyFault(const Fault& fault, httplib::Response& response) {
    for (const auto& [name, value] : fault.headers) {
        // Headers may repeat, so the old ones are removed first; otherwise the fault's value would
        // stand beside them.
        response.headers.erase(name);
        response.headers.emplace(name, value);
    }
    if (fault.omitResultHeader) response.headers.erase("RIZOD-Result");
    if (fault.notXml) response.body = kNotXml;
    // Comes second, so a replacement body wins when both switches are set.
    if (fault.replaceBody) response.body = fault.body;
    // Replies that already stream from a provider of their own are left as they are.
    if ((fault.stallAfterBytes < 0 && fault.closeAfterBytes < 0 && fault.trickleEvery.count() <= 0 &&
         fault.blockBytes <= 0) ||
        response.content_provider_)
        return;

    // The whole length is announced; the body then stalls, ends early,
    // trickles or comes in blocks.
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    const std::string type = response.get_header_value("Content-Type");
    response.set_content_provider(
        body->size(), type.empty() ? "text/plain" : type,
        [this, body, fault](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // The library calls this again and again, with `offset` at the bytes sent so far,
            // until the announced length is reached. Each call may therefore write just a part,
            // and the provider keeps no state of its own.
            std::size_t end = body->size();
            // With a body of 100 bytes and a close after 40, the first call writes 40 and the
            // second finds offset 40 at the end and fails, although 100 were announced.
            if (fault.closeAfterBytes >= 0) end = std::min(end, static_cast<std::size_t>(fault.closeAfterBytes));
            if (offset >= end) return false;  // closes the connection
            // One byte a call, so 100 bytes at 50 ms take about 5 seconds. This returns before the
            // stall and block settings, which have no effect on a trickled body.
            if (fault.trickleEvery.count() > 0) {
                if (!Wait(fault.trickleEvery)) return false;
                return sink.write(body->data() + offset, 1);
            }
            if (fault.stallAfterBytes >= 0) {
                const auto stallAt = static_cast<std::size_t>(fault.stallAfterBytes);
                // Without a stall time the wait is a day, in effect until Release or Stop.
                // Afterwards `end` is not cut here, so the rest can follow.
                if (offset == stallAt && !Wait(fault.stallFor.count() > 0 ? fault.stallFor : std::chrono::hours(24)))
                    return false;
                // Cuts the write at the stall point, so that a later call starts exactly there and
                // meets the test above.
                if (offset < stallAt) end = std::min(end, stallAt);
            }
            if (fault.blockBytes > 0) {
                const auto block = static_cast<std::size_t>(fault.blockBytes);
                if (offset > 0 && offset % block == 0 &&
                    !Wait(fault.blockPause.count() > 0 ? fault.blockPause : std::chrono::hours(24)))
                    return false;
                // Ends the write at the next block boundary. With blocks of 10, offset 0 writes up
                // to 10, and offset 13, left by a stall, writes up to 20, so the pauses stay on
                // multiples of the block size.
                end = std::min(end, (offset / block + 1) * block);
            }
            return sink.write(body->data() + offset, end - offset);
        });
}

}  // namespace dvrsim
