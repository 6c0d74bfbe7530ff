#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <cstdlib>

namespace remotesetup4 {

void BuildCameraList(const std::vector<std::string>& camtypes, CameraList& list) {
    list.listed.clear();
    const int count = static_cast<int>(std::min<std::size_t>(camtypes.size(), kMaxCameras));
    for (int c = 0; c < count; ++c) {
        const std::string& k = camtypes[static_cast<std::size_t>(c)];
        if (k == "Null Camera") {
            list.type[c] = kNoCamera;
            continue;
        }
        list.type[c] = k == "Analog" ? kAnalog : k == "IP Cam" ? kIpCamera : kOtherCamera;
        list.item[c] = static_cast<int>(list.listed.size());
        list.listed.push_back(c + 1);
    }
}

int CameraGroupOf(const std::string& product, int count, int camera) {
    if (count < 0 || camera < 0 || camera >= count) return camera;
    if (product == "kp" || product == "kp-7733" || product == "mt-7733" || product == "mt-5958") return camera / 4;
    if (product == "kp+") {
        if (count <= 8) return camera >= 4 && camera <= 7 ? camera - 4 : camera;
        if (camera >= 8 && camera <= 11) return camera - 4;
        if (camera >= 12 && camera <= 15) return camera - 12;
        return camera;
    }
    return camera;
}

bool Exported(const std::string& flags, int camera) {
    return camera >= 0 && static_cast<std::size_t>(camera) < flags.size() && flags[static_cast<std::size_t>(camera)] == '1';
}

long LeadingNumber(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<long>(value);
}

std::optional<int> ListPosition(const std::string& text, int count) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const int value = std::stoi(text);
    if (value >= count) return std::nullopt;
    return value;
}

std::string ExportFlags(const std::vector<bool>& ticked) {
    std::string flags;
    for (std::size_t i = 0; i < ticked.size() && i < std::size_t(kMaxCameras); ++i) flags += ticked[i] ? '1' : '0';
    return flags;
}

std::vector<std::string> SplitRates(const std::string& list) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        out.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

}  // namespace remotesetup4
