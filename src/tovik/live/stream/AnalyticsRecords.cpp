#include "tovik/live/stream/AnalyticsRecords.h"

#include <QtEndian>

#include <algorithm>

#include "tovik/live/CPacketAssembler.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace tovik {

namespace {

constexpr std::size_t kFlowLineBytes = 37;
constexpr uint32_t kMaxAreas = 8;
constexpr uint32_t kMaxLines = 2;

// The payload of a packet whose layout needs `needed` bytes; null when it
// is shorter.
const uint8_t* Payload(const uint8_t* packet, std::size_t size, std::size_t needed) {
    if (!packet || size < kLivePacketHeaderBytes + needed) return nullptr;
    return packet + kLivePacketHeaderBytes;
}

int32_t Int(const uint8_t* p, std::size_t offset) {
    return static_cast<int32_t>(qFromLittleEndian<quint32>(p + offset));
}

uint32_t Count(const uint8_t* p, std::size_t offset, uint32_t room) {
    return std::min(qFromLittleEndian<quint32>(p + offset), room);
}

bool ValidAnalyticsCamera(int32_t camera) { return camera >= 0 && camera < TOVIK_MAX_CHANNEL; }

template <typename Record>
bool ReadObjectAreas(const uint8_t* packet, std::size_t size, Record& out) {
    const uint8_t* p = Payload(packet, size, kObjectAreasBytes);
    if (!p || !ValidAnalyticsCamera(Int(p, 0))) return false;
    Record r{};
    r.Camera = Int(p, 0);
    for (std::size_t i = 0; i < kMaxAreas; ++i) {
        const std::size_t at = 4 + 16 * i;
        r.object[i] = OBJECT_AERA{Int(p, at), Int(p, at + 4), Int(p, at + 8), Int(p, at + 12)};
    }
    r.Count = static_cast<int32_t>(Count(p, 132, kMaxAreas));
    out = r;
    return true;
}

}  // namespace

bool ReadLineCrossing(const uint8_t* packet, std::size_t size, LINE_CROSSING_INFO& out) {
    const uint8_t* p = Payload(packet, size, kLineCrossingBytes);
    if (!p || !ValidAnalyticsCamera(Int(p, 0))) return false;
    out = LINE_CROSSING_INFO{Int(p, 0),  Int(p, 4),  p[8],       Int(p, 9),  Int(p, 13), Int(p, 17),
                             Int(p, 21), p[25],      Int(p, 26), Int(p, 30), Int(p, 34), Int(p, 38)};
    return true;
}

bool ReadMissingObjects(const uint8_t* packet, std::size_t size, MISSING_OBJECT_INFO& out) {
    return ReadObjectAreas(packet, size, out);
}

bool ReadUnattendedObjects(const uint8_t* packet, std::size_t size, UNATTENDED_OBJECT_INFO& out) {
    return ReadObjectAreas(packet, size, out);
}

bool ReadFlowCounting(const uint8_t* packet, std::size_t size, FLOW_COUNTING_INFO& out) {
    const uint8_t* p = Payload(packet, size, kFlowCountingBytes);
    if (!p || !ValidAnalyticsCamera(Int(p, 0))) return false;
    FLOW_COUNTING_INFO r{};
    r.Camera = Int(p, 0);
    for (std::size_t i = 0; i < kMaxLines; ++i) {
        const uint8_t* line = p + 4 + kFlowLineBytes * i;
        r.ref_line[i] = FLOW_COUNT_LINE{line[0],     Int(line, 1),  Int(line, 5),  Int(line, 9),  Int(line, 13),
                                        Int(line, 17), Int(line, 21), Int(line, 25), Int(line, 29), Int(line, 33)};
    }
    r.Count = static_cast<int32_t>(Count(p, 78, kMaxLines));
    out = r;
    return true;
}

}  // namespace tovik
