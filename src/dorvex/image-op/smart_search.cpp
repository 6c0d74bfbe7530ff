/*
 * Finds where a luma picture differs from a stored reference inside a mask, and reports the
 * changed regions as boxes. The reference, type and region mode must be set before a mask, because
 * the mask setters check against them; a sensitivity is needed too before a run. A run checks that
 * this state is complete, thresholds the difference into a 0/1 map, removes specks and hands the
 * map to the region labeller. Contexts own copies of the pictures and masks given to them, while
 * the working buffers belong to the calling thread.
 */
#include "dorvex/image-op/smart_search.h"

#include "dorvex/image-op/RegionLabeler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Keeps a pixel count within an int (16384 squared is 268435456) and each box coordinate within
// uint16_t.
constexpr int kMaxSide = 16384;

// The size each mask was stored with, so a mask never outlives a reference
// of another size unnoticed.
struct MaskSizes {
    int roiWidth = 0, roiHeight = 0;
    int areaWidth = 0, areaHeight = 0;
};

// The public part must stay first: Of() casts a pointer to it back to the whole. A context must
// therefore come from iop_smrt_sch_create, or the mask sizes would be read past its end.
struct Context {
    iop_smrt_sch_t pub;
    MaskSizes masks;
};

Context* Of(iop_smrt_sch_t* c) { return reinterpret_cast<Context*>(c); }

void NullMessage(const char* function, int line) {
    std::fprintf(stderr, "NULL Pointer, %s:%s[%d]\n", __FILE_NAME__, function, line);
}

bool SizeOk(int width, int height) { return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide; }

// The caller owns the copy and releases it with free; null means memory was short.
uint8_t* CopyOf(const uint8_t* bytes, int width, int height) {
    const std::size_t n = std::size_t(width) * height;
    auto* copy = static_cast<uint8_t*>(std::malloc(n));
    if (copy) std::memcpy(copy, bytes, n);
    return copy;
}

struct Working {
    std::vector<uint8_t> map;
    std::vector<uint8_t> copy;
    std::vector<int> stack;
};

// Buffers keep their storage between calls, and searches on different threads do not disturb each
// other.
Working& SearchScratch() {
    thread_local Working w;
    return w;
}

// One 3 x 3 pass over the interior (the map without its one-pixel frame),
// reading a copy so a pass never feeds on its own output: erosion keeps a
// byte only when its whole neighbourhood is set, dilation sets it when any
// of it is. The copy holds the row sums of three, so each output adds three
// of them.
void Morph(std::vector<uint8_t>& map, std::vector<uint8_t>& sums, int W, int H, bool erode) {
    // Columns 0 and W - 1 of the sums are not written and may hold values of an earlier pass; the
    // second loop never reads them.
    sums.resize(map.size());
    for (int y = 0; y < H; ++y) {
        const uint8_t* in = map.data() + std::ptrdiff_t(y) * W;
        uint8_t* out = sums.data() + std::ptrdiff_t(y) * W;
        for (int x = 1; x + 1 < W; ++x) out[x] = uint8_t(in[x - 1] + in[x] + in[x + 1]);
    }
    // Relies on a map of 0 and 1 bytes: a full neighbourhood then adds up to exactly 9, and a
    // single set byte to 1.
    const uint8_t need = erode ? 9 : 1;
    for (int y = 1; y + 1 < H; ++y) {
        const uint8_t* up = sums.data() + std::ptrdiff_t(y - 1) * W;
        const uint8_t* mid = up + W;
        const uint8_t* down = mid + W;
        uint8_t* out = map.data() + std::ptrdiff_t(y) * W;
        for (int x = 1; x + 1 < W; ++x) out[x] = uint8_t(up[x] + mid[x] + down[x]) >= need ? 1 : 0;
    }
}

}  // namespace

