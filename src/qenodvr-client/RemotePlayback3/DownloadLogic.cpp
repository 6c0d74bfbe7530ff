/*
 * Works out times, box values and save paths from texts, without touching a window or the disk.
 * Listed rows pass through RangeOf and ClockOf into a RangeClock, from which the three bounds
 * functions derive what the hour, minute and interval boxes may hold. ClampEdit and StepEdit keep
 * a box within such bounds, and ShowEndTime reads the boxes back through BoxNumber. FoldersFor
 * builds its folders from parts cleaned by SafePathPart. All results are returned by value and no
 * state is kept between calls.
 */
#include "qenodvr-client/RemotePlayback3/DownloadLogic.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace playback::download {

namespace {

// Whole "HH:MM:SS" numbers; nullopt when the text is not of that shape.
struct Hms {
    int h = 0, m = 0, s = 0;
};
std::optional<Hms> ReadHms(std::string_view text) {
    Hms t;
    int used = 0;
    // sscanf needs a terminated string, which a string_view does not promise; 16 characters are
    // ample for a time.
    const std::string copy(text.substr(0, 16));
    if (std::sscanf(copy.c_str(), "%d:%d:%d%n", &t.h, &t.m, &t.s, &used) != 3) return std::nullopt;
    return t;
}

std::string Two(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

// Adds from the seconds upwards, handing each carry to the next unit: 10:59:50 + 75 gives 65 s, so
// 5 carry 1, then 59 + 1 + 1 = 61 min, so 1 carry 1, and 11:01:05. An unreadable start counts as
// 00:00:00.
std::string AddPlayTime(std::string_view start, long seconds) {
    const Hms t = ReadHms(start).value_or(Hms{});
    long s = t.s + seconds % 60;
    long carry = s / 60;
    s %= 60;
    long m = t.m + (seconds % 3600) / 60 + carry;
    carry = m / 60;
    m %= 60;
    const long h = t.h + seconds / 3600 + carry;
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", h, m, s);
    return text;
}

std::string TimeOfStart(std::string_view startText) {
    return startText.size() > 11 ? std::string(startText.substr(11, 8)) : std::string();
}

std::string DateColumnText(std::string_view dayText) {
    if (dayText.size() < 6) return "[]";
    return "[20" + std::string(dayText.substr(0, 2)) + "-" + std::string(dayText.substr(2, 2)) + "-" +
           std::string(dayText.substr(4, 2)) + "]";
}

ListedTimes RangeOf(const std::vector<ListedTimes>& rows) {
    if (rows.empty()) return {"00:00:00", "23:59:59"};
    // Equal-width "HH:MM:SS" texts compare as their times (an end past
    // midnight, "24:10:00", is still the latest).
    ListedTimes range = rows.front();
    for (const ListedTimes& r : rows) {
        if (r.start < range.start) range.start = r.start;
        // A longer end has more hour digits and so is later, which a plain text comparison would
        // miss: "100:00:00" sorts before "99:00:00".
        if (r.end.size() > range.end.size() || (r.end.size() == range.end.size() && r.end > range.end)) range.end = r.end;
    }
    return range;
}

std::string FileProgressText(long position, long maximum) {
    // Also keeps a maximum of 0 out of the division below.
    if (maximum <= 0 || position >= maximum) return "100%";
    const double share = double(position) * 100.0 / double(maximum);
    char shortest[64];
    const auto done = std::to_chars(shortest, shortest + sizeof shortest, share);
    // Cuts instead of rounding: 2 of 3 is 66.66..., cut to "66.6" and written "66.60%".
    const std::string four(shortest, std::min<std::ptrdiff_t>(done.ptr - shortest, 4));
    char text[64];
    std::snprintf(text, sizeof text, "%03.2lf%%", std::strtod(four.c_str(), nullptr));
    return text;
}

std::string TotalText(int done, int count) { return "(" + std::to_string(done) + "/" + std::to_string(count) + ")"; }

RangeClock ClockOf(const ListedTimes& range) {
    RangeClock r;
    if (auto s = ReadHms(range.start)) {
        r.hs = s->h;
        r.ms = s->m;
    }
    if (auto e = ReadHms(range.end)) {
        r.he = e->h;
        r.me = e->m;
    }
    return r;
}

// A range ending at 15:00 has no minute left to start from in hour 15, so the last start hour is
// 14.
Bounds HourBounds(const RangeClock& r) { return {r.hs, r.me != 0 ? r.he : r.he - 1}; }

Bounds MinuteBounds(const RangeClock& r, int h) {
    if (h == r.hs) return {r.ms, 59};
    // Stops one minute short of the end so that an interval of at least 1 still fits.
    if (h == r.he) return {0, r.me - 1};
    return {0, 59};
}

Bounds IntervalBounds(const RangeClock& r, int h, int m) {
    // With the range ending at 15:10, a start at 14:30 leaves 10 + 60 - 30 = 40 minutes, so 1..40;
    // a start at 13:00 leaves 130, cut to 60.
    const int left = r.me + (r.he - h) * 60 - m;
    return {1, std::min(left, 60)};
}

std::optional<int> BoxNumber(std::string_view text) {
    // Nine digits always fit an int of 32 bits. A leading minus is accepted, so callers that need
    // a positive number have to check for it.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The maximum comes before the minimum here, the other way round from StepEdit.
Clamped ClampEdit(std::string_view text, int maximum, int minimum) {
    Clamped out;
    for (char c : text) {
        if (c >= '0' && c <= '9') out.text.push_back(c);
    }
    out.caretToEnd = out.text.size() != text.size();
    if (out.text.empty()) {
        out.text = std::to_string(minimum);
        return out;
    }
    // Long runs of digits are only ever above the maximum.
    const std::optional<int> n = BoxNumber(out.text);
    if (!n || *n > maximum) {
        out.text = std::to_string(maximum);
    } else if (*n <= minimum) {
        // Rewriting a value equal to the minimum also drops its leading zeros: with minimum 0,
        // "00" becomes "0", while "07" stays.
        out.text = std::to_string(minimum);
    }
    return out;
}

std::string StepEdit(std::string_view text, Spin code, int minimum, int maximum) {
    const int n = BoxNumber(text).value_or(minimum);
    switch (code) {
    case Spin::LineUp: return std::to_string(n >= maximum ? minimum : n + 1);
    case Spin::LineDown: return std::to_string(n <= minimum ? maximum : n - 1);
    case Spin::Other: break;
    }
    return BoxNumber(text) ? std::string(text) : std::to_string(minimum);
}

EndTime ShowEndTime(std::string_view hourText, std::string_view minuteText, std::string_view intervalText) {
    EndTime out;
    const std::optional<int> h = BoxNumber(hourText);
    const std::optional<int> m = BoxNumber(minuteText);
    int start = 0;
    if (h && m && *h >= 0 && *h <= 23 && *m >= 0 && *m <= 59) start = *h * 60 + *m;
    std::optional<int> interval = BoxNumber(intervalText);
    if (!interval) {
        out.resetInterval = true;
        interval = 1;
    }
    // The second modulo handles negative intervals, which BoxNumber lets through. 23:50 plus 20 is
    // 1450, which wraps to 10 and shows "00:10"; 00:00 plus -5 gives 1435, "23:55".
    const int end = ((start + *interval) % 1440 + 1440) % 1440;
    out.label = Two(end / 60) + ":" + Two(end % 60);
    return out;
}

Pick PickRow(std::string_view start, std::string_view end) {
    Pick p;
    p.endLabel = std::string(end.substr(0, 5));
    p.hour = std::string(start.substr(0, 2));
    p.minute = start.size() >= 5 ? std::string(start.substr(3, 2)) : std::string();
    const Hms s = ReadHms(start).value_or(Hms{});
    const Hms e = ReadHms(end).value_or(Hms{});
    // Works across midnight because AddPlayTime lets the hour run past 24: 23:50:00 to 24:10:00 is
    // 1450 - 1430 = 20. Seconds are left out.
    p.interval = std::to_string((e.h * 60 + e.m) - (s.h * 60 + s.m));
    return p;
}

std::string RangeFileName(std::string_view hourText, std::string_view minuteText, std::string_view intervalText,
                          bool avi) {
    return std::string(hourText) + "-" + std::string(minuteText) + "-00_" + std::string(intervalText) +
           (avi ? ".avi" : ".vq5");
}

std::string SafePathPart(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Has to come before the search for "..", since dropping the slash from "./." creates one.
        if (c == '/' || u < 0x20 || u == 0x7F) continue;
        out.push_back(c);
    }
    // Removing one ".." can join two dots into another.
    for (std::size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
    // An empty part or "." would name the parent folder itself instead of a folder within it.
    if (out.empty() || out == ".") return "_";
    return out;
}

SaveFolders FoldersFor(const std::string& folder, std::string_view host, std::string_view camera,
                       std::string_view dayText) {
    SaveFolders out;
    // SafePathPart has removed any '/', so the right side cannot be an absolute path, which would
    // replace the folder instead of extending it.
    out.host = (std::filesystem::path(folder) / SafePathPart(host)).string();
    std::string day = "[" + SafePathPart(camera) + "]";
    if (dayText.size() >= 6) {
        day += std::string(dayText.substr(0, 2)) + "-" + std::string(dayText.substr(2, 2)) + "-" +
               std::string(dayText.substr(4, 2));
    }
    // Cleaned once more as a whole, because dayText went in unfiltered. Camera "Cam1" and day
    // "240305" give "[Cam1]24-03-05"; a shorter day text leaves "[Cam1]".
    out.day = (std::filesystem::path(out.host) / SafePathPart(day)).string();
    return out;
}

bool Inside(const std::string& folder, const std::string& path) {
    const std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    const std::filesystem::path inner = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path relative = inner.lexically_relative(base);
    // Compares whole path parts, not characters: "/a/bc" seen from "/a/b" is "../bc" and fails.
    // The folder itself gives "." and does not count as inside.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace playback::download
