#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ComDate.h"

// fennick's date-time texts. The program writes and reads dates as
// "yyyy/m/d" and times as "hh:nn:ss" wherever no other form is named
// (server.xml's schedule texts, the schedule editor); the databases keep
// date-times zero padded, "yyyy/mm/dd hh:nn:ss", so that text order is time
// order, and dates of recordings as "yyyy-mm-dd".
namespace backup {

// "yyyy/m/d", "hh:nn:ss" and the two joined by a blank; empty for a DATE
// that has no calendar date (outside the years 100 to 9999).
std::string ShortDateText(DATE date);
std::string LongTimeText(DATE date);
std::string DateTimeText(DATE date);

// Reads "yyyy/m/d", "yyyy/m/d h:n" or "yyyy/m/d h:n:s" (one or two digits
// per field but the year, blanks around), or a time alone, which falls on
// day 0; nullopt for anything else or an impossible date or time.
std::optional<DATE> ParseDateTime(std::string_view text);

// The databases' form "yyyy/mm/dd hh:nn:ss" and its reading; ParseDbTime
// takes exactly that form.
std::string DbTimeText(DATE date);
std::optional<DATE> ParseDbTime(std::string_view text);

// A recording's date "yyyy-mm-dd"; "HH:NN:SS" of the time of day.
std::string DateKey(DATE date);
std::string TimeOfDayText(DATE date);

// `date` plus a time of day made of `seconds`: its hours taken modulo 24,
// its minutes and seconds, the way recordings' end times and download dates
// are worked out. A negative count adds nothing. nullopt when `date` has no
// calendar date.
std::optional<DATE> AddTimeOfDay(DATE date, long long seconds);

// A schedule interval "d hh:nn:ss" in days: the number before the first
// blank (0 when there is none or nothing stands before it), then characters
// 1-2 of the rest as hours, 4-5 as minutes and 7-8 as seconds (0 when
// missing). "2 01:30:00" gives 2.0625, "01:30:00" 0.0625. nullopt when a
// part that is there is no decimal number.
std::optional<DATE> IntervalDays(std::string_view text);

}  // namespace backup
