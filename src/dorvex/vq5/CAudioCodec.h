#pragma once

#include "dorvex/vq5/CCodec.h"

#include <cstdint>

// The 18-byte wave format of an audio stream, in file order.
struct VQ5_WAVE_FORMAT {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

// The descriptor of an audio stream; only the reader makes one.
class CAudioCodec : public CCodec {
public:
    explicit CAudioCodec(int codecId);

    // Fills the wave format for this codec id; false when the id has no
    // format tag.
    bool Init(int channels, std::uint32_t samplesPerSec, std::uint64_t bitRate, int blockAlign);

    const VQ5_WAVE_FORMAT& GetFormat() const { return m_format; }

private:
    VQ5_WAVE_FORMAT m_format;
};
