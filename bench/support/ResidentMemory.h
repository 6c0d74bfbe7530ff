#pragma once

#include <fstream>
#include <string>

namespace bench_support {

// The process's resident memory now, in KiB (VmRSS); 0 when unknown.
inline long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

}  // namespace bench_support
