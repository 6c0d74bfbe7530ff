#include "RequestHead.h"


namespace dvrsim {

namespace {

bool IsTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.': case '^':
    case '_': case '`': case '|': case '~': return true;
    default: return false;
    }
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (!IsTokenChar(c)) return false;
    }
    return true;
}

bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A character that may stand unencoded in a path or query: unreserved,
// sub-delims, ':' and '@', and in the query also '/' and '?'.
bool IsTargetChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')': case '*':
    case '+': case ',': case ';': case '=': case ':': case '@': case '/': case '?': return true;
    default: return false;
    }
}

// The origin form: an absolute path and an optional query, every byte a
// legal one or a whole percent-escape, no "." or ".." segment.
bool IsOriginForm(std::string_view target) {
    if (target.empty() || target[0] != '/') return false;
    bool inQuery = false;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (c == '%') {
            if (i + 2 >= target.size() || !IsHex(target[i + 1]) || !IsHex(target[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!IsTargetChar(c)) return false;
        if (c == '?') inQuery = true;
        if (!inQuery && c == '/') {
            const std::size_t end = target.find_first_of("/?", i + 1);
            const std::string_view segment = target.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            if (segment == "." || segment == "..") return false;
        }
    }
    return true;
}

RequestHead Refuse(RequestHead head, int status, const char* why) {
    head.refusal = status;
    head.why = why;
    return head;
}

}  // namespace

bool IsServedMethod(std::string_view method) { return method == "GET" || method == "POST"; }

RequestHead CheckRequestHead(std::string_view text) {
    RequestHead head;
    const std::size_t lineEnd = text.find("\r\n");
    if (lineEnd == std::string_view::npos) return Refuse(head, 400, "no request line");
    const std::string_view line = text.substr(0, lineEnd);

    // method SP request-target SP HTTP-version, one space each.
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return Refuse(head, 400, "the request line is not three words");
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    head.method.assign(method);
    head.target.assign(target);

    if (!IsToken(method)) return Refuse(head, 400, "the method is no token");
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return Refuse(head, 400, "no HTTP version");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(head, 505, "HTTP version not supported");
    if (!IsServedMethod(method)) return Refuse(head, 501, "method not implemented");
    if (!IsOriginForm(target)) return Refuse(head, 400, "the target is no absolute path");
    return head;
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

}  // namespace dvrsim
