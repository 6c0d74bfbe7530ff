#pragma once

// The smart search: the regions of an 8-bit luma picture (width x height
// bytes) that differ from a reference picture, inside a region of interest
// and a size range (region mode 1) or inside an area (region mode 2), as
// bounding boxes. Every routine answers one of the codes below.

#include <cstdint>

extern "C" {

enum {
    IOP_SMRT_SCH_OK = 0,
    IOP_SMRT_SCH_NULL = 1,               // a required pointer is null, or nothing to destroy
    IOP_SMRT_SCH_SIZE = 2,               // a size or capacity below 1 (or above 16384)
    IOP_SMRT_SCH_SIZE_MISMATCH = 3,      // not the reference's size
    IOP_SMRT_SCH_SENSITIVITY = 4,        // outside 10..100
    IOP_SMRT_SCH_EXISTS = 5,             // the object to create exists already
    IOP_SMRT_SCH_NOT_READY = 6,          // no reference, no sensitivity, or masks that do not fit the mode
    IOP_SMRT_SCH_FORMAT = 7,             // format outside 1..4
    IOP_SMRT_SCH_FORMAT_UNSUPPORTED = 8, // format other than 1 (8-bit luma)
    IOP_SMRT_SCH_FORMAT_MISMATCH = 9,    // not the reference's format
    IOP_SMRT_SCH_WRONG_MODE = 10,        // the call does not fit the region mode
    IOP_SMRT_SCH_MODE = 11,              // region mode not 1 or 2 (or not set)
    IOP_SMRT_SCH_COMBINATION = 12,       // type 2 with mode 2, or the type not set
    IOP_SMRT_SCH_SIZE_ORDER = 13,        // minimum or maximum size out of order
    IOP_SMRT_SCH_TYPE = 14               // search type not 1 or 2 (or not set)
};

typedef struct iop_smrt_sch_box_t {
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
} iop_smrt_sch_box_t;

typedef struct iop_smrt_sch_result_t {
    int count;
    iop_smrt_sch_box_t* items;
    int capacity;
} iop_smrt_sch_result_t;

typedef struct iop_smrt_sch_t {
    uint8_t* roi;        // region of interest, width x height, non-zero inside
    int min_width;
    int min_height;
    int max_width;
    int max_height;
    uint8_t* area;       // area mask of region mode 2
    uint8_t* reference;  // the reference luma
    int type;            // 1 or 2; 0 until set
    int region_mode;     // 1 or 2; 0 until set
    int format;          // 1 (8-bit luma) once a reference is set
    int width;           // the reference's size
    int height;
    int threshold;       // 110 - sensitivity; -1 until set
} iop_smrt_sch_t;

int iop_smrt_sch_result_create(iop_smrt_sch_result_t** result, int capacity);
int iop_smrt_sch_result_destroy(iop_smrt_sch_result_t** result);

int iop_smrt_sch_create(iop_smrt_sch_t** context);
int iop_smrt_sch_destroy(iop_smrt_sch_t** context);

int iop_smrt_sch_reference_set(int format, int width, int height, iop_smrt_sch_t* context, const uint8_t* luma);
int iop_smrt_sch_sensitivity_set(iop_smrt_sch_t* context, int sensitivity);
int iop_smrt_sch_type_set(iop_smrt_sch_t* context, int type);
int iop_smrt_sch_region_mode_set(iop_smrt_sch_t* context, int mode);
// Keeps a copy of the mask and the size range and forgets the area mask.
int iop_smrt_sch_roi_set(int width, int max_height, iop_smrt_sch_t* context, const uint8_t* mask, int height,
                         int min_width, int min_height, int max_width);
// Keeps a copy of the area mask and forgets the region of interest.
int iop_smrt_sch_area_set(int width, int height, iop_smrt_sch_t* context, const uint8_t* mask);

// Pixels differing from the reference by more than the threshold, within
// the mode's mask, opened (3 x 3 erosion, then dilation) and grouped into
// 4-connected regions; their boxes go into the result in scan order while
// it has room. In mode 1 a box is kept when (width > min width or
// height > min height) and (width < max width or height < max height).
int iop_smrt_sch_run(int format, int height, iop_smrt_sch_t* context, const uint8_t* luma, int width,
                     iop_smrt_sch_result_t* result);

// The map of `map` with 1 for every non-zero byte, and the growing of one
// region of 1s from a seed into `label`, with its box. Both print a message
// and answer IOP_SMRT_SCH_NULL for a null argument.
int iop_smrt_sch_labeling_map_init(const uint8_t* map, uint8_t* labels, int width, int height);
int iop_smrt_sch_labeling(uint8_t* labels, int width, int height, int x, int y, int label,
                          iop_smrt_sch_box_t* box);

}  // extern "C"
