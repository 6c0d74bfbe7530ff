#pragma once

#include <functional>
#include <optional>
#include <stop_token>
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

// The request time-out of these calls; each exchange ends by three times
// that (a DVR command's deadline), however its reply trickles in.
inline constexpr long kDeviceQuerySeconds = 5;

// The DVR's API version; nullopt when its product information cannot be
// read. A stop asked for, before or during the request, aborts it at once.
std::optional<unsigned long> QueryApiVersion(const DeviceAddress& dvr, std::stop_token stop,
                                             long requestSeconds = kDeviceQuerySeconds);
using ApiVersionQuery = std::function<std::optional<unsigned long>(const DeviceAddress&, std::stop_token)>;

// "Two way audio" is offered for DVRs whose API version is above 699.
inline bool OffersTwoWayAudio(const std::optional<unsigned long>& version) { return version && *version > 699; }

}  // namespace qenodvr
