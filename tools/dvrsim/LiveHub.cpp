/*
 * Runs the live side of one simulated DVR: session tokens, open data flows, the cameras playing on
 * them and the packets they carry. OpenFlow creates a flow, ConfigCamera and PlayCamera add video
 * to it, and repeated ServeFlow calls write whatever is due. The other methods change the shared
 * state under one mutex and notify changed_, which wakes waiting flows. The device state has its
 * own lock in DvrServer; it is used before the hub's mutex is taken, never while that is held, and
 * new code must keep to this.
 */
#include "LiveHub.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "routes/RouteSupport.h"

namespace dvrsim {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kEventTextBytes = 512;
// Bounds each wait on changed_, because the device state can also change through
// DvrServer::Update, which does not notify the hub. A flow thus looks at it again within about 50
// ms.
constexpr auto kLongestWait = 50ms;

// Least significant byte first: 258 becomes 02 01 00 00.
void PutLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The status packet of a device with `channels` cameras: 16, 32 or 64 words
// and the DI/DO word.
std::string StatusPacket(int channels, const std::vector<uint32_t>& words, uint32_t dido) {
    // The type must agree with the number of words, which the caller pads. 20 channels give the 32
    // type, 32 words and the DI/DO word: 132 payload bytes.
    const uint8_t type = channels <= 16 ? kPacketStatus16 : (channels <= 32 ? kPacketStatus32 : kPacketStatus64);
    std::string payload;
    for (uint32_t word : words) PutLe32(payload, word);
    PutLe32(payload, dido);
    return LivePacketBytes(type, payload);
}

std::string VideoPacket(int handler, int camera, int width, int height, const std::vector<uint8_t>& frame) {
    std::string payload;
    // 26 is the 21 bytes of fields before the frame (five 32-bit values and the camera byte) plus
    // the 5 after it.
    payload.reserve(26 + frame.size());
    PutLe32(payload, static_cast<uint32_t>(handler));
    payload.push_back(static_cast<char>(camera));
    PutLe32(payload, static_cast<uint32_t>(width));
    PutLe32(payload, static_cast<uint32_t>(height));
    PutLe32(payload, static_cast<uint32_t>(std::time(nullptr)));
    PutLe32(payload, 0);  // the time is UTC
    payload.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    // Devices end a frame's payload with 5 bytes that are not part of it.
    payload.append(5, '\0');
    return LivePacketBytes(kPacketVideo, payload);
}

// A copy of what ServeFlow needs from the device, taken in one Read so the values belong together.
struct StatusNow {
    int channels;
    std::vector<uint32_t> words;
    uint32_t dido;
    int frameRate;
    std::chrono::milliseconds interval;
};

}  // namespace

// The length counts the payload only, not the five bytes of type and length: a payload of 3 bytes
// makes a packet of 8.
std::string LivePacketBytes(uint8_t type, const std::string& payload) {
    std::string out;
    out.reserve(5 + payload.size());
    out.push_back(static_cast<char>(type));
    PutLe32(out, static_cast<uint32_t>(payload.size()));
    out += payload;
    return out;
}

std::string EventTextBlock(int logType, int source, const std::string& content, bool chinese) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%03d", static_cast<long long>(std::time(nullptr)), 0);
    std::string text = "<log log_type=\"" + std::string(LogTypeWord(logType, chinese)) + "\" timestamp=\"" + stamp +
                       "\" event_type=\"" + EventSourceWord(source, chinese) + "\" content=\"" + XmlEscape(content) +
                       "\" />\n";
    // Every block is exactly 512 bytes: shorter text is filled up with zero bytes, longer text is
    // cut.
    text.resize(kEventTextBytes, '\0');
    return text;
}

LiveHub::LiveHub(DvrServer& dvr) : dvr_(dvr), random_(std::random_device{}()) {}

std::string LiveHub::NewSession() {
    std::lock_guard<std::mutex> lock(mutex_);
    char token[33];
    // Two numbers of 16 zero-padded hex digits and the terminator fill the 33 bytes exactly.
    std::snprintf(token, sizeof token, "%016llx%016llx", static_cast<unsigned long long>(random_()),
                  static_cast<unsigned long long>(random_()));
    sessions_.insert(token);
    return token;
}

bool LiveHub::KnownSession(const std::string& token) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_.count(token) > 0;
}

