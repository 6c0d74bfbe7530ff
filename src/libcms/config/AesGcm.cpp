/*
 * Seals and opens short byte strings through OpenSSL's EVP interface. Both functions find nonce,
 * body and tag from the same two size constants, so a change of layout has to be made in both at
 * once. They share no state: each call makes its own cipher context and runs the EVP steps as one
 * && chain, where the first failure skips the rest.
 */
#include "libcms/config/AesGcm.h"

#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace cms {

namespace {

// Lets unique_ptr free the context on each way out, the failed ones included.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::optional<std::string> AesGcmSeal(const unsigned char* key, std::string_view aad, std::string_view clear,
                                      std::string* error) {
    // Sized once and not resized afterwards, so the pointers below stay valid; 8 clear bytes give
    // 12 + 8 + 16 = 36.
    std::string out(kGcmNonceBytes + clear.size() + kGcmTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* body = nonce + kGcmNonceBytes;
    unsigned char* tag = body + clear.size();
    if (RAND_bytes(nonce, static_cast<int>(kGcmNonceBytes)) != 1) {
        if (error) *error = "no random bytes for a nonce";
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The order is fixed by GCM: associated data (marked by the null output pointer) goes in
    // before the text, and the tag can be fetched only after the final step.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              (aad.empty() ||
               EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1) &&
              EVP_EncryptUpdate(ctx.get(), body, &len, Bytes(clear), static_cast<int>(clear.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), body + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagBytes), tag) == 1;
    if (!ok) {
        if (error) *error = "the password could not be encrypted";
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> AesGcmOpen(const unsigned char* key, std::string_view aad, std::string_view sealed) {
    // Without this the subtraction for bodySize would wrap around. Exactly 28 bytes pass and stand
    // for an empty clear text.
    if (sealed.size() < kGcmNonceBytes + kGcmTagBytes) return std::nullopt;
    const unsigned char* nonce = Bytes(sealed);
    const unsigned char* body = nonce + kGcmNonceBytes;
    std::size_t bodySize = sealed.size() - kGcmNonceBytes - kGcmTagBytes;
    // The tag is handed over as writable memory.
    unsigned char tag[kGcmTagBytes];
    std::copy(body + bodySize, body + bodySize + kGcmTagBytes, tag);
    std::string clear(bodySize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(clear.data());
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The tag has to be set before the final step, because that step does the comparison. Until
    // then the bytes in `clear` are not authenticated.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              (aad.empty() ||
               EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1) &&
              EVP_DecryptUpdate(ctx.get(), out, &len, body, static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes), tag) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
    if (!ok) {
        // The update step has already written decrypted bytes when the tag check fails, so they
        // are wiped before the string is released.
        OPENSSL_cleanse(clear.data(), clear.size());
        return std::nullopt;
    }
    return clear;
}

}  // namespace cms
