/*
 * Converts between DATE values, calendar fields and system_clock time points. The conversions meet
 * in one signed count of milliseconds since 1899-12-30 that runs straight through that day:
 * LinearMs unfolds a DATE into it and FromLinearMs folds it back. Calendar work is done on whole
 * days since 1970-01-01, which kEpochOffsetDays links to the DATE count. Nothing here keeps state
 * between calls.
 */
#include "platform/ComDate.h"

#include <cmath>

namespace platform {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 1970-01-01 to 1899-12-30.
constexpr std::int64_t kEpochOffsetDays = -25569;
// Range of valid dates: 100-01-01 and the end of 9999-12-31.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958466.0;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and one formula fits the month
    // lengths. 1970-01-01 becomes day 306 of year 1969 and day 135080 of its 400-year era: 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. The era's last day gives (146096 - 100 + 4 -
    // 1) / 365 = 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Milliseconds since 1899-12-30 on a straight time line.
std::optional<std::int64_t> LinearMs(DATE date) {
    // The lower limit lies a day below kMinDate because the fraction counts forward: -657434.5 is
    // noon of the first valid day.
    if (!std::isfinite(date) || date <= kMinDate - 1 || date >= kMaxDate) return std::nullopt;
    double whole = std::trunc(date);
    // -1.25 becomes -1 + 0.25 = -0.75, eighteen hours before day zero.
    double linear = whole + std::fabs(date - whole);
    return static_cast<std::int64_t>(std::llround(linear * kMsPerDay));
}

DATE FromLinearMs(std::int64_t ms) {
    // Rounds down so that the time of day is not negative: -64,800,000 ms gives day -1 and 0.25,
    // folded back to -1.25.
    std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    double frac = static_cast<double>(ms - days * kMsPerDay) / kMsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<DateParts> DateToParts(DATE date) {
    auto ms = LinearMs(date);
    if (!ms) return std::nullopt;
    std::int64_t days = *ms >= 0 ? *ms / kMsPerDay : -((-*ms + kMsPerDay - 1) / kMsPerDay);
    std::int64_t inDay = *ms - days * kMsPerDay;
    DateParts p;
    CivilFromDays(days + kEpochOffsetDays, p.year, p.month, p.day);
    // A value less than half a millisecond before the end of 9999 passes LinearMs but rounds up
    // into year 10000.
    if (p.year < 100 || p.year > 9999) return std::nullopt;
    p.hour = static_cast<int>(inDay / 3'600'000);
    p.minute = static_cast<int>(inDay / 60'000 % 60);
    p.second = static_cast<int>(inDay / 1000 % 60);
    p.millisecond = static_cast<int>(inDay % 1000);
    return p;
}

std::optional<DATE> PartsToDate(const DateParts& p) {
    // The month is tested before DaysInMonth uses it as an array index.
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59 || p.millisecond < 0 || p.millisecond > 999) {
        return std::nullopt;
    }
    std::int64_t days = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
                        kEpochOffsetDays;
    std::int64_t ms = days * kMsPerDay + ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
    return FromLinearMs(ms);
}

std::optional<std::chrono::system_clock::time_point> TimePointFromDate(DATE date) {
    auto ms = LinearMs(date);
    if (!ms) return std::nullopt;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::milliseconds(*ms + kEpochOffsetDays * kMsPerDay)));
}

DATE DateFromTimePoint(std::chrono::system_clock::time_point t) {
    // Floor rather than truncation, so that times before 1970 round the same way as later ones:
    // -0.5 ms becomes -1, not 0.
    auto ms = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return FromLinearMs(ms - kEpochOffsetDays * kMsPerDay);
}

}  // namespace platform
