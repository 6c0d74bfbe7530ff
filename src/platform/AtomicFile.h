#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

// Writes the whole content to a temporary file in the same folder
// (CreateLockedTemp), flushes it to disk and renames it over `path`, so a
// reader sees either the old or the new file, never a half-written one. The file gets `mode` (0600 unless told
// otherwise). On failure the old file is untouched and `error` says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content,
                     mode_t mode = 0600, std::string* error = nullptr);

// The temporary beside `target` that WriteFileAtomic and OutputFile write
// into: ".NAME.tmp-XXXXXX", created exclusively with `mode` (less the umask)
// and locked for as long as the descriptor stays open, so that
// RemoveWriteLeftovers passes it by. -1, with errno set, when the folder
// refuses it.
int CreateLockedTemp(const std::filesystem::path& target, mode_t mode, std::filesystem::path* made);

// True for a name CreateLockedTemp gives: ".NAME.tmp-" and six letters or
// digits, NAME not empty.
bool IsWriteLeftoverName(std::string_view name);

// Removes from `dir` what writes killed before their rename left: regular
// files of the temporaries' names that no running write holds. Nothing else
// is touched and no folder below is entered. The files removed.
std::vector<std::filesystem::path> RemoveWriteLeftovers(const std::filesystem::path& dir);

// Adds the content at the end of the file in one write, creating the file
// with `mode` when it is missing. For logs: a crash may lose the last lines,
// never the earlier ones.
bool AppendToFile(const std::filesystem::path& path, std::string_view content,
                  mode_t mode = 0600, std::string* error = nullptr);

// Creates the folder and its missing parents; the folders it creates get 0700.
// An existing folder keeps its permissions unless `tighten` is set.
bool EnsurePrivateDir(const std::filesystem::path& dir, bool tighten = false,
                      std::string* error = nullptr);

// Reads a whole file of at most `max_bytes`; nullopt when it is missing,
// unreadable or larger (with the reason in `error`).
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path,
                                         std::size_t max_bytes = 64u << 20,
                                         std::string* error = nullptr);

// Sets a file that was read whole and does not parse aside as "<file>.bad"
// (or "<file>.N.bad" when that exists), never replacing another kept copy;
// the new name, or nullopt when it could not be renamed (with the reason).
std::optional<std::filesystem::path> KeepBrokenFile(const std::filesystem::path& file,
                                                    std::string* error = nullptr);

}  // namespace platform
