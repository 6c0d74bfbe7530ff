#pragma once

// Replies of both recording protocols built byte by byte, for the parser
// tables and the fuzz seeds.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace playback_test {

// A 128-byte HXRP header followed by the payload.
inline std::string Hxrp(const std::string& index, const std::string& frameIndex, const std::string& payload,
                        long long seconds = 1700000000, long long micro = 250000, const std::string& lengthText = "") {
    std::string h(128, '\0');
    std::memcpy(&h[0], "HXRP", 4);
    std::memcpy(&h[4], index.data(), std::min<std::size_t>(index.size(), 64));
    std::memcpy(&h[68], frameIndex.data(), std::min<std::size_t>(frameIndex.size(), 16));
    const std::string length = lengthText.empty() ? std::to_string(payload.size()) : lengthText;
    std::memcpy(&h[84], length.data(), std::min<std::size_t>(length.size(), 16));
    const std::string s = std::to_string(seconds), m = std::to_string(micro);
    std::memcpy(&h[100], s.data(), std::min<std::size_t>(s.size(), 20));
    std::memcpy(&h[120], m.data(), std::min<std::size_t>(m.size(), 8));
    return h + payload;
}

// An MPEG-4 payload big enough for the key word (bytes 17 and 18).
inline std::string Mpeg4Payload(unsigned char byte17 = 0, unsigned char byte18 = 0) {
    std::string p(40, '\x11');
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = char(0xB6);
    p[17] = char(byte17);
    p[18] = char(byte18);
    return p;
}

inline void PutLe(std::string& s, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A second-generation reply of `kind` with its fixed part and payload; L as
// it should be unless given.
inline std::string Crp2(int kind, const std::string& cursor, int codec, long long timeMs, const std::string& payload,
                        std::uint32_t status = 0, long long lengthField = -1) {
    const std::size_t fixed = kind == 1 ? 163 : kind == 3 ? 313 : kind == 2 ? 88 : 0;
    std::string r(5 + fixed, '\0');
    r[0] = char(kind);
    if (fixed) {
        std::memcpy(&r[5], cursor.data(), std::min<std::size_t>(cursor.size(), 64));
        PutLe(r, 69, std::uint32_t(codec), 4);
        PutLe(r, 73, std::uint64_t(timeMs), 8);
    }
    if (kind == 1 || kind == 3) {
        r[81] = 1;
        PutLe(r, 82, 704, 4);
        PutLe(r, 86, 480, 4);
        r[90] = 1;
        r[91] = 3;
        std::memcpy(&r[92], "Gate", 4);
        PutLe(r, 156, std::uint32_t(-3600), 4);
        PutLe(r, 160, status, 4);
        if (kind == 3) std::memset(&r[168], 0x5A, 150);
    }
    if (kind == 2) {
        PutLe(r, 81, 7, 4);
        PutLe(r, 85, 9, 4);
    }
    r += payload;
    PutLe(r, 1, lengthField >= 0 ? std::uint64_t(lengthField) : r.size() - 5, 4);
    return r;
}

}  // namespace playback_test
