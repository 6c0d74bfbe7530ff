// A DVR's product page as fennick's connection check reads it. The first
// byte is the DVR's configured camera count (0 to 64). Whatever the page
// holds, the check passes (image 0) or refuses (image 1), and a camera
// change is only ever a refusal.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "backup/console/MainViewRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected in = fuzz::Select(data, size);
    const fennick::views::ProductVerdict v =
        fennick::views::JudgeProductInfo(0, 200, std::string(in.body), static_cast<int>(in.selector % 65));
    if (v.image != 0 && v.image != 1) std::abort();
    if (v.result != v.image) std::abort();
    if (v.camerasChanged && v.result != 1) std::abort();
    return 0;
}
