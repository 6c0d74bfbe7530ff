// A LIST file's bytes: read, written and read again unchanged.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "libcms/config/ProfileInfo.h"

// Compares records, not bytes: the written image is not held against the input, but it must read
// back as a record equal to the first, or the target aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::optional<PROFILE_INFO> info = cms::ProfileInfoFromImage(data, size);
    if (!info) return 0;
    cms::ProfileInfoImage image = cms::ProfileInfoToImage(*info);
    std::optional<PROFILE_INFO> again = cms::ProfileInfoFromImage(image.data(), image.size());
    if (!again || !(*again == *info)) std::abort();
    return 0;
}
