/*
 * Maps the pixel layouts and filters to libswscale's constants, keeps cached contexts up to date
 * and runs conversions without overrunning the caller's rows. A caller gets its context from
 * PrepareSwsContext, passes it to ScaleWithinRows with a description of the target planes, and
 * releases it with FreeSwsContext. The context pointer and the scratch buffer belong to the
 * caller, so nothing here is shared between converters.
 */
#include "platform/imaging/SwsSetup.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

int BytesPerPixel(PackedFormat format) {
    switch (format) {
        case PackedFormat::Gray8:
            return 1;
        case PackedFormat::Bgr24:
            return 3;
        case PackedFormat::Rgb32:
            return 4;
    }
    return 0;
}

int PaddedRowBytes(int width, PackedFormat format) {
    const int bytes = width * BytesPerPixel(format);
    // Rounds up to the next multiple of 64: 100 Bgr24 pixels take 300 bytes, and (300 + 63) / 64 *
    // 64 gives 320.
    return (bytes + kSwsRowAlignment - 1) / kSwsRowAlignment * kSwsRowAlignment;
}

std::size_t PaddedPictureBytes(int width, int height, PackedFormat format) {
    // Widened before multiplying, so the product is not formed in int. 100 x 10 Bgr24 pixels need
    // 320 * 10 + 256 = 3456 bytes.
    return std::size_t(PaddedRowBytes(width, format)) * std::size_t(height) + kSwsTailBytes;
}

int ToAvPixelFormat(PackedFormat format) {
    switch (format) {
        case PackedFormat::Gray8:
            return AV_PIX_FMT_GRAY8;
        case PackedFormat::Bgr24:
            return AV_PIX_FMT_BGR24;
        case PackedFormat::Rgb32:
            // This libavutil name follows the machine's byte order, as Rgb32's native words do.
            return AV_PIX_FMT_RGB32;
    }
    return AV_PIX_FMT_NONE;
}

namespace {

int ToSwsFlags(ScaleFilter filter) {
    switch (filter) {
        case ScaleFilter::Nearest:
            return SWS_POINT;
        case ScaleFilter::Linear:
            return SWS_BILINEAR;
        case ScaleFilter::Cubic:
            return SWS_BICUBIC;
        case ScaleFilter::Lanczos:
            return SWS_LANCZOS;
        case ScaleFilter::Area:
            return SWS_AREA;
    }
    return SWS_BILINEAR;
}

}  // namespace

SwsContext* PrepareSwsContext(SwsContext** ctx, int srcWidth, int srcHeight, int srcFormat, bool srcFullRange,
                              int dstWidth, int dstHeight, int dstFormat, bool dstFullRange, ScaleFilter filter,
                              bool yuvSource) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || srcWidth > kMaxImageSide ||
        srcHeight > kMaxImageSide || dstWidth > kMaxImageSide || dstHeight > kMaxImageSide) {
        return nullptr;
    }
    SwsContext* before = *ctx;
    // When a parameter differs, libswscale frees the old context and returns a new one or null.
    // The result therefore has to replace *ctx even on failure, or the caller would keep a pointer
    // to freed memory.
    SwsContext* now =
        sws_getCachedContext(before, srcWidth, srcHeight, static_cast<AVPixelFormat>(srcFormat), dstWidth, dstHeight,
                             static_cast<AVPixelFormat>(dstFormat), ToSwsFlags(filter), nullptr, nullptr, nullptr);
    *ctx = now;
    if (!now || !yuvSource) return now;

    // Setting the colour details rebuilds lookup tables, so it is done only
    // when they differ from what the context already holds.
    int* inv = nullptr;
    int* table = nullptr;
    int curSrcRange = 0, curDstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The pointers start out null, so if this call fills in nothing, the comparison below counts
    // as different and the details are set.
    sws_getColorspaceDetails(now, &inv, &curSrcRange, &table, &curDstRange, &brightness, &contrast, &saturation);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    const bool same = inv && table && std::equal(bt601, bt601 + 4, inv) && std::equal(bt601, bt601 + 4, table) &&
                      curSrcRange == int(srcFullRange) && curDstRange == int(dstFullRange);
    if (!same) {
        // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
        // leaves the picture's levels unchanged.
        sws_setColorspaceDetails(now, bt601, srcFullRange ? 1 : 0, bt601, dstFullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
    }
    return now;
}

void FreeSwsContext(SwsContext** ctx) {
    if (*ctx) sws_freeContext(*ctx);
    *ctx = nullptr;
}

bool ScaleWithinRows(SwsContext* ctx, const uint8_t* const src[4], const int srcStride[4], int srcHeight,
                     const SwsTarget& target, std::vector<uint8_t>& scratch) {
    if (!ctx) return false;
    uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int strides[4] = {0, 0, 0, 0};
    std::size_t offsets[4] = {0, 0, 0, 0};
    bool copied[4] = {false, false, false, false};
    std::size_t scratchBytes = 0;
    for (int i = 0; i < 4; ++i) {
        if (!target.data[i]) continue;
        // A negative row count becomes 0 here; cast directly to size_t it would turn into a huge
        // number.
        const std::size_t rows = std::size_t(std::max(target.rows[i], 0));
        // Decides per plane whether libswscale may write to it directly. With a stride of 320 and
        // 10 rows, a capacity of 3456 qualifies; an unknown capacity of 0 does not, so that plane
        // goes through scratch.
        const bool padded = target.stride[i] % kSwsRowAlignment == 0 &&
                            target.capacity[i] >= std::size_t(target.stride[i]) * rows + kSwsTailBytes;
        if (padded) {
            planes[i] = target.data[i];
            strides[i] = target.stride[i];
            continue;
        }
        copied[i] = true;
        // The scratch stride comes from the row length, not from the target's stride. Stride and
        // tail are both multiples of 64, so each offset is too, and one skew aligns every copied
        // plane.
        strides[i] = (target.rowBytes[i] + kSwsRowAlignment - 1) / kSwsRowAlignment * kSwsRowAlignment;
        offsets[i] = scratchBytes;
        scratchBytes += std::size_t(strides[i]) * rows + kSwsTailBytes;
    }
    if (scratchBytes > 0) {
        // The planes start kSwsRowAlignment-aligned inside the buffer, as
        // libswscale's aligned stores prefer.
        if (scratch.size() < scratchBytes + kSwsRowAlignment) scratch.resize(scratchBytes + kSwsRowAlignment);
        const auto base = reinterpret_cast<std::uintptr_t>(scratch.data());
        // A base 16 bytes past a boundary gives a skew of 48; the outer modulo turns 64 into 0 for
        // a base already aligned.
        const std::size_t skew = (kSwsRowAlignment - base % kSwsRowAlignment) % kSwsRowAlignment;
        for (int i = 0; i < 4; ++i) {
            if (copied[i]) planes[i] = scratch.data() + skew + offsets[i];
        }
    }
    // The row count is checked before the copy, so a failed conversion leaves the planes routed
    // through scratch as they were.
    if (sws_scale(ctx, src, srcStride, 0, srcHeight, planes, strides) != target.rows[0]) return false;
    for (int i = 0; i < 4; ++i) {
        if (!copied[i]) continue;
        // Copying row by row keeps the bytes between rowBytes and the target's stride intact.
        for (int r = 0; r < target.rows[i]; ++r) {
            std::memcpy(target.data[i] + std::ptrdiff_t(r) * target.stride[i], planes[i] + std::ptrdiff_t(r) * strides[i],
                        std::size_t(target.rowBytes[i]));
        }
    }
    return true;
}

}  // namespace platform
