#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/engine/ListReplies.h"
#include "platform/ComDate.h"

// The file-list run's rules as plain functions: which dates of a camera are
// asked for, in which order, and for which time window of the day.
namespace backup::lists {

// What the run knows of one camera.
struct ListCamera {
    bool selected = false;
    // "Once" with a custom range: a one-time backup of [from, to].
    bool windowed = false;
    DATE from = 0;
    DATE to = 0;
    // The newest stored start, for a windowed camera after its first run.
    std::optional<DATE> lastStored;
};

// Drops the dates that sort before the last stored date and, for a windowed
// camera, those outside its range (both end dates stay).
void Prune(std::vector<std::string>& dates, const ListCamera& camera);

// The file list's window of a date: "hh-nn-ss", "0-0-0" or "23-59-59".
struct ListWindow {
    std::string from;
    std::string to;
    bool operator==(const ListWindow&) const = default;
};
ListWindow WindowOf(const ListCamera& camera, const std::string& date);

// (camera, date) in the order the passes ask for them: each pass takes one
// date of every selected camera, camera 0 first, from each list's last
// date towards its first.
std::vector<std::pair<int, std::string>> PassOrder(const DateLists& lists, const std::vector<bool>& selected);

// "yymmdd" of "yyyy-mm-dd".
std::string YmdOf(const std::string& date);
// The file list's request; the plus signs separate the fields.
std::string FileListPath(int camera, const std::string& ymd, const ListWindow& window);

}  // namespace backup::lists
