/*
 * Picks the record page's fill step from the API version, reads stored texts into list positions,
 * and builds the ordered writes for one camera. Position and EnhancementItem return no value for a
 * text they cannot place, and SaveWrites skips controls without a value, so an unreadable setting
 * need not be overwritten. SaveWrites sends nothing itself; it only returns the list.
 */
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"

#include <climits>

namespace remotesetup3::record {

Step StepOf(int apiVersion) {
    if (apiVersion < 130) return Step::kOldQuality;
    if (apiVersion < kSignalKeptFromApi) return Step::kSignalEditable;
    if (apiVersion < kCameraTypesFromApi) return Step::kSignalReadOnly;
    return Step::kCameraControls;
}

std::vector<std::string> PercentQualities() {
    std::vector<std::string> items;
    for (int q = 10; q <= 100; q += 10) items.push_back(std::to_string(q));
    return items;
}

std::vector<std::string> Resolutions(const std::string& list) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    std::size_t from = 0;
    // The last piece is added before the loop ends, so empty pieces are kept: "a,,b" gives three
    // items, the middle one empty.
    for (;;) {
        const std::size_t comma = list.find(',', from);
        out.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

std::optional<int> Position(const std::string& value, int count) {
    // Nine digits at most keep the sum within a 32-bit long. Leading zeros count towards that
    // length.
    if (value.empty() || value.size() > 9) return std::nullopt;
    long n = 0;
    for (char ch : value) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    if (n >= count) return std::nullopt;
    return static_cast<int>(n);
}

std::optional<int> EnhancementItem(const std::string& value) {
    if (value == "enable") return 1;
    if (value == "disable") return 0;
    return std::nullopt;
}

bool EnhancementForced(int apiVersion, const std::string& model) {
    // Below the version that knows models the name is ignored, so the list's own value is written.
    return apiVersion >= kCameraTypesFromApi && model == "HX59";
}

bool EnhancementShown(const std::string& model) { return model != "HX59"; }

std::vector<Write> SaveWrites(const Controls& c) {
    std::vector<Write> out;
    auto put = [&](const char* attr, const std::string& value) { out.push_back({c.camera, attr, value}); };
    auto putIndex = [&](const char* attr, const std::optional<int>& index) {
        if (index) put(attr, std::to_string(*index));
    };
    // An empty name is not a missing one: for camera 0 it is written as "1", while a missing name
    // is skipped.
    if (c.name) put("name", c.name->empty() ? std::to_string(c.camera + 1) : *c.name);
    putIndex("enable", c.status);
    if (c.resolution) put("resxy", *c.resolution);
    if (c.apiVersion < kSignalKeptFromApi && c.format) {
        // The format goes to all 16 cameras whichever one is being saved, since it belongs to the
        // whole DVR.
        for (int camera = 0; camera < 16; ++camera) out.push_back({camera, "format", std::to_string(*c.format)});
    }
    // With the five-level list in use, a missing position writes no quality at all; the percentage
    // text is no fallback.
    if (c.newQuality) putIndex("quality", c.quality);
    else if (c.percentQuality) put("quality", *c.percentQuality);
    // The forced case comes first, so "enable" is written even when the list holds "disable" or no
    // value.
    if (EnhancementForced(c.apiVersion, c.model)) put("save_disk_space", "enable");
    else if (c.enhancement) put("save_disk_space", *c.enhancement == 1 ? "enable" : "disable");
    putIndex("sign", c.signature);
    putIndex("osdtime", c.timePosition);
    putIndex("osdname", c.namePosition);
    return out;
}

}  // namespace remotesetup3::record
