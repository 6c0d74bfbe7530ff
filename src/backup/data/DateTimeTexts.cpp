/*
 * Converts DATE values to texts and texts back to DATE. The writers split a DATE into calendar
 * parts and print them, giving an empty text when it has none. The readers cut a text into digit
 * fields, check the time of day themselves and pass the calendar fields to platform::PartsToDate,
 * whose answer they return. AddTimeOfDay works on a count of seconds since 1970, for which two
 * helpers turn a civil date into a day number and back. Nothing is kept between calls.
 */
#include "backup/data/DateTimeTexts.h"

#include <charconv>
#include <cstdio>

#include "backup/data/UtilityFunctions.h"

namespace backup {

namespace {

std::string Format(const char* format, int a, int b, int c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March here, which puts the leap day at the very end of a year;
    // January and February therefore belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too; plain division would cut toward zero and make yoe
    // negative.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. For 1 April, (153 * 1 + 2) / 5 = 31, the length of
    // March, and d - 1 adds 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days; 719468 moves day 0 from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int* year, int* month, int* day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term is needed for the final day of
    // an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March = 0, so 10 and 11 are January and February, which fall in the next
    // calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(y + (*month <= 2));
}

// Digits only, at most `maxDigits` of them.
std::optional<int> Number(std::string_view text, std::size_t maxDigits) {
    // The length limit is also what keeps `value` from overflowing: callers ask for at most 9
    // digits. A sign or a blank is refused, so no result is negative.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Fields separated by `sep`: between `minFields` and `maxFields` of them.
bool Split(std::string_view text, char sep, std::size_t minFields, std::size_t maxFields,
           std::string_view* fields, std::size_t* count) {
    *count = 0;
    for (;;) {
        // Tested before storing, so a text with too many fields, such as "1:2:3:4" with a limit of
        // 3, never writes past the caller's array.
        if (*count == maxFields) return false;
        const std::size_t at = text.find(sep);
        // At the last field `at` is npos and substr takes the whole rest. A trailing separator
        // yields an empty field, which Number then refuses.
        fields[(*count)++] = text.substr(0, at);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return *count >= minFields;
}

bool ParseTime(std::string_view text, platform::DateParts* parts) {
    std::string_view f[3];
    std::size_t n = 0;
    if (!Split(text, ':', 2, 3, f, &n)) return false;
    auto h = Number(f[0], 2), m = Number(f[1], 2);
    // Seconds may be left out: "8:05" reads as 08:05:00.
    auto s = n == 3 ? Number(f[2], 2) : std::optional<int>(0);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return false;
    parts->hour = *h;
    parts->minute = *m;
    parts->second = *s;
    return true;
}

bool ParseDate(std::string_view text, platform::DateParts* parts) {
    std::string_view f[3];
    std::size_t n = 0;
    if (!Split(text, '/', 3, 3, f, &n)) return false;
    auto y = Number(f[0], 4), m = Number(f[1], 2), d = Number(f[2], 2);
    // Month and day get no range check here; 2024/13/40 passes and goes to platform::PartsToDate
    // as it stands.
    if (!y || !m || !d) return false;
    parts->year = *y;
    parts->month = *m;
    parts->day = *d;
    return true;
}

}  // namespace

std::string ShortDateText(DATE date) {
    auto p = platform::DateToParts(date);
    if (!p) return {};
    return Format("%d/%d/%d", p->year, p->month, p->day);
}

std::string LongTimeText(DATE date) {
    auto p = platform::DateToParts(date);
    if (!p) return {};
    return Format("%02d:%02d:%02d", p->hour, p->minute, p->second);
}

std::string DateTimeText(DATE date) {
    std::string d = ShortDateText(date);
    if (d.empty()) return {};
    return d + " " + LongTimeText(date);
}

std::optional<DATE> ParseDateTime(std::string_view text) {
    // Nothing the program writes comes near this length.
    if (text.size() > 64) return std::nullopt;
    text = Trim(text);
    platform::DateParts parts;
    const std::size_t blank = text.find(' ');
    std::string_view datePart = text.substr(0, blank);
    std::string_view timePart = blank == std::string_view::npos ? std::string_view{} : Trim(text.substr(blank));
    // The slash decides: without one the text has to be a time alone, and `parts` keeps its
    // default date.
    if (datePart.find('/') == std::string_view::npos) {
        // A time alone.
        if (!timePart.empty() || !ParseTime(datePart, &parts)) return std::nullopt;
        return platform::PartsToDate(parts);
    }
    if (!ParseDate(datePart, &parts)) return std::nullopt;
    // The text was trimmed, so a blank means that something follows it; that something must be a
    // time, or the whole text is refused.
    if (blank != std::string_view::npos && !ParseTime(timePart, &parts)) return std::nullopt;
    return platform::PartsToDate(parts);
}

std::string DbTimeText(DATE date) {
    auto p = platform::DateToParts(date);
    if (!p) return {};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", p->year, p->month, p->day,
                  p->hour, p->minute, p->second);
    return buf;
}

std::optional<DATE> ParseDbTime(std::string_view text) {
    // yyyy/mm/dd hh:nn:ss
    if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    // The length test above makes these offsets valid. Number is still needed, since only the
    // separators have been looked at so far.
    auto y = Number(text.substr(0, 4), 4), mo = Number(text.substr(5, 2), 2),
         d = Number(text.substr(8, 2), 2), h = Number(text.substr(11, 2), 2),
         mi = Number(text.substr(14, 2), 2), s = Number(text.substr(17, 2), 2);
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    return platform::PartsToDate({*y, *mo, *d, *h, *mi, *s, 0});
}

std::string DateKey(DATE date) {
    auto p = platform::DateToParts(date);
    if (!p) return {};
    return Format("%04d-%02d-%02d", p->year, p->month, p->day);
}

std::string TimeOfDayText(DATE date) { return LongTimeText(date); }

std::optional<DATE> AddTimeOfDay(DATE date, long long seconds) {
    auto p = platform::DateToParts(date);
    if (!p) return std::nullopt;
    if (seconds < 0) seconds = 0;
    // Whole days drop out of the hours: 90061 seconds are 25:01:01, of which 1 hour, 1 minute and
    // 1 second, 3661 in all, are added.
    const long long add = (seconds / 3600 % 24) * 3600 + seconds % 3600 / 60 * 60 + seconds % 60;
    long long total = DaysFromCivil(p->year, static_cast<unsigned>(p->month), static_cast<unsigned>(p->day)) * 86400 +
                      p->hour * 3600 + p->minute * 60 + p->second + add;
    // Rounds down so that `rest` is never negative. A total of -1 gives day -1 and rest 86399,
    // which is 1969-12-31 23:59:59.
    const long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    const long long rest = total - days * 86400;
    platform::DateParts out;
    CivilFromDays(days, &out.year, &out.month, &out.day);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    out.millisecond = p->millisecond;
    return platform::PartsToDate(out);
}

std::optional<DATE> IntervalDays(std::string_view text) {
    if (text.size() > 64) return std::nullopt;
    std::string source(text);
    std::string token;
    sGetToken(source, ' ', token);
    double days = 0;
    if (!token.empty()) {
        auto d = Number(token, 9);
        if (!d) return std::nullopt;
        days = *d;
    }
    // The offsets are fixed, so hours need two digits: "5:30:00" hands "5:" to Number and the
    // interval is refused. A field beyond the end counts as 0.
    auto field = [&](std::size_t at) -> std::optional<int> {
        if (at >= source.size()) return 0;
        return Number(std::string_view(source).substr(at, 2), 2);
    };
    auto h = field(0), m = field(3), s = field(6);
    if (!h || !m || !s) return std::nullopt;
    // Fields have no upper limit: "00:90:00" gives 90 / 1440 = 0.0625, the same as "01:30:00".
    return days + *h / 24.0 + *m / 1440.0 + *s / 86400.0;
}

}  // namespace backup
