#pragma once

#include <optional>
#include <string>

// The requests a live window makes of a DVR on its own, outside the device's
// stream: plain blocking calls, each bounded by its request time-out, that a
// window runs on a BackgroundQueries thread and never on its own.
namespace qenodvr {

// A DVR's address for those requests.
struct DeviceAddress {
    std::string host;
    long port = 0;
    std::string user;
    std::string password;
};

// Whether a camera has PTZ, and the DVR's preset count.
struct PtzAnswer {
    bool ptz = false;
    long presets = 0;
};

// The request time-out of these calls.
inline constexpr long kDeviceQuerySeconds = 5;

// The DVR's API version; nullopt when its product information cannot be
// read.
std::optional<unsigned long> QueryApiVersion(const DeviceAddress& dvr);

// "Two way audio" is offered for DVRs whose API version is above 699.
inline bool OffersTwoWayAudio(const std::optional<unsigned long>& version) { return version && *version > 699; }

}  // namespace qenodvr
