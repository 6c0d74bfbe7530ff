// The body of a live data flow as the read thread meets it: cut into chunks
// of sizes the input chooses, reassembled into packets, and each packet read
// the way the session reads it (status words, event texts, analytics).
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/live/CPacketAssembler.h"
#include "tovik/live/EventText.h"
#include "tovik/live/store/CImageStore.h"
#include "tovik/live/stream/AnalyticsRecords.h"

namespace {

void ReadPacket(tovik::CImageStore& store, uint8_t type, const uint8_t* payload, uint32_t length) {
    switch (type) {
        case tovik::LIVE_PACKET_STATUS16:
        case tovik::LIVE_PACKET_STATUS32:
        case tovik::LIVE_PACKET_STATUS64:
            store.OnStatusPacket(type, payload, length);
            break;
        case tovik::LIVE_PACKET_EVENT_TEXT: {
            EVENT_LOG_TEXT text;
            tovik::ParseEventText(std::string_view(reinterpret_cast<const char*>(payload), length), text);
            break;
        }
        case tovik::LIVE_PACKET_LINE_CROSSING: {
            LINE_CROSSING_INFO info;
            tovik::ReadLineCrossing(payload, length, info);
            break;
        }
        case tovik::LIVE_PACKET_MISSING_OBJECT: {
            MISSING_OBJECT_INFO info;
            tovik::ReadMissingObjects(payload, length, info);
            break;
        }
        case tovik::LIVE_PACKET_UNATTENDED_OBJECT: {
            UNATTENDED_OBJECT_INFO info;
            tovik::ReadUnattendedObjects(payload, length, info);
            break;
        }
        case tovik::LIVE_PACKET_FLOW_COUNTING: {
            FLOW_COUNTING_INFO info;
            tovik::ReadFlowCounting(payload, length, info);
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // One store for the process: it makes 64 decoders up front.
    static tovik::CImageStore store([](uint32_t, int) {});
    if (size < 2) return 0;
    // The first two bytes choose the chunk size, the rest is the flow.
    std::size_t chunk = 1 + ((static_cast<std::size_t>(data[0]) << 8) | data[1]) % 16384;
    data += 2;
    size -= 2;
    tovik::CPacketAssembler assembler(
        [](uint8_t type, const uint8_t* payload, uint32_t length) { ReadPacket(store, type, payload, length); });
    for (std::size_t at = 0; at < size; at += chunk) {
        assembler.Feed(data + at, std::min(chunk, size - at));
    }
    return 0;
}
