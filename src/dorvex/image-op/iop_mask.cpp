/*
 * Keeps a mask in two forms, the packed bits and a byte map expanded from them, and paints the
 * masked area onto I420 planes. Loading a representation rebuilds both forms and the active flag
 * together, so painting tests the flag and then reads just the map. A mask that was created but
 * not yet loaded paints nothing.
 */
#include "dorvex/image-op/iop_mask.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kCell = 8;
constexpr int kCellsX = IOP_MASK_GRID_WIDTH / kCell;   // 40
constexpr int kCellsY = IOP_MASK_GRID_HEIGHT / kCell;  // 30
constexpr int kRowBytes = kCellsX / 8;                 // 5

// Writes only the cells whose bit is set, so the map must be zero beforehand. Cell column 10 of
// cell row 1 is read from rep[6] with the bit 0x20 and fills 8 x 8 bytes from map offset 8 * 320 +
// 80 = 2640.
void Expand(iop_mask_t* mask) {
    for (int cy = 0; cy < kCellsY; ++cy) {
        for (int cx = 0; cx < kCellsX; ++cx) {
            const uint8_t bit =
                mask->rep[cy * kRowBytes + cx / 8] & uint8_t(0x80u >> (cx % 8));
            if (!bit) continue;
            for (int r = 0; r < kCell; ++r) {
                std::memset(mask->map + (cy * kCell + r) * IOP_MASK_GRID_WIDTH + cx * kCell, bit,
                            kCell);
            }
        }
    }
}

}  // namespace

extern "C" {

iop_mask_t* iop_mask_create(void) {
    return static_cast<iop_mask_t*>(std::calloc(1, sizeof(iop_mask_t)));
}

void iop_mask_rep_set(iop_mask_t* mask, const uint8_t* rep) {
    if (!mask || !rep) return;
    mask->active = 0;
    // Cleared even when the new representation is empty, or cells of the previous one would
    // remain.
    std::memset(mask->map, 0, sizeof mask->map);
    std::memcpy(mask->rep, rep, IOP_MASK_REP_SIZE);
    for (int i = 0; i < IOP_MASK_REP_SIZE; ++i) {
        if (rep[i]) {
            mask->active = 1;
            break;
        }
    }
    if (mask->active) Expand(mask);
}

void iop_mask_rep_get(const iop_mask_t* mask, uint8_t* rep) {
    if (!mask || !rep) return;
    std::memcpy(rep, mask->rep, IOP_MASK_REP_SIZE);
}

void iop_mask_solid_fill(const iop_mask_t* mask, uint8_t* y, uint8_t* u, uint8_t* v, int width,
                         int height) {
    if (!mask || !mask->active || !y || !u || !v || width < 1 || height < 1) return;
    // The grid column of each picture column, worked out once per call.
    std::vector<int> column(std::size_t(width), 0);
    for (int x = 0; x < width; ++x) {
        // Rounds down, so the last column stays inside the grid: at width 640, x = 639 gives 319.5
        // and so 319.
        column[std::size_t(x)] = int(double(IOP_MASK_GRID_WIDTH) * x / width);
    }
    const int chromaStride = width / 2;
    for (int py = 0; py < height; ++py) {
        const uint8_t* mapRow =
            mask->map + int(double(IOP_MASK_GRID_HEIGHT) * py / height) * IOP_MASK_GRID_WIDTH;
        uint8_t* luma = y + std::size_t(py) * std::size_t(width);
        const std::size_t chromaRow = std::size_t(py / 2) * std::size_t(chromaStride);
        // An odd last row or column has no chroma sample of its own.
        const bool chromaRowInside = py / 2 < height / 2;
        for (int px = 0; px < width; ++px) {
            if (!mapRow[column[std::size_t(px)]]) continue;
            luma[px] = 255;
            // Up to four luma pixels share a chroma sample, and one masked pixel among them is
            // enough to paint it.
            if (chromaRowInside && px / 2 < chromaStride) {
                u[chromaRow + std::size_t(px / 2)] = 255;
                v[chromaRow + std::size_t(px / 2)] = 255;
            }
        }
    }
}

void iop_mask_destroy(iop_mask_t** mask) {
    if (!mask) return;
    std::free(*mask);
    *mask = nullptr;
}

}  // extern "C"
