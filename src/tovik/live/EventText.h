#pragma once

#include <cstddef>
#include <string_view>

#include "tovik/http/DvrRecords.h"

namespace tovik {

// Reads an event text of the data flow: one element
//
//   <log log_type="..." timestamp="N.N" event_type="..." content="..." />
//
// with the attributes in this order, each value up to the next double
// quote, blanks between the parts optional. The log type and event type
// may be at most 99 bytes; a content longer than 199 bytes is cut to 199 at
// the start of a character (a long text is still worth showing). The time
// stamp is read but not used. Values are taken as they stand (no entity decoding) and
// their invalid UTF-8 replaced. English and Traditional Chinese words give
// the event type and source; any other word gives EVENT_ERROR and
// HX_SYSTEM. The text ends at its first zero byte. False, with `out`
// untouched, unless all five values are read.
bool ParseEventText(std::string_view text, EVENT_LOG_TEXT& out);

}  // namespace tovik
