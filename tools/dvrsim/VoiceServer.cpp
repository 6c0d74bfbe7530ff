/*
 * Plays the device end of a voice call over TCP and lets tests steer it. AcceptLoop gives each
 * connection a record in calls_ and a thread running Serve, which sends the hello, checks the
 * login, sends the acceptance and then alternates between tone packets and reading. Control calls
 * never touch a socket: they set switches or queue bytes under mutex_, and Serve picks these up on
 * its next pass. Records and connections outlive the calls, so results can be read afterwards.
 * Stop must end the threads before the object goes.
 */
#include "VoiceServer.h"

#include "LoopbackPort.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <deque>

namespace dvrsim {

namespace {

// 800 samples at 8000 a second last 100 ms, the default tone period, so the tone plays at its
// natural speed.
constexpr std::size_t kToneBytes = 800;

// Builds a packet with a four-byte header, type and length, low byte first. The length counts the
// header too: 800 bytes of sound give 804 (0x0324), so the header reads 06 00 24 03. The length
// field has 16 bits, so a body may have at most 65531 bytes.
std::vector<uint8_t> Packet(uint16_t type, const std::vector<uint8_t>& body) {
    const std::size_t length = body.size() + 4;
    std::vector<uint8_t> p{uint8_t(type), uint8_t(type >> 8), uint8_t(length), uint8_t(length >> 8)};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

std::vector<uint8_t> Hello() { return Packet(0, {1, 0x78, 0x56, 0x34, 0x12}); }

bool SendAll(int fd, const uint8_t* data, std::size_t size) {
    while (size) {
        // send may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE, which would end the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Reads text up to its first zero byte, or the whole field when there is none, and never past
// size.
std::string Field(const uint8_t* p, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
}

// A login field: text ending within the field, and nothing but zeros after.
bool ZeroPadded(const uint8_t* p, std::size_t size) {
    const std::size_t text = strnlen(reinterpret_cast<const char*>(p), size);
    if (text == size) return false;
    for (std::size_t i = text; i < size; ++i) {
        if (p[i] != 0) return false;
    }
    return true;
}

// Four header bytes, one byte that must be zero, 21 for the user and 65 for the password. The
// offsets 5 and 26 in Serve follow from this layout.
constexpr std::size_t kLoginLength = 91;

}  // namespace

// What the control calls and one connection's thread share. Only that thread uses fd; the queue
// and the flags are guarded by the server's mutex_. call is an index into calls_, not a pointer,
// because the vector moves its elements as it grows.
struct VoiceServer::Connection {
    int fd = -1;
    std::size_t call = 0;
    // Set under the server's lock, acted on by the connection's thread.
    std::deque<std::pair<std::vector<uint8_t>, bool>> outgoing;  // bytes, byte by byte
    bool closeRequested = false;
    // Cleared once by Serve as it ends. The entry stays in connections_, so Newest and
    // OpenConnections have to look at this flag.
    bool open = true;
};

VoiceServer::VoiceServer(Credentials credentials) : credentials_(std::move(credentials)) {}

// Destroying a thread that is still joinable ends the process, so the threads are joined first.
VoiceServer::~VoiceServer() { Stop(); }

bool VoiceServer::Start(const std::string& address, int port, std::string* error) {
    listener_ = ListenOnLoopback(address, port, &port_);
    if (listener_ < 0) {
        if (error) *error = "voice port " + address + ":" + std::to_string(port) + " cannot be had";
        port_ = -1;
        return false;
    }
    address_ = address;
    // Cleared before the thread starts, or after an earlier Stop the new accept loop would end at
    // once.
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// The order matters. The accept thread is joined first, so no connection thread can be added later
// and nobody still polls the listener when it is closed. A second call finds nothing left to do.
void VoiceServer::Stop() {
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // The threads are taken out under the lock but joined without it, because Serve needs
        // mutex_ to finish and would otherwise wait forever.
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

std::vector<uint8_t> VoiceServer::Tone(int n) {
    std::vector<uint8_t> samples(kToneBytes);
    for (std::size_t i = 0; i < kToneBytes; ++i) {
        // The sample number runs on across packets, so the wave has no break between them: packet
        // 1 starts at sample 800, or 0.1 s. That span holds 44 whole cycles of 440 Hz. Values stay
        // between 38 and 218, within one byte.
        const double t = double(std::size_t(n) * kToneBytes + i) / 8000.0;
        samples[i] = uint8_t(128 + std::lround(90 * std::sin(2 * M_PI * 440 * t)));
    }
    return samples;
}

// Applies to running calls too, as Serve reads both values on every pass. The limit is compared
// with what a call has sent already, so a call past a lowered limit just stops its tone.
void VoiceServer::SetTone(int packets, std::chrono::milliseconds period) {
    std::lock_guard<std::mutex> hold(mutex_);
    tonePackets_ = packets;
    tonePeriod_ = period;
}

// Works only on calls whose hello has not gone out. A login that arrives during the hold is
// refused, because Serve requires its hello first.
void VoiceServer::HoldHello(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdHello_ = hold;
}

// The login is still checked and recorded as accepted at once. Only the acceptance packet waits,
// and with it the tone and the recording of client sound.
void VoiceServer::HoldAcceptance(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAcceptance_ = hold;
}

void VoiceServer::HoldReading(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdReading_ = hold;
}

// The caller must hold mutex_. Connections are stored in the order they were accepted, so the
// search runs from the back and skips closed ones.
std::shared_ptr<VoiceServer::Connection> VoiceServer::Newest() const {
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) {
        if ((*it)->open) return *it;
    }
    return nullptr;
}

// Only queues the bytes. True means that an open connection was found, not that anything has been
// sent.
bool VoiceServer::SendRaw(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto c = Newest();
    if (!c) return false;
    c->outgoing.emplace_back(bytes, false);
    return true;
}

bool VoiceServer::SendSplit(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto c = Newest();
    if (!c) return false;
    c->outgoing.emplace_back(bytes, true);
    return true;
}

bool VoiceServer::SendHello() { return SendRaw(Hello()); }

bool VoiceServer::CloseCall() {
    std::lock_guard<std::mutex> hold(mutex_);
    auto c = Newest();
    if (!c) return false;
    // Serve leaves its loop on seeing this before it sends the bytes queued by then, so those are
    // dropped.
    c->closeRequested = true;
    return true;
}

std::vector<VoiceServer::Call> VoiceServer::Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
}

int VoiceServer::OpenConnections() const {
    std::lock_guard<std::mutex> hold(mutex_);
    int n = 0;
    for (const auto& c : connections_) n += c->open ? 1 : 0;
    return n;
}

void VoiceServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stopping_ even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        // Held until the thread is stored, so the index matches the new record and Serve, which
        // begins by taking the same lock, cannot look before both exist.
        std::lock_guard<std::mutex> hold(mutex_);
        c->call = calls_.size();
        calls_.emplace_back();
        connections_.push_back(c);
        threads_.emplace_back([this, c] { Serve(c); });
    }
}

void VoiceServer::Serve(std::shared_ptr<Connection> c) {
    using Clock = std::chrono::steady_clock;
    bool helloSent = false, acceptPending = false, toneRunning = false, loginSeen = false;
    int toneSent = 0;
    Clock::time_point nextTone{};
    std::vector<uint8_t> in;
    bool done = false;
    auto sendPacket = [&](const std::vector<uint8_t>& p) { return SendAll(c->fd, p.data(), p.size()); };

    while (!done && !stopping_) {
        // Work the tests asked for, and the held steps once released.
        std::deque<std::pair<std::vector<uint8_t>, bool>> outgoing;
        bool sendHello = false, sendAccept = false, close = false, read = true;
        int limit;
        std::chrono::milliseconds period;
        {
            // Everything shared is copied out in one short locked step. The sends below may block,
            // and holding the lock there would stall the control calls and the other connections.
            std::lock_guard<std::mutex> hold(mutex_);
            outgoing.swap(c->outgoing);
            close = c->closeRequested;
            sendHello = !helloSent && !holdHello_;
            sendAccept = acceptPending && !holdAcceptance_;
            read = !holdReading_;
            limit = tonePackets_;
            period = tonePeriod_;
        }
        if (close) break;
        if (sendHello) helloSent = sendPacket(Hello());
        if (sendAccept) {
            acceptPending = false;
            sendPacket(Packet(3, {}));
            toneRunning = true;
            // The first tone packet comes one period after the acceptance, not together with it.
            nextTone = Clock::now() + period;
        }
        for (auto& [bytes, split] : outgoing) {
            if (!split) {
                SendAll(c->fd, bytes.data(), bytes.size());
                continue;
            }
            for (uint8_t b : bytes) {
                SendAll(c->fd, &b, 1);
                // The pause makes it likely that the bytes arrive apart. A split audio packet of
                // 804 bytes takes at least 1.6 s, and this connection does nothing else meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        if (toneRunning && (limit < 0 || toneSent < limit) && Clock::now() >= nextTone) {
            std::vector<uint8_t> tone = Tone(toneSent++);
            sendPacket(Packet(6, tone));
            // Counts on from the time the packet was due, not from now, so small delays do not add
            // up. After a long delay the missed packets follow one per pass until the schedule is
            // met.
            nextTone += period;
            std::lock_guard<std::mutex> hold(mutex_);
            calls_[c->call].sent.push_back(std::move(tone));
        }

        // Skipping recv also means that a client's closing goes unseen until reading resumes. The
        // sleep stands in for the wait in poll.
        if (!read) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{c->fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) continue;
        uint8_t buffer[4096];
        const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            std::lock_guard<std::mutex> hold(mutex_);
            calls_[c->call].clientClosed = true;
            break;
        }
        in.insert(in.end(), buffer, buffer + n);
        // TCP keeps no packet borders, so one read may bring several packets or a piece of one.
        // Whole packets are taken off the front and the rest waits in the buffer.
        while (in.size() >= 4 && !done) {
            const std::size_t type = in[0] | in[1] << 8;
            const std::size_t length = in[2] | in[3] << 8;
            // A length below 4 cannot cover its own header, and a length of 0 would take nothing
            // off the buffer and loop forever.
            if (length < 4) {
                done = true;
                break;
            }
            if (in.size() < length) break;
            std::vector<uint8_t> packet(in.begin(), in.begin() + long(length));
            in.erase(in.begin(), in.begin() + long(length));
            if (type == 2) {
                // One login a call: a second one ends it.
                if (loginSeen) {
                    done = true;
                    break;
                }
                loginSeen = true;
                // The device reads a login of its one layout, after its
                // hello; anything else ends the call as a wrong password
                // does.
                const bool readable = length == kLoginLength && packet[4] == 0 && ZeroPadded(packet.data() + 5, 21) &&
                                      ZeroPadded(packet.data() + 26, 65) && helloSent;
                const std::string user = readable ? Field(packet.data() + 5, 21) : std::string();
                const std::string password = readable ? Field(packet.data() + 26, 65) : std::string();
                // Asked at each login, so a changed password counts from the next login on. The
                // call is made without holding mutex_.
                const auto [wantUser, wantPassword] = credentials_();
                const bool ok = readable && user == wantUser && password == wantPassword;
                std::lock_guard<std::mutex> hold(mutex_);
                Call& call = calls_[c->call];
                call.user = user;
                call.loggedIn = true;
                call.accepted = ok;
                call.refused = !ok;
                if (!ok) done = true;  // no refusal packet: the connection ends
                acceptPending = ok;
            } else if (type == 6 && toneRunning) {
                // Sound before the acceptance is not the call's.
                std::lock_guard<std::mutex> hold(mutex_);
                calls_[c->call].received.emplace_back(packet.begin() + 4, packet.end());
            }
        }
    }
    // The socket is closed and marked closed in one locked step, so no control call picks this
    // connection afterwards.
    std::lock_guard<std::mutex> hold(mutex_);
    ::close(c->fd);
    c->open = false;
}

bool ApplyVoiceAction(const std::string& action, const std::string& json, VoiceServer& voice, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    QJsonObject body;
    // An empty body leaves an empty object, which suits the actions that take no values. A body
    // that is sent must be an object even for those.
    if (!json.empty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
        if (!doc.isObject()) return fail("the body is not a JSON object");
        body = doc.object();
    }
    bool sent = true;
    if (action == "short_length") {
        // Type 6 with a length of 2, less than the four header bytes themselves.
        sent = voice.SendRaw({6, 0, 2, 0});
    } else if (action == "hello_length_10") {
        sent = voice.SendRaw(Packet(0, {1, 2, 3, 4, 5, 6}));
    } else if (action == "split_audio") {
        sent = voice.SendSplit(Packet(6, VoiceServer::Tone(1000)));
    } else if (action == "second_hello") {
        sent = voice.SendHello();
    } else if (action == "close") {
        sent = voice.CloseCall();
    } else if (action == "hold_hello" || action == "hold_acceptance" || action == "hold_reading") {
        // A missing "hold" is no boolean either, so it is refused instead of being read as false.
        // The holds apply to the whole server and need no open call.
        if (!body["hold"].isBool()) return fail("\"hold\" must be true or false");
        if (action == "hold_hello") {
            voice.HoldHello(body["hold"].toBool());
        } else if (action == "hold_acceptance") {
            voice.HoldAcceptance(body["hold"].toBool());
        } else {
            voice.HoldReading(body["hold"].toBool());
        }
    } else if (action == "tone") {
        // The default of -2 stands for a missing value, one that is no number or one with a
        // fraction, so a single range check refuses them all.
        const int packets = body["packets"].toInt(-2);
        if (packets < -1) return fail("\"packets\" must be -1 or more");
        // Leaves out the period, which sets it back to the default of 100 ms.
        voice.SetTone(packets);
    } else {
        return fail("unknown voice action \"" + action + "\"");
    }
    return sent ? true : fail("no call is open");
}

// Calls and OpenConnections take the lock separately, so the two may show slightly different
// moments. A call that has not logged in yet shows both accepted and refused as false.
std::string VoiceToJson(const VoiceServer& voice) {
    QJsonArray calls;
    for (const auto& c : voice.Calls()) {
        calls.append(QJsonObject{{"user", QString::fromStdString(c.user)},
                                 {"accepted", c.accepted},
                                 {"refused", c.refused},
                                 {"client_closed", c.clientClosed},
                                 {"sent", int(c.sent.size())},
                                 {"received", int(c.received.size())}});
    }
    QJsonObject o{{"address", QString::fromStdString(voice.Address())},
                  {"port", voice.Port()},
                  {"open", voice.OpenConnections()},
                  {"calls", calls}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace dvrsim
