// The signature check of a VQ5 file.
#include <cstdint>

#include "FuzzKeys.h"
#include "FuzzSupport.h"
#include "dorvex/vq5/Vq5DsCheck.h"

// Runs the check on a scratch copy with the fuzz keys; the report is not examined, so any verdict
// passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string path = fuzz::WriteScratchFile("input.vq5", data, size).string();
    VQ5_DSCHECK_REPORT report;
    vq5_dscheck(path.c_str(), &report, *fuzz::Vq5FuzzKeys());
    return 0;
}