int LiveHub::OpenFlow(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = nextFlow_++;
    flows_[id].token = token;
    changed_.notify_all();
    return id;
}

// The caller must hold mutex_ and may use the pointer only while it does, since ForgetFlow can
// erase the flow.
LiveHub::Flow* LiveHub::FindFlow(int flow) {
    auto it = flows_.find(flow);
    return it == flows_.end() ? nullptr : &it->second;
}

// One turn of a flow's stream. True means call again, also when the turn only waited and wrote
// nothing; false ends the stream. Within a turn, status goes first, then queued packets, then
// video.
bool LiveHub::ServeFlow(int flowId, httplib::DataSink& sink) {
    const StatusNow device = dvr_.Read([](const DeviceState& s) {
        // Words beyond the real channels are sent as zero. The clamp keeps the frame rate at 1 or
        // more, so the division for period below cannot be by zero.
        const int count = s.channels <= 16 ? 16 : (s.channels <= 32 ? 32 : 64);
        StatusNow now{s.channels, {}, s.live.dido, std::clamp(s.live.frameRate, 1, 60),
                      std::chrono::milliseconds(std::max(100, s.live.statusIntervalMs))};
        for (int c = 0; c < count; ++c) now.words.push_back(c < s.channels ? s.live.StatusWord(c) : 0);
        return now;
    });
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / device.frameRate;

    struct Due {
        int handler;
        Camera camera;
    };
    std::vector<Due> frames;
    std::string out;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Flow* f = FindFlow(flowId);
        if (!f || stopping_ || !f->open || f->drop) return false;
        // A stalled flow stays connected but sends nothing. Packets queued meanwhile are kept and
        // go out when the stall ends.
        if (f->stalled) {
            changed_.wait_for(lock, kLongestWait);
            return true;
        }
        const auto now = Clock::now();
        Clock::time_point pulseEnd;
        const uint32_t dido = device.dido | PulseBitsLocked(now, &pulseEnd);
        // Status goes out at the start of a flow, at once when a word or an output bit changes,
        // and otherwise once per interval.
        if (!f->statusSent || f->sentWords != device.words || f->sentDido != dido || now - f->statusAt >= device.interval) {
            out += StatusPacket(device.channels, device.words, dido);
            f->statusSent = true;
            f->sentWords = device.words;
            f->sentDido = dido;
            f->statusAt = now;
        }
        for (; !f->queued.empty(); f->queued.pop_front()) out += f->queued.front();
        // Including the end of the next pulse wakes the flow in time to report that the output has
        // gone off.
        auto next = std::min({f->statusAt + device.interval, now + kLongestWait, pulseEnd});
        for (auto& [handler, camera] : f->cameras) {
            if (!camera.playing) continue;
            if (camera.due <= now) {
                // The camera is copied before its frame number moves on, so the frame can be made
                // after the lock is released.
                frames.push_back({handler, camera});
                ++camera.frame;
                // Counting from the due time, not from now, keeps the average rate. At 25 frames a
                // second, a camera 100 ms late is next due 60 ms ago and catches up on the
                // following turns. When more than a second behind, for instance after a stall, it
                // skips ahead instead of sending a burst.
                camera.due += period;
                if (now - camera.due > std::chrono::seconds(1)) camera.due = now + period;
            }
            next = std::min(next, camera.due);
        }
        if (out.empty() && frames.empty()) {
            changed_.wait_until(lock, next);
            return true;
        }
        framesSent_ += frames.size();
    }
    // Frames are made and written without the lock, so a slow client does not hold up other flows
    // or callers.
    for (const Due& due : frames) {
        const Camera& c = due.camera;
        if (auto data = LiveVideo::Frame(c.camera, c.width, c.height, c.frame)) out += VideoPacket(due.handler, c.camera, c.width, c.height, *data);
    }
    if (sink.write(out.data(), out.size())) return true;
    ForgetFlow(flowId);
    return false;
}

void LiveHub::ForgetFlow(int flow) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (flows_.erase(flow) == 0) return;
    // The handlers must go with their flow. One left behind would let PlayCamera pass its check
    // and create an empty flow under the old number through flows_[].
    for (auto it = cameraFlows_.begin(); it != cameraFlows_.end();) {
        it = it->second == flow ? cameraFlows_.erase(it) : std::next(it);
    }
    changed_.notify_all();
}

