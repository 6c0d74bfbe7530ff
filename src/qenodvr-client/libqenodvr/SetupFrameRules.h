#pragma once

// The plain rules of the remote setup forms' frame that every generation
// shares: the camera list a load makes of the channels' camera types, the
// numbers read from the DVR's texts. No widgets.

#include <optional>
#include <string>
#include <vector>

namespace qenodvr::setupframe {

// m_CameraType codes.
enum CameraType : int { kAnalog = 0, kNoCamera = 1, kIpCamera = 2, kOtherCamera = 3 };

// What one load makes of the channels' "camtype" texts: the listed camera
// numbers (index + 1) and, per channel, its list entry (-1 unlisted) and
// type. `item` and `type` are as long as the form holds channels; entries
// of channels not in `camtypes` keep what they held (a reload does not
// reset them).
struct CameraList {
    std::vector<int> listed;
    std::vector<int> item;
    std::vector<int> type;
};

// How a generation reads "camtype": an empty text leaves the channel out
// and its type as it was (generation 2), or counts as another kind.
enum class EmptyCamtype { kOtherKind, kSkipped };
void BuildCameraList(const std::vector<std::string>& camtypes, CameraList& list,
                     EmptyCamtype empty = EmptyCamtype::kOtherKind);

// The channels of a DVR that tells no camera types (generations 2 and 3
// below API 140): every channel 1 to `cameras` listed, as an analog camera.
void ListEveryChannel(int cameras, CameraList& list);

// The leading decimal number of `text` (C's rule), 0 when there is none; a
// number beyond 32 bits is held at the 32-bit limit.
long LeadingNumber(const std::string& text);

// The firmware's build number: the first four characters of the DVR's
// version as a decimal number; 0 when they are not four digits.
int FirmwareNumber(const std::string& version);

// Firmware builds above this one offer the remote DO control.
inline constexpr int kRemoteEventFirmware = 4029;

// A list position as the DVR stores it: decimal digits naming one of
// `count` entries; nullopt for anything else (such a value was not read).
std::optional<int> ListPosition(const std::string& text, int count);

}  // namespace qenodvr::setupframe
