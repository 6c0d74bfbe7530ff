#pragma once

#include <cstdint>

namespace velmora::bench {

// Heap allocations made by the whole process so far (malloc, calloc,
// realloc and the aligned variants; operator new goes through malloc).
uint64_t AllocationCount();

}  // namespace velmora::bench
