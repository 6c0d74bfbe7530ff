/*
 * Turns a byte stream into one sink call per packet, made synchronously inside Feed. Between calls
 * the state is the count of held bytes and, once the header is whole, its payload length. A count
 * of zero means the next byte is a type byte.
 */
#include "tovik/live/CPacketAssembler.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace tovik {

// The values have a gap, 9 then 16, so a plain range check would wrongly accept 10 to 15.
bool IsKnownLivePacketType(uint8_t type) {
    switch (type) {
    case LIVE_PACKET_VIDEO:
    case LIVE_PACKET_STATUS16:
    case LIVE_PACKET_EVENT_NOTICE:
    case LIVE_PACKET_STATUS32:
    case LIVE_PACKET_STATUS64:
    case LIVE_PACKET_EVENT_TEXT:
    case LIVE_PACKET_SETUP_CHANGED:
    case LIVE_PACKET_LINE_CROSSING:
    case LIVE_PACKET_MISSING_OBJECT:
    case LIVE_PACKET_UNATTENDED_OBJECT:
    case LIVE_PACKET_FLOW_COUNTING:
        return true;
    default:
        return false;
    }
}

CPacketAssembler::CPacketAssembler(PacketSink sink)
    : sink_(std::move(sink)), buffer_(new uint8_t[kLivePacketHeaderBytes + kLivePacketMaxPayload]) {}

CPacketAssembler::Result CPacketAssembler::Feed(const uint8_t* data, std::size_t size) {
    while (size > 0) {
        // With 12 bytes and length 3, the first 8 go straight to the sink and the last 4, less
        // than a header, are gathered below.
        if (received_ == 0 && size >= kLivePacketHeaderBytes) {
            // A packet starts here; when it ends inside this chunk it needs no copy.
            const uint32_t length = qFromLittleEndian<quint32>(data + 1);
            if (length > kLivePacketMaxPayload) return Result::Oversized;
            if (size - kLivePacketHeaderBytes >= length) {
                sink_(data[0], data + kLivePacketHeaderBytes, length);
                data += kLivePacketHeaderBytes + length;
                size -= kLivePacketHeaderBytes + length;
                continue;
            }
        }
        if (received_ < kLivePacketHeaderBytes) {
            const std::size_t take = std::min(kLivePacketHeaderBytes - received_, size);
            std::memcpy(buffer_.get() + received_, data, take);
            received_ += take;
            data += take;
            size -= take;
            if (received_ < kLivePacketHeaderBytes) break;
            length_ = qFromLittleEndian<quint32>(buffer_.get() + 1);
            // Checked before any payload is copied, which keeps the copy below inside the buffer.
            if (length_ > kLivePacketMaxPayload) {
                received_ = 0;
                return Result::Oversized;
            }
        }
        const std::size_t total = kLivePacketHeaderBytes + length_;
        // May be 0: an empty payload completes with its header, without waiting for another chunk.
        const std::size_t take = std::min(total - received_, size);
        std::memcpy(buffer_.get() + received_, data, take);
        received_ += take;
        data += take;
        size -= take;
        if (received_ == total) {
            // Cleared before the call, so Pending is already 0 inside the sink.
            received_ = 0;
            sink_(buffer_[0], buffer_.get() + kLivePacketHeaderBytes, length_);
        }
    }
    return Result::Ok;
}

}  // namespace tovik
