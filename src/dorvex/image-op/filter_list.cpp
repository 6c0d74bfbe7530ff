/*
 * Keeps filters in a singly linked chain and passes a picture through them in the order they were
 * added. In-place filters change the current picture; the others write to a scratch picture, which
 * then swaps roles with it. The list owns its filters and destroys them with itself.
 */
#include "dorvex/image-op/filter.h"

#include "dorvex/image-op/iop_picture.h"

#include <cstdlib>

extern "C" {

filter_list_t* filter_list_create(void) {
    return static_cast<filter_list_t*>(std::calloc(1, sizeof(filter_list_t)));
}

void filter_list_add(filter_list_t* list, filter_t* filter) {
    if (!list || !filter) return;
    // The link lives in the filter, so a filter can be in one list only, and only once.
    filter->next = nullptr;
    filter_t** end = &list->first;
    while (*end) end = &(*end)->next;
    *end = filter;
}

// May destroy the picture passed in, so the caller must go on with the returned one alone.
iop_yuv420_t* filter_list_run(filter_list_t* list, iop_yuv420_t* picture) {
    if (!list || !picture) return picture;
    iop_yuv420_t* current = picture;
    iop_yuv420_t* scratch = nullptr;
    for (filter_t* f = list->first; f; f = f->next) {
        if (!f->run) continue;
        if (f->in_place) {
            f->run(f, current, nullptr);
            continue;
        }
        int width = current->width;
        int height = current->height;
        if (f->dst_size_get) f->dst_size_get(f, current, &width, &height);
        if (scratch && (scratch->width != width || scratch->height != height)) {
            iop_yuv420_destroy(scratch);
            scratch = nullptr;
        }
        if (!scratch) scratch = iop_yuv420_create(width, height);
        // Without memory for a destination the filter is skipped and the picture continues
        // unchanged.
        if (!scratch) continue;
        // Results of earlier analysis filters travel on with the picture;
        // whatever the scratch picture held before does not.
        iop_yuv420_copy_slots(current, scratch);
        scratch->full_range = current->full_range;
        f->run(f, current, scratch);
        iop_yuv420_t* done = scratch;
        scratch = current;
        current = done;
    }
    iop_yuv420_destroy(scratch);
    return current;
}

void filter_list_destroy(filter_list_t* list) {
    if (!list) return;
    for (filter_t* f = list->first; f;) {
        // Read before the filter is destroyed, as its link goes with it.
        filter_t* next = f->next;
        if (f->destroy) {
            f->destroy(f);
        } else {
            std::free(f);
        }
        f = next;
    }
    std::free(list);
}

void filter_list_default_dst_size_get(filter_t* filter, const iop_yuv420_t* src, int* width, int* height) {
    if (!filter || !src || !width || !height) return;
    *width = src->width;
    *height = src->height;
}

}  // extern "C"
