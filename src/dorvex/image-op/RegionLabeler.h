#pragma once

// The connected regions of a binary byte map, shared by the bordering box
// and the smart search. Regions are found in scan order of their first
// byte and grown by flood fill, so each costs its own area rather than
// whole-map passes.

#include <cstdint>
#include <vector>

namespace dorvex::iop {

struct RegionBounds {
    int minX;
    int minY;
    int maxX;
    int maxY;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

// Turns the region of bytes equal to 1 that is 4-connected to (x, y) into
// `label` and returns its bounds. `stack` is working storage kept by the
// caller between calls.
RegionBounds GrowRegion(uint8_t* map, int width, int height, int x, int y, uint8_t label, std::vector<int>& stack);

// Labels the regions of 1s with 2, 3, ... up to 255 in scan order, handing
// each one's bounds to `found`, which answers whether to go on.
template <typename Found>
void LabelRegions(uint8_t* map, int width, int height, std::vector<int>& stack, Found&& found) {
    int label = 2;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = map + std::ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x) {
            if (row[x] != 1) continue;
            if (label >= 256) return;
            const RegionBounds bounds = GrowRegion(map, width, height, x, y, uint8_t(label), stack);
            ++label;
            if (!found(bounds)) return;
        }
    }
}

}  // namespace dorvex::iop
