/*
 * Judges an HTTP request head as plain text and gives back either a refusal status with its reason
 * or a result that lets the request go on. CheckRequestHead works in a fixed order: line endings,
 * request line, header fields one by one, then the rules that span several fields. The first check
 * that fails decides the status, so moving a check changes what the client is told. The helpers
 * are pure tests on string views, and the parsed fields stay views into the caller's text. No
 * state is kept between calls.
 */
#include "RequestHead.h"

#include <strings.h>

#include <vector>

namespace dvrsim {

namespace {

bool IsTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds upper case onto lower case: 'A' (0x41) becomes 'a' (0x61). Bytes from
    // 0x80 up stay above 'z', so they never count as letters.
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

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Compares without regard to ASCII case. The sizes are compared first because the views need not
// end in a zero byte, and strncasecmp is then held to that length.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool StartsWithName(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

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
            // Both hex digits must lie inside the target: in "/%4" the escape starts at 1, and 1 +
            // 2 reaches the size of 3, so it is refused. "/%41" passes.
            if (i + 2 >= target.size() || !IsHex(target[i + 1]) || !IsHex(target[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!IsTargetChar(c)) return false;
        // From the first '?' on, slashes are plain query data and no longer open a segment, so
        // "/a?b=/../c" is allowed.
        if (c == '?') inQuery = true;
        if (!inQuery && c == '/') {
            // Looks ahead to the segment this slash opens. In "/a/../b" the slash at 2 finds the
            // next one at 5, and the two characters between them are "..". When nothing follows,
            // the segment runs to the end of the target.
            const std::size_t end = target.find_first_of("/?", i + 1);
            const std::string_view segment = target.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            if (segment == "." || segment == "..") return false;
        }
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A multipart body's boundary (RFC 2046): 1 to 70 characters of its set,
// not ending in a space.
bool IsBoundary(std::string_view b) {
    if (b.empty() || b.size() > 70 || b.back() == ' ') return false;
    for (unsigned char c : b) {
        const bool ok = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
                        std::string_view("'()+_,-./:=? ").find(static_cast<char>(c)) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// A multipart content type names exactly one usable boundary; without it
// no part of the body can be found.
bool MultipartHasBoundary(std::string_view type) {
    // Counts the boundary parameters instead of stopping at the first, so a type that names two is
    // refused even when both have the same value.
    int boundaries = 0;
    bool usable = true;
    std::size_t pos = type.find(';');
    while (pos != std::string_view::npos) {
        // Each turn reads one "name=value" after the semicolon at pos. A semicolon with nothing
        // after it leaves no '=' to find and fails the whole type.
        std::string_view rest = type.substr(pos + 1);
        const std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view name = TrimBlanks(rest.substr(0, eq));
        std::string_view value = rest.substr(eq + 1);
        std::size_t next;
        if (!value.empty() && value[0] == '"') {
            const std::size_t close = value.find('"', 1);
            if (close == std::string_view::npos) return false;
            // The search starts at the closing quote, so a semicolon inside the quotes does not
            // end the parameter. Only blanks may stand between the closing quote and the next
            // semicolon.
            next = value.find(';', close);
            if (!TrimBlanks(value.substr(close + 1, next == std::string_view::npos ? next : next - close - 1)).empty())
                return false;
            value = value.substr(1, close - 1);
        } else {
            next = value.find(';');
            value = TrimBlanks(value.substr(0, next));
            // An unquoted value must be a token, which is narrower than the boundary set: a:b is
            // refused bare but accepted in quotes.
            if (!IsToken(value)) return false;
        }
        if (!IsToken(name)) return false;
        if (SameName(name, "boundary")) {
            ++boundaries;
            usable = usable && IsBoundary(value);
        }
        // next counts from the start of the value, so the offsets are added up again. In
        // "multipart/x; boundary=ab; q=1" pos is 11, eq is 9 and next is 2, which gives 24, the
        // place of the second semicolon.
        pos = next == std::string_view::npos ? next : pos + 1 + eq + 1 + next;
    }
    return boundaries == 1 && usable;
}

struct Field {
    std::string_view name;
    std::string_view value;
};

// Takes the head by value and returns it with the refusal filled in, so a method and target
// already stored in it reach the caller too.
RequestHead Refuse(RequestHead head, int status, const char* why) {
    head.refusal = status;
    head.why = why;
    return head;
}

}  // namespace

bool IsServedMethod(std::string_view method) { return method == "GET" || method == "POST"; }

RequestHead CheckRequestHead(std::string_view text) {
    RequestHead head;
    // Every line ends in CR LF: a lone CR or LF splits lines differently
    // for different readers.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each CR must be followed by LF and each LF preceded by CR. Once this holds for the whole
        // text, the searches for CR LF below find every line end there is.
        const bool cr = text[i] == '\r', lf = text[i] == '\n';
        if ((cr && (i + 1 >= text.size() || text[i + 1] != '\n')) || (lf && (i == 0 || text[i - 1] != '\r')))
            return Refuse(head, 400, "a line does not end in CR LF");
    }
    const std::size_t lineEnd = text.find("\r\n");
    if (lineEnd == std::string_view::npos) return Refuse(head, 400, "no request line");
    const std::string_view line = text.substr(0, lineEnd);
    // Checked before the line is split, so a 414 goes out with method and target still empty. The
    // limit does not count the CR LF.
    if (line.size() > kMaxHeadLine) return Refuse(head, 414, "the request line is too long");

    // method SP request-target SP HTTP-version, one space each.
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces may occur, so a doubled or trailing space is refused. Two spaces in a row
    // with none elsewhere give an empty target, which IsOriginForm refuses later.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return Refuse(head, 400, "the request line is not three words");
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    // Stored before any of the words is checked, so that later refusals still show what the client
    // sent.
    head.method.assign(method);
    head.target.assign(target);

    if (!IsToken(method)) return Refuse(head, 400, "the method is no token");
    // Checks the shape of the version apart from its number: "HTTP/2" is malformed and gets 400,
    // while "HTTP/2.0" is well formed and gets 505 from the next check.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return Refuse(head, 400, "no HTTP version");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(head, 505, "HTTP version not supported");
    if (!IsServedMethod(method)) return Refuse(head, 501, "method not implemented");
    if (!IsOriginForm(target)) return Refuse(head, 400, "the target is no absolute path");

    std::vector<Field> fields;
    // Starts just past the request line's CR LF. The empty line ends the loop, and running out of
    // line ends before it means the head is incomplete.
    for (std::size_t pos = lineEnd + 2;;) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) return Refuse(head, 400, "the head does not end");
        const std::string_view field = text.substr(pos, end - pos);
        pos = end + 2;
        if (field.empty()) break;
        if (field.size() > kMaxHeadLine) return Refuse(head, 431, "a header line is too long");
        // Tested before the colon search, because a folded line may hold a colon of its own and
        // would then pass for a field.
        if (field[0] == ' ' || field[0] == '\t') return Refuse(head, 400, "a folded header line");
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) return Refuse(head, 400, "a header line without a colon");
        // Blanks before the colon are refused: readers disagree on them.
        if (!IsToken(field.substr(0, colon))) return Refuse(head, 400, "a header name that is no token");
        const std::string_view value = TrimBlanks(field.substr(colon + 1));
        for (unsigned char c : value) {
            // Tabs inside a value are allowed, and so are bytes from 0x80 up. TrimBlanks has
            // already taken the blanks at both ends.
            if ((c < 0x20 && c != '\t') || c == 0x7F) return Refuse(head, 400, "a control character in a header value");
        }
        // The 64th field is still taken and the 65th refused. A malformed 65th line gets its own
        // 400 first.
        if (fields.size() == kMaxHeaderFields) return Refuse(head, 431, "too many header fields");
        fields.push_back({field.substr(0, colon), value});
    }

