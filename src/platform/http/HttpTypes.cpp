/*
 * Gives each transfer error code a printable name and lets a reply search its own raw header block
 * for a header's value.
 */
#include "platform/http/HttpTypes.h"

#include "platform/http/HttpHeaders.h"

namespace platform {

const char* HttpErrorName(HttpError error) {
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::Setup: return "setup";
    case HttpError::Headers: return "headers";
    case HttpError::Connect: return "connect";
    case HttpError::Send: return "send";
    case HttpError::Watchdog: return "watchdog";
    case HttpError::Timeout: return "timeout";
    case HttpError::Body: return "body";
    case HttpError::TooLarge: return "too large";
    case HttpError::Aborted: return "aborted";
    case HttpError::Stopped: return "stopped";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "unknown";
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    return FindHeaderValue(rawHeaders, name);
}

}  // namespace platform
