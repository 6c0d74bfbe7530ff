#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dvrsim {

// What a device's HTTP server makes of a request head (the request line,
// the header fields and the empty line that ends them) before any route
// sees it. A device's server refuses what the standard does not allow
// instead of guessing what the client meant: methods are case-sensitive,
// every line ends in CR LF, a body has one length the server can trust, and
// a head that does not parse is answered and the connection closed.
struct RequestHead {
    // 0 when the request may go on to routing; otherwise the status the
    // device answers with before closing the connection.
    int refusal = 0;
    std::string why;  // a short text for the refusal's body and the log
    // As sent, for the journal (empty when the line did not split).
    std::string method;
    std::string target;
};

// The longest head a device reads, and the most header fields; more is
// refused with 431.
inline constexpr std::size_t kMaxRequestHead = 16384;
// The longest line of a head: a longer request line is refused with 414, a
// longer header line with 431.
inline constexpr std::size_t kMaxHeadLine = 8190;
inline constexpr std::size_t kMaxHeaderFields = 64;
// The longest body a device takes; a longer announced length is refused
// with 413.
inline constexpr std::uint64_t kMaxRequestBody = 16u << 20;

// The methods the device serves; any other token, other spellings of these
// included, is answered 501.
bool IsServedMethod(std::string_view method);

// Checks one head, `head` running up to and including the CRLF of the
// empty line.
RequestHead CheckRequestHead(std::string_view head);

// The reason phrase of a status the device answers with.
const char* ReasonPhrase(int status);

}  // namespace dvrsim
