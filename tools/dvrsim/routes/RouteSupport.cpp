/*
 * Turns request text into checked values and writes the simple replies that the route handlers
 * share. The parsers report bad input through nullopt or false and throw nothing of their own, so
 * a handler can answer 400 or 404 as it sees fit. There are two ways to a parameter: IntParam uses
 * the parameters httplib has parsed, while RawQuery splits the request target itself at a chosen
 * separator, and Number and OnlyNames work on its map.
 */
#include "routes/RouteSupport.h"

#include <httplib.h>

#include <charconv>
#include <set>
#include <string_view>

namespace dvrsim {

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

void ReplyXml(httplib::Response& response, const std::string& document) {
    response.status = 200;
    response.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + document, "text/xml; charset=utf-8");
}

void ReplyText(httplib::Response& response, const std::string& text) {
    response.status = 200;
    response.set_content(text, "text/plain; charset=utf-8");
}

void NotFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("404 Not Found", "text/plain");
}

void BadRequest(httplib::Response& response) {
    response.status = 400;
    response.set_content("400 Bad Request", "text/plain");
}

std::optional<int> IntParam(const httplib::Request& request, const char* name) {
    if (!request.has_param(name)) return std::nullopt;
    const std::string text = request.get_param_value(name);
    int value = 0;
    // The whole text must be used up, so "12x", " 12" and "+12" are refused, as is a value beyond
    // int. A leading minus is accepted, which means callers have to check for negative numbers
    // themselves.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool ParseYmd(const std::string& text, int& year, int& month, int& day) {
    if (text.size() != 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int y = 2000 + (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[2] - '0') * 10 + (text[3] - '0');
    const int d = (text[4] - '0') * 10 + (text[5] - '0');
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    // February gets its 29th day in leap years: 240229 is accepted and 230229 is not. The month is
    // tested first, since it indexes the table.
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
    // The results are written after all checks, so a refused text leaves the caller's variables as
    // they were.
    year = y;
    month = m;
    day = d;
    return true;
}

std::optional<int> ParseHms(const std::string& text) {
    if (text.size() != 8 || text[2] != '-' || text[5] != '-') return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int h = two(0), m = two(3), s = two(6);
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    // "23-59-59" gives 86,399, the largest result; "24-00-00" is refused.
    return (h * 60 + m) * 60 + s;
}

// Says nothing about names that are missing: an empty query passes, so callers test for required
// parameters separately.
bool OnlyNames(const QueryParams& query, std::initializer_list<const char*> names) {
    for (const auto& [name, value] : query) {
        bool known = false;
        for (const char* n : names) known = known || name == n;
        if (!known) return false;
    }
    return true;
}

// The raw query's parameters, split at `separator` and then percent-decoded
// (the first generation separates with '+').
QueryParams RawQuery(const httplib::Request& req, char separator) {
    std::map<std::string, std::string> out;
    const std::size_t q = req.target.find('?');
    if (q == std::string::npos) return out;
    const std::string query = req.target.substr(q + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find(separator, start);
        if (end == std::string::npos) end = query.size();
        const std::string item = query.substr(start, end - start);
        const std::size_t eq = item.find('=');
        // Splitting before decoding keeps an encoded separator such as %2B inside its value, and
        // the false leaves a literal '+' as it is. Names are not decoded, items without '=' are
        // dropped, and the last of two equal names wins.
        if (eq != std::string::npos) out[item.substr(0, eq)] = httplib::detail::decode_url(item.substr(eq + 1), false);
        start = end + 1;
    }
    return out;
}

bool WellFormedQuery(const std::string& target, char separator) {
    const std::size_t q = target.find('?');
    if (q == std::string::npos) return true;
    const std::string_view query = std::string_view(target).substr(q + 1);
    if (query.empty()) return true;
    std::set<std::string_view> names;
    // The <= lets the loop see the empty item after a trailing separator: "a=1&" has length 4, the
    // second round starts at 4, and the query is refused.
    for (std::size_t start = 0; start <= query.size();) {
        std::size_t end = query.find(separator, start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view item = query.substr(start, end - start);
        const std::size_t eq = item.find('=');
        // The name must not be empty, but the value may be, as in "a=".
        if (eq == std::string_view::npos || eq == 0 || !names.insert(item.substr(0, eq)).second) return false;
        start = end + 1;
    }
    return true;
}

std::optional<int> Number(const QueryParams& q, const char* name) {
    auto it = q.find(name);
    // Ten digits at most keep the sum far within long long, so the range test at the end is
    // reliable: 2147483647 passes and 2147483648 does not. Signs are refused, so a result is never
    // negative.
    if (it == q.end() || it->second.empty() || it->second.size() > 10) return std::nullopt;
    long long v = 0;
    for (char c : it->second) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v > 0x7FFFFFFF ? std::nullopt : std::optional<int>(static_cast<int>(v));
}

}  // namespace dvrsim
