#pragma once

#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace dvrsim {

// Binds `server` to `address` (port 0: a free one) and serves it on `thread`
// until server.stop(); returns once the server accepts, with the port, or -1
// when the port cannot be had; `address` must lie in 127.0.0.0/8 (another
// is taken as 127.0.0.1). Every server of the simulator starts here, so
// none ever listens beyond loopback.
int ServeOnLoopback(httplib::Server& server, int port, std::thread& thread, const std::string& address = "127.0.0.1");

// Whether the text is an IPv4 address in 127.0.0.0/8, the only ones the
// simulator serves on.
bool IsLoopbackAddress(const std::string& address);

// Opens a listening TCP socket on `address` (which must lie in 127.0.0.0/8;
// port 0: a free one); the socket, with the port bound in *bound, or -1. The
// raw-TCP sibling of ServeOnLoopback for servers that are not HTTP.
int ListenOnLoopback(const std::string& address, int port, int* bound);

// A loopback port on which nothing listens (bound once, then released), for
// tests of what a client does when no device answers.
int UnusedLoopbackPort();

}  // namespace dvrsim
