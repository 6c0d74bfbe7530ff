#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dvrsim {

// What a device's HTTP server makes of a request head (the request line,
// the header fields and the empty line that ends them) before any route
// sees it. A device's server refuses what the standard does not allow
// instead of guessing what the client meant: methods are case-sensitive,
// and a head that does not parse is answered and the connection closed.
struct RequestHead {
    // 0 when the request may go on to routing; otherwise the status the
    // device answers with before closing the connection.
    int refusal = 0;
    std::string why;  // a short text for the refusal's body and the log
    // As sent, for the journal (empty when the line did not split).
    std::string method;
    std::string target;
};

// The longest head a device reads; a longer one is refused with 431.
inline constexpr std::size_t kMaxRequestHead = 16384;

// The methods the device serves; any other token, other spellings of these
// included, is answered 501.
bool IsServedMethod(std::string_view method);

// Checks one head, `head` running up to and including the CRLF of the
// empty line.
RequestHead CheckRequestHead(std::string_view head);

// The reason phrase of a status the device answers with.
const char* ReasonPhrase(int status);

}  // namespace dvrsim
