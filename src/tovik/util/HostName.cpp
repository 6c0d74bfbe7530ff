/*
 * Resolves a host name to dotted IPv4 text in a caller's buffer. Both entry points check their
 * arguments, call one lookup helper that reports failure and giving up alike as an empty string,
 * and test the size before copying, so the buffer is written only when the result is RESOLVED. The
 * wide form goes through UTF-8 and passes no give-up test or limit.
 */
#include "tovik/util/HostName.h"

#include <cstring>
#include <string>

#include <QLoggingCategory>

#include "platform/http/HostLookup.h"
#include "tovik/util/TextConvert.h"

namespace {

Q_LOGGING_CATEGORY(lcHostName, "velmora.tovik.util")

// The dotted address of the host's first IPv4 address; empty when the lookup
// fails or is given up.
std::string LookUp(const char* host, const std::function<bool()>& giveUp = {},
                   std::chrono::milliseconds limit = std::chrono::milliseconds(0)) {
    std::string address;
    switch (platform::LookUpIPv4(host, address, giveUp, limit)) {
    case platform::HostLookup::Found: return address;
    case platform::HostLookup::Failed: qCDebug(lcHostName) << "host lookup of" << host << "failed"; break;
    case platform::HostLookup::GaveUp: qCDebug(lcHostName) << "host lookup of" << host << "given up"; break;
    }
    return {};
}

}  // namespace

int ConvertHostName(const char* host, char* buffer, std::size_t size, const std::function<bool()>& giveUp,
                    std::chrono::milliseconds limit) {
    if (!host || !*host || !buffer || size == 0) return CONVERT_HOSTNAME_NOHOST;
    std::string address = LookUp(host, giveUp, limit);
    if (address.empty() || address.size() >= size) return CONVERT_HOSTNAME_FAILED;
    std::memcpy(buffer, address.c_str(), address.size() + 1);
    return CONVERT_HOSTNAME_RESOLVED;
}

int ConvertHostNameW(const wchar_t* host, wchar_t* buffer, std::size_t count) {
    if (!host || !*host || !buffer || count == 0) return CONVERT_HOSTNAME_NOHOST;
    std::wstring address = Utf8ToWide(LookUp(WideToUtf8(host).c_str()));
    // The cap of 510 holds however large the caller says the buffer is.
    if (address.empty() || address.size() > 510 || address.size() >= count) return CONVERT_HOSTNAME_FAILED;
    std::wmemcpy(buffer, address.c_str(), address.size() + 1);
    return CONVERT_HOSTNAME_RESOLVED;
}
