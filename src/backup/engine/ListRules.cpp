/*
 * Works out which recording dates of a camera are asked for, in what order and over which hours of
 * the day. PassOrder takes the lists as it finds them, so Prune has to come first; WindowOf and
 * FileListPath then turn one date into a request. Dates are compared as text, which follows the
 * calendar only while both sides have the same zero-padded "yyyy-mm-dd" form.
 */
#include "backup/engine/ListRules.h"

#include <algorithm>
#include <cstdio>

#include "backup/data/DateTimeTexts.h"

namespace backup::lists {

namespace {

std::string TimeText(DATE at) {
    const auto parts = platform::DateToParts(at);
    if (!parts) return "0-0-0";
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", parts->hour, parts->minute, parts->second);
    return text;
}

}  // namespace

void Prune(std::vector<std::string>& dates, const ListCamera& camera) {
    const std::string last = camera.lastStored ? DateKey(*camera.lastStored) : std::string();
    const std::string from = DateKey(camera.from), to = DateKey(camera.to);
    std::erase_if(dates, [&](const std::string& d) {
        // The last stored date itself stays; for a windowed camera WindowOf starts that day at the
        // stored time.
        if (camera.lastStored && d < last) return true;
        return camera.windowed && (d < from || d > to);
    });
}

ListWindow WindowOf(const ListCamera& camera, const std::string& date) {
    ListWindow window{"0-0-0", "23-59-59"};
    if (!camera.windowed) return window;
    const bool first = date == DateKey(camera.from), last = date == DateKey(camera.to);
    if (first) window.from = TimeText(camera.from);
    if (last) window.to = TimeText(camera.to);
    // Set after the range's start so that it wins on a shared day: a range from 08:00:00 with a
    // start stored at 13:05:00 asks from "13-05-00".
    if (camera.lastStored && DateKey(*camera.lastStored) == date) window.from = TimeText(*camera.lastStored);
    return window;
}

std::vector<std::pair<int, std::string>> PassOrder(const DateLists& lists, const std::vector<bool>& selected) {
    std::vector<std::pair<int, std::string>> order;
    std::array<std::size_t, kCameras> remaining{};
    for (int c = 0; c < kCameras; ++c) remaining[static_cast<std::size_t>(c)] = lists[static_cast<std::size_t>(c)].size();
    for (bool any = true; any;) {
        any = false;
        for (int c = 0; c < kCameras; ++c) {
            const auto i = static_cast<std::size_t>(c);
            if (i >= selected.size() || !selected[i] || remaining[i] == 0) continue;
            any = true;
            // With dates {a, b} for camera 0 and {c} for camera 1 the order is (0, b), (1, c), (0,
            // a).
            order.emplace_back(c, lists[i][--remaining[i]]);
        }
    }
    return order;
}

std::string YmdOf(const std::string& date) {
    if (date.size() < 10) return {};
    return date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2);
}

std::string FileListPath(int camera, const std::string& ymd, const ListWindow& window) {
    char head[48];
    std::snprintf(head, sizeof head, "/qaxil/crp/listfile?cam=%03d", camera);
    return std::string(head) + "+ymd=" + ymd + "+from=" + window.from + "+to=" + window.to;
}

}  // namespace backup::lists
