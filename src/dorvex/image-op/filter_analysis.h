#pragma once

// Filters that analyse pictures rather than improve them. Their results
// travel with the destination picture in its analysis slots; except for the
// pattern filter each first copies the source, with its slots, into the
// destination.
//
// - "Bordering Box": the bounding boxes of the regions of non-zero luma
//   (IOP_SLOT_BOX_LIST).
// - "Local Binary Pattern": a texture code per luma pixel, written into the
//   destination's luma plane.
// - "Scene Change": has the view changed against a reference view?
//   (IOP_SLOT_SCENE_CHANGE, 1 changed).
// - "Line Crossing": did a moving object cross line A and then line B, each
//   in its direction? (IOP_SLOT_LINE_CROSSING, 1 crossed).

#include "dorvex/image-op/filter.h"

extern "C" {

typedef struct iop_size_t {
    int width;
    int height;
} iop_size_t;

// A line from (x1, y1) to (x2, y2). Direction 0: crossed when a centre goes
// from the side where (y2-y1)(px-x1) - (x2-x1)(py-y1) >= 0 to where it is
// < 0; direction 1 the other way (<= 0 to > 0).
typedef struct iop_line_t {
    int x1;
    int y1;
    int x2;
    int y2;
    int direction;
} iop_line_t;

// Fills `list` (emptied first) with the bounding boxes of the 4-connected
// regions of non-zero luma in scan order, keeping a region when
// (width > min width or height > min height) and (width < max width or
// height < max height). At most 254 regions are looked at and no more than
// the list holds are kept. Prints a message and does nothing on a null
// argument or a minimum not below the maximum.
void filter_bordering_box(iop_box_list_t* list, const iop_yuv420_t* picture, const iop_size_t* min,
                          const iop_size_t* max);

// Null for a capacity below 1, a null size or a minimum not below the
// maximum.
filter_t* filter_bordering_box_create(const iop_size_t* min, const iop_size_t* max, int capacity);
void filter_bordering_box_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_bordering_box_destroy(filter_t* filter);

// The code of luma pixel (x, y) of a W x H plane: bit i is set when
// neighbour i plus 3 is at least the pixel's value, the six neighbours
// (x-1, y-2), (x+1, y-2), (x+2, y), (x+1, y+2), (x-1, y+2), (x-2, y) clamped
// to the plane. 0..63; 255 for a position outside the plane.
int iop_local_binary_pattern(const uint8_t* luma, int width, int height, int x, int y);

filter_t* filter_local_binary_pattern_create(void);
void filter_local_binary_pattern_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_local_binary_pattern_destroy(filter_t* filter);

// Keeps a copy of the reference. A picture counts as changed when more of
// its pattern codes differ from the reference's (the picture scaled to the
// reference's size) than the sensitivity allows: sensitivity 0 needs 95 %,
// 60 needs 65 %, 100 needs 25 %. Null for a null reference.
filter_t* filter_scene_change_create(const iop_yuv420_t* reference, int sensitivity);
void filter_scene_change_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_scene_change_destroy(filter_t* filter);

// Starts from a copy of the background. Null for a null argument, a line end
// outside the background or a direction other than 0 and 1.
filter_t* filter_line_crossing_create(const iop_yuv420_t* background, const iop_line_t* line_a,
                                      const iop_line_t* line_b);
void filter_line_crossing_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_line_crossing_destroy(filter_t* filter);

}  // extern "C"
