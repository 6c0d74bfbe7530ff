#pragma once

// How RemoteInfo reads the device's replies and its product document, apart
// from any request: the product fields, the camera names, the recorded
// dates and hours of both API families, the expiry state and the
// stream-mode choices. Texts are UTF-8; numbers are read like atoi.

#include <tinyxml.h>

#include <string>
#include <string_view>
#include <vector>

#include "tovik/http/DvrRecords.h"
#include "tovik/typelib/RemoteTypes.h"

// One camera of RemoteInfo's recording time map.
struct INFO_CAMERA {
    std::string name;
    std::vector<TIMEMAP_DATE> dates;
};

namespace tovik {

using InfoTimeMap = std::vector<INFO_CAMERA>;

// Devices below this API version serve the plain-text time-map pages.
inline constexpr int kXmlTimemapVersion = 132;
// Cameras a DVR can have; further camera names are ignored.
inline constexpr std::size_t kMaxInfoCameras = TOVIK_MAX_CHANNEL;

// The product fields of RemoteInfo, as the product information fills them.
struct InfoProduct {
    std::string product;
    std::string version;
    long channel = 0;
    double uptime = 0;
    std::string apiVersionText;
    long userType = 0;
    long monitorOption = 0;
    long setupOption = 0;
};

// Reads the product fields from a parsed product document, in the device's
// order: product, version, channel and uptime of "supervision\dvr", the API
// version of "supervision\qaxil" (also into apiNumber), then user type,
// monitor and setup option. Stops with false at the first one missing; the
// fields read before it stay.
bool ReadProductFields(TiXmlDocument& document, InfoProduct& fields, int& apiNumber);

// The number at the start of a text with an optional fraction ("86400.5"),
// independent of the process's locale; 0 when there is none.
double ReadDecimalFraction(const char* text);

// The camera names of "/class/fun_camname.php": one per line, empty lines
// dropped, a carriage return kept; at most kMaxInfoCameras.
std::vector<std::string> SplitCameraNames(std::string_view body);

// The plain-text date list: markers "[n" .. "]" select camera n - 1, other
// pieces are dates appended to it when it is in the map. A marker without
// its closing bracket ends the reading.
void ReadLegacyDates(std::string_view body, InfoTimeMap& map);

// The XML date list: the i-th "supervision\cam" element feeds camera i,
// whatever its `no`; its children give dates from `name` until the first
// child without one.
void ReadTimemapDates(TiXmlDocument& document, InfoTimeMap& map);

// The plain-text hour list of one date: nothing when the reply says "No"
// anywhere, else every piece "HH:MM" between "#" (daylight marker "out").
std::vector<TIMEMAP_HOUR> ReadLegacyHours(std::string_view body);

// The XML hour list of one date: of the first 25 "supervision\hour"
// elements, each with `no`, `time` and `min` whose minute map is not all
// zeros.
std::vector<TIMEMAP_HOUR> ReadTimemapHours(TiXmlDocument& document);

// The expiry state from the `expire_enable` and `expire_diff` texts (null
// when absent) at an API version.
HRESULT ReadExpiration(const char* enable, const char* diff, int apiNumber, RMINFO_EXPIRE_STATUS* status);

// The stream-mode choices for a product code (null when unknown) at an API
// version.
void StreamModeChoices(const char* product, unsigned long version, STREAM_MODE_STATUS& status, long& showNetworkSaving);

// The status a failed request reports, from the link status and the status
// the reply judge set.
long FailureStatus(int linkStatus, long judgedStatus);

}  // namespace tovik
