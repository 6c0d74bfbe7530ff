#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dvrsim {

// The device side of two-way audio on one loopback address and port: a
// hello on accept, the login checked against the device's user and password
// (a refusal closes the connection; there is no refusal packet), then
// acceptance and 800-byte packets of a known tone every 100 ms. Every call
// is recorded. Tests and the admin port make it misbehave: malformed
// packets, a held hello or acceptance, a second hello, byte-by-byte sends,
// a close, a device that stops reading what the client sends.
//
// Threads: an accept thread and one thread per connection; everything below
// may be called from any thread.
class VoiceServer {
public:
    using Credentials = std::function<std::pair<std::string, std::string>()>;

    struct Call {
        std::string user;
        bool loggedIn = false;  // login packet seen
        bool accepted = false;
        bool refused = false;
        bool clientClosed = false;
        std::vector<std::vector<uint8_t>> sent;      // tone payloads sent
        std::vector<std::vector<uint8_t>> received;  // audio payloads from the client
    };

    explicit VoiceServer(Credentials credentials);
    ~VoiceServer();
    VoiceServer(const VoiceServer&) = delete;
    VoiceServer& operator=(const VoiceServer&) = delete;

    bool Start(const std::string& address, int port, std::string* error = nullptr);
    void Stop();
    int Port() const { return port_; }
    const std::string& Address() const { return address_; }

    // The known tone: payload of the n-th audio packet of a call.
    static std::vector<uint8_t> Tone(int n);

    // Tone packets per call after acceptance (-1: no end), and their period.
    void SetTone(int packets, std::chrono::milliseconds period = std::chrono::milliseconds(100));
    void HoldHello(bool hold);
    void HoldAcceptance(bool hold);
    // While held, nothing the clients send is read (what they send piles up
    // in the connections); the tone goes on.
    void HoldReading(bool hold);
    // Sent on the newest open connection; false when there is none.
    bool SendRaw(const std::vector<uint8_t>& bytes);
    bool SendSplit(const std::vector<uint8_t>& bytes);  // one byte at a time
    bool SendHello();
    bool CloseCall();

    std::vector<Call> Calls() const;
    int OpenConnections() const;

private:
    struct Connection;

    void AcceptLoop();
    void Serve(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> Newest() const;

    Credentials credentials_;
    std::string address_;
    int listener_ = -1;
    int port_ = -1;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<std::thread> threads_;
    std::vector<Call> calls_;
    int tonePackets_ = -1;
    std::chrono::milliseconds tonePeriod_{100};
    bool holdHello_ = false;
    bool holdAcceptance_ = false;
    bool holdReading_ = false;
};

// Makes a voice server misbehave from an admin request: short_length (a
// header whose length is 2), hello_length_10 (a type-0 packet 10 bytes
// long), split_audio (an audio packet of Tone(1000) one byte at a time),
// second_hello, hold_hello, hold_acceptance and hold_reading ({"hold":
// true | false}),
// close, tone ({"packets": n, -1 for no end}). False with the reason for an
// unknown action, a bad body or no open connection.
bool ApplyVoiceAction(const std::string& action, const std::string& json, VoiceServer& voice, std::string* error);

// The calls as JSON for the admin port: address, port, open connections and
// each call's user, outcome and audio packet counts.
std::string VoiceToJson(const VoiceServer& voice);

}  // namespace dvrsim
