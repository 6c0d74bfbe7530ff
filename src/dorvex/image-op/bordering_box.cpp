/*
 * Finds the connected non-zero areas of a picture's luma and lists their bounding boxes. The run
 * entry copies the source to the destination, fetches or makes the box list in the destination's
 * slot, and fills it from the source. The work map and stack belong to the thread, while the size
 * limits and capacity sit in the filter's private data.
 */
#include "dorvex/image-op/FilterSupport.h"
#include "dorvex/image-op/RegionLabeler.h"
#include "dorvex/image-op/filter_analysis.h"
#include "dorvex/image-op/iop_picture.h"

#include <cstdio>
#include <new>
#include <vector>

#define BOX_MESSAGE(text) std::fprintf(stderr, text ", %s:%s[%d]\n", __FILE_NAME__, __func__, __LINE__)

namespace {

struct BorderingBoxState {
    iop_size_t min;
    iop_size_t max;
    int capacity;
};

// The working storage of the labelling, kept per thread so a stream of
// pictures reuses it.
struct LabelScratch {
    std::vector<uint8_t> map;
    std::vector<int> stack;
};

LabelScratch& LabelScratchOfThread() {
    thread_local LabelScratch scratch;
    return scratch;
}

// A list already in the slot is returned with its own capacity, and the argument is then ignored.
// A new one reaches the slot only once its items exist, so a failed allocation leaves the slot
// null.
iop_box_list_t* BoxList(iop_yuv420_t* picture, int capacity) {
    auto* list = static_cast<iop_box_list_t*>(picture->slot_data[IOP_SLOT_BOX_LIST]);
    if (list) return list;
    list = static_cast<iop_box_list_t*>(std::calloc(1, sizeof(iop_box_list_t)));
    if (!list) return nullptr;
    list->items = static_cast<iop_box_t*>(std::calloc(std::size_t(capacity), sizeof(iop_box_t)));
    if (!list->items) {
        std::free(list);
        return nullptr;
    }
    list->capacity = capacity;
    picture->slot_data[IOP_SLOT_BOX_LIST] = list;
    return list;
}

}  // namespace

extern "C" {

void filter_bordering_box(iop_box_list_t* list, const iop_yuv420_t* picture, const iop_size_t* min,
                          const iop_size_t* max) {
    // This check comes before the count is reset, so bad arguments leave the old boxes in the
    // list.
    if (!list || !picture || !min || !max || min->width >= max->width || min->height >= max->height) {
        BOX_MESSAGE("NULL Pointer or Variable Range Error");
        return;
    }
    list->count = 0;
    if (!list->items || list->capacity < 1) return;
    const int W = picture->width;
    const int H = picture->height;
    LabelScratch& s = LabelScratchOfThread();
    const std::size_t n = std::size_t(W) * H;
    s.map.resize(n);
    const uint8_t* luma = picture->data;
    uint8_t* map = s.map.data();
    // The labeller starts only from bytes equal to 1, so a non-zero luma value of whatever size
    // becomes exactly 1.
    for (std::size_t i = 0; i < n; ++i) map[i] = luma[i] != 0;
    dorvex::iop::LabelRegions(map, W, H, s.stack, [&](const dorvex::iop::RegionBounds& b) {
        const int w = b.Width();
        const int h = b.Height();
        // One side over the minimum and one under the maximum are enough: with limits 1x1 and
        // 300x200, a 300x100 box stays, while 1x1 and 300x200 are dropped.
        if ((w > min->width || h > min->height) && (w < max->width || h < max->height)) {
            list->items[list->count++] = iop_box_t{b.minX, b.minY, w, h};
        }
        // Stopping at capacity keeps the next write inside items.
        return list->count < list->capacity;
    });
}

filter_t* filter_bordering_box_create(const iop_size_t* min, const iop_size_t* max, int capacity) {
    if (!min || !max || capacity < 1 || min->width >= max->width || min->height >= max->height) return nullptr;
    // Taken from malloc because FreeFilterAndData releases it with free.
    auto* state = static_cast<BorderingBoxState*>(std::malloc(sizeof(BorderingBoxState)));
    if (!state) return nullptr;
    *state = BorderingBoxState{*min, *max, capacity};
    filter_t* f = dorvex::iop::MakeFilter("Bordering Box", 0, filter_bordering_box_run, filter_bordering_box_destroy,
                                          state);
    if (!f) std::free(state);
    return f;
}

void filter_bordering_box_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || !dst) {
        BOX_MESSAGE("src and dst can't be null");
        return;
    }
    const auto& s = *static_cast<const BorderingBoxState*>(filter->private_data);
    if (!iop_yuv420_copy(src, dst)) return;
    iop_box_list_t* list = BoxList(dst, s.capacity);
    if (list) filter_bordering_box(list, src, &s.min, &s.max);
}

void filter_bordering_box_destroy(filter_t* filter) {
    if (!filter) {
        BOX_MESSAGE("delete a null item (filter_t*)");
        return;
    }
    dorvex::iop::FreeFilterAndData(filter);
}

}  // extern "C"
