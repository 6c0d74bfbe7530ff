#include "tovik/util/HostName.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include <QLoggingCategory>

#include "tovik/util/TextConvert.h"

namespace {

Q_LOGGING_CATEGORY(lcHostName, "velmora.tovik.util")

// The dotted address of the host's first IPv4 address; empty when the lookup
// fails.
std::string LookUp(const char* host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &result);
    if (rc != 0) {
        qCDebug(lcHostName) << "host lookup of" << host << "failed:" << gai_strerror(rc);
        return {};
    }
    std::string address;
    for (addrinfo* p = result; p; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(p->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            address = text;
            break;
        }
    }
    freeaddrinfo(result);
    return address;
}

}  // namespace

int ConvertHostName(const char* host, char* buffer, std::size_t size) {
    if (!host || !*host || !buffer || size == 0) return CONVERT_HOSTNAME_NOHOST;
    std::string address = LookUp(host);
    if (address.empty() || address.size() >= size) return CONVERT_HOSTNAME_FAILED;
    std::memcpy(buffer, address.c_str(), address.size() + 1);
    return CONVERT_HOSTNAME_RESOLVED;
}

int ConvertHostNameW(const wchar_t* host, wchar_t* buffer, std::size_t count) {
    if (!host || !*host || !buffer || count == 0) return CONVERT_HOSTNAME_NOHOST;
    std::wstring address = Utf8ToWide(LookUp(WideToUtf8(host).c_str()));
    if (address.empty() || address.size() > 510 || address.size() >= count) return CONVERT_HOSTNAME_FAILED;
    std::wmemcpy(buffer, address.c_str(), address.size() + 1);
    return CONVERT_HOSTNAME_RESOLVED;
}
