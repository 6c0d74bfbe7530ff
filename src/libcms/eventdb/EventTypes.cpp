/*
 * Turns clock readings into the texts the event tables store, in two forms that must not be mixed.
 * CmsTime is zero-padded local time and can be parsed back; FormatDvrTime gives universal time
 * without padding, which Parse accepts only when every field happens to fill its width.
 */
#include "libcms/eventdb/EventTypes.h"

#include <charconv>
#include <cstdio>

namespace cms {

namespace {

// The last second of the year 9999: beyond it the four-digit year of the
// stored texts no longer holds.
constexpr std::int64_t kLastStorableSecond = 253402300799;

bool ReadNumber(std::string_view text, std::size_t pos, std::size_t len, int* out) {
    if (pos + len > text.size()) return false;
    // Digits are tested first because from_chars alone would take a minus sign, or stop at the "x"
    // of "1x" and still report success.
    for (std::size_t i = pos; i < pos + len; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    auto r = std::from_chars(text.data() + pos, text.data() + pos + len, *out);
    return r.ec == std::errc();
}

}  // namespace

std::string CmsTime::Text() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

CmsTime CmsTime::FromLocal(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<CmsTime> CmsTime::Parse(std::string_view text) {
    // yyyy/mm/dd hh:nn:ss
    if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    CmsTime t;
    if (!ReadNumber(text, 0, 4, &t.year) || !ReadNumber(text, 5, 2, &t.month) ||
        !ReadNumber(text, 8, 2, &t.day) || !ReadNumber(text, 11, 2, &t.hour) ||
        !ReadNumber(text, 14, 2, &t.minute) || !ReadNumber(text, 17, 2, &t.second)) {
        return std::nullopt;
    }
    // Hour, minute and second need no lower bound, since ReadNumber lets no sign through.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59) {
        return std::nullopt;
    }
    return t;
}

std::optional<std::string> FormatDvrTime(std::int64_t secondsSince1970) {
    if (secondsSince1970 < 0 || secondsSince1970 > kLastStorableSecond) return std::nullopt;
    std::time_t t = static_cast<std::time_t>(secondsSince1970);
    // Universal time keeps the text independent of this machine's time zone: 1204700649 gives
    // "2008/3/5 7:4:9" everywhere.
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%d:%d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(buf);
}

}  // namespace cms
