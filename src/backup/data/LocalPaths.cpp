/*
 * Builds the path of a recording's local copy from its DVR folder, camera, date and file name.
 * Names from outside are cleaned part by part, and LocalFilePath then tests the joined path once
 * more against the DVR folder.
 */
#include "backup/data/LocalPaths.h"

#include <cstdio>

#include <sys/stat.h>

#include "backup/data/BackupTypes.h"
#include "backup/data/DateTimeTexts.h"

namespace fs = std::filesystem;

namespace backup {

std::string SafePathPart(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7F) continue;
        out.push_back(c);
    }
    // Removing one ".." can join two dots into another.
    for (std::size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
    if (out.empty() || out == ".") return "_";
    return out;
}

bool Inside(const fs::path& folder, const fs::path& path) {
    const fs::path base = folder.lexically_normal();
    const fs::path inner = path.lexically_normal();
    const fs::path relative = inner.lexically_relative(base);
    // An empty result means that no relative path exists, as between an absolute and a relative
    // one; "." is the folder itself, which does not count as inside.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

std::optional<DATE> DownloadDate(DATE start, long long fileSec) {
    // A 1800-second file starting at 23:50 gets 900 seconds added and is filed under the next day,
    // at 00:05.
    return AddTimeOfDay(start, fileSec / 2);
}

std::string CameraFolderName(int camera, std::string_view alias) {
    char number[16];
    std::snprintf(number, sizeof number, "[%03d] ", camera + 1);
    // Cleaned after joining, so alias "a/b" of camera 0 gives the single folder "[001] ab".
    return SafePathPart(std::string(number) + std::string(alias));
}

std::optional<fs::path> LocalFilePath(const fs::path& dvrFolder, int camera, std::string_view alias,
                                      DATE start, long long fileSec, std::string_view fileName) {
    if (!IsCamera(camera) || dvrFolder.empty()) return std::nullopt;
    std::optional<DATE> day = DownloadDate(start, fileSec);
    if (!day) return std::nullopt;
    fs::path path = dvrFolder / CameraFolderName(camera, alias) / DateKey(*day) / SafePathPart(fileName);
    if (!Inside(dvrFolder, path)) return std::nullopt;
    return path;
}

std::optional<std::int64_t> GetLocalFileSize(const fs::path& path) {
    struct stat st{};
    // A directory of that name counts as no file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace backup
