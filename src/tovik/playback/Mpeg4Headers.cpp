#include "tovik/playback/Mpeg4Headers.h"

#include <algorithm>
#include <cstring>

namespace tovik {

namespace {

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // False once a read ran past the end; the value is then 0.
    bool ok() const { return ok_; }

    std::uint32_t Read(int bits) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            if (bit_ >= size_ * 8) {
                ok_ = false;
                return 0;
            }
            value = (value << 1) | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
            ++bit_;
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t bit_ = 0;
    bool ok_ = true;
};

constexpr std::uint32_t kShapeRectangular = 0;
constexpr std::uint32_t kShapeGrayscale = 3;
constexpr std::uint32_t kExtendedPar = 15;

// The fields of a video object layer header after its start code, up to
// its size (ISO/IEC 14496-2, 6.2.3).
bool ReadLayer(BitReader& bits, int& width, int& height) {
    bits.Read(1);  // random accessible
    bits.Read(8);  // object type
    std::uint32_t verid = 1;
    if (bits.Read(1)) {
        verid = bits.Read(4);
        bits.Read(3);  // priority
    }
    if (bits.Read(4) == kExtendedPar) bits.Read(16);
    if (bits.Read(1)) {  // control parameters
        bits.Read(2);    // chroma format
        bits.Read(1);    // low delay
        if (bits.Read(1)) bits.Read(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);  // buffer parameters
    }
    const std::uint32_t shape = bits.Read(2);
    if (shape == kShapeGrayscale && verid != 1) bits.Read(4);
    if (!bits.Read(1)) return false;  // marker
    const std::uint32_t resolution = bits.Read(16);
    if (!bits.Read(1) || resolution == 0) return false;  // marker
    if (bits.Read(1)) {  // fixed rate: an increment of as many bits as resolution - 1 needs
        int length = 1;
        while (length < 16 && (1u << length) < resolution) ++length;
        bits.Read(length);
    }
    if (shape != kShapeRectangular) return false;
    if (!bits.Read(1)) return false;
    const std::uint32_t w = bits.Read(13);
    if (!bits.Read(1)) return false;
    const std::uint32_t h = bits.Read(13);
    if (!bits.Read(1) || !bits.ok() || w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

bool Mpeg4FrameSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    if (!data) return false;
    const std::size_t end = std::min(size, kMpeg4HeaderSearchBytes);
    for (std::size_t i = 0; i + 4 <= end; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1 || (data[i + 3] & 0xF0) != 0x20) continue;
        // The header may run past the search window; it is read to the
        // frame's end at most.
        BitReader bits(data + i + 4, size - i - 4);
        int w = 0, h = 0;
        if (ReadLayer(bits, w, h)) {
            width = w;
            height = h;
            return true;
        }
    }
    return false;
}

std::optional<bool> Mpeg4IntraPicture(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint8_t kPlaneStart = 0xB6;
    constexpr std::uint8_t kIntra = 0;
    if (!data) return std::nullopt;
    for (std::size_t i = 0; i + 4 < size;) {
        const void* one = std::memchr(data + i + 2, 1, size - i - 2);
        if (!one) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(one) - data);  // the 01 of 00 00 01
        if (at + 2 >= size) break;
        if (data[at - 1] == 0 && data[at - 2] == 0 && data[at + 1] == kPlaneStart) return (data[at + 2] >> 6) == kIntra;
        i = at - 1;
    }
    return std::nullopt;
}

}  // namespace tovik
