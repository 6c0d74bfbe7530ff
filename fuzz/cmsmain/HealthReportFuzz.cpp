// A health report body as the setup window reads it: the request refuses
// bodies above 100000 bytes, so the reader never sees more.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmsmain/HealthReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    const cmsmain::HealthReport report =
        cmsmain::ReadHealthReport(std::string_view(reinterpret_cast<const char*>(data), size));
    // Every row the page shows is one the reply listed.
    if (report.disks.size() > size || report.cameras.size() > size || report.startUps.size() > size) std::abort();
    return 0;
}
