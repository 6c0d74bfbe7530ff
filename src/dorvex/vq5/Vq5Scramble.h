#pragma once

#include <cstddef>
#include <cstdint>

namespace dorvex {

// Payload scrambling of scrambled-video streams: 0 none, 1 XOR with the
// 16-byte key, 2 AES-128 in OFB mode with the key and vector. Each payload
// starts afresh (key byte 0, a fresh vector), so scrambling and descrambling
// are the same transform.
enum Vq5ScrambleMode { kVq5ScrambleNone = 0, kVq5ScrambleXor = 1, kVq5ScrambleAesOfb = 2 };

// Transforms `size` bytes in place; false for an unknown mode or a cipher
// failure (the bytes are then unspecified).
bool Vq5Scramble(int mode, const std::uint8_t key[16], const std::uint8_t iv[16], std::uint8_t* data,
                 std::size_t size);

}  // namespace dorvex