// Only marks the flow. Its next ServeFlow turn sees this and returns false; removing the entry is
// left to ForgetFlow.
bool LiveHub::CloseFlow(int flow) {
    std::lock_guard<std::mutex> lock(mutex_);
    Flow* f = FindFlow(flow);
    if (!f) return false;
    f->open = false;
    changed_.notify_all();
    return true;
}

LiveHub::ConfigResult LiveHub::ConfigCamera(int flow, int camera, const std::string& resolution) {
    // The size set on the device is the default; a resolution name not listed below keeps it.
    auto [channels, width, height, codec] = dvr_.Read([camera](const DeviceState& s) {
        return std::tuple(s.channels, s.live.videoWidth, s.live.videoHeight, s.live.Codec(camera));
    });
    if (resolution == "QVGA") {
        width = 352, height = 240;
    } else if (resolution == "2SIF/2CIF") {
        width = 704, height = 240;
    } else if (resolution == "D1/VGA") {
        width = 704, height = 480;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ConfigResult result;
    Flow* f = FindFlow(flow);
    // Code -1 stands for an unknown or closed flow, 1 for a camera outside the device's range:
    // with 16 channels, 15 is accepted and 16 is not.
    if (!f || !f->open) {
        result.code = -1;
        return result;
    }
    if (camera < 0 || camera >= channels) {
        result.code = 1;
        return result;
    }
    // Handler numbers are unique across all flows, so PlayCamera and DestroyCamera can find the
    // flow from the handler alone.
    result.handler = nextCamera_++;
    result.codec = codec;
    Camera& c = f->cameras[result.handler];
    c.camera = camera;
    c.width = width;
    c.height = height;
    cameraFlows_[result.handler] = flow;
    changed_.notify_all();
    return result;
}

bool LiveHub::PlayCamera(int handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cameraFlows_.find(handler);
    if (it == cameraFlows_.end()) return false;
    // The lookup finds an existing flow because ForgetFlow and DestroyCamera keep cameraFlows_ in
    // step. Playing a camera again restarts it at frame 0, due at once.
    Camera& c = flows_[it->second].cameras[handler];
    c.playing = true;
    c.frame = 0;
    c.due = Clock::now();
    changed_.notify_all();
    return true;
}

bool LiveHub::DestroyCamera(int handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cameraFlows_.find(handler);
    if (it == cameraFlows_.end()) return false;
    flows_[it->second].cameras.erase(handler);
    cameraFlows_.erase(it);
    changed_.notify_all();
    return true;
}

void LiveHub::SetStatusWord(int camera, uint32_t word) {
    // The state is changed before the hub's lock is taken. A flow that read the old words and
    // starts waiting after the notify still sees the new ones once kLongestWait has passed.
    dvr_.Update([&](DeviceState& s) { s.live.SetStatusWord(camera, word); });
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

void LiveHub::SetDido(uint32_t dido) {
    dvr_.Update([&](DeviceState& s) { s.live.dido = dido; });
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

void LiveHub::PulseOutput(int output, std::chrono::milliseconds length) {
    if (output < 0 || output >= kOutputs) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Ends are stored on a clock that runs ahead by pulseSkew_. With a skew of 2 s, a 5 s pulse
    // ends at now + 7 s; AdvancePulses by 3 s raises the skew to 5 s and leaves 2 s. A new pulse
    // replaces the output's earlier one.
    pulseEnds_[static_cast<std::size_t>(output)] = Clock::now() + pulseSkew_ + length;
    changed_.notify_all();
}

void LiveHub::AdvancePulses(std::chrono::milliseconds time) {
    std::lock_guard<std::mutex> lock(mutex_);
    pulseSkew_ += time;
    changed_.notify_all();
}

uint32_t LiveHub::PulsedOutputs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return PulseBitsLocked(Clock::now());
}

// The caller must hold mutex_. Bit i stands for output i; with no pulse running, nextEnd is the
// latest possible time and so never shortens a wait.
uint32_t LiveHub::PulseBitsLocked(Clock::time_point now, Clock::time_point* nextEnd) const {
    const Clock::time_point pulseNow = now + pulseSkew_;
    uint32_t bits = 0;
    Clock::time_point next = Clock::time_point::max();
    for (int i = 0; i < kOutputs; ++i) {
        const Clock::time_point end = pulseEnds_[static_cast<std::size_t>(i)];
        if (end <= pulseNow) continue;
        bits |= 1u << i;
        // The pulse's end in real time.
        next = std::min(next, end - pulseSkew_);
    }
    if (nextEnd) *nextEnd = next;
    return bits;
}

// Reaches only the flows open now; one opened later does not get these bytes.
void LiveHub::QueueAll(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, flow] : flows_) {
        if (flow.open) flow.queued.push_back(bytes);
    }
    changed_.notify_all();
}

