#pragma once

// What the filters of dorvex share inside the library: the planes of a
// picture and the making of a filter record.

#include "dorvex/image-op/filter.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace dorvex::iop {

struct Plane {
    uint8_t* data;
    int width;
    int height;
    uint8_t* Row(int y) const { return data + std::ptrdiff_t(y) * width; }
};

// Y, U, V of a picture (U and V are width/2 x height/2).
inline std::array<Plane, 3> PlanesOf(const iop_yuv420_t* p) {
    const int w = p->width;
    const int h = p->height;
    uint8_t* y = p->data;
    uint8_t* u = y + std::ptrdiff_t(w) * h;
    uint8_t* v = u + std::ptrdiff_t(w / 2) * (h / 2);
    return {Plane{y, w, h}, Plane{u, w / 2, h / 2}, Plane{v, w / 2, h / 2}};
}

inline uint8_t Clamp8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// A filter record from malloc; null when memory is short (the private data
// is then the caller's to free).
inline filter_t* MakeFilter(const char* name, int inPlace, filter_run_fn run, filter_destroy_fn destroy,
                            void* privateData, filter_dst_size_fn dstSize = filter_list_default_dst_size_get) {
    auto* f = static_cast<filter_t*>(std::calloc(1, sizeof(filter_t)));
    if (!f) return nullptr;
    f->in_place = inPlace;
    f->run = run;
    f->destroy = destroy;
    f->dst_size_get = dstSize;
    f->name = name;
    f->private_data = privateData;
    return f;
}

// A filter whose private data is a C++ state made with new (null when memory
// was short); the state is deleted when the filter cannot be made.
template <class State>
filter_t* MakeFilterWith(const char* name, int inPlace, filter_run_fn run, filter_destroy_fn destroy, State* state,
                         filter_dst_size_fn dstSize = filter_list_default_dst_size_get) {
    if (!state) return nullptr;
    filter_t* f = MakeFilter(name, inPlace, run, destroy, state, dstSize);
    if (!f) delete state;
    return f;
}

// The destroy entry of a filter made by MakeFilterWith.
template <class State>
void DestroyFilterWith(filter_t* f) {
    if (!f) return;
    delete static_cast<State*>(f->private_data);
    std::free(f);
}

// Frees a filter whose private data is one malloc block (or none).
inline void FreeFilterAndData(filter_t* f) {
    if (!f) return;
    std::free(f->private_data);
    std::free(f);
}

}  // namespace dorvex::iop
