#pragma once

// The plain rules behind the generation-4 setup form's frame, system,
// network and copy pages: the camera list of a load, the cameras that
// toggle together on a product, the share's export flags and the page
// limits. No widgets.

#include <optional>
#include <string>
#include <vector>

#include "qenodvr-client/libqenodvr/SetupFrameRules.h"

namespace remotesetup4 {

// The form holds this many camera channels.
inline constexpr int kMaxCameras = 64;

// m_CameraType codes and the camera list of a load, as every generation
// reads them.
using qenodvr::setupframe::CameraType;
using qenodvr::setupframe::kAnalog;
using qenodvr::setupframe::kNoCamera;
using qenodvr::setupframe::kIpCamera;
using qenodvr::setupframe::kOtherCamera;
using qenodvr::setupframe::CameraList;
using qenodvr::setupframe::BuildCameraList;
using qenodvr::setupframe::LeadingNumber;
using qenodvr::setupframe::ListPosition;

// The group of camera `camera` (from 0) whose check boxes toggle together
// when copying settings, by product code and camera count.
int CameraGroupOf(const std::string& product, int count, int camera);

// The share's export flags: character n of `flags` says whether camera n
// (from 0) is exported; a short text leaves the rest unexported.
bool Exported(const std::string& flags, int camera);

// The watchdog list: "Disable", then 15 to 60 seconds in steps of 5.
inline constexpr int kWatchdogEntries = 11;

// The limits of the system and network pages.
inline constexpr int kRecycleMax = 365;
inline constexpr int kPortMin = 80;
inline constexpr int kPortMax = 65535;

// The share's export flags of the ticked cameras, one character each.
std::string ExportFlags(const std::vector<bool>& ticked);

// The monitor rates of the DVR's "monitor_total_output_fps_list".
std::vector<std::string> SplitRates(const std::string& list);

}  // namespace remotesetup4
