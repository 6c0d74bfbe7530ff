#pragma once

// The image filters over iop_yuv420_t pictures and the list that chains
// them over one stream of pictures. A filter's private data may keep state
// from picture to picture (a previous frame, a background), so a filter and
// the list holding it belong to one stream and one thread at a time.

#include "dorvex/codec/iop_yuv420.h"

extern "C" {

typedef struct filter_t filter_t;

typedef void (*filter_run_fn)(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
typedef void (*filter_destroy_fn)(filter_t* filter);
typedef void (*filter_dst_size_fn)(filter_t* filter, const iop_yuv420_t* src, int* width, int* height);

// One filter, made by its own create function with malloc and freed by its
// destroy entry. An in-place filter changes the picture it is given and
// takes no destination; any other writes a destination of the size its
// destination-size entry asks for.
struct filter_t {
    int in_place;
    filter_run_fn run;
    filter_destroy_fn destroy;
    filter_dst_size_fn dst_size_get;
    const char* name;
    void* private_data;
    filter_t* next;  // the list link, null at creation
};

// A list owns the filters added to it.
typedef struct filter_list_t {
    filter_t* first;
} filter_list_t;

filter_list_t* filter_list_create(void);
// Appends at the end; a null filter is ignored.
void filter_list_add(filter_list_t* list, filter_t* filter);
// Runs every filter in order over the picture and returns the result. When
// the result is another picture, the one passed in has been freed. A filter
// whose destination cannot be made (a size iop_yuv420_create refuses) is
// skipped, so the caller's picture is never lost.
iop_yuv420_t* filter_list_run(filter_list_t* list, iop_yuv420_t* picture);
// Destroys every filter, then the list; null is ignored.
void filter_list_destroy(filter_list_t* list);

// The destination size of most filters: the source's own. Does nothing when
// an argument is null.
void filter_list_default_dst_size_get(filter_t* filter, const iop_yuv420_t* src, int* width, int* height);

}  // extern "C"
