#include "dorvex/image-op/RegionLabeler.h"

#include <algorithm>

namespace dorvex::iop {

RegionBounds GrowRegion(uint8_t* map, int width, int height, int x, int y, uint8_t label, std::vector<int>& stack) {
    RegionBounds b{x, y, x, y};
    stack.clear();
    map[std::ptrdiff_t(y) * width + x] = label;
    stack.push_back(y * width + x);
    // Each byte is pushed once, when it takes the label, so the stack never
    // holds more than the map's bytes.
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int px = at % width;
        const int py = at / width;
        b.minX = std::min(b.minX, px);
        b.maxX = std::max(b.maxX, px);
        b.minY = std::min(b.minY, py);
        b.maxY = std::max(b.maxY, py);
        auto visit = [&](int n) {
            if (map[n] == 1) {
                map[n] = label;
                stack.push_back(n);
            }
        };
        if (px > 0) visit(at - 1);
        if (px + 1 < width) visit(at + 1);
        if (py > 0) visit(at - width);
        if (py + 1 < height) visit(at + width);
    }
    return b;
}

}  // namespace dorvex::iop
