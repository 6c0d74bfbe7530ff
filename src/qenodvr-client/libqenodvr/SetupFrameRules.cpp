/*
 * Turns a DVR's texts into the numbers and camera lists the setup forms work with; unusable text
 * gets a defined result instead of an exception. BuildCameraList and ListEveryChannel are
 * alternative ways to fill one CameraList. The caller sizes `item` and `type` beforehand, and
 * channels beyond the shorter one are ignored.
 */
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qenodvr::setupframe {

void BuildCameraList(const std::vector<std::string>& camtypes, CameraList& list, EmptyCamtype empty) {
    list.listed.clear();
    const std::size_t count = std::min({camtypes.size(), list.item.size(), list.type.size()});
    for (std::size_t c = 0; c < count; ++c) {
        const std::string& k = camtypes[c];
        if (k.empty() && empty == EmptyCamtype::kSkipped) continue;
        if (k == "Null Camera") {
            list.type[c] = kNoCamera;
            continue;
        }
        list.type[c] = k == "Analog" ? kAnalog : k == "IP Cam" ? kIpCamera : kOtherCamera;
        // Taken before the push, so it is the position the camera is about to get. "Analog", "Null
        // Camera", "IP Cam" give listed {1, 3}, with list entries 0 and 1 for channels 0 and 2.
        list.item[c] = static_cast<int>(list.listed.size());
        list.listed.push_back(static_cast<int>(c) + 1);
    }
}

void ListEveryChannel(int cameras, CameraList& list) {
    list.listed.clear();
    const int count = std::clamp(cameras, 0, static_cast<int>(std::min(list.item.size(), list.type.size())));
    for (int c = 0; c < count; ++c) {
        list.item[static_cast<std::size_t>(c)] = c;
        list.type[static_cast<std::size_t>(c)] = kAnalog;
        list.listed.push_back(c + 1);
    }
}

long LeadingNumber(const std::string& text) {
    // Parsed as long long so that the limits can be compared even where long has 32 bits.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<long>(value);
}

int FirmwareNumber(const std::string& version) {
    if (version.size() < 4) return 0;
    int n = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = version[i];
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<int> ListPosition(const std::string& text, int count) {
    // Nine digits always fit an int, so std::stoi below cannot throw.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const int value = std::stoi(text);
    if (value >= count) return std::nullopt;
    return value;
}

}  // namespace qenodvr::setupframe
