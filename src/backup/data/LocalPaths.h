#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ComDate.h"

// Where a DVR's downloaded recordings lie: below the folder of its
// filesta.bdb, one folder per camera "[ccc] alias", in it one per date
// "yyyy-mm-dd", in that the DVR's file name. The download, the file view
// and recycling all find a file through LocalFilePath, so they agree.
namespace backup {

// A name from a DVR or an operator made fit to be one part of a path: '/',
// ".." and control characters removed; "_" when nothing is left.
std::string SafePathPart(std::string_view name);

// True when `path` lies inside `folder` (lexically, after normalisation).
bool Inside(const std::filesystem::path& folder, const std::filesystem::path& path);

// The date a recording is filed under: its start plus half its length (the
// half cut down to a whole second), so a file that runs past midnight
// mostly lies in the next day's folder. nullopt when `start` has no date.
std::optional<DATE> DownloadDate(DATE start, long long fileSec);

// The camera's folder name "[ccc] alias" (camera + 1 in three digits).
std::string CameraFolderName(int camera, std::string_view alias);

// The local copy of a listed file; nullopt for a camera outside 0..63, a
// start without a date, or a path that would leave `dvrFolder`.
std::optional<std::filesystem::path> LocalFilePath(const std::filesystem::path& dvrFolder, int camera,
                                                   std::string_view alias, DATE start, long long fileSec,
                                                   std::string_view fileName);

// The size of an existing file in bytes; nullopt when there is none.
std::optional<std::int64_t> GetLocalFileSize(const std::filesystem::path& path);

}  // namespace backup
