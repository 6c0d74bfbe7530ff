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

// Inputs and outputs the log search can name.
inline constexpr int kMaxSearchPorts = 16;

// The device list of the log search for one DVR, each "[n]name" from n = 1:
// kind 0 the cameras' aliases up to the camera count (at most 64), 1 the
// digital inputs' and 2 the outputs' names up to their count (at most 16);
// empty for another kind.
std::vector<std::string> DeviceListEntries(const DVR_CONFIG& dvr, int kind);

// A camera, input or output count as it may bound a table: 0 to 64.
int BoundedCount(int count);

}  // namespace cmsmain
