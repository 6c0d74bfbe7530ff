/*
 * Handles header text in two ways: strictly for lines that are to be sent, leniently for a block
 * that was received. ParseHeaderLines rejects the whole text at its first bad line, while
 * FindHeaderValue skips what it cannot read. Both compare or test characters by ASCII rules.
 */
#include "platform/http/HttpHeaders.h"

namespace platform {

namespace {

// ASCII only: the C library's classes follow the process locale.
char AsciiLower(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

bool IsTokenChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

// Removes line ends at the back as well, because FindHeaderValue cuts at the newline and leaves
// the carriage return in place.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool HeaderNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::vector<HeaderLine>> ParseHeaderLines(std::string_view text, std::string* error) {
    std::vector<HeaderLine> lines;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        auto fail = [&](const char* why) -> std::optional<std::vector<HeaderLine>> {
            if (error) *error = "header line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return fail("no colon");
        std::string_view name = line.substr(0, colon);
        if (name.empty()) return fail("empty name");
        for (unsigned char c : name) {
            if (!IsTokenChar(c)) return fail("name is not a token");
        }
        // Kept untrimmed: "X-A: 1" yields the value " 1", so name, colon and value put together
        // give the same line again.
        std::string_view value = line.substr(colon + 1);
        for (unsigned char c : value) {
            // A carriage return inside the line is refused here, as it could end the header early;
            // bytes from 0x80 up pass.
            if ((c < 0x20 && c != '\t') || c == 0x7f) return fail("control character in value");
        }
        lines.push_back({std::string(name), std::string(value)});
    }
    return lines;
}

// Returns the first match, so repeated headers are not joined. A present but empty header gives an
// empty string, a missing one nullopt.
std::optional<std::string> FindHeaderValue(std::string_view raw, std::string_view name) {
    std::size_t pos = 0;
    bool first = true;
    while (pos < raw.size()) {
        std::size_t eol = raw.find('\n', pos);
        std::string_view line = raw.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? raw.size() : eol + 1;
        // A status line is skipped just at the very start; its text could otherwise be taken for a
        // header if it held a colon.
        if (first && line.starts_with("HTTP/")) {
            first = false;
            continue;
        }
        first = false;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (HeaderNameEquals(Trim(line.substr(0, colon)), name)) return std::string(Trim(line.substr(colon + 1)));
    }
    return std::nullopt;
}

}  // namespace platform
