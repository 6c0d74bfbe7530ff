/*
 * Builds and reads the map of which days, hours and minutes each camera of a DVR has recordings
 * for. Loading asks the device for its product info, then the dates, then the hours of one day;
 * the API version from the first answer picks the query family for the rest. A freshly queried
 * list is folded into a stored one by MergeTimeMap, and the lookups at the end answer from a list
 * without contacting the device. The functions keep no state of their own: the caller owns the
 * list and passes it in, indexed by camera.
 */
#include "tovik/playback/TimeMap.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <tuple>

#include "tovik/http/DvrQuery.h"
#include "tovik/typelib/PlaybackTypes.h"

namespace tovik {

namespace {

bool SameDay(const TIMEMAP_DATE& a, const CalendarDay& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Compares year first, then month, then day, so 2023-12-31 sorts before 2024-01-01. The tuple
// holds references into d and must not outlive it.
auto Key(const TIMEMAP_DATE& d) { return std::tie(d.year, d.month, d.day); }

// The pointer leads into camera.dates, so it is valid only until that vector changes; null means
// the camera has no such day.
const TIMEMAP_DATE* FindDay(const TIMEMAP_CAMERA& camera, const CalendarDay& day) {
    for (const TIMEMAP_DATE& d : camera.dates) {
        if (SameDay(d, day)) return &d;
    }
    return nullptr;
}

bool HoursOfDay(CRemoteLinkW& link, int apiVersion, TIMEMAP_LIST& list, const CalendarDay& day) {
    if (UsesTimemapQueries(apiVersion)) return DvrQueryHourList(link, list, day.year, day.month, day.day);
    // The legacy path takes two queries in this order, and a failed hour list skips the second
    // one.
    return DvrQueryHourListLegacy(link, list, day.year, day.month, day.day) && DvrQueryMinuteMapsLegacy(link, list);
}

bool Dates(CRemoteLinkW& link, int apiVersion, TIMEMAP_LIST& list) {
    return UsesTimemapQueries(apiVersion) ? DvrQueryDateList(link, list) : DvrQueryDateListLegacy(link, list);
}

}  // namespace

// Drops the time of day, so any moment of a day finds the same map entry.
std::optional<CalendarDay> DayOf(DATE date) {
    auto parts = platform::DateToParts(date);
    if (!parts) return std::nullopt;
    return CalendarDay{parts->year, parts->month, parts->day};
}

std::optional<DATE> DateOf(const CalendarDay& day) {
    platform::DateParts parts;
    parts.year = day.year;
    parts.month = day.month;
    parts.day = day.day;
    return platform::PartsToDate(parts);
}

CalendarDay LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<CalendarDay> NewestDay(const TIMEMAP_LIST& list) {
    const TIMEMAP_DATE* newest = nullptr;
    for (const TIMEMAP_CAMERA& camera : list) {
        if (camera.dates.empty()) continue;
        // Only the last date of each camera is looked at, which relies on the dates being in
        // ascending order.
        const TIMEMAP_DATE& last = camera.dates.back();
        if (!newest || Key(last) > Key(*newest)) newest = &last;
    }
    if (!newest) return std::nullopt;
    return CalendarDay{newest->year, newest->month, newest->day};
}

CalendarDay DefaultDay(const TIMEMAP_LIST& list, const CalendarDay& today) {
    std::optional<CalendarDay> day;
    for (const TIMEMAP_CAMERA& camera : list) {
        // Each date overwrites the one before, so the result is the final date of the last camera
        // that has any.
        for (const TIMEMAP_DATE& d : camera.dates) day = CalendarDay{d.year, d.month, d.day};
    }
    // A device without any recording starts on today, never on a day 0.
    return day.value_or(today);
}

bool LoadTimeMap(CRemoteLinkW& link, DVR_PRODUCT_INFO& product, TIMEMAP_LIST& list, CalendarDay& defaultDay,
                 const CalendarDay& today) {
    if (!DvrQueryProductInfo(link, product)) return false;
    if (!Dates(link, product.apiVersion, list)) return false;
    // With no recordings there is no day to ask hours for, and the load still succeeds.
    if (auto newest = NewestDay(list)) {
        if (!HoursOfDay(link, product.apiVersion, list, *newest)) return false;
    }
    // Reached only after every query succeeded; on failure the caller's defaultDay keeps its
    // value.
    defaultDay = DefaultDay(list, today);
    return true;
}

bool QueryDayHours(CRemoteLinkW& link, DVR_PRODUCT_INFO& product, TIMEMAP_LIST& list, const CalendarDay& day) {
    return DvrQueryProductInfo(link, product) && Dates(link, product.apiVersion, list) &&
           HoursOfDay(link, product.apiVersion, list, day);
}

bool MergeTimeMap(TIMEMAP_LIST& stored, TIMEMAP_LIST incoming) {
    if (stored.empty()) {
        stored = std::move(incoming);
        return true;
    }
    // Cameras are matched by index, so lists of different length cannot be merged; stored stays
    // unchanged.
    if (stored.size() != incoming.size()) return false;
    for (std::size_t c = 0; c < incoming.size(); ++c) {
        std::vector<TIMEMAP_DATE>& days = stored[c].dates;
        for (TIMEMAP_DATE& fresh : incoming[c].dates) {
            auto it = std::find_if(days.begin(), days.end(), [&](const TIMEMAP_DATE& d) { return Key(d) == Key(fresh); });
            if (it == days.end()) {
                days.push_back(std::move(fresh));
            } else if (!fresh.hours.empty() && fresh.hours.size() != it->hours.size()) {
                it->hours = std::move(fresh.hours);
            }
        }
    }
    // Days the device no longer has drop off the front: the stored days up
    // to the first that shares the year, the month or the day with the
    // device's first day.
    for (std::size_t c = 0; c < incoming.size(); ++c) {
        std::vector<TIMEMAP_DATE>& days = stored[c].dates;
        // front() needs a non-empty vector; a camera with no incoming dates keeps its stored days.
        if (days.empty() || incoming[c].dates.empty()) continue;
        const TIMEMAP_DATE& first = incoming[c].dates.front();
        std::size_t drop = 0;
        while (drop < days.size() && days[drop].year != first.year && days[drop].month != first.month &&
               days[drop].day != first.day)
            ++drop;
        days.erase(days.begin(), days.begin() + static_cast<long>(drop));
    }
    return true;
}

std::vector<DATE> DateListOf(const TIMEMAP_LIST& list) {
    std::vector<std::tuple<int, int, int>> days;
    for (const TIMEMAP_CAMERA& camera : list) {
        for (const TIMEMAP_DATE& d : camera.dates) days.emplace_back(d.year, d.month, d.day);
    }
    // std::unique removes only neighbouring duplicates, so the days several cameras share must be
    // sorted together first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    std::vector<DATE> out;
    for (auto [y, m, d] : days) {
        // A day that cannot be expressed as a DATE is left out of the list.
        if (auto date = DateOf({y, m, d})) out.push_back(*date);
    }
    return out;
}

HourListOutcome HourListOf(const TIMEMAP_LIST& list, long camera, DATE day, std::vector<long>* hours,
                           std::vector<long>* daylight) {
    if (camera < 0 || static_cast<std::size_t>(camera) >= list.size()) return HourListOutcome::BadCamera;
    auto wanted = DayOf(day);
    const TIMEMAP_DATE* found = wanted ? FindDay(list[static_cast<std::size_t>(camera)], *wanted) : nullptr;
    if (!found) return HourListOutcome::NoDay;
    // The day is known but its hours are not in the list yet, which the caller can tell apart from
    // a day without recordings.
    if (found->hours.empty()) return HourListOutcome::NeedsHours;
    std::vector<long> h, dst;
    for (const TIMEMAP_HOUR& hour : found->hours) {
        h.push_back(hour.hour);
        dst.push_back(DaylightCode(hour.daylight));
    }
    // Both vectors are written only on Filled, either pointer may be null, and entry i of daylight
    // belongs to entry i of hours.
    if (hours) *hours = std::move(h);
    if (daylight) *daylight = std::move(dst);
    return HourListOutcome::Filled;
}

HRESULT MinutesOf(const TIMEMAP_LIST& list, long camera, DATE day, long index, std::string* minutes) {
    if (camera < 0 || static_cast<std::size_t>(camera) >= list.size()) return E_FAIL;
    auto wanted = DayOf(day);
    const TIMEMAP_DATE* found = wanted ? FindDay(list[static_cast<std::size_t>(camera)], *wanted) : nullptr;
    // An unknown day counts as success and leaves *minutes untouched, so the caller should
    // initialise it.
    if (!found) return S_OK;
    // The index is a position in the day's hour list, not an hour of the day: with hours 8, 9 and
    // 13, index 2 selects 13. A day whose hours are not loaded fails for every index.
    if (index < 0 || static_cast<std::size_t>(index) >= found->hours.size()) return E_FAIL;
    if (minutes) *minutes = found->hours[static_cast<std::size_t>(index)].minuteMap;
    return S_OK;
}

std::vector<long> PermissionOf(const TIMEMAP_LIST& list) {
    std::vector<long> out;
    for (const TIMEMAP_CAMERA& camera : list) out.push_back(camera.dates.empty() ? 0 : 1);
    return out;
}

long DaylightCode(const std::string& word) {
    if (word == "in") return DST_TYPE_IN;
    if (word == "out") return DST_TYPE_OUT;
    if (word == "at") return DST_TYPE_AT;
    return DST_TYPE_UNKNOWN;
}

}  // namespace tovik
