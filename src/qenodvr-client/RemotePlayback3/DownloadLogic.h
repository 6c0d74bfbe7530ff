#pragma once

// The download dialog's rules as plain functions: the texts of its lists
// and labels, the range the listed files cover, the bounds and edits of the
// time-range boxes, and the folders and names files are saved under.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace playback::download {

// "HH:MM:SS" advanced by `seconds`, written "%02d:%02d:%02d"; the hour does
// not wrap at 24 (23:50:00 + 1200 is 24:10:00).
std::string AddPlayTime(std::string_view start, long seconds);
// The time part (characters 12 to 19) of "YYYY-MM-DD HH:MM:SS".
std::string TimeOfStart(std::string_view startText);
// "[20yy-mm-dd]" of a day text "yymmdd".
std::string DateColumnText(std::string_view dayText);

// One listed file as the lists show it: start and end "HH:MM:SS".
struct ListedTimes {
    std::string start;
    std::string end;
};
// The stretch the listed files cover: the earliest start and the latest end,
// whatever order the DVR lists them in; "00:00:00" to "23:59:59" for none.
ListedTimes RangeOf(const std::vector<ListedTimes>& rows);

// The file progress label for a position of a maximum (KB): "100%" from the
// maximum on, else the first four characters of the shortest text of
// position x 100 / maximum, written with two decimals ("33.30%").
std::string FileProgressText(long position, long maximum);
// "(done/count)".
std::string TotalText(int done, int count);

// --- time-range mode ---

struct Bounds {
    int low = 0;
    int high = 0;
};

// Hours and minutes of the range's start and end ("HH:MM:SS").
struct RangeClock {
    int hs = 0, ms = 0, he = 23, me = 59;
};
RangeClock ClockOf(const ListedTimes& range);
// Start hour: Hs .. He (He - 1 when the range ends on a full hour).
Bounds HourBounds(const RangeClock& r);
// Start minute at hour h: Ms..59 at Hs, 0..Me-1 at He, else 0..59.
Bounds MinuteBounds(const RangeClock& r, int h);
// Length: 1 .. the smaller of 60 and the minutes left to the range's end.
Bounds IntervalBounds(const RangeClock& r, int h, int m);

// A box's text after typing: digits only, empty becomes the minimum, above
// the maximum the maximum, at or below the minimum the minimum, anything
// else as it stands (leading zeros too). `caretToEnd` when characters were
// removed.
struct Clamped {
    std::string text;
    bool caretToEnd = false;
};
Clamped ClampEdit(std::string_view text, int maximum, int minimum);

// What the spin arrows do to a box's number.
enum class Spin { LineUp, LineDown, Other };
// Up: +1, or the minimum from the maximum on; down: -1, or the maximum from
// the minimum down; a text that is no number counts as the minimum.
std::string StepEdit(std::string_view text, Spin code, int minimum, int maximum);

// The end label "hh:mm": the start read from the two boxes (00:00 when they
// give no time) plus the interval's minutes (1 when it is no number; the box
// is then to read "0"), wrapping at midnight.
struct EndTime {
    std::string label;
    bool resetInterval = false;
};
EndTime ShowEndTime(std::string_view hourText, std::string_view minuteText, std::string_view intervalText);

// A listed row picked: the boxes' texts and the end label.
struct Pick {
    std::string hour;
    std::string minute;
    std::string interval;
    std::string endLabel;
};
Pick PickRow(std::string_view start, std::string_view end);

// "hh-mm-00_i.vq5" (or ".avi") of the boxes' texts as they stand.
std::string RangeFileName(std::string_view hourText, std::string_view minuteText, std::string_view intervalText,
                          bool avi);

// A decimal box's number; nullopt for an empty or non-numeric text.
std::optional<int> BoxNumber(std::string_view text);

// --- where files go ---

// A name from the DVR made fit to be one part of a path: '/', ".." and
// control characters removed; "_" when nothing is left.
std::string SafePathPart(std::string_view name);

// The host folder <folder>/<host> and the day folder
// <host folder>/[<camera>]yy-mm-dd, from safe parts only.
struct SaveFolders {
    std::string host;
    std::string day;
};
SaveFolders FoldersFor(const std::string& folder, std::string_view host, std::string_view camera,
                       std::string_view dayText);

// True when `path` lies inside `folder` (lexically, after normalisation).
bool Inside(const std::string& folder, const std::string& path);

}  // namespace playback::download
