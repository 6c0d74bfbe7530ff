#pragma once

#include <httplib.h>

namespace dvrsim {

// The simulator's HTTP server: the library's server, with the one thing a
// device does that the library refuses. The recorded-file download sends its
// request line with the verb spelled "Get", which the device takes for GET;
// each connection is read through a stream that reads it so before the
// library parses the line, and adds a header (kVerbHeader) that keeps the
// verb as sent for the journal. Everything else (keep-alive, time-outs, routing)
// is the library's.
class DeviceHttpServer : public httplib::Server {
public:
    // A request sent with such a verb carries this header, its value the
    // verb as sent.
    static constexpr const char* kVerbHeader = "X-Dvrsim-Verb";

private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace dvrsim
