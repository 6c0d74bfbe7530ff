#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace velmora::test {

// A small HTTP server on 127.0.0.1 with the behaviours the client layer must
// cope with: plain replies, echoes, large bodies, a reply that never comes, a
// body that stalls or is cut short, and Basic authentication.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    int port() const { return port_; }
    // Remote ports seen, one per client connection.
    std::set<int> ClientPorts();
    // Requests whose headers have arrived.
    std::size_t RequestCount();
    // Ends every stall and delay at once.
    void Release();

private:
    void WaitForRelease();

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::set<int> clientPorts_;
    std::size_t requests_ = 0;
};

}  // namespace velmora::test
