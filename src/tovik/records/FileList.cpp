/*
 * Turns the device's plain-text file list into RecordFile entries and builds the request that asks
 * for it. ReadFileList checks the first line and hands each later line to ReadLine, which splits
 * it, parses its numbers and has UtcText format the start time. A line yields a whole entry or
 * none. No state is kept between calls, so a worker thread can run the reader.
 */
#include "tovik/records/FileList.h"

#include <cstdio>
#include <ctime>

#include "tovik/util/TextPieces.h"

namespace tovik {

namespace {

constexpr std::int64_t kLastSecond = 253402300799;  // 9999-12-31 23:59:59

// A whole decimal number, nothing else but blanks around it.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // At most 18 digits, counted after the sign: the largest such value, 10^18 - 1, fits an int64,
    // so the loop below cannot overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// "a:2048:86400:60" becomes name "a", 2 KB, "1970-01-02 00:00:00" and 60 seconds. Fields after the
// fourth are ignored; a blank line has too few fields and is refused.
std::optional<RecordFile> ReadLine(std::string_view line) {
    const std::vector<std::string_view> fields = SplitPieces(line, ":");
    if (fields.size() < 4 || fields[0].size() > kMaxListedNameBytes) return std::nullopt;
    const auto size = WholeNumber(fields[1]);
    const auto start = WholeNumber(fields[2]);
    const auto play = WholeNumber(fields[3]);
    // The range checks come before the casts to int32 further down, which would otherwise change
    // large values.
    if (!size || !start || !play || *size < 0 || *size / 1024 > INT32_MAX || *play < 0 || *play > INT32_MAX)
        return std::nullopt;
    auto startText = UtcText(*start);
    if (!startText) return std::nullopt;
    return RecordFile{std::string(fields[0]), static_cast<std::int32_t>(*size / 1024), std::move(*startText),
                      static_cast<std::int32_t>(*play)};
}

}  // namespace

std::optional<std::string> UtcText(std::int64_t seconds) {
    if (seconds < 0 || seconds > kLastSecond) return std::nullopt;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r fills the caller's own struct; gmtime's shared buffer could be overwritten by
    // another thread while a worker reads a list.
    if (!gmtime_r(&t, &parts)) return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return std::string(text);
}

FileListRead ReadFileList(std::string_view reply, std::vector<RecordFile>& files) {
    files.clear();
    while (!reply.empty() && (reply.front() == '\n' || reply.front() == '\r')) reply.remove_prefix(1);
    if (reply.substr(0, 8) != "FILELIST") return FileListRead::NotAList;
    std::size_t at = reply.find('\n');
    // `at` is the line break before the next line. The test on at + 1 keeps a break at the very
    // end of the reply from counting as one more, empty line.
    while (at != std::string_view::npos && at + 1 < reply.size() && files.size() < kMaxListedFiles) {
        const std::size_t begin = at + 1;
        at = reply.find('\n', begin);
        const std::string_view line = reply.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin);
        std::optional<RecordFile> file = ReadLine(line);
        if (!file) break;
        files.push_back(std::move(*file));
    }
    return FileListRead::List;
}

// Checks the form only, not the calendar: "991399" passes.
bool IsDayText(std::string_view yymmdd) {
    if (yymmdd.size() != 6) return false;
    for (char c : yymmdd) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string FileListPath(int camera, std::string_view yymmdd, int fromHour, int fromMinute, int fromSecond,
                         int toHour, int toMinute, int toSecond) {
    char text[128];
    // The day goes in with an explicit length because a string_view need not end in a null. Camera
    // 3 on "240105" from 8:00:00 to 9:30:00 gives "cam=003+ymd=240105+from=08-00-00+to=09-30-00".
    std::snprintf(text, sizeof text, "/qaxil/crp/listfile?cam=%03d+ymd=%.*s+from=%02d-%02d-%02d+to=%02d-%02d-%02d",
                  camera, static_cast<int>(yymmdd.size()), yymmdd.data(), fromHour, fromMinute, fromSecond, toHour,
                  toMinute, toSecond);
    return text;
}

}  // namespace tovik
