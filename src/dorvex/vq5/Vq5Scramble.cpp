/*
 * Scrambles or descrambles one payload in place; each call starts the key stream from the
 * beginning, so applying the same mode, key and vector twice restores the data.
 */
#include "dorvex/vq5/Vq5Scramble.h"

#include <openssl/evp.h>

#include <climits>

namespace dorvex {

bool Vq5Scramble(int mode, const std::uint8_t key[16], const std::uint8_t iv[16], std::uint8_t* data,
                 std::size_t size) {
    switch (mode) {
    case kVq5ScrambleNone: return true;
    case kVq5ScrambleXor:
        // The key repeats every 16 bytes: byte 17 uses key[1].
        for (std::size_t i = 0; i < size; ++i) data[i] ^= key[i % 16];
        return true;
    case kVq5ScrambleAesOfb: {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_128_ofb(), nullptr, key, iv) == 1;
        std::size_t done = 0;
        while (ok && done < size) {
            // OpenSSL takes the length as an int, so larger payloads go through in pieces with the
            // cipher state carried on.
            int chunk = size - done > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(size - done);
            int out = 0;
            ok = EVP_EncryptUpdate(ctx, data + done, &out, data + done, chunk) == 1 && out == chunk;
            done += static_cast<std::size_t>(chunk);
        }
        EVP_CIPHER_CTX_free(ctx);
        return ok;
    }
    default: return false;
    }
}

}  // namespace dorvex
