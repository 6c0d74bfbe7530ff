// The simulator's two-way audio side reads a login only in the device's one
// layout, and takes sound only once the call is accepted.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "VoiceServer.h"
#include "support/WaitFor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Type and length are written low byte first, and the length counts these four bytes too. For type
// 6 with 800 bytes of sound it is 804, or 0x324, so the packet starts 06 00 24 03.
Bytes Packet(std::uint16_t type, const Bytes& body) {
    const std::size_t length = body.size() + 4;
    Bytes p{std::uint8_t(type), std::uint8_t(type >> 8), std::uint8_t(length), std::uint8_t(length >> 8)};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// The 91-byte login: a zero byte, the name in 21 bytes and the password in
// 65, each padded with zeros.
Bytes Login(const std::string& user, const std::string& password) {
    // 1 + 21 + 65 = 87 bytes, and the packet's four make 91. The name starts at byte 1 of the body
    // and the password at byte 22, which in the whole packet are bytes 5 and 26.
    Bytes body(87, 0);
    std::memcpy(&body[1], user.data(), std::min<std::size_t>(user.size(), 21));
    std::memcpy(&body[22], password.data(), std::min<std::size_t>(password.size(), 65));
    return Packet(2, body);
}

// One client connection, closed with the object. Bytes received beyond the packet waited for stay
// in in_ for the next wait.
class Call {
public:
    explicit Call(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Call() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const Bytes& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads until a packet of `type` came (true) or the device closed or a
    // second passed (false).
    bool WaitFor(std::uint16_t type) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            // Packets already held are taken out before the socket is read again. Those of another
            // type that come before the match are thrown away, so wait for types in the order they
            // arrive.
            while (in_.size() >= 4 && in_.size() >= std::size_t(in_[2] | in_[3] << 8)) {
                const std::size_t length = in_[2] | in_[3] << 8;
                const bool match = (in_[0] | in_[1] << 8) == type;
                // A length below 4 still removes a whole header; with a length of 0 nothing would
                // be erased and the loop would never end.
                in_.erase(in_.begin(), in_.begin() + long(std::max<std::size_t>(length, 4)));
                if (match) return true;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            in_.insert(in_.end(), buffer, buffer + n);
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    Bytes in_;
};

TEST(SimulatorVoice, ALoginIsReadOnlyInTheDevicesLayout) {
    dvrsim::VoiceServer voice([] { return std::make_pair(std::string("admin"), std::string("secret")); });
    // Port 0 lets the system choose a free port, which Port() then gives.
    ASSERT_TRUE(voice.Start("127.0.0.1", 0));
    // The index counts from the start of the packet: 4 is the zero byte, 5 + 7 lies past the end
    // of "admin" and 26 + 10 past the end of "secret", both inside the padding.
    auto layout = [](std::size_t at, std::uint8_t value) {
        Bytes p = Login("admin", "secret");
        p[at] = value;
        return p;
    };
    Bytes shortLogin = Login("admin", "secret");
    shortLogin.pop_back();
    // The length is lowered to match, so the packet is complete in itself and is refused for its
    // size, not left waiting for a last byte.
    shortLogin[2] = 90;
    Bytes fullName = Login("admin", "secret");
    // Fills all 21 bytes of the name and leaves no closing zero; the password after it is
    // untouched.
    std::memset(&fullName[5], 'a', 21);
    struct Case {
        const char* what;
        Bytes login;
        bool accepted;
    };
    const Case cases[] = {
        {"as the device lays it out", Login("admin", "secret"), true},
        {"a wrong password", Login("admin", "Secret"), false},
        {"a name in other case", Login("Admin", "secret"), false},
        {"the first byte not zero", layout(4, 1), false},
        {"bytes after the name's end", layout(5 + 7, 'x'), false},
        {"bytes after the password's end", layout(26 + 10, 'x'), false},
        {"a name filling its field", fullName, false},
        {"a login of 90 bytes", shortLogin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call call(voice.Port());
        ASSERT_TRUE(call.Connected());
        ASSERT_TRUE(call.WaitFor(0)) << "the hello";
        call.Send(c.login);
        EXPECT_EQ(call.WaitFor(3), c.accepted);
    }
    const auto calls = voice.Calls();
    ASSERT_EQ(calls.size(), std::size(cases));
    // The cases run one after another, so the calls are expected in the order of the table.
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].accepted, cases[i].accepted) << cases[i].what;
}

TEST(SimulatorVoice, SoundCountsOnlyOnceTheCallIsAcceptedAndASecondLoginEndsIt) {
    dvrsim::VoiceServer voice([] { return std::make_pair(std::string("admin"), std::string("secret")); });
    ASSERT_TRUE(voice.Start("127.0.0.1", 0));
    Call call(voice.Port());
    ASSERT_TRUE(call.WaitFor(0));
    Bytes early = Login("admin", "secret");
    const Bytes sound = Packet(6, Bytes(800, 0x80));
    early.insert(early.end(), sound.begin(), sound.end());
    call.Send(early);  // the sound goes with the login, before any acceptance
    ASSERT_TRUE(call.WaitFor(3));
    call.Send(sound);
    // The server handles the packet in its own time, so the count is polled. Two sound packets
    // were sent by now and only the one after the acceptance may be in it.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return voice.Calls().at(0).received.size() == 1; }));
    call.Send(Login("admin", "secret"));
    EXPECT_TRUE(velmora::test::WaitFor([&] { return voice.OpenConnections() == 0; }));
    EXPECT_TRUE(voice.Calls().at(0).accepted);
    // Ending the call must neither add the early sound late nor take back the acceptance.
    EXPECT_EQ(voice.Calls().at(0).received.size(), 1u);
}

}  // namespace
