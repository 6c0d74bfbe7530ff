#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "libcms/config/CmsConfigSet.h"

// The camera tours of a saved view as the sequencer dialogs edit them and
// the windows run them: 16 groups (group g drives window g), each up to 64
// entries of DVR host, camera and dwell time, the used entries packed from
// the first position. A DVR is named by its configured host, compared
// exactly. Plain logic shared by the main window and the monitor windows.
namespace qenodvr::sequencer {

inline constexpr int kGroups = cms::kSeqGroups;
inline constexpr int kEntries = cms::kSeqEvents;
inline constexpr int kCameras = 64;
inline constexpr int kDvrs = 64;
inline constexpr int kMinDwell = 15;
inline constexpr int kMaxDwell = 86400;

using Groups = std::array<SEQUENCER_GROUP, kGroups>;

// The entries that are used (a non-empty host).
int UsedEntries(const SEQUENCER_GROUP& group);
// Moves the used entries to the front, in their order, and clears the rest.
void PackGroup(SEQUENCER_GROUP& group);
// Clears every entry whose host no device has, then packs every group.
void CleanUpGroups(Groups& groups, const std::vector<std::string>& hosts);
// The group holding this camera of this host, -1 when none does; the
// entry's dwell goes to `dwell`. Group `skip` is not looked at.
int GroupHolding(const Groups& groups, const std::string& host, int camera, int skip = -1, int* dwell = nullptr);
// Swaps entries a and b of a group; false when either is outside it.
bool SwapEntries(SEQUENCER_GROUP& group, int a, int b);

// What a typed dwell time becomes, checked in this order: a character other
// than a digit gives "15"; more than 8 characters or above 86400 gives
// "86400"; empty or below 15 gives "15"; otherwise the text as typed.
std::string CheckDwellInput(const std::string& typed);

// The dwell times a group dialog works with: per device (in list order) and
// camera, seconds in the edited group, 0 = not in it.
using DwellTable = std::array<std::array<int32_t, kCameras>, kDvrs>;

// One device of the dialog's list: its host and how many cameras it offers.
struct DeviceCameras {
    std::string host;
    int cameras = 0;
};

// The dwell table of a group: each entry of a listed host at the first
// device with that host.
DwellTable DwellFromGroup(const SEQUENCER_GROUP& group, const std::vector<DeviceCameras>& devices);

// Makes group g from the dwell table: for each device in list order and each
// camera it offers with a dwell time, the camera leaves every group and is
// appended to group g; the other groups are packed again. Group g is thus
// ordered by device, then camera, and a camera belongs to one group at most.
// Cameras past the 64th entry are left out (the dialogs refuse them before).
void ApplyDwellTable(Groups& groups, int g, const std::vector<DeviceCameras>& devices, const DwellTable& dwell);

// The split code a tour of `windows` (1, 4 or 16) runs in: 0, 1 or 7.
int SplitCodeForWindows(int windows);

// True when any of the first `count` groups has an entry.
bool HasEntries(const Groups& groups, int count);

// One entry of a tour as the sequencer object takes it.
struct TourStep {
    int group;
    int dvr;
    int camera;
    int duration;

    bool operator==(const TourStep&) const = default;
};

// The entries of the first `count` groups that can run: each entry's host
// matched exactly against the configured DVRs' hosts (index = DVR index, the
// first match wins); entries of other hosts and cameras outside 0..63 are
// left out.
std::vector<TourStep> TourSteps(const Groups& groups, int count, const std::vector<std::string>& dvrHosts);

}  // namespace qenodvr::sequencer
