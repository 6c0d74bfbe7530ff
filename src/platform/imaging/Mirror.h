#pragma once

#include <cstdint>

namespace platform {

// Reverses the order of a picture's rows in place (a mirror about the
// horizontal axis), turning top-down rows into bottom-up ones and back.
// rowBytes bytes of each row move; the rest of a stride is left alone.
// Does nothing when data is null or a size is not positive.
void FlipRowsInPlace(uint8_t* data, int stride, int rowBytes, int height);

}  // namespace platform
