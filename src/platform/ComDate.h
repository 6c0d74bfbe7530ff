#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// A point in time as the COM interfaces pass it: days since 1899-12-30 00:00,
// the fraction being the time of day. Before that day the whole part counts
// back while the fraction still counts forward (-1.25 is 1899-12-29 06:00).
// It carries no time zone: callers decide what clock it is read on.
using DATE = double;

namespace platform {

struct DateParts {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const DateParts&) const = default;
};

// Calendar fields of a DATE, rounded to the millisecond; nullopt outside the
// years 100 to 9999 or for a value that is not a number.
std::optional<DateParts> DateToParts(DATE date);
// nullopt when a field is out of range (including 31 April or 29 February
// of a common year).
std::optional<DATE> PartsToDate(const DateParts& parts);

// The DATE read as UTC.
std::optional<std::chrono::system_clock::time_point> TimePointFromDate(DATE date);
DATE DateFromTimePoint(std::chrono::system_clock::time_point t);

}  // namespace platform
