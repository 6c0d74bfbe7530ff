#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tovik {

// Packet kinds of the live data flow (the type byte).
enum LivePacketType : uint8_t {
    LIVE_PACKET_VIDEO = 1,
    LIVE_PACKET_STATUS16 = 2,
    LIVE_PACKET_EVENT_NOTICE = 3,
    LIVE_PACKET_STATUS32 = 4,
    LIVE_PACKET_STATUS64 = 5,
    LIVE_PACKET_EVENT_TEXT = 6,
    LIVE_PACKET_SETUP_CHANGED = 7,
    LIVE_PACKET_LINE_CROSSING = 8,
    LIVE_PACKET_MISSING_OBJECT = 9,
    LIVE_PACKET_UNATTENDED_OBJECT = 16,
    LIVE_PACKET_FLOW_COUNTING = 17,
};

// A packet is a type byte, a 32-bit little-endian payload length and the
// payload.
inline constexpr std::size_t kLivePacketHeaderBytes = 5;
inline constexpr uint32_t kLivePacketMaxPayload = 1000020;

// Payload bytes the analytics packets' layouts take: line crossing (type
// 8), missing and unattended objects (9 and 16), flow counting (17).
inline constexpr uint32_t kLineCrossingBytes = 42;
inline constexpr uint32_t kObjectAreasBytes = 136;
inline constexpr uint32_t kFlowCountingBytes = 82;

bool IsKnownLivePacketType(uint8_t type);

// Cuts the body of the data flow, read in chunks of any size, back into
// packets: a packet may span any number of chunks and a chunk may hold any
// number of packets. A packet that lies whole inside one chunk is handed on
// where it lies; only a packet split across chunks is gathered in the one
// buffer of 1,000,025 bytes allocated at construction, so the flow allocates
// nothing per chunk or packet.
//
// Threads: used by the data link's read thread only; Reset only while no
// reading can happen.
class CPacketAssembler {
public:
    // Called for every complete packet, known type or not. The payload
    // pointer is valid during the call only.
    using PacketSink = std::function<void(uint8_t type, const uint8_t* payload, uint32_t length)>;

    enum class Result {
        Ok,
        // A header announced more than kLivePacketMaxPayload bytes. Nothing
        // after it can be trusted to be a packet boundary; the rest of the
        // chunk is dropped and the assembler starts over.
        Oversized,
    };

    explicit CPacketAssembler(PacketSink sink);
    CPacketAssembler(const CPacketAssembler&) = delete;
    CPacketAssembler& operator=(const CPacketAssembler&) = delete;

    Result Feed(const uint8_t* data, std::size_t size);

    // Forgets a packet begun in an earlier chunk.
    void Reset() { received_ = 0; }
    // Bytes of the unfinished packet held so far (header included).
    std::size_t Pending() const { return received_; }

private:
    PacketSink sink_;
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t received_ = 0;
    uint32_t length_ = 0;  // payload length of the held packet, once its header is complete
};

}  // namespace tovik
