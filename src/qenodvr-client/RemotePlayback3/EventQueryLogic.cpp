/*
 * Collects event pages into a text grid, computes where an event's playback starts and writes grid
 * rows as text or CSV. EventLogGrid needs Reset first, then one Append per page; its rows are in
 * the form the export functions take. PlayStartOf turns a time text into a count of seconds,
 * subtracts the pre-record time and converts back, which carries across day, month and year ends.
 * CameraNumbers and JoinNumbers convert between camera lists and numbers.
 */
#include "qenodvr-client/RemotePlayback3/EventQueryLogic.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace playback {

void EventLogGrid::Reset(const GridRow& header, const std::string& noData) {
    // The header and one open row are what Append counts on: it starts writing at the last row
    // present.
    rows_.assign(2, GridRow{});
    rows_[0] = header;
    rows_[1][4] = noData;
}

void EventLogGrid::Append(const std::vector<LOG_DATA>& logs, int n) {
    // An empty first page thus leaves the noData row in place.
    if (n <= 0) return;
    const int r = RowCount();
    // On the first page r is 2: 100 events make 102 rows, fill rows 1..100 and leave row 101 open,
    // where the next page starts. With 30 events there are 32 rows, and the open row 31 is dropped
    // below.
    rows_.resize(static_cast<std::size_t>(r + n));
    // Row k shows event k; the first page writes over the "No Data" row.
    for (int k = r - 1; k <= r + n - 2; ++k) {
        if (k < 1 || static_cast<std::size_t>(k) > logs.size()) continue;
        // Indexed from the first event since Reset, so logs has to hold the earlier pages too.
        const LOG_DATA& log = logs[static_cast<std::size_t>(k - 1)];
        rows_[static_cast<std::size_t>(k)] = {std::to_string(log.No), log.EventType, log.LogType, log.Time,
                                              log.Content};
    }
    // Once the open row is gone, the row arithmetic no longer suits a further page; a short page
    // is the last until the next Reset.
    if (n != kPageSize) rows_.pop_back();
}

std::string DefaultCameraList(int cameraCount, int maxPlay) {
    std::vector<int> numbers;
    const int k = std::min(cameraCount, maxPlay);
    for (int i = 1; i <= k; ++i) numbers.push_back(i);
    return JoinNumbers(numbers);
}

// With 8 cameras, "1, 3,x,9" gives 1 and 3. Only accepted numbers count towards limit, and
// duplicates are kept.
std::vector<int> CameraNumbers(const std::string& list, int cameraCount, int limit) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= list.size() && static_cast<int>(numbers.size()) < limit) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string_view piece(list.data() + start, end - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && ec == std::errc() && ptr == piece.data() + piece.size() && value >= 1 &&
            value <= cameraCount) {
            numbers.push_back(value);
        }
        // Steps past the comma, or to size + 1 after the last piece, which ends the loop even for
        // an empty list.
        start = end + 1;
    }
    return numbers;
}

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(numbers[i]);
    }
    return text;
}

int PreRecordSeconds(int choice) {
    // Has to keep the order and length of kPreRecordItems, as the choice indexes both: choice 2,
    // "10 sec", gives 11.
    static constexpr std::array<int, 7> kSeconds = {1, 6, 11, 16, 21, 31, 61};
    return choice >= 0 && choice < static_cast<int>(kSeconds.size()) ? kSeconds[static_cast<std::size_t>(choice)]
                                                                        : 1;
}

namespace {

// Reads exactly count digits and writes value only on success; a sign or blank fails.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int* value) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years run from March here, so the leap day falls at the end and month lengths follow one
    // formula.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: April is (153 + 2) / 5 = 31. Adding -3 to an
    // unsigned month wraps round to the right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
    // 1970-01-01.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int* y, int* m, int* d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far, so that dividing by 365 gives the year within the
    // 400-year span.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // 0 is March and 11 February; January and February (10 and 11) belong to the next civil year,
    // hence the 1 added to the year below.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (*m <= 2));
}

}  // namespace

std::optional<PlayStart> PlayStartOf(const std::string& time, int seconds) {
    // Characters 1-4 year, 6-7 month, 9-10 day, 12-13 hour, 15-16 minute,
    // 18-19 second.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Only the digits are checked; the separators may be any character, and text after the seconds
    // is ignored.
    if (!Digits(time, 0, 4, &y) || !Digits(time, 5, 2, &mo) || !Digits(time, 8, 2, &d) ||
        !Digits(time, 11, 2, &h) || !Digits(time, 14, 2, &mi) || !Digits(time, 17, 2, &s)) {
        return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    long long total = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
                      mi * 60 + s - seconds;
    long long days = total / 86400;
    long long rest = total % 86400;
    // Division truncates towards zero, so a moment before 1970 leaves a negative rest: -6 becomes
    // 86394 s, 23:59:54, of the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    PlayStart start;
    int year = 0;
    CivilFromDays(days, &year, &start.month, &start.day);
    start.yy = year - 2000;
    start.hour = static_cast<int>(rest / 3600);
    start.minute = static_cast<int>(rest % 3600 / 60);
    start.second = static_cast<int>(rest % 60);
    return start;
}

namespace {

// Characters, not bytes: a UTF-8 lead byte starts each.
std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have 10 as their top bits and are not counted.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

bool NeedsQuotes(const std::string& cell) {
    for (unsigned char c : cell) {
        if (c <= ' ' || c == 0x7F || c == ',' || c == '"') return true;
    }
    return false;
}

}  // namespace

std::string TextLine(const GridRow& row) {
    static constexpr std::array<std::size_t, 4> kWidths = {7, 13, 11, 22};
    std::string line;
    for (std::size_t i = 0; i < kWidths.size(); ++i) {
        line += row[i];
        // Padding by characters keeps columns aligned for names with accents. A cell that fills
        // its width gets no blank after it.
        const std::size_t n = Characters(row[i]);
        if (n < kWidths[i]) line.append(kWidths[i] - n, ' ');
    }
    return line + row[4];
}

std::string CsvLine(const GridRow& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) line += ',';
        const std::string& cell = row[i];
        if (!NeedsQuotes(cell)) {
            line += cell;
            continue;
        }
        line += '"';
        for (char c : cell) {
            // A quote inside a quoted cell is written twice, so a"b becomes "a""b".
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::string ExportText(const std::vector<GridRow>& rows) {
    std::string text;
    for (const GridRow& row : rows) text += TextLine(row) + "\r\n";
    return text;
}

std::string ExportCsv(const std::vector<GridRow>& rows) {
    std::string text;
    for (const GridRow& row : rows) text += CsvLine(row) + "\r\n";
    return text;
}

}  // namespace playback
