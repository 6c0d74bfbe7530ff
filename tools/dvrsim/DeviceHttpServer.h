#pragma once

#include <httplib.h>

#include <functional>
#include <string>

namespace dvrsim {

// The simulator's HTTP server: the library's server behind the request
// checks of a device's own server. Each connection is read through a stream
// that takes in a whole request head first and checks it (CheckRequestHead);
// a head the device refuses is answered there with its status and the
// connection closed, as a device does, and never reaches the library, whose
// parser forgives more than a device. Everything else (keep-alive, time-outs,
// routing) is the library's.
class DeviceHttpServer : public httplib::Server {
public:
    struct Refusal {
        int status = 0;
        std::string method;  // as sent
        std::string target;
        int clientPort = 0;
    };
    // Called on the connection's thread for each request refused before
    // routing. Set before the server starts.
    void SetRefusalHandler(std::function<void(const Refusal&)> handler) { onRefusal_ = std::move(handler); }

private:
    bool process_and_close_socket(socket_t sock) override;

    std::function<void(const Refusal&)> onRefusal_;
};

}  // namespace dvrsim