void LiveHub::SendPacket(uint8_t type, const std::string& payload) { QueueAll(LivePacketBytes(type, payload)); }

// The bytes go out without type or length added, so a test can also send a malformed packet.
void LiveHub::SendRaw(const std::string& bytes) { QueueAll(bytes); }

void LiveHub::SendEventNotice(int logType, int source, int camera, const std::string& content) {
    const auto record = MakeEventRecord(logType, source, camera, content);
    SendPacket(kPacketEventNotice, std::string(reinterpret_cast<const char*>(record.data()), record.size()));
}

void LiveHub::SendEventText(int logType, int source, const std::string& content, bool chinese) {
    SendPacket(kPacketEventText, EventTextBlock(logType, source, content, chinese));
}

// Sends fixed sample values in the layout of the given type; for a type not handled here nothing
// is sent.
void LiveHub::SendAnalytics(uint8_t type, int camera) {
    std::string p;
    PutLe32(p, static_cast<uint32_t>(camera));
    if (type == kPacketLineCrossing) {
        PutLe32(p, 3);  // duration
        for (uint32_t y : {20u, 200u}) {
            p.push_back(y == 20 ? 2 : 1);  // two-way, then positive
            for (uint32_t v : {10u, y, 300u, y}) PutLe32(p, v);
        }
    } else if (type == kPacketMissingObject || type == kPacketUnattendedObject) {
        for (uint32_t i = 0; i < 8; ++i) {
            // Four values for each of 8 entries: the first is 10, 20, 25, 15 and the last 220,
            // 160, 25, 15.
            for (uint32_t v : {10 + i * 30, 20 + i * 20, 25u, 15u}) PutLe32(p, v);
        }
        PutLe32(p, 3);
    } else if (type == kPacketFlowCounting) {
        for (uint32_t line = 0; line < 2; ++line) {
            p.push_back(static_cast<char>(line));
            // The second line, for example, carries 10, 150, 300, 150, 255, 0, 0, 5, 8.
            for (uint32_t v : {10u, 50 + line * 100, 300u, 50 + line * 100, 255u, 0u, 0u, 4 + line, 7 + line}) PutLe32(p, v);
        }
        PutLe32(p, 2);
    } else {
        return;
    }
    SendPacket(type, p);
}

// Marks the flows that exist now; each ends at its next ServeFlow turn, even when stalled, because
// drop is checked first.
void LiveHub::DropFlows() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, flow] : flows_) flow.drop = true;
    changed_.notify_all();
}

void LiveHub::StallFlows(bool stalled) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, flow] : flows_) flow.stalled = stalled;
    changed_.notify_all();
}

std::size_t LiveHub::OpenFlowCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(std::count_if(flows_.begin(), flows_.end(), [](const auto& f) { return f.second.open; }));
}

std::size_t LiveHub::StalledFlowCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(flows_.begin(), flows_.end(), [](const auto& f) { return f.second.open && f.second.stalled; }));
}

// A camera playing on two flows is listed twice.
std::vector<LiveHub::PlayedCamera> LiveHub::PlayedCameras() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PlayedCamera> out;
    for (const auto& [id, flow] : flows_) {
        for (const auto& [handler, camera] : flow.cameras) {
            if (camera.playing) out.push_back({camera.camera, camera.width, camera.height});
        }
    }
    std::sort(out.begin(), out.end(), [](const PlayedCamera& a, const PlayedCamera& b) { return a.camera < b.camera; });
    return out;
}

std::uint64_t LiveHub::FramesSent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesSent_;
}

// Calls done without holding the mutex, so it may use the hub's own locking methods such as
// OpenFlowCount. It is tested before the deadline, so even a zero timeout checks once; the wait
// can overrun the timeout by about kLongestWait.
bool LiveHub::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, kLongestWait);
    }
    return true;
}

// Does not wait for the flows: each returns false at its next turn, and the notify ends waits
// already begun.
void LiveHub::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

}  // namespace dvrsim
