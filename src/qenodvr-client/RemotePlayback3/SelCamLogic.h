#pragma once

// The camera selection dialog's rules as plain code: the groups of its
// drop-down list and how a ticked or cleared camera changes the selection,
// which never holds more cameras than the view has positions.

#include <optional>
#include <string>
#include <vector>

namespace playback {

// One item per group of `limit` cameras out of `cameraCount`, 1-based:
// "1 ~ 4", "5 ~ 8", and a shorter last group ("9 ~ 10"). None below a limit
// of 2, where the list is not offered.
std::vector<std::string> CameraGroups(int cameraCount, int limit);

// The cameras (0-based) group `group` offers; empty outside the groups.
std::vector<long> GroupCameras(int group, int cameraCount, int limit);

// A camera ticked: appended while the selection holds fewer than `limit`;
// when it is full, the earliest choice makes room and is returned (its box
// is cleared by the caller). A selection already past `limit` stays as it is.
std::optional<long> TickCamera(std::vector<long>& selection, long camera, int limit);

// A camera cleared: taken out of the selection's first `limit` entries.
void ClearCamera(std::vector<long>& selection, long camera, int limit);

}  // namespace playback
