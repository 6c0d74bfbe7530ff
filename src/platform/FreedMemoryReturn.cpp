#include "platform/FreedMemoryReturn.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator takes the place of the C library's; its
// run-time library has this call, though gcc ships no header for it.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace platform {

FreedMemoryReturn::FreedMemoryReturn(std::chrono::milliseconds every, QObject* parent) : QObject(parent) {
    timer_.setInterval(every);
    connect(&timer_, &QTimer::timeout, this, &FreedMemoryReturn::Now);
    timer_.start();
}

void FreedMemoryReturn::Now() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
