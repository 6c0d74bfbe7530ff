// The device queries' reply parsers; the first byte picks the parser.
#include <cstdint>

#include "FuzzSupport.h"
#include "tovik/http/DvrParsers.h"

// Hands the input to one of ten parsers and drops what they produce, so only a crash or a
// sanitizer report counts as a failure. The hour and minute parsers write into a time map that
// must already have entries, which is why one is prepared first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Selected in = fuzz::Select(data, size);
    std::string_view text = in.body;
    // Three cameras, of which camera 0 has two dates and its second date two hours. The index
    // arguments below, 0 and 1, name entries that exist here; a smaller map would put them out of
    // range.
    TIMEMAP_LIST map(3);
    map[0].dates.resize(2);
    map[0].dates[1].hours.resize(2);
    switch (in.selector % 10) {
        case 0: {
            DVR_PRODUCT_INFO info;
            ParseProductInfo(text, info);
            break;
        }
        case 1:
            ParseLegacyDateList(text, map);
            break;
        case 2:
            ParseTimemapDates(text, map);
            break;
        case 3:
            ParseLegacyHourList(text, 0, 1, map);
            break;
        case 4:
            ParseTimemapHours(text, 0, 1, map);
            break;
        case 5:
            SetLegacyMinuteMap(0, text, 1, 1, map);
            break;
        case 6: {
            PTZ_STATUS_INFO info;
            ParsePtzStatus(text, info);
            break;
        }
        case 7: {
            EVENT_LOG_TEXT result;
            ParseLogMessage(text, result);
            break;
        }
        case 8:
            ParseCameraModel(text, 1);
            break;
        case 9: {
            TIMEMAP_DATE date;
            TIMEMAP_HOUR hour;
            ParseDateText(text, date);
            ParseTimeText(text, hour);
            break;
        }
    }
    return 0;
}
