#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Free helpers that fennick's windows and engine share. They hold no state.
namespace backup {

// Cuts the text before the first `delimiter` off `source` into `token`,
// together with the delimiter. A source "0" or empty, or one without the
// delimiter, gives an empty token and stays as it is; a source starting
// with the delimiter loses only the delimiter.
void sGetToken(std::string& source, char delimiter, std::string& token);

// A text made fit to name a folder: each of \ / : * ? " < > | becomes an
// underscore, blanks and control characters go from both ends, and "." and
// ".." become "_" and "__" (they would name the folder itself or its
// parent).
std::string sValidFileName(std::string_view text);

// A message box without caption and with an OK button.
using PlainBox = std::function<void(const std::string& text)>;

// Compacts a database file of the backup program in place: a compacted copy
// "<path>_temp" is made and renamed over the file, so the file is whole at
// every moment. Nothing happens when the file does not exist. A failure
// shows a box (the reason followed by ", in global DatabaseCompact()", or
// the rename's own text) and leaves the file as it was; the caller goes on.
// Waits at most `lockTimeout` for the file's other users to let go.
void DatabaseCompact(const std::filesystem::path& path, const PlainBox& box,
                     std::chrono::milliseconds lockTimeout = std::chrono::seconds(10));

}  // namespace backup
