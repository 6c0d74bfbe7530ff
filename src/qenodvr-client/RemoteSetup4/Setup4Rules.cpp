/*
 * Stateless rules on camera numbers and comma-separated lists. ExportFlags writes the
 * one-character-per-camera text that Exported reads back.
 */
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"

#include <algorithm>
#include <string>

namespace remotesetup4 {

int CameraGroupOf(const std::string& product, int count, int camera) {
    if (count < 0 || camera < 0 || camera >= count) return camera;
    if (product == "kp" || product == "kp-7733" || product == "mt-7733" || product == "mt-5958") return camera / 4;
    // On this product ranges of four share a group. With up to 8 cameras, camera 5 joins group 1;
    // above 8, camera 9 joins group 5 and camera 13 joins group 1, while 0 to 7 keep their own
    // number.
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
        // Empty pieces are kept: "30,,15" gives three entries, the middle one empty.
        const std::size_t comma = list.find(',', from);
        out.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

}  // namespace remotesetup4
