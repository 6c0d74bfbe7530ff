/*
 * An HTTP server on a loopback port gives the client tests replies with known flaws: padded
 * headers, late answers, stalled and shortened bodies. The constructor registers the routes and
 * then starts serving on thread_; the destructor stops the server and joins that thread. Handlers
 * run on the server's threads, so mutex_ guards the recorded ports, the request count and the
 * release flag. The slow routes block on that flag until Release sets it.
 */
#include "LoopbackServer.h"

#include <stdexcept>

#include "LoopbackPort.h"

namespace velmora::test {

namespace {

// Letters repeat every 26 bytes, so position 27 holds "b". Tests can thus check a piece of a body
// by its offset.
std::string Pattern(std::size_t n) {
    std::string body(n, '\0');
    for (std::size_t i = 0; i < n; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

}  // namespace

LoopbackServer::LoopbackServer() {
    server_.set_tcp_nodelay(true);
    // Runs before the routes, so requests for unknown paths are counted too. Unhandled passes the
    // request on to its route; Handled would end it here.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard<std::mutex> lock(mutex_);
        clientPorts_.insert(req.remote_port);
        ++requests_;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        // The blanks let a test see that the client trims header values.
        res.set_header("X-Reply", "  spaced value  ");
        res.set_content("hello", "text/plain");
    });
    server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
        std::string text;
        for (const auto& [name, value] : req.headers) text += name + "=" + value + "\n";
        res.set_content(text, "text/plain");
    });
    server_.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(Pattern(std::stoul(req.get_param_value("n"))), "application/octet-stream");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Content-Length", req.get_header_value("Content-Length"));
        res.set_content(req.body, "application/octet-stream");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    server_.Get("/delay", [this](const httplib::Request&, httplib::Response& res) {
        WaitForRelease();
        res.set_content("late", "text/plain");
    });
    // Headers and the first 1000 bytes of 10000, then nothing until released.
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10000, "application/octet-stream",
                                 [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The provider is called again as long as bytes are owed. The
                                     // call at offset 0 sends at once, the one at offset 1000
                                     // blocks; after the release the other nine pieces follow.
                                     if (offset >= 1000) WaitForRelease();
                                     std::string piece = Pattern(1000);
                                     return sink.write(piece.data(), piece.size());
                                 });
    });
    // Announces 10000 bytes, sends 1000 and closes the connection.
    server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(10000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Returning false gives up the reply with 9000 announced
                                     // bytes unsent, which the client sees as a broken body.
                                     if (offset >= 1000) return false;
                                     std::string piece = Pattern(1000);
                                     return sink.write(piece.data(), piece.size());
                                 });
    });
    server_.Get("/private", [](const httplib::Request& req, httplib::Response& res) {
        // "user:pässword" in Basic form: the credentials travel as UTF-8 bytes.
        if (req.get_header_value("Authorization") != "Basic dXNlcjpww6Rzc3dvcmQ=") {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"test\"");
            res.set_content("who are you", "text/plain");
            return;
        }
        res.set_content("secret", "text/plain");
    });

    // Comes after all the routes, because requests can arrive as soon as the server is running.
    port_ = dvrsim::ServeOnLoopback(server_, 0, thread_);
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
}

LoopbackServer::~LoopbackServer() {
    // Has to come first: a handler still blocked in "/delay" or "/stall" would otherwise keep the
    // server from finishing, and the join would not return.
    Release();
    server_.stop();
    thread_.join();
}

std::set<int> LoopbackServer::ClientPorts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clientPorts_;
}

std::size_t LoopbackServer::RequestCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackServer::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
}

void LoopbackServer::WaitForRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait gives up the mutex, so other requests can be counted meanwhile. The flag is never
    // reset here, so a handler that arrives after the release passes straight through.
    cv_.wait(lock, [this] { return released_; });
}

}  // namespace velmora::test
