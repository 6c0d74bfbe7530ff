/*
 * Loads the VQ5 key file of the fuzz data folder once and shares the read-only result with later
 * calls.
 */
#include "FuzzKeys.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

std::shared_ptr<const dorvex::Vq5Keys> Vq5FuzzKeys() {
    static std::shared_ptr<const dorvex::Vq5Keys> keys = [] {
        auto loaded = std::make_shared<dorvex::Vq5Keys>();
        std::string error;
        if (!dorvex::Vq5LoadKeyFile(VELMORA_FUZZ_DATA_DIR "/vq5-fuzz.key", loaded.get(), &error)) {
            std::fprintf(stderr, "fuzz key: %s\n", error.c_str());
            // Aborting here means callers never receive null or half-loaded keys.
            std::abort();
        }
        return std::shared_ptr<const dorvex::Vq5Keys>(loaded);
    }();
    return keys;
}

}  // namespace fuzz