    // Collects every value of a name in the order sent, ignoring case. An empty result means the
    // field is absent, which differs from a field sent with an empty value.
    auto all = [&](std::string_view name) {
        std::vector<std::string_view> values;
        for (const Field& f : fields) {
            if (SameName(f.name, name)) values.push_back(f.value);
        }
        return values;
    };
    // After this loop each of these lists has at most one entry, which is why the code below looks
    // only at index 0.
    for (const char* single : {"Host", "Content-Length", "Transfer-Encoding", "Content-Type", "Authorization", "Expect"}) {
        if (all(single).size() > 1) return Refuse(head, 400, "a header that may come once comes again");
    }
    const auto host = all("Host");
    if (version == "HTTP/1.1" && host.empty()) return Refuse(head, 400, "no Host header");

    const auto length = all("Content-Length");
    const auto coding = all("Transfer-Encoding");
    std::uint64_t bodyBytes = 0;
    if (!length.empty()) {
        // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits. Longer
        // numbers are refused here with 400, even if they are all zeros.
        if (!IsDigits(length[0]) || length[0].size() > 18) return Refuse(head, 400, "a Content-Length that is no number");
        for (char c : length[0]) bodyBytes = bodyBytes * 10 + std::uint64_t(c - '0');
        // The limit is 16777216 bytes: exactly that many pass, and one more is refused.
        if (bodyBytes > kMaxRequestBody) return Refuse(head, 413, "the body is too long");
    }
    if (!coding.empty()) {
        // A length and a coding together can be framed two ways.
        if (!length.empty()) return Refuse(head, 400, "both Content-Length and Transfer-Encoding");
        if (version == "HTTP/1.0") return Refuse(head, 400, "Transfer-Encoding in HTTP/1.0");
        // The value must be "chunked" alone, in any case. A list such as "gzip, chunked" gets 501.
        if (!SameName(coding[0], "chunked")) return Refuse(head, 501, "a transfer coding the device does not know");
    }
    // "Content-Length: 0" is enough for a POST, because presence is tested here and not the size.
    // A GET may carry that same header, since only a body above zero bytes counts against it.
    if (method == "POST" && length.empty() && coding.empty()) return Refuse(head, 411, "a POST without Content-Length");
    if (method == "GET" && (bodyBytes > 0 || !coding.empty())) return Refuse(head, 400, "a GET with a body");

    const auto expect = all("Expect");
    if (!expect.empty() && !SameName(expect[0], "100-continue")) return Refuse(head, 417, "an expectation the device cannot meet");
    const auto type = all("Content-Type");
    if (!type.empty() && StartsWithName(type[0], "multipart/") && !MultipartHasBoundary(type[0]))
        return Refuse(head, 400, "a multipart body without a usable boundary");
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
    case 414: return "URI Too Long";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    // A status outside the table still gets a phrase, so the result is never null.
    default: return "Error";
    }
}

}  // namespace dvrsim
