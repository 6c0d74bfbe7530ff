#include "dorvex/vq5/CVideoCodec.h"

#include "dorvex/vq5/Vq5CodecTables.h"

CVideoCodec::CVideoCodec(int codecId) : CCodec(codecId) { SetType(1); }

bool CVideoCodec::Init(int width, int height) {
    m_header = VQ5_BITMAP_HEADER{};
    m_header.size = 40;
    m_header.width = width;
    m_header.height = height;
    m_header.planes = 1;
    m_header.bitCount = 24;
    m_header.compression = dorvex::VideoFourccForCodecId(GetID());
    // The field holds 32 bits; computed wide so an absurd size cannot wrap
    // into a plausible one.
    std::int64_t image = static_cast<std::int64_t>(width) * height * 3;
    m_header.imageSize = image < 0 || image > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(image);
    return true;
}
