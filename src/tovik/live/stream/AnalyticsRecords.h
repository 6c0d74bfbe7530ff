#pragma once

// The analytics packets of the data flow (types 8, 9, 16 and 17, each as
// its 5 header bytes and payload) read into the records the stream keeps per
// camera. The numbers are little-endian; orientation bytes become LINE_ORI
// values as they are. Readers give false, and leave the record alone, for a
// packet shorter than its layout or a camera outside 0..63; counts above
// the record's room (8 areas, 2 lines) are cut to it.

#include <cstddef>
#include <cstdint>

#include "tovik/typelib/ViewTypes.h"

namespace tovik {

bool ReadLineCrossing(const uint8_t* packet, std::size_t size, LINE_CROSSING_INFO& out);
bool ReadMissingObjects(const uint8_t* packet, std::size_t size, MISSING_OBJECT_INFO& out);
bool ReadUnattendedObjects(const uint8_t* packet, std::size_t size, UNATTENDED_OBJECT_INFO& out);
bool ReadFlowCounting(const uint8_t* packet, std::size_t size, FLOW_COUNTING_INFO& out);

// A record that no packet has filled yet: zero, with Camera -1.
template <typename Record>
Record EmptyAnalyticsRecord() {
    Record r{};
    r.Camera = -1;
    return r;
}

}  // namespace tovik
