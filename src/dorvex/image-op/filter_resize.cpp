/*
 * Scales I420 pictures plane by plane, with one scaler object for each plane, and wraps that in a
 * filter whose private state holds the target size, the kind and its own resizer. A 720 x 240
 * source takes a detour: its planes are first averaged into a member buffer, which then stands in
 * for the source. The plain function and the filter share this path, which carries over just the
 * planes and the range flag. The filter alone copies equal-sized pictures whole, slots included.
 */
#include "dorvex/image-op/filter_resize.h"

#include "dorvex/image-op/FilterSupport.h"
#include "dorvex/image-op/PictureResizer.h"
#include "dorvex/image-op/iop_picture.h"

#include <cstring>
#include <new>

using dorvex::iop::Plane;
using dorvex::iop::PlanesOf;

namespace {

// Kind 5 has no case of its own: it reaches the default along with unknown values, so a bad kind
// scales linearly instead of failing.
platform::ScaleFilter ToScaleFilter(int kind) {
    switch (kind) {
        case IOP_RESIZE_NEAREST:
            return platform::ScaleFilter::Nearest;
        case IOP_RESIZE_CUBIC:
            return platform::ScaleFilter::Cubic;
        case IOP_RESIZE_SUPERSAMPLE:
            return platform::ScaleFilter::Area;
        case IOP_RESIZE_LANCZOS:
            return platform::ScaleFilter::Lanczos;
        default:
            return platform::ScaleFilter::Linear;
    }
}

// Nine columns into four: means of 2, 2, 2 and 3 neighbours, rounded.
void ReduceNineToFour(const Plane& src, uint8_t* dst, int dstWidth) {
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Row(y);
        uint8_t* d = dst + std::ptrdiff_t(y) * dstWidth;
        // A luma row of 720 gives 80 groups and so 320 bytes, a chroma row of 360 gives 40 groups
        // and so 160. The count comes from the destination width, so the source row must hold 9
        // bytes for every 4 written.
        for (int group = 0; group < dstWidth / 4; ++group, s += 9, d += 4) {
            d[0] = uint8_t((s[0] + s[1] + 1) / 2);
            d[1] = uint8_t((s[2] + s[3] + 1) / 2);
            d[2] = uint8_t((s[4] + s[5] + 1) / 2);
            // Adding 1 before dividing by 3 rounds to nearest: a sum of 4 gives 1, a sum of 5
            // gives 2. Three bytes of 255 give 766 / 3 = 255, so the cast loses nothing.
            d[3] = uint8_t((s[6] + s[7] + s[8] + 1) / 3);
        }
    }
}

struct ResizeState {
    int width;
    int height;
    int kind;
    dorvex::iop::PictureResizer resizer;
};

}  // namespace

namespace dorvex::iop {

bool PictureResizer::Resize(int kind, const iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!src || !dst) return false;
    auto in = PlanesOf(src);
    const auto out = PlanesOf(dst);
    if (src->width == 720 && src->height == 240) {
        // Sized before the plane pointers are taken, since resizing may move the buffer. The
        // planes lie back to back, from offsets 0, 76800 and 96000.
        reduced_.resize(320 * 240 * 3 / 2);
        const Plane reduced[3] = {{reduced_.data(), 320, 240},
                                  {reduced_.data() + 320 * 240, 160, 120},
                                  {reduced_.data() + 320 * 240 * 5 / 4, 160, 120}};
        for (int i = 0; i < 3; ++i) {
            ReduceNineToFour(in[i], reduced[i].data, reduced[i].width);
            in[i] = reduced[i];
        }
    }
    const platform::ScaleFilter filter = ToScaleFilter(kind);
    for (int i = 0; i < 3; ++i) {
        // Also ends the work for a 720 x 240 source going to 320 x 240, whose planes have the
        // target size once reduced.
        if (in[i].width == out[i].width && in[i].height == out[i].height) {
            std::memcpy(out[i].data, in[i].data, std::size_t(in[i].width) * in[i].height);
            continue;
        }
        // Rows are packed, so the width doubles as the stride. A refusal returns at once: planes
        // handled earlier stay written and the range flag is not copied.
        if (!planes_[i].Resize(in[i].data, in[i].width, in[i].width, in[i].height, out[i].data, out[i].width,
                               out[i].width, out[i].height, platform::PackedFormat::Gray8, filter)) {
            return false;
        }
    }
    dst->full_range = src->full_range;
    return true;
}

}  // namespace dorvex::iop

extern "C" {

int iop_resize(int kind, const iop_yuv420_t* src, iop_yuv420_t* dst) {
    // One resizer per thread keeps its buffers between calls without needing a lock.
    thread_local dorvex::iop::PictureResizer resizer;
    return resizer.Resize(kind, src, dst) ? 1 : 0;
}

filter_t* filter_resize_create(int width, int height, int kind) {
    if (width < 1 || height < 1 || kind < 1 || kind > 5) return nullptr;
    return dorvex::iop::MakeFilterWith("Resize", 0, filter_resize_run, filter_resize_destroy,
                                       new (std::nothrow) ResizeState{width, height, kind, {}},
                                       filter_resize_dst_size_get);
}

void filter_resize_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || !dst || src == dst) return;
    auto& s = *static_cast<ResizeState*>(filter->private_data);
    if (src->width == s.width && src->height == s.height) {
        iop_yuv420_copy(src, dst);
        return;
    }
    s.resizer.Resize(s.kind, src, dst);
}

void filter_resize_dst_size_get(filter_t* filter, const iop_yuv420_t* src, int* width, int* height) {
    if (!filter || !src || !width || !height) return;
    const auto& s = *static_cast<const ResizeState*>(filter->private_data);
    *width = s.width;
    *height = s.height;
}

void filter_resize_destroy(filter_t* filter) { dorvex::iop::DestroyFilterWith<ResizeState>(filter); }

}  // extern "C"
