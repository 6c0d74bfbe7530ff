// A DVR's event-log list as the query reads it while it arrives: the first
// byte chooses the piece size.
#include <cstdint>

#include "FuzzSupport.h"
#include "tovik/remote/CQueryContentHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::size_t piece = 1 + data[0] * 16u;
    ++data;
    --size;
    CQueryContentHandler handler([](EVENT_LOG_RECORD&& record) { EventTimeText(record.time); });
    for (std::size_t at = 0; at < size; at += piece) {
        if (!handler.Feed(reinterpret_cast<const char*>(data + at), std::min(piece, size - at))) return 0;
    }
    handler.Finish();
    return 0;
}
