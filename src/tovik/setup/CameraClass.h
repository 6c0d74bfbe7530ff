#pragma once

#include <string_view>

// The class a generation-4 DVR gives a camera by its model text, compared
// exactly: the class decides which settings the camera has.
namespace tovik::setup {

inline constexpr std::string_view kClassAnalog = "Analog";
inline constexpr std::string_view kClassIpCam = "IP Cam";
inline constexpr std::string_view kClassNullCamera = "Null Camera";
inline constexpr std::string_view kClassNoDefine = "No Define";

// "Analog" for the analog models, "IP Cam" for the IP cameras and DVRs,
// "Null Camera" for an empty channel, "No Define" for anything else and for
// a camera without a model.
std::string_view CameraClass(const char* model);

}  // namespace tovik::setup
