#pragma once

// The planar YUV 4:2:0 picture every video path of dorvex shares.

#include <cstdint>

extern "C" {

// The analysis results an image operation may cache with a picture. Each slot
// holds one block from malloc (the box list also its items), freed with the
// picture.
enum {
    IOP_SLOT_SCENE_CHANGE = 0,   // int: 1 the view changed
    IOP_SLOT_LINE_CROSSING = 1,  // int: 1 an object crossed the line
    IOP_SLOT_BOX_LIST = 2,       // iop_box_list_t
    IOP_SLOT_RESERVED_4 = 3,     // three ints
    IOP_SLOT_RESERVED_5 = 4,     // three ints
    IOP_YUV420_SLOT_COUNT = 5
};

typedef struct iop_box_t {
    int x;
    int y;
    int width;
    int height;
} iop_box_t;

typedef struct iop_box_list_t {
    int count;
    iop_box_t* items;
    int capacity;
} iop_box_list_t;

// One picture in a single heap block: the record, then the planes at the
// first 16-byte boundary after it, back to back without padding: Y (width x
// height), U and V (width/2 x height/2 each).
typedef struct iop_yuv420_t {
    int width;
    int height;
    uint8_t* data;  // Y; U at data + width*height; V at data + width*height*5/4
    int size;       // width * height * 3 / 2
    void* slot_data[IOP_YUV420_SLOT_COUNT];  // the analysis slots ("slots" is a Qt keyword)
    int full_range;      // 1: samples use 0..255 (JPEG levels); 0: 16..235
    int block_capacity;  // plane bytes the block holds; set by iop_yuv420_create only
} iop_yuv420_t;

// A picture of 16..2560 x 16..1920 pixels, both multiples of 4; null for any
// other size or when memory is short. Plane bytes are not cleared; slots are
// null and the range is limited.
iop_yuv420_t* iop_yuv420_create(int width, int height);

// Frees the slots and the picture; null is ignored. Returns 0.
int iop_yuv420_destroy(iop_yuv420_t* image);

// Frees what one slot holds and sets it to null.
void iop_yuv420_slot_free(iop_yuv420_t* image, int slot);

}  // extern "C"
