/*
 * Formats, creates and hashes GUIDs; new ones are random apart from the fixed version and variant
 * bits.
 */
#include "platform/Guid.h"

#include <cstdio>
#include <random>

namespace platform {

std::string GuidToString(const GUID& g) {
    char buf[40];
    // The text takes 38 characters and the terminating zero, which fits the 40 bytes.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

GUID NewGuid() {
    std::random_device rd;
    GUID g;
    g.Data1 = rd();
    std::uint32_t w = rd();
    g.Data2 = static_cast<std::uint16_t>(w);
    // The top four bits are set to version 4: 0xABCD becomes 0x4BCD.
    g.Data3 = static_cast<std::uint16_t>(((w >> 16) & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; i += 4) {
        std::uint32_t r = rd();
        for (int k = 0; k < 4; ++k) g.Data4[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // The top two bits become binary 10, the standard variant: 0xFF turns into 0xBF.
    g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

std::size_t GuidHash::operator()(const GUID& g) const noexcept {
    std::size_t h = g.Data1 ^ (std::size_t(g.Data2) << 16) ^ (std::size_t(g.Data3) << 32);
    for (std::uint8_t b : g.Data4) h = h * 131 + b;
    return h;
}

}  // namespace platform