extern "C" {

int iop_smrt_sch_result_create(iop_smrt_sch_result_t** result, int capacity) {
    if (!result) return IOP_SMRT_SCH_NULL;
    // A non-null variable is refused, so an existing list is not overwritten and leaked. A failed
    // allocation returns the same code as a null argument and leaves the variable null.
    if (*result) return IOP_SMRT_SCH_EXISTS;
    if (capacity < 1) return IOP_SMRT_SCH_SIZE;
    auto* r = static_cast<iop_smrt_sch_result_t*>(std::calloc(1, sizeof(iop_smrt_sch_result_t)));
    if (!r) return IOP_SMRT_SCH_NULL;
    r->items = static_cast<iop_smrt_sch_box_t*>(std::calloc(std::size_t(capacity), sizeof(iop_smrt_sch_box_t)));
    if (!r->items) {
        std::free(r);
        return IOP_SMRT_SCH_NULL;
    }
    r->capacity = capacity;
    *result = r;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_result_destroy(iop_smrt_sch_result_t** result) {
    if (!result || !*result) return IOP_SMRT_SCH_NULL;
    std::free((*result)->items);
    std::free(*result);
    *result = nullptr;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_create(iop_smrt_sch_t** context) {
    if (!context) return IOP_SMRT_SCH_NULL;
    if (*context) return IOP_SMRT_SCH_EXISTS;
    auto* c = static_cast<Context*>(std::calloc(1, sizeof(Context)));
    if (!c) return IOP_SMRT_SCH_NULL;
    // For type and region mode the zero from calloc means not set; the threshold uses -1, and a
    // run is refused while it lasts.
    c->pub.threshold = -1;
    *context = &c->pub;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_destroy(iop_smrt_sch_t** context) {
    if (!context || !*context) return IOP_SMRT_SCH_NULL;
    iop_smrt_sch_t* c = *context;
    std::free(c->roi);
    std::free(c->area);
    std::free(c->reference);
    std::free(Of(c));
    *context = nullptr;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_reference_set(int format, int width, int height, iop_smrt_sch_t* context, const uint8_t* luma) {
    if (!context || !luma) return IOP_SMRT_SCH_NULL;
    if (!SizeOk(width, height)) return IOP_SMRT_SCH_SIZE;
    if (format < 1 || format > 4) return IOP_SMRT_SCH_FORMAT;
    if (format != 1) return IOP_SMRT_SCH_FORMAT_UNSUPPORTED;
    // Copied before the old reference is freed, so a failed allocation leaves the context as it
    // was. Masks are kept, but a run refuses them if their stored size differs from the new one.
    uint8_t* copy = CopyOf(luma, width, height);
    if (!copy) return IOP_SMRT_SCH_NULL;
    std::free(context->reference);
    context->reference = copy;
    context->format = 1;
    context->width = width;
    context->height = height;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_sensitivity_set(iop_smrt_sch_t* context, int sensitivity) {
    if (!context) return IOP_SMRT_SCH_NULL;
    if (sensitivity < 10 || sensitivity > 100) return IOP_SMRT_SCH_SENSITIVITY;
    // Higher sensitivity means a smaller difference counts: 10 gives a threshold of 100, and 100
    // gives 10.
    context->threshold = 110 - sensitivity;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_type_set(iop_smrt_sch_t* context, int type) {
    if (!context) return IOP_SMRT_SCH_NULL;
    if (type != 1 && type != 2) return IOP_SMRT_SCH_TYPE;
    // Type 2 with region mode 2 is the one excluded pair. The mode setter has the mirrored test,
    // so whichever of the two is set second gets refused.
    if (type == 2 && context->region_mode == 2) return IOP_SMRT_SCH_COMBINATION;
    context->type = type;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_region_mode_set(iop_smrt_sch_t* context, int mode) {
    if (!context) return IOP_SMRT_SCH_NULL;
    if (mode != 1 && mode != 2) return IOP_SMRT_SCH_MODE;
    if (mode == 2 && context->type == 2) return IOP_SMRT_SCH_COMBINATION;
    context->region_mode = mode;
    return IOP_SMRT_SCH_OK;
}

// Mind the argument order: max_height comes second, and height follows the mask. The reference
// must be set first, since the mask has to match its size and a new context has size 0 x 0.
int iop_smrt_sch_roi_set(int width, int max_height, iop_smrt_sch_t* context, const uint8_t* mask, int height,
                         int min_width, int min_height, int max_width) {
    if (!context || !mask) return IOP_SMRT_SCH_NULL;
    if (context->region_mode != 1) return IOP_SMRT_SCH_WRONG_MODE;
    if (context->type == 0) return IOP_SMRT_SCH_COMBINATION;
    if (!SizeOk(width, height)) return IOP_SMRT_SCH_SIZE;
    if (width != context->width || height != context->height) return IOP_SMRT_SCH_SIZE_MISMATCH;
    if (min_width < 1 || min_height < 1 || max_width < 1 || max_height < 1 || max_width < min_width ||
        max_height < min_height) {
        return IOP_SMRT_SCH_SIZE_ORDER;
    }
    uint8_t* copy = CopyOf(mask, width, height);
    if (!copy) return IOP_SMRT_SCH_NULL;
    std::free(context->roi);
    // A context holds one kind of mask at a time. Setting this one drops the other, whose presence
    // would make a run in mode 1 report not ready.
    std::free(context->area);
    context->area = nullptr;
    context->roi = copy;
    context->min_width = min_width;
    context->min_height = min_height;
    context->max_width = max_width;
    context->max_height = max_height;
    Of(context)->masks = MaskSizes{width, height, 0, 0};
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_area_set(int width, int height, iop_smrt_sch_t* context, const uint8_t* mask) {
    if (!context || !mask) return IOP_SMRT_SCH_NULL;
    if (context->region_mode != 2) return IOP_SMRT_SCH_WRONG_MODE;
    if (context->type != 1) return IOP_SMRT_SCH_COMBINATION;
    if (!SizeOk(width, height)) return IOP_SMRT_SCH_SIZE;
    if (width != context->width || height != context->height) return IOP_SMRT_SCH_SIZE_MISMATCH;
    uint8_t* copy = CopyOf(mask, width, height);
    if (!copy) return IOP_SMRT_SCH_NULL;
    std::free(context->area);
    std::free(context->roi);
    context->roi = nullptr;
    context->area = copy;
    // The size limits belong to mode 1; a run in mode 2 keeps regions of any size.
    context->min_width = context->min_height = context->max_width = context->max_height = 0;
    Of(context)->masks = MaskSizes{0, 0, width, height};
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_run(int format, int height, iop_smrt_sch_t* context, const uint8_t* luma, int width,
                     iop_smrt_sch_result_t* result) {
    if (!context || !luma || !result || !result->items) return IOP_SMRT_SCH_NULL;
    if (!SizeOk(width, height) || result->capacity < 1) return IOP_SMRT_SCH_SIZE;
    iop_smrt_sch_t& c = *context;
    if (!c.reference) return IOP_SMRT_SCH_NOT_READY;
    if (width != c.width || height != c.height) return IOP_SMRT_SCH_SIZE_MISMATCH;
    if (format < 1 || format > 4) return IOP_SMRT_SCH_FORMAT;
    if (format != c.format) return IOP_SMRT_SCH_FORMAT_MISMATCH;
    const MaskSizes& m = Of(context)->masks;
    // The stored sizes are compared because the reference may have been replaced since the mask
    // was set; indexing a smaller mask with the new size would read past its end.
    const bool roiFits = c.roi && m.roiWidth == width && m.roiHeight == height;
    const bool areaFits = c.area && m.areaWidth == width && m.areaHeight == height;
    // A mask left from the other mode also counts as not ready, so switching the region mode
    // requires setting the matching mask again.
    if ((c.region_mode == 1 && (!roiFits || c.area)) || (c.region_mode == 2 && (c.roi || !areaFits)) ||
        c.threshold == -1) {
        return IOP_SMRT_SCH_NOT_READY;
    }
    if (c.type == 0) return IOP_SMRT_SCH_TYPE;
    if (c.region_mode == 2 && c.type == 2) return IOP_SMRT_SCH_COMBINATION;
    if (c.region_mode == 0) return IOP_SMRT_SCH_MODE;
    if (format != 1) return IOP_SMRT_SCH_FORMAT_UNSUPPORTED;

    Working& w = SearchScratch();
    const std::size_t n = std::size_t(width) * height;
    w.map.resize(n);
    const uint8_t* mask = c.region_mode == 1 ? c.roi : c.area;
    const int threshold = c.threshold;
    const uint8_t* reference = c.reference;
    uint8_t* map = w.map.data();
    for (std::size_t i = 0; i < n; ++i) {
        const int d = int(luma[i]) - int(reference[i]);
        // Yields exactly 0 or 1, as Morph needs, without branching. The comparison is strict: at
        // threshold 10 a difference of 10 is ignored and 11 counts, in either direction.
        map[i] = ((d > threshold) | (-d > threshold)) & (mask[i] != 0);
    }
    // Opening: the frame is cleared, then the interior eroded and dilated.
    std::memset(w.map.data(), 0, std::size_t(width));
    std::memset(w.map.data() + (height - 1) * std::size_t(width), 0, std::size_t(width));
    for (int y = 0; y < height; ++y) {
        w.map[std::size_t(y) * width] = 0;
        w.map[std::size_t(y) * width + width - 1] = 0;
    }
    // A lone 3 x 3 block shrinks to its centre and grows back, while a line two pixels wide
    // vanishes. Neither pass writes the cleared frame, so no region touches the picture's edge.
    Morph(w.map, w.copy, width, height, true);
    Morph(w.map, w.copy, width, height, false);

    // Reset only now, so a run refused by the checks above leaves the earlier result in place.
    result->count = 0;
    dorvex::iop::LabelRegions(w.map.data(), width, height, w.stack, [&](const dorvex::iop::RegionBounds& b) {
        const int bw = b.Width();
        const int bh = b.Height();
        // One side above its minimum and one side below its maximum are enough. With limits 10 x
        // 10 and 50 x 50, boxes of 11 x 5 and 60 x 20 are kept, while 10 x 10 and 50 x 50 are
        // dropped.
        const bool keep = c.region_mode == 2 || ((bw > c.min_width || bh > c.min_height) &&
                                                 (bw < c.max_width || bh < c.max_height));
        if (keep) {
            result->items[result->count++] =
                iop_smrt_sch_box_t{uint16_t(b.minX), uint16_t(b.minY), uint16_t(bw), uint16_t(bh)};
        }
        // Tells the labeller whether there is room for another box; it turns false as the last
        // place is filled.
        return result->count < result->capacity;
    });
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_labeling_map_init(const uint8_t* map, uint8_t* labels, int width, int height) {
    if (!map || !labels) {
        NullMessage(__func__, __LINE__);
        return IOP_SMRT_SCH_NULL;
    }
    if (!SizeOk(width, height)) return IOP_SMRT_SCH_SIZE;
    const std::size_t n = std::size_t(width) * height;
    // Prepares the values iop_smrt_sch_labeling expects: 0 for background and 1 for a set pixel
    // without a label.
    for (std::size_t i = 0; i < n; ++i) labels[i] = map[i] != 0 ? 1 : 0;
    return IOP_SMRT_SCH_OK;
}

int iop_smrt_sch_labeling(uint8_t* labels, int width, int height, int x, int y, int label, iop_smrt_sch_box_t* box) {
    if (!labels || !box) {
        NullMessage(__func__, __LINE__);
        return IOP_SMRT_SCH_NULL;
    }
    // Labels start at 2 because 0 and 1 already have a meaning in the map, and end at 255 because
    // a label is stored in one byte.
    if (!SizeOk(width, height) || x < 0 || y < 0 || x >= width || y >= height || label < 2 || label > 255) {
        return IOP_SMRT_SCH_SIZE;
    }
    // The seed must be a set pixel without a label; background or an already labelled pixel gives
    // the size code, with the box untouched.
    if (labels[std::size_t(y) * width + x] != 1) return IOP_SMRT_SCH_SIZE;
    const dorvex::iop::RegionBounds b =
        dorvex::iop::GrowRegion(labels, width, height, x, y, uint8_t(label), SearchScratch().stack);
    *box = iop_smrt_sch_box_t{uint16_t(b.minX), uint16_t(b.minY), uint16_t(b.Width()), uint16_t(b.Height())};
    return IOP_SMRT_SCH_OK;
}

}  // extern "C"
