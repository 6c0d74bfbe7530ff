#pragma once

// The playback stream's recording time map: loading it from the device (the
// XML time-map queries from API 1.32, the older pages below), merging a new
// list into the one held, and the views the stream's members hand out.
// Plain functions; the stream keeps the map on its control window's thread
// and runs the queries on its worker.

#include <optional>
#include <string>
#include <vector>

#include "platform/ComDate.h"
#include "platform/HResult.h"
#include "tovik/http/DvrRecords.h"

class CRemoteLinkW;

namespace tovik {

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDay&) const = default;
};

// Devices from API 1.32 on answer the time-map queries.
inline bool UsesTimemapQueries(int apiVersion) { return apiVersion >= 132; }

// The day of a DATE, and a day at 00:00 as a DATE (nullopt for a day that
// does not exist).
std::optional<CalendarDay> DayOf(DATE date);
std::optional<DATE> DateOf(const CalendarDay& day);
// The host's local date now.
CalendarDay LocalToday();

// Loads the map over a connected link: product information, the recorded
// days, and the hours of the newest day. False when a query fails.
// `defaultDay` receives the day playback starts on.
bool LoadTimeMap(CRemoteLinkW& link, DVR_PRODUCT_INFO& product, TIMEMAP_LIST& list, CalendarDay& defaultDay,
                 const CalendarDay& today);
// The product information, the recorded days and the hours of one day.
bool QueryDayHours(CRemoteLinkW& link, DVR_PRODUCT_INFO& product, TIMEMAP_LIST& list, const CalendarDay& day);

// The latest of the cameras' last days (the first camera's on a tie).
std::optional<CalendarDay> NewestDay(const TIMEMAP_LIST& list);
// The last day of the last camera that has days; today when none has one.
CalendarDay DefaultDay(const TIMEMAP_LIST& list, const CalendarDay& today);

// Merges a new list into the stored one. A list with another number of
// cameras is ignored; false then.
bool MergeTimeMap(TIMEMAP_LIST& stored, TIMEMAP_LIST incoming);

// Every day any camera has, at 00:00, ascending, each once.
std::vector<DATE> DateListOf(const TIMEMAP_LIST& list);

enum class HourListOutcome {
    Filled,      // the outputs hold the day's hours
    NeedsHours,  // the camera has the day but not its hours yet
    NoDay,       // outputs untouched
    BadCamera,
};
HourListOutcome HourListOf(const TIMEMAP_LIST& list, long camera, DATE day, std::vector<long>* hours,
                           std::vector<long>* daylight);

// The minute map of hour entry `index` of the camera's day: S_OK with the
// text, S_OK untouched without such a day, E_FAIL for a camera or index out
// of range.
HRESULT MinutesOf(const TIMEMAP_LIST& list, long camera, DATE day, long index, std::string* minutes);

// 1 for each camera entry with a recorded day, else 0.
std::vector<long> PermissionOf(const TIMEMAP_LIST& list);

// "in" 1, "out" 2, "at" 3, anything else 0 (values of _DST_TYPE).
long DaylightCode(const std::string& word);

}  // namespace tovik
