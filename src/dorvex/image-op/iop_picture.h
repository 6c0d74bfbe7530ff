#pragma once

// Routines over whole pictures shared by the filters: sizing, clearing and
// copying with the analysis slots, rectangles on the luma plane, distances,
// and pictures from and to JPEG files. Argument errors print a message to
// the standard error stream, as the filters' callers expect of a debugging
// aid, and change nothing.

#include "dorvex/codec/iop_yuv420.h"

#include <cstdint>

extern "C" {

typedef struct iop_point_t {
    int x;
    int y;
} iop_point_t;

typedef struct iop_rect_t {
    int x;
    int y;
    int width;
    int height;
} iop_rect_t;

// 1 when the picture now has the size: 16..2560 x 16..1920, both even, and
// no more plane bytes than its block holds (a picture never grows). 0
// otherwise, with the picture unchanged.
int iop_yuv420_set_size(int width, int height, iop_yuv420_t* picture);

// Every plane byte 0 and every slot freed.
void iop_yuv420_clear(iop_yuv420_t* picture);

// The destination takes the source's size, range and plane bytes, and deep
// copies of its slots (a slot the source lacks is freed in the
// destination). 0, with the destination unchanged, when it cannot take the
// size.
int iop_yuv420_copy(const iop_yuv420_t* src, iop_yuv420_t* dst);

// Deep copies of the source's slots into the destination, whose own slots
// are freed first.
void iop_yuv420_copy_slots(const iop_yuv420_t* src, iop_yuv420_t* dst);

// Sets the size and copies width x height x 3/2 bytes of packed I420.
int iop_yuv420_copy_planes(iop_yuv420_t* picture, const uint8_t* i420, int width, int height);

// The int slot (scene change, line crossing), made and set to 0 when
// missing; null when memory is short.
int* iop_yuv420_int_slot(iop_yuv420_t* picture, int slot);

// The outline, or the whole area, of a rectangle on the luma plane; the
// parts outside the picture are left out. Refused with a message unless
// 0 <= x < width, 0 <= y < height, 0 < rect width <= width,
// 0 < rect height <= height and 0 <= value < 256.
void iop_rect_draw(iop_rect_t rect, int value, iop_yuv420_t* picture);
void iop_rect_fill(iop_rect_t rect, int value, iop_yuv420_t* picture);

// Euclidean distance; 0 with a message for a null point or a negative
// coordinate.
double iop_point_distance(const iop_point_t* a, const iop_point_t* b);

// A picture of a JPEG file's size holding its pictures (at most 5038848
// bytes of the file are read); null, with a message, when the file cannot be
// opened or read, does not decode, or has a size no picture can have.
iop_yuv420_t* iop_jpeg_load(const char* filename);

// Writes the picture as a JPEG file at the quality (0..100), under a
// temporary name that takes the file's once it is whole. A null argument or another quality prints a message and writes
// nothing.
void iop_jpeg_save(const iop_yuv420_t* picture, int quality, const char* filename);

}  // extern "C"
