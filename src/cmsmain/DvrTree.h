#pragma once

#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"

// What the DVR tree and the DVR lists of the main window hold, as plain
// data. Every item carries the DVR index it stands for: a DVR without a name
// has no item, so an item's position is not its DVR's index.
namespace cmsmain {

// Images of the DVR tree (see controls::DvrTreeImage).
inline constexpr int kTreeImageConnected = 0;
inline constexpr int kTreeImageDisabled = 3;
inline constexpr int kTreeImageNotConnected = 4;

struct ServerTreeEntry {
    int dvr = 0;
    std::string nodeText;  // "[n] name" of the tree
    std::string listText;  // "[n]name" of the server lists
    int image = kTreeImageNotConnected;

    bool operator==(const ServerTreeEntry&) const = default;
};

// The configured DVRs that have a name, in DVR order; `dvrCount` is bounded
// to the 64 slots.
std::vector<ServerTreeEntry> ServerTreeEntries(const DVR_LIST& dvrs, int dvrCount);

// The device list of the log search for one DVR: kind 0 the cameras' aliases,
// 1 the digital inputs' names, 2 the outputs' names, each "[n]name" for n
// from 1 to the DVR's camera count (bounded to 64); empty for another kind.
std::vector<std::string> DeviceListEntries(const DVR_CONFIG& dvr, int kind);

// A camera, input or output count as it may bound a table: 0 to 64.
int BoundedCount(int count);

}  // namespace cmsmain
