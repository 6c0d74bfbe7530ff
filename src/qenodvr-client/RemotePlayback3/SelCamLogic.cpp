#include "qenodvr-client/RemotePlayback3/SelCamLogic.h"

#include <algorithm>

namespace playback {

std::vector<std::string> CameraGroups(int cameraCount, int limit) {
    std::vector<std::string> groups;
    if (limit < 2 || cameraCount <= 0) return groups;
    const int count = cameraCount / limit + (cameraCount % limit ? 1 : 0);
    for (int g = 0; g < count; ++g) {
        const int first = g * limit + 1;
        const int last = std::min((g + 1) * limit, cameraCount);
        groups.push_back(std::to_string(first) + " ~ " + std::to_string(last));
    }
    return groups;
}

std::vector<long> GroupCameras(int group, int cameraCount, int limit) {
    std::vector<long> cameras;
    if (group < 0 || limit < 1) return cameras;
    for (long i = static_cast<long>(group) * limit; i < static_cast<long>(group + 1) * limit && i < cameraCount; ++i) {
        cameras.push_back(i);
    }
    return cameras;
}

std::optional<long> TickCamera(std::vector<long>& selection, long camera, int limit) {
    const std::size_t size = selection.size();
    const std::size_t room = static_cast<std::size_t>(std::max(limit, 0));
    if (size > room) return std::nullopt;
    std::optional<long> pushedOut;
    if (size == room) {
        if (room == 0) return std::nullopt;
        pushedOut = selection.front();
        selection.erase(selection.begin());
    }
    selection.push_back(camera);
    return pushedOut;
}

void ClearCamera(std::vector<long>& selection, long camera, int limit) {
    const auto end = selection.begin() + std::min<std::ptrdiff_t>(std::max(limit, 0), selection.size());
    const auto at = std::find(selection.begin(), end, camera);
    if (at != end) selection.erase(at);
}

}  // namespace playback
