/*
 * Swaps rows pairwise from both ends towards the middle, without a row buffer.
 */
#include "platform/imaging/Mirror.h"

#include <algorithm>
#include <cstddef>

namespace platform {

void FlipRowsInPlace(uint8_t* data, int stride, int rowBytes, int height) {
    if (!data || rowBytes <= 0 || height <= 0 || stride < rowBytes) return;
    // Of three rows, 0 and 2 swap and the middle one stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(data + std::ptrdiff_t(top) * stride, data + std::ptrdiff_t(top) * stride + rowBytes,
                         data + std::ptrdiff_t(bottom) * stride);
    }
}

}  // namespace platform
