/*
 * Fills in the wave format of an audio codec from its id and the stream's parameters. Init gives
 * up before touching m_format when the id has no format tag; otherwise it derives sample bits,
 * block size and byte rate by rules that depend on the id.
 */
#include "dorvex/vq5/CAudioCodec.h"

#include "dorvex/vq5/Vq5CodecTables.h"

namespace {

std::uint32_t Clamp32(std::uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

}  // namespace

CAudioCodec::CAudioCodec(int codecId) : CCodec(codecId) { SetType(2); }

bool CAudioCodec::Init(int channels, std::uint32_t samplesPerSec, std::uint64_t bitRate, int blockAlign) {
    int tag = dorvex::AudioTagForCodecId(GetID());
    if (tag < 0) return false;
    const int id = GetID();
    int bits;
    switch (id) {
    case 4:
    case 5: bits = 0; break;
    case 24: bits = 6; break;
    case 30:
    case 31:
    case 32: bits = 8; break;
    case 34:
    case 35: bits = 4; break;
    default: bits = 16; break;
    }
    m_format = VQ5_WAVE_FORMAT{};
    m_format.formatTag = static_cast<std::uint16_t>(tag);
    m_format.channels = static_cast<std::uint16_t>(channels);
    m_format.samplesPerSec = samplesPerSec;
    m_format.bitsPerSample = static_cast<std::uint16_t>(bits);
    if (blockAlign == 0 || id == 4 || id == 5) {
        // 8 bits and 2 channels give 2 bytes. Ids 4 and 5 have 0 bits, so their block size is 0
        // whatever was passed in.
        int align = bits * channels / 8;
        m_format.blockAlign = static_cast<std::uint16_t>(align > 0xFFFF ? 0xFFFF : align);
    } else {
        m_format.blockAlign = static_cast<std::uint16_t>(blockAlign);
    }
    switch (id) {
    // Multiplied in 64 bits so that Clamp32 sees the full product: 8000 samples of 6 bits give
    // 6000 bytes.
    case 24: m_format.avgBytesPerSec = Clamp32(std::uint64_t{samplesPerSec} * bits / 8); break;
    case 25:
    case 30:
    case 31:
    case 32: m_format.avgBytesPerSec = Clamp32(std::uint64_t{samplesPerSec} * m_format.blockAlign); break;
    default: m_format.avgBytesPerSec = Clamp32(bitRate / 8); break;
    }
    m_format.extraSize = 0;
    AllocateExtraData(nullptr, 0);
    return true;
}
