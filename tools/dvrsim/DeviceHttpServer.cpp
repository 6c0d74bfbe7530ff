#include "DeviceHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "RequestHead.h"

namespace dvrsim {

namespace {

// How long a refused connection keeps reading what the client still sends,
// so that closing it does not reset the connection before the client has
// read the answer.
constexpr int kLingerMs = 500;

// One connection's socket as the library reads it, buffered, so that a
// whole request head can be checked before the library parses it.
class DeviceStream final : public httplib::Stream {
public:
    DeviceStream(int fd, time_t readSec, time_t writeSec)
        : fd_(fd), readMs_(static_cast<int>(readSec * 1000)), writeMs_(static_cast<int>(writeSec * 1000)) {}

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

    enum class Head { Complete, TooLong, BareLineFeed, Ended };
    // Reads until the buffer holds a whole request head; `head` views it
    // (valid until the next read). A line feed without its carriage return
    // is found as it comes: such a head would never end for this reader.
    Head ReadHead(std::string_view& head) {
        std::size_t looked = 0;
        for (;;) {
            const std::string_view held(buffer_ + begin_, end_ - begin_);
            const std::size_t at = held.find("\r\n\r\n", looked > 3 ? looked - 3 : 0);
            const std::size_t limit = at == std::string_view::npos ? held.size() : at + 4;
            for (std::size_t i = looked; i < limit; ++i) {
                if (held[i] == '\n' && (i == 0 || held[i - 1] != '\r')) return Head::BareLineFeed;
            }
            if (at != std::string_view::npos) {
                head = held.substr(0, limit);
                return head.size() > kMaxRequestHead ? Head::TooLong : Head::Complete;
            }
            looked = held.size();
            if (held.size() >= kMaxRequestHead) return Head::TooLong;
            if (!Fill()) return Head::Ended;
        }
    }

    // Answers a refused request and ends the connection the way a server
    // does: the answer, no more sending, and what the client still sends
    // read and dropped for a moment.
    void Refuse(int status, const std::string& why) {
        const std::string body = std::to_string(status) + " " + ReasonPhrase(status) + ": " + why + "\n";
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
                                  "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        if (write(reply.data(), reply.size()) < 0) return;
        ::shutdown(fd_, SHUT_WR);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLingerMs);
        char scrap[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) < 0 && errno != EINTR) return;
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(fd_, scrap, sizeof scrap, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
        }
    }

    bool is_readable() const override { return begin_ != end_ || Wait(POLLIN, readMs_); }
    bool is_writable() const override { return Wait(POLLOUT, writeMs_); }

    ssize_t read(char* ptr, size_t size) override {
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
    // A whole head and the start of a body.
    char buffer_[kMaxRequestHead + 4096];
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace

bool DeviceHttpServer::process_and_close_socket(socket_t sock) {
    DeviceStream stream(sock, read_timeout_sec_, write_timeout_sec_);
    bool result = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!stream.WaitForRequest(keep_alive_timeout_sec_, [this] { return svr_sock_ == INVALID_SOCKET; })) break;
        std::string_view text;
        const DeviceStream::Head read = stream.ReadHead(text);
        if (read == DeviceStream::Head::Ended) break;
        RequestHead head;
        if (read == DeviceStream::Head::TooLong) {
            head.refusal = 431;
            head.why = "the request head is too long";
        } else if (read == DeviceStream::Head::BareLineFeed) {
            head.refusal = 400;
            head.why = "a line does not end in CR LF";
        } else {
            head = CheckRequestHead(text);
        }
        if (head.refusal != 0) {
            if (onRefusal_) {
                std::string ip;
                int port = 0;
                stream.get_remote_ip_and_port(ip, port);
                onRefusal_({head.refusal, head.method, head.target, port});
            }
            stream.Refuse(head.refusal, head.why);
            result = false;
            break;
        }
        bool closed = false;
        result = process_request(stream, left == 1, closed, nullptr);
        if (!result || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return result;
}

}  // namespace dvrsim
