/*
 * Turns DVR configuration into the texts and image numbers of the tree and the lists, bounding
 * each configured count before it indexes a table, so a negative or oversized count cannot lead
 * past the slots.
 */
#include "cmsmain/DvrTree.h"

#include <algorithm>

namespace cmsmain {

int BoundedCount(int count) { return std::clamp(count, 0, cms::kMaxChannels); }

std::vector<ServerTreeEntry> ServerTreeEntries(const DVR_LIST& dvrs, int dvrCount) {
    std::vector<ServerTreeEntry> entries;
    const int count = std::clamp(dvrCount, 0, MAX_SERVERS);
    for (int i = 0; i < count; ++i) {
        const DVR_CONFIG& dvr = dvrs[i];
        // The slot number survives the skip: with slot 0 unnamed and slot 1 named Gate, the first
        // entry has dvr 1 and the texts "[2] Gate" and "[2]Gate".
        if (dvr.NAME.empty()) continue;
        const std::string number = "[" + std::to_string(i + 1) + "]";
        entries.push_back({i, number + " " + dvr.NAME, number + dvr.NAME,
                           dvr.ENABLED == 0 ? kTreeImageDisabled : kTreeImageNotConnected});
    }
    return entries;
}

std::vector<std::string> DeviceListEntries(const DVR_CONFIG& dvr, int kind) {
    const cms::PerChannel<std::string>* names = nullptr;
    switch (kind) {
        case 0: names = &dvr.ALIAS_NAME; break;
        case 1: names = &dvr.DI_ALIAS_NAME; break;
        case 2: names = &dvr.DO_ALIAS_NAME; break;
        default: return {};
    }
    std::vector<std::string> entries;
    // The search names an input or output by its bit in a 16-bit word.
    const int count = kind == 0 ? BoundedCount(dvr.CAM_COUNT)
                                : std::min(BoundedCount(kind == 1 ? dvr.DI_COUNT : dvr.DO_COUNT), kMaxSearchPorts);
    // Labels count from 1 and the tables from 0; a DI_COUNT of 20 stops at "[16]", a negative one
    // gives no entries.
    for (int n = 1; n <= count; ++n) entries.push_back("[" + std::to_string(n) + "]" + (*names)[n - 1]);
    return entries;
}

}  // namespace cmsmain
