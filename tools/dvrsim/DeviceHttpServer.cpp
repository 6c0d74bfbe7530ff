#include "DeviceHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace dvrsim {

namespace {

constexpr const char* kVerbHeader = DeviceHttpServer::kVerbHeader;

// One connection's socket as the library reads it, buffered, with the verb
// of each request read as the device reads it.
class DeviceStream final : public httplib::Stream {
public:
    DeviceStream(int fd, time_t readSec, time_t writeSec)
        : fd_(fd), readMs_(static_cast<int>(readSec * 1000)), writeMs_(static_cast<int>(writeSec * 1000)) {}

    // The next bytes begin a request.
    void StartRequest() { requestStart_ = true; }

    // Waits for the next request up to the time-out, giving up early when
    // `stopped` says the server ends.
    template <class Stopped>
    bool WaitForRequest(time_t timeoutSec, Stopped stopped) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
        while (begin_ == end_) {
            if (stopped() || std::chrono::steady_clock::now() >= end) return false;
            pollfd p{fd_, POLLIN, 0};
            const int n = ::poll(&p, 1, 10);
            if (n < 0 && errno != EINTR) return false;
            if (n > 0) return true;
        }
        return true;
    }

    bool is_readable() const override { return begin_ != end_ || Wait(POLLIN, readMs_); }
    bool is_writable() const override { return Wait(POLLOUT, writeMs_); }

    ssize_t read(char* ptr, size_t size) override {
        if (requestStart_) {
            requestStart_ = false;
            // "Get " needs four bytes; a line shorter than that is left to
            // the library to refuse.
            while (end_ - begin_ < 4 && Fill()) {
            }
            if (end_ - begin_ >= 4 && std::memcmp(buffer_ + begin_, "Get ", 4) == 0) {
                std::memcpy(buffer_ + begin_, "GET ", 4);
                MarkVerb("Get");
            }
        }
        if (begin_ == end_ && !Fill()) return -1;
        const size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do {
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    bool Wait(short events, int ms) const {
        pollfd p{fd_, events, 0};
        int n;
        do {
            n = ::poll(&p, 1, ms);
        } while (n < 0 && errno == EINTR);
        return n > 0;
    }

    // Puts a header naming the verb as sent after the request line, so the
    // journal can tell it.
    void MarkVerb(const char* verb) {
        const std::string header = std::string(kVerbHeader) + ": " + verb + "\r\n";
        char* line = nullptr;
        while (!(line = static_cast<char*>(std::memchr(buffer_ + begin_, '\n', end_ - begin_))) && Fill()) {
        }
        if (!line || end_ + header.size() > sizeof buffer_) return;
        char* after = line + 1;
        std::memmove(after + header.size(), after, static_cast<size_t>(buffer_ + end_ - after));
        std::memcpy(after, header.data(), header.size());
        end_ += header.size();
    }

    // Appends what the socket has (waiting up to the read time-out); false
    // when nothing came.
    bool Fill() {
        if (begin_ > 0) {
            std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == sizeof buffer_) return false;
        if (!Wait(POLLIN, readMs_)) return false;
        ssize_t n;
        do {
            n = ::recv(fd_, buffer_ + end_, sizeof buffer_ - end_, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        end_ += static_cast<size_t>(n);
        return true;
    }

    void Address(bool peer, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int r = peer ? ::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length)
                           : ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        if (r != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& a = reinterpret_cast<const sockaddr_in&>(address);
            ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
            port = ntohs(a.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
            ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
            port = ntohs(a.sin6_port);
        }
        ip = text;
    }

    int fd_;
    int readMs_;
    int writeMs_;
    bool requestStart_ = false;
    char buffer_[4096];
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace

bool DeviceHttpServer::process_and_close_socket(socket_t sock) {
    DeviceStream stream(sock, read_timeout_sec_, write_timeout_sec_);
    bool result = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!stream.WaitForRequest(keep_alive_timeout_sec_, [this] { return svr_sock_ == INVALID_SOCKET; })) break;
        stream.StartRequest();
        bool closed = false;
        result = process_request(stream, left == 1, closed, nullptr);
        if (!result || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return result;
}

}  // namespace dvrsim
