/*
 * Masks login data in text meant for the log: the user part of a URL and the values of three
 * request headers, with the remaining text copied unchanged.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cctype>

Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform")

namespace platform {

std::string RedactUrl(std::string_view url) {
    std::string out(url);
    std::size_t scheme = out.find("://");
    std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = out.find_first_of("/?#", start);
    if (end == std::string::npos) end = out.size();
    std::size_t at = out.rfind('@', end);
    if (at != std::string::npos && at >= start) out.replace(start, at - start, "***");
    return out;
}

std::string RedactHeaders(std::string_view headers) {
    static const char* const kSecret[] = {"authorization", "proxy-authorization", "cookie"};
    std::string out;
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t eol = headers.find('\n', pos);
        std::size_t next = eol == std::string_view::npos ? headers.size() : eol + 1;
        std::string_view line = headers.substr(pos, next - pos);
        std::size_t colon = line.find(':');
        bool secret = false;
        if (colon != std::string_view::npos) {
            std::string name(line.substr(0, colon));
            // Blanks and letter case are dropped from the name, so "Cookie :" matches as well as
            // "cookie:".
            name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }),
                       name.end());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            secret = std::any_of(std::begin(kSecret), std::end(kSecret), [&](const char* s) { return name == s; });
        }
        if (secret) {
            out.append(line.substr(0, colon + 1));
            out.append(" ***");
            // The line ending is kept, so the header after a masked one still starts on its own
            // line.
            if (line.ends_with("\r\n")) out.append("\r\n");
            else if (line.ends_with('\n')) out.append("\n");
        } else {
            out.append(line);
        }
        pos = next;
    }
    return out;
}

}  // namespace platform
