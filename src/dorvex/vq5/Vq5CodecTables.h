#pragma once

#include <cstdint>

namespace dorvex {

constexpr std::uint32_t MakeFourcc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

// The codec ids of recordings. Lookups take the first row that matches.
// Video: the FourCC of a codec id (0 when it has none), the codec id of a
// FourCC (0 when unknown).
std::uint32_t VideoFourccForCodecId(int codecId);
int VideoCodecIdForFourcc(std::uint32_t fourcc);

// Audio: the format tag of a codec id (-1 when it has none), the codec id of
// a format tag and its bits per sample (0 when unknown; 16-bit PCM's id 25
// becomes 30 at 8 bits per sample).
int AudioTagForCodecId(int codecId);
int AudioCodecIdForTag(int formatTag, int bitsPerSample);

}  // namespace dorvex
