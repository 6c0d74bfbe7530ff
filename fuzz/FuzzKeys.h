#pragma once

#include <memory>

#include "dorvex/vq5/Vq5Keys.h"

namespace fuzz {

// The fixed VQ5 settings of the fuzz targets and their seeds
// (fuzz/data/vq5-fuzz.key), so a seed's signatures and scrambled payloads
// verify and descramble and the targets reach past the first check.
std::shared_ptr<const dorvex::Vq5Keys> Vq5FuzzKeys();

}  // namespace fuzz
