#include "dorvex/image-op/RegionLabeler.h"

#include <algorithm>

namespace dorvex::iop {

// A scan-line fill: each span of 1s is labelled whole, and only one seed per
// run of 1s in the rows above and below goes onto the stack.
RegionBounds GrowRegion(uint8_t* map, int width, int height, int x, int y, uint8_t label, std::vector<int>& stack) {
    RegionBounds b{x, y, x, y};
    stack.clear();
    stack.push_back(y * width + x);
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int py = at / width;
        uint8_t* row = map + std::ptrdiff_t(py) * width;
        int left = at % width;
        if (row[left] != 1) continue;  // filled since it was pushed
        int right = left;
        while (left > 0 && row[left - 1] == 1) --left;
        while (right + 1 < width && row[right + 1] == 1) ++right;
        std::fill(row + left, row + right + 1, label);
        b.minX = std::min(b.minX, left);
        b.maxX = std::max(b.maxX, right);
        b.minY = std::min(b.minY, py);
        b.maxY = std::max(b.maxY, py);
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= height) continue;
            const uint8_t* next = map + std::ptrdiff_t(ny) * width;
            for (int nx = left; nx <= right; ++nx) {
                if (next[nx] != 1) continue;
                stack.push_back(ny * width + nx);
                while (nx <= right && next[nx] == 1) ++nx;
            }
        }
    }
    return b;
}

}  // namespace dorvex::iop
