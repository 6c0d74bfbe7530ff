/*
 * Turns the text replies of a DVR into dates per camera and into file rows. Each reader cuts the
 * body at the first zero byte, then either walks it as XML or splits it with Tokens, and checks
 * every value before storing it. Results are appended or handed over as they are read, so what
 * came before a malformed part is kept.
 */
#include "backup/engine/ListReplies.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "libcms/profiles/CXMLParser.h"
#include "platform/ComDate.h"
#include "tovik/xml/XmlBounds.h"

namespace backup::lists {

namespace {

// The replies are C strings to the device: nothing after a zero byte counts.
std::string_view UpToZero(std::string_view body) {
    const std::size_t zero = body.find('\0');
    return zero == std::string_view::npos ? body : body.substr(0, zero);
}

bool Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Has no overflow check: callers pass two or four characters already tested by Digits.
int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

std::string DateText(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool PossibleDate(int year, int month, int day) {
    return platform::PartsToDate({year, month, day, 0, 0, 0, 0}).has_value();
}

// "yyyy-mm-dd" with digits where digits belong and a date that exists.
bool IsDateKey(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    return Digits(y) && Digits(m) && Digits(d) && PossibleDate(Number(y), Number(m), Number(d));
}

// A time-map date name as "yyyy-mm-dd"; nullopt when it is none.
std::optional<std::string> TimemapDate(std::string_view name) {
    if (IsDateKey(name)) return std::string(name);
    // The short form is yymmdd in the 2000s: "240229" becomes "2024-02-29", while "230229" names
    // no real day and gives nullopt.
    if (name.size() != 6 || !Digits(name)) return std::nullopt;
    const int year = 2000 + Number(name.substr(0, 2)), month = Number(name.substr(2, 2)),
              day = Number(name.substr(4, 2));
    if (!PossibleDate(year, month, day)) return std::nullopt;
    return DateText(year, month, day);
}

// strtok over a view: each call skips the separators of its own set, takes
// the token up to the next one of them and eats that one character.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    std::optional<std::string_view> Next(std::string_view separators) {
        // Leading separators are skipped, so empty fields vanish: "a::b" split at ":" gives "a",
        // then "b". The tokens are views into the text, which must outlive them.
        std::size_t start = text_.find_first_not_of(separators, at_);
        if (start == std::string_view::npos) {
            at_ = text_.size();
            return std::nullopt;
        }
        std::size_t end = text_.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text_.size();
        at_ = end < text_.size() ? end + 1 : end;
        return text_.substr(start, end - start);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// A decimal integer, optionally signed, within [low, high].
std::optional<std::int64_t> Decimal(std::string_view text, std::int64_t low, std::int64_t high) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Eighteen digits stay below 10^18, so the sum below cannot overflow before the range is
    // tested. An empty text or a lone sign fails here too.
    if (!Digits(text) || text.size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) n = n * 10 + (c - '0');
    if (negative) n = -n;
    if (n < low || n > high) return std::nullopt;
    return n;
}

constexpr std::string_view kAccessDenied = "@Access Denied!!";

}  // namespace

std::optional<DATE> StartDate(std::int64_t secondsSince1970) {
    // 25569 is the day number of 1970-01-01 in this date format, so 86400 seconds give 25570.0.
    const DATE date = 25569.0 + static_cast<double>(secondsSince1970) / 86400.0;
    if (!platform::DateToParts(date)) return std::nullopt;
    return date;
}

void ReadTimemapDates(std::string_view body, DateLists& lists) {
    body = UpToZero(body);
    // The bounds are tested before the parser sees the body, so an oversized reply adds no dates.
    if (!tovik::XmlWithinBounds(body)) return;
    CXMLParser parser(0, std::string(body));
    if (parser.error()) return;
    const pugi::xml_node root = parser.Root();
    for (int camera = 0; camera < kCameras; ++camera) {
        const pugi::xml_node cam = CXMLParser::FindChildByAttribute(root, "cam", "no", std::to_string(camera));
        std::vector<std::string>& dates = lists[static_cast<std::size_t>(camera)];
        // A camera missing from the reply gives a null node, and the loop simply does not run.
        for (pugi::xml_node child = cam.first_child(); child; child = child.next_sibling()) {
            if (std::strcmp(child.name(), "date") != 0) continue;
            const std::string_view name = child.attribute("name").value();
            // An empty name or a full list ends only this camera, while a name that is no date
            // ends the whole reading.
            if (name.empty()) break;
            std::optional<std::string> date = TimemapDate(name);
            if (!date) return;
            if (dates.size() >= kMaxDatesPerCamera) break;
            dates.push_back(std::move(*date));
        }
    }
}

OlderDatesRead ReadOlderDateList(std::string_view body, DateLists& lists) {
    body = UpToZero(body);
    // Searched for before splitting, because the marker starts with '@', which is a separator
    // below.
    if (body.find(kAccessDenied) != std::string_view::npos) return OlderDatesRead::kAccessDenied;
    Tokens tokens(body);
    int camera = -1;
    while (auto token = tokens.Next("~@#")) {
        if ((*token)[0] == '[') {
            // Cameras are counted by their '[' tokens, and the text in the bracket is not read. In
            // "[a]#2024-01-05~[b]" the date goes to camera 0 and "[b]" opens camera 1. Dates
            // before the first bracket are dropped.
            if (++camera >= kCameras) break;
            continue;
        }
        if (camera < 0 || token->size() > kMaxOlderToken || !IsDateKey(*token)) continue;
        std::vector<std::string>& dates = lists[static_cast<std::size_t>(camera)];
        if (dates.size() < kMaxDatesPerCamera) dates.emplace_back(*token);
    }
    return OlderDatesRead::kRead;
}

FileListRead ReadFileList(std::string_view body, const std::function<bool(const FileRow&)>& onRow) {
    body = UpToZero(body);
    if (body.find(kAccessDenied) != std::string_view::npos) return FileListRead::kAccessDenied;
    Tokens tokens(body);
    const auto head = tokens.Next("#");
    if (!head || *head != "FILELIST") return FileListRead::kNotAList;
    // Skips the rest of the heading line. "FILELIST#12", then "a.avi:1000:86400:60" on the next
    // line, gives one row: 1000 bytes, starting at 1970-01-02, 60 seconds long.
    if (!tokens.Next("\n")) return FileListRead::kRead;
    constexpr std::int64_t kFarStart = 1'000'000'000'000LL;
    for (;;) {
        const auto name = tokens.Next(":");
        const auto size = tokens.Next(":");
        const auto start = tokens.Next(":");
        const auto length = tokens.Next("\n");
        // The end of the list and a row cut short look alike here; both end the reading normally.
        if (!name || !size || !start || !length) return FileListRead::kRead;
        FileRow row;
        // Sizes up to 2^53 stay exact when later turned into a double.
        const auto bytes = Decimal(*size, 0, std::int64_t(1) << 53);
        const auto seconds = Decimal(*start, -kFarStart, kFarStart);
        const auto play = Decimal(*length, INT32_MIN, INT32_MAX);
        if (!bytes || !seconds || !play || !StartDate(*seconds)) return FileListRead::kRead;
        row.name.assign(*name);
        row.size = *bytes;
        row.start = *seconds;
        row.seconds = *play;
        // The receiver can stop the reading by returning false; the result is still kRead.
        if (!onRow(row)) return FileListRead::kRead;
    }
}

}  // namespace backup::lists
