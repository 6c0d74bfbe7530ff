#pragma once

// The plain rules behind the generation-4 setup form's frame, system,
// network and copy pages: the camera list of a load, the cameras that
// toggle together on a product, the share's export flags and the page
// limits. No widgets.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace remotesetup4 {

// The form holds this many camera channels.
inline constexpr int kMaxCameras = 64;

// m_CameraType codes.
enum CameraType : int { kAnalog = 0, kNoCamera = 1, kIpCamera = 2, kOtherCamera = 3 };

// What one load makes of the channels' "camtype" texts: the listed camera
// numbers (index + 1) and, per channel, its list entry (-1 unlisted) and
// type. Entries of channels not in `camtypes` keep what `item` and `type`
// held (a reload does not reset them).
struct CameraList {
    std::vector<int> listed;
    std::array<int, kMaxCameras> item{};
    std::array<int, kMaxCameras> type{};
};
void BuildCameraList(const std::vector<std::string>& camtypes, CameraList& list);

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

// The leading decimal number of `text` (C's rule), 0 when there is none; a
// number beyond 32 bits is held at the 32-bit limit.
long LeadingNumber(const std::string& text);

// A list position as the DVR stores it: decimal digits naming one of
// `count` entries; nullopt for anything else (such a value was not read).
std::optional<int> ListPosition(const std::string& text, int count);

// The share's export flags of the ticked cameras, one character each.
std::string ExportFlags(const std::vector<bool>& ticked);

// The monitor rates of the DVR's "monitor_total_output_fps_list".
std::vector<std::string> SplitRates(const std::string& list);

}  // namespace remotesetup4
