#pragma once

#include "dorvex/vq5/CCodec.h"

#include <cstdint>

// The 40-byte bitmap info header of a video stream, in file order.
struct VQ5_BITMAP_HEADER {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};

// The descriptor of a video stream; tovik builds one per recorded camera.
class CVideoCodec : public CCodec {
public:
    explicit CVideoCodec(int codecId);

    // Fills the header for a 24-bit picture of this size with the FourCC of
    // the codec id (0 when the id has none). Always true.
    bool Init(int width, int height);

    int ImgWidth() const { return m_header.width; }
    int ImgHeight() const { return m_header.height; }

    const VQ5_BITMAP_HEADER& GetHeader() const { return m_header; }
    void SetHeader(const VQ5_BITMAP_HEADER& header) { m_header = header; }

private:
    VQ5_BITMAP_HEADER m_header;
};
