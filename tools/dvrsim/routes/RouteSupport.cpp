#include "routes/RouteSupport.h"

#include <httplib.h>

#include <charconv>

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

std::optional<int> IntParam(const httplib::Request& request, const char* name) {
    if (!request.has_param(name)) return std::nullopt;
    const std::string text = request.get_param_value(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool ParseYmd(const std::string& text, int& year, int& month, int& day) {
    if (text.size() != 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    year = 2000 + (text[0] - '0') * 10 + (text[1] - '0');
    month = (text[2] - '0') * 10 + (text[3] - '0');
    day = (text[4] - '0') * 10 + (text[5] - '0');
    return true;
}

}  // namespace dvrsim
