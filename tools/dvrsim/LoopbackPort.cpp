/*
 * Opens TCP ports on the IPv4 loopback range: an HTTP server on its own thread, a plain listening
 * socket, or just a free port number. For an address outside that range ServeOnLoopback falls back
 * to kLoopback, while ListenOnLoopback fails.
 */
#include "LoopbackPort.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace dvrsim {

namespace {
constexpr const char* kLoopback = "127.0.0.1";
}  // namespace

// Takes dotted IPv4 text only, so a host name is refused. After ntohl the first byte is on top,
// and any address starting with 127 passes.
bool IsLoopbackAddress(const std::string& address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

// Returns the bound port, or -1 with no thread started. The thread keeps a reference to `server`,
// which must outlive it; the caller stops the server and joins.
int ServeOnLoopback(httplib::Server& server, int port, std::thread& thread, const std::string& address) {
    // Nothing ever listens beyond loopback, whatever a caller names.
    const std::string at = IsLoopbackAddress(address) ? address : std::string(kLoopback);
    const int bound = port == 0 ? server.bind_to_any_port(at) : (server.bind_to_port(at, port) ? port : -1);
    if (bound <= 0) return -1;
    thread = std::thread([&server] {
        pthread_setname_np(pthread_self(), "dvrsim-listen");
        server.listen_after_bind();
    });
    // The library ignores stop() until its accept loop runs.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

int ListenOnLoopback(const std::string& address, int port, int* bound) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    // Checked before the socket is made, as the 16-bit cast above would turn 65536 into 0.
    if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        (ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof addr;
    // For port 0 getsockname fetches the number the system chose. On success the caller owns the
    // descriptor.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        close(fd);
        return -1;
    }
    if (bound) *bound = ntohs(addr.sin_port);
    return fd;
}

// Returns 0 on failure. The socket is closed again, so the port is not reserved for the caller.
int UnusedLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

}  // namespace dvrsim
