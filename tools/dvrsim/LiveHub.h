#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class DataSink;
}

namespace dvrsim {

class DvrServer;

// Packet kinds of the live data flow the simulator sends.
enum LivePacket : uint8_t {
    kPacketVideo = 1,
    kPacketStatus16 = 2,
    kPacketEventNotice = 3,
    kPacketStatus32 = 4,
    kPacketStatus64 = 5,
    kPacketEventText = 6,
    kPacketSetupChanged = 7,
    kPacketLineCrossing = 8,
    kPacketMissingObject = 9,
    kPacketUnattendedObject = 16,
    kPacketFlowCounting = 17,
};

// A packet as it goes into the flow: type, 32-bit little-endian length,
// payload.
std::string LivePacketBytes(uint8_t type, const std::string& payload);

// The 512-byte event text of the data flow: one "log" element in the
// words of the language (English, or Traditional Chinese), padded with
// zeros.
std::string EventTextBlock(int logType, int source, const std::string& content, bool chinese = false);

// The live side of one simulated DVR: the sessions its hello hands out, the
// data flows opened with them, the cameras configured and played on each
// flow, and what a test makes the device send.
//
// A flow is the body of the reply to "/qaxil/crm/dataflow/open", written by
// that request's connection thread in ServeFlow: the status packet when the
// flow starts, whenever a status word changes and at the status interval
// while nothing else goes out; the video of every played camera at the
// frame rate; and whatever a test queues. Frames of a camera are in order
// and paced by the steady clock; a flow that falls behind by more than a
// second skips ahead instead of bursting.
//
// Threads: routes and tests call it from any thread; one lock guards it,
// never held while writing to a connection or encoding.
class LiveHub {
public:
    explicit LiveHub(DvrServer& dvr);
    LiveHub(const LiveHub&) = delete;
    LiveHub& operator=(const LiveHub&) = delete;

    // --- routes ---

    // A new session token: 32 hexadecimal characters.
    std::string NewSession();
    bool KnownSession(const std::string& token) const;
    // A new flow of the session; its handler.
    int OpenFlow(const std::string& token);
    // Writes what is due on the flow; false when the flow has ended (closed,
    // dropped, the server stopping or the client gone).
    bool ServeFlow(int flow, httplib::DataSink& sink);
    // The flow's connection ended.
    void ForgetFlow(int flow);
    bool CloseFlow(int flow);

    struct ConfigResult {
        int code = 0;  // 0 configured; -1 no such flow; 1 no such camera
        int handler = -1;
        std::string codec;
    };
    // `resolution` as the request names it; empty when it names none.
    ConfigResult ConfigCamera(int flow, int camera, const std::string& resolution);
    bool PlayCamera(int handler);
    bool DestroyCamera(int handler);

    // --- tests ---

    // Changes a camera's status word or the DI/DO word; every flow sends the
    // new status at once.
    void SetStatusWord(int camera, uint32_t word);
    void SetDido(uint32_t dido);
    // Output `output` (0..15) is on in the status's DI/DO word for `length`
    // from now; a pulse of an output already on starts again.
    void PulseOutput(int output, std::chrono::milliseconds length);
    // The outputs' pulses end as if `time` had passed (pulses only; frames
    // and status intervals keep real time).
    void AdvancePulses(std::chrono::milliseconds time);
    // The outputs now on by a pulse, output 0 in bit 0.
    uint32_t PulsedOutputs() const;
    // Queues a packet on every open flow.
    void SendPacket(uint8_t type, const std::string& payload);
    void SendEventNotice(int logType, int source, int camera, const std::string& content);
    void SendEventText(int logType, int source, const std::string& content, bool chinese = false);
    // An analytics packet (types 8, 9, 16, 17) with fixed figures for the
    // camera.
    void SendAnalytics(uint8_t type, int camera);
    // Bytes that go into every open flow as they are, packet framing or not.
    void SendRaw(const std::string& bytes);
    // Every open flow ends now: its connection closes mid-stream.
    void DropFlows();
    // Open flows send nothing until released; new ones are not affected.
    void StallFlows(bool stalled);

    std::size_t OpenFlowCount() const;
    // Open flows held by StallFlows.
    std::size_t StalledFlowCount() const;
    // Cameras being played, over all flows, with their picture sizes.
    struct PlayedCamera {
        int camera;
        int width;
        int height;
    };
    std::vector<PlayedCamera> PlayedCameras() const;
    // Frames sent so far, over all flows.
    std::uint64_t FramesSent() const;
    // Waits until `done` holds (checked at every change and every 50 ms).
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Ends every flow; called when the server stops.
    void Stop();

private:
    using Clock = std::chrono::steady_clock;

    struct Camera {
        int camera = 0;
        int width = 352;
        int height = 240;
        bool playing = false;
        int frame = 0;
        Clock::time_point due{};
    };
    struct Flow {
        std::string token;
        bool open = true;
        bool drop = false;
        bool stalled = false;
        std::map<int, Camera> cameras;  // by camera handler
        std::deque<std::string> queued;
        std::vector<uint32_t> sentWords;
        uint32_t sentDido = 0;
        bool statusSent = false;
        Clock::time_point statusAt{};
    };

    void QueueAll(const std::string& bytes);
    Flow* FindFlow(int flow);
    // Under mutex_: the pulsed outputs at `now`, and the next pulse end after
    // it (Clock::time_point::max() when none).
    uint32_t PulseBitsLocked(Clock::time_point now, Clock::time_point* nextEnd = nullptr) const;

    DvrServer& dvr_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> sessions_;
    std::map<int, Flow> flows_;
    std::map<int, int> cameraFlows_;  // camera handler -> flow
    int nextFlow_ = 1;
    int nextCamera_ = 1;
    std::uint64_t framesSent_ = 0;
    static constexpr int kOutputs = 16;
    std::array<Clock::time_point, kOutputs> pulseEnds_{};
    Clock::duration pulseSkew_{};
    bool stopping_ = false;
    std::mt19937_64 random_;
};

}  // namespace dvrsim
