#pragma once

// The privacy mask of a camera: one bit per 8 x 8 cell of a 320 x 240 grid,
// scaled onto pictures of any size when painted.

#include <cstdint>

extern "C" {

enum {
    IOP_MASK_GRID_WIDTH = 320,
    IOP_MASK_GRID_HEIGHT = 240,
    IOP_MASK_REP_SIZE = 150,  // 30 rows of 5 bytes, most significant bit = leftmost cell
};

typedef struct iop_mask_t {
    uint8_t rep[IOP_MASK_REP_SIZE];
    int active;  // 1 when any representation byte is non-zero
    // Row-major grid; inside a masked cell a byte holds its representation
    // bit's value (0x80 for the leftmost cell of a byte .. 0x01), else 0.
    uint8_t map[IOP_MASK_GRID_WIDTH * IOP_MASK_GRID_HEIGHT];
} iop_mask_t;

// A zeroed, inactive mask; null when memory is short.
iop_mask_t* iop_mask_create(void);

// Loads a 150-byte representation and expands it into the map. Null
// arguments do nothing.
void iop_mask_rep_set(iop_mask_t* mask, const uint8_t* rep);

// Copies the representation into `rep` (150 bytes). Null arguments do nothing.
void iop_mask_rep_get(const iop_mask_t* mask, uint8_t* rep);

// Paints the masked cells of a width x height I420 picture white (Y, U and V
// 255), the grid scaled to the picture. Nothing for a null or inactive mask,
// null planes or a size below 1 pixel.
void iop_mask_solid_fill(const iop_mask_t* mask, uint8_t* y, uint8_t* u, uint8_t* v, int width,
                         int height);

// Frees the mask and sets the caller's variable to null.
void iop_mask_destroy(iop_mask_t** mask);

}  // extern "C"
