/*
 * Works on camera tours held as fixed arrays, where an empty host marks a free entry.
 * DwellFromGroup spreads a group into a device-by-camera table for editing, and ApplyDwellTable
 * turns the table back into a group. Both must get the same device list in the same order, since
 * the table knows devices by position alone. TourSteps flattens groups into steps, with each host
 * resolved to its DVR index.
 */
#include "qenodvr-client/libqenodvr/SequencerGroups.h"

#include <algorithm>

namespace qenodvr::sequencer {

int UsedEntries(const SEQUENCER_GROUP& group) {
    return static_cast<int>(std::count_if(group.begin(), group.end(), [](const SEQUENCER_EVENT& e) { return !e.DVR.empty(); }));
}

// `next` is the first free position and never passes `i`, so an entry only moves onto one already
// read. With hosts A, empty, B: A stays at 0, B moves to 1, and everything from 2 on is reset.
void PackGroup(SEQUENCER_GROUP& group) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (group[i].DVR.empty()) continue;
        if (i != next) group[next] = std::move(group[i]);
        ++next;
    }
    for (; next < group.size(); ++next) group[next] = SEQUENCER_EVENT{};
}

void CleanUpGroups(Groups& groups, const std::vector<std::string>& hosts) {
    for (SEQUENCER_GROUP& group : groups) {
        for (SEQUENCER_EVENT& e : group) {
            // An empty `hosts` therefore clears all groups.
            if (!e.DVR.empty() && std::find(hosts.begin(), hosts.end(), e.DVR) == hosts.end()) e = SEQUENCER_EVENT{};
        }
        PackGroup(group);
    }
}

int GroupHolding(const Groups& groups, const std::string& host, int camera, int skip, int* dwell) {
    if (host.empty()) return -1;
    for (int g = 0; g < kGroups; ++g) {
        if (g == skip) continue;
        for (const SEQUENCER_EVENT& e : groups[static_cast<std::size_t>(g)]) {
            if (e.DVR == host && e.CAM == camera) {
                if (dwell) *dwell = e.DURATION;
                return g;
            }
        }
    }
    return -1;
}

bool SwapEntries(SEQUENCER_GROUP& group, int a, int b) {
    if (a < 0 || b < 0 || a >= kEntries || b >= kEntries) return false;
    std::swap(group[static_cast<std::size_t>(a)], group[static_cast<std::size_t>(b)]);
    return true;
}

std::string CheckDwellInput(const std::string& typed) {
    if (!std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::to_string(kMinDwell);
    }
    // The length is tested before std::stol, which would throw on a number too long for it; eight
    // digits fit. Leading zeros count as characters: "00000020" is returned as typed, while
    // "000000020" gives "86400".
    if (typed.size() > 8 || (!typed.empty() && std::stol(typed) > kMaxDwell)) return std::to_string(kMaxDwell);
    if (typed.empty() || std::stol(typed) < kMinDwell) return std::to_string(kMinDwell);
    return typed;
}

DwellTable DwellFromGroup(const SEQUENCER_GROUP& group, const std::vector<DeviceCameras>& devices) {
    DwellTable dwell{};
    for (const SEQUENCER_EVENT& e : group) {
        if (e.DVR.empty() || e.CAM < 0 || e.CAM >= kCameras) continue;
        for (std::size_t d = 0; d < devices.size() && d < kDvrs; ++d) {
            if (devices[d].host == e.DVR) {
                dwell[d][static_cast<std::size_t>(e.CAM)] = e.DURATION;
                // Stopping here leaves a later device with the same host at 0, so the camera is
                // not listed twice when the table is applied.
                break;
            }
        }
    }
    return dwell;
}

// Example: with dwell 20 for camera 1 of device A and 30 for camera 0 of device B, group g becomes
// {A, 1, 20}, {B, 0, 30}, and both cameras vanish from the other groups.
void ApplyDwellTable(Groups& groups, int g, const std::vector<DeviceCameras>& devices, const DwellTable& dwell) {
    if (g < 0 || g >= kGroups) return;
    SEQUENCER_GROUP edited{};
    std::size_t next = 0;
    for (std::size_t d = 0; d < devices.size() && d < kDvrs; ++d) {
        const int cameras = std::clamp(devices[d].cameras, 0, kCameras);
        for (int c = 0; c < cameras; ++c) {
            const int32_t seconds = dwell[d][static_cast<std::size_t>(c)];
            if (seconds == 0) continue;
            for (SEQUENCER_GROUP& group : groups) {
                for (SEQUENCER_EVENT& e : group) {
                    if (e.DVR == devices[d].host && e.CAM == c) e = SEQUENCER_EVENT{};
                }
            }
            if (next < edited.size()) edited[next++] = SEQUENCER_EVENT{devices[d].host, c, seconds};
        }
    }
    // The group is replaced whole, so a camera it held whose dwell is now 0 drops out, as does an
    // entry of a host not in `devices`.
    groups[static_cast<std::size_t>(g)] = std::move(edited);
    for (SEQUENCER_GROUP& group : groups) PackGroup(group);
}

int SplitCodeForWindows(int windows) {
    switch (windows) {
        case 4: return 1;
        case 16: return 7;
        default: return 0;
    }
}

bool HasEntries(const Groups& groups, int count) {
    count = std::clamp(count, 0, kGroups);
    for (int g = 0; g < count; ++g) {
        // Looks at the host text alone, so true does not promise that TourSteps yields a step: the
        // host may not be configured.
        if (UsedEntries(groups[static_cast<std::size_t>(g)]) > 0) return true;
    }
    return false;
}

std::vector<TourStep> TourSteps(const Groups& groups, int count, const std::vector<std::string>& dvrHosts) {
    std::vector<TourStep> steps;
    count = std::clamp(count, 0, kGroups);
    for (int g = 0; g < count; ++g) {
        for (const SEQUENCER_EVENT& e : groups[static_cast<std::size_t>(g)]) {
            if (e.DVR.empty() || e.CAM < 0 || e.CAM >= kCameras) continue;
            const auto slot = std::find(dvrHosts.begin(), dvrHosts.end(), e.DVR);
            if (slot == dvrHosts.end() || slot - dvrHosts.begin() >= kDvrs) continue;
            steps.push_back({g, static_cast<int>(slot - dvrHosts.begin()), e.CAM, e.DURATION});
        }
    }
    return steps;
}

}  // namespace qenodvr::sequencer
