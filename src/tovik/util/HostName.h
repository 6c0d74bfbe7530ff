#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// Results of the host-name lookup done before a device is connected.
enum CONVERT_HOSTNAME_RESULT {
    CONVERT_HOSTNAME_RESOLVED = 0,  // the dotted IPv4 address is in the buffer
    CONVERT_HOSTNAME_NOHOST = 2,    // no host text or no buffer
    CONVERT_HOSTNAME_FAILED = 3,    // the lookup failed: connect to the host text as given
};

// Looks the host up (IPv4, first address of the answer) and writes the
// address in dotted form into the buffer. An address that does not fit the
// buffer counts as a failed lookup, so the caller never connects to a
// half-written address. A caller that gives up (`giveUp` holds, asked every
// few milliseconds while the resolver works, or `limit` passes; zero: no
// limit) gets a failed lookup at once.
int ConvertHostName(const char* host, char* buffer, std::size_t size, const std::function<bool()>& giveUp = {},
                    std::chrono::milliseconds limit = std::chrono::milliseconds(0));
// The same over wide text; at most 510 characters are written.
int ConvertHostNameW(const wchar_t* host, wchar_t* buffer, std::size_t count);
