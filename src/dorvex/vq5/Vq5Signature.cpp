/*
 * Signs and verifies runs of data with DSA over SHA-1. A ds_context carries the key and a running
 * digest: ds_update feeds it, then ds_sign or ds_verify finishes the run and starts an empty
 * digest, so one context serves run after run. Signatures are exchanged as 40 raw bytes and
 * converted to and from the DER form OpenSSL works with.
 */
#include "dorvex/vq5/Vq5Signature.h"

#include "dorvex/vq5/Vq5Guids.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <cstring>

// Owns all its OpenSSL objects except kind, which points to a shared algorithm description and is
// not freed.
struct ds_context {
    EVP_MD_CTX* md = nullptr;
    const EVP_MD* kind = nullptr;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* pkey = nullptr;
    bool signer = false;
};

namespace {

// Mixed into the random generator's seed by every signer; the generator is
// seeded by the system already, so this only adds to it.
constexpr char kSeedText[] = "Velmora VQ5 recording signer: a signature per run of packets.   ";
static_assert(sizeof kSeedText - 1 == 64, "the seed text is 64 bytes");

BIGNUM* HexToBn(const std::string& hex) {
    if (hex.empty()) return nullptr;
    BIGNUM* bn = nullptr;
    // BN_hex2bn stops at the first character that is not a digit and returns how many it used:
    // "12G4" gives 2 instead of 4 and is refused.
    if (BN_hex2bn(&bn, hex.c_str()) != static_cast<int>(hex.size())) {
        BN_free(bn);
        return nullptr;
    }
    return bn;
}

}  // namespace

EVP_PKEY* dorvex::MakeDsaKey(const ds_key_params& numbers, bool withPrivate) {
    const ds_key_params* key = &numbers;
    BIGNUM* p = HexToBn(key->p);
    BIGNUM* q = HexToBn(key->q);
    BIGNUM* g = HexToBn(key->g);
    BIGNUM* y = HexToBn(key->y);
    BIGNUM* x = withPrivate ? HexToBn(key->x) : nullptr;
    EVP_PKEY* pkey = nullptr;
    OSSL_PARAM_BLD* bld = nullptr;
    OSSL_PARAM* params = nullptr;
    EVP_PKEY_CTX* ctx = nullptr;
    // A longer q could give r or s more than the 20 bytes each has in the stored signature.
    bool ok = p && q && g && y && (!withPrivate || x) && BN_num_bits(q) <= 160;
    if (ok) {
        bld = OSSL_PARAM_BLD_new();
        ok = bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_FFC_P, p) &&
             OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_FFC_Q, q) &&
             OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_FFC_G, g) &&
             OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PUB_KEY, y) &&
             (!withPrivate || OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PRIV_KEY, x));
    }
    if (ok) ok = (params = OSSL_PARAM_BLD_to_param(bld)) != nullptr;
    if (ok) ok = (ctx = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr)) != nullptr;
    if (ok) ok = EVP_PKEY_fromdata_init(ctx) == 1;
    if (ok) {
        ok = EVP_PKEY_fromdata(ctx, &pkey, withPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) == 1;
    }
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(p);
    BN_free(q);
    BN_free(g);
    BN_free(y);
    // x is the secret number, so its memory is cleared before it is freed.
    BN_clear_free(x);
    if (!ok) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    return pkey;
}

namespace {

ds_context* Create(const ds_key_params* key, int type, bool signer) {
    if (!key || type != dorvex::kVq5SignatureType) return nullptr;
    auto* ctx = new ds_context;
    ctx->signer = signer;
    ctx->kind = EVP_sha1();
    ctx->md = EVP_MD_CTX_new();
    // Only a signer gets x, so a verifier can be made from public settings.
    ctx->key = dorvex::MakeDsaKey(*key, signer);
    if (ctx->key) ctx->pkey = EVP_PKEY_CTX_new_from_pkey(nullptr, ctx->key, nullptr);
    if (!ctx->md || !ctx->key || !ctx->pkey || EVP_DigestInit_ex(ctx->md, ctx->kind, nullptr) != 1) {
        // ds_destroy copes with a half-built context, because members not yet made are null.
        ds_destroy(ctx);
        return nullptr;
    }
    return ctx;
}

// Finishes the digest and starts the next one in the same context.
bool FinishDigest(ds_context* ctx, unsigned char digest[EVP_MAX_MD_SIZE], unsigned* length) {
    bool ok = EVP_DigestFinal_ex(ctx->md, digest, length) == 1;
    // The digest is restarted even when finishing failed, so that the next run does not begin with
    // leftover data.
    return EVP_DigestInit_ex(ctx->md, ctx->kind, nullptr) == 1 && ok;
}

}  // namespace

ds_context* ds_signer_create(const ds_key_params* key, int type) {
    ds_context* ctx = Create(key, type, true);
    if (ctx) RAND_seed(kSeedText, 64);
    return ctx;
}

ds_context* ds_verifier_create(const ds_key_params* key, int type) { return Create(key, type, false); }

void ds_update(ds_context* ctx, const void* data, std::size_t length) {
    if (ctx && length > 0) EVP_DigestUpdate(ctx->md, data, length);
}

// Returns 40 or -1. The digest is finished before the capacity is checked, so a call refused for a
// small buffer has still ended the run.
int ds_sign(ds_context* ctx, unsigned char* out, int capacity) {
    if (!ctx || !ctx->signer || !out) return -1;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned digestLength = 0;
    if (!FinishDigest(ctx, digest, &digestLength)) return -1;
    if (capacity < EVP_PKEY_get_size(ctx->key)) return -1;

    unsigned char der[256];
    std::size_t derLength = sizeof der;
    if (EVP_PKEY_sign_init(ctx->pkey) != 1 || EVP_PKEY_CTX_set_signature_md(ctx->pkey, ctx->kind) != 1 ||
        EVP_PKEY_sign(ctx->pkey, der, &derLength, digest, digestLength) != 1) {
        return -1;
    }
    const unsigned char* cursor = der;
    DSA_SIG* sig = d2i_DSA_SIG(nullptr, &cursor, static_cast<long>(derLength));
    if (!sig) return -1;
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    DSA_SIG_get0(sig, &r, &s);
    std::memset(out, 0, dorvex::kVq5SignatureLength);
    // Each number is padded with leading zeros to 20 bytes: an r of 19 bytes is stored as 00 and
    // then its bytes. The verifier relies on these fixed positions.
    bool ok = BN_bn2binpad(r, out, 20) == 20 && BN_bn2binpad(s, out + 20, 20) == 20;
    DSA_SIG_free(sig);
    return ok ? dorvex::kVq5SignatureLength : -1;
}

// Reads exactly 40 bytes from signature, so the caller must supply that many. The run ends
// whatever the result.
bool ds_verify(ds_context* ctx, const unsigned char* signature) {
    if (!ctx || !signature) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned digestLength = 0;
    if (!FinishDigest(ctx, digest, &digestLength)) return false;

    DSA_SIG* sig = DSA_SIG_new();
    BIGNUM* r = BN_bin2bn(signature, 20, nullptr);
    BIGNUM* s = BN_bin2bn(signature + 20, 20, nullptr);
    // On success sig takes over r and s, so later only sig is freed; on failure all three still
    // belong to this function.
    if (!sig || !r || !s || DSA_SIG_set0(sig, r, s) != 1) {
        DSA_SIG_free(sig);
        BN_free(r);
        BN_free(s);
        return false;
    }
    unsigned char* der = nullptr;
    int derLength = i2d_DSA_SIG(sig, &der);
    DSA_SIG_free(sig);
    bool valid = derLength > 0 && EVP_PKEY_verify_init(ctx->pkey) == 1 &&
                 EVP_PKEY_CTX_set_signature_md(ctx->pkey, ctx->kind) == 1 &&
                 EVP_PKEY_verify(ctx->pkey, der, static_cast<std::size_t>(derLength), digest, digestLength) == 1;
    OPENSSL_free(der);
    return valid;
}

// Replaces the running digest of one context with a copy of the other's. The two then continue
// independently, and the keys stay as they were.
bool ds_copy_digest(ds_context* to, const ds_context* from) {
    if (!to || !from || to->kind != from->kind) return false;
    return EVP_MD_CTX_copy_ex(to->md, from->md) == 1;
}

void ds_destroy(ds_context* ctx) {
    if (!ctx) return;
    EVP_MD_CTX_free(ctx->md);
    EVP_PKEY_CTX_free(ctx->pkey);
    EVP_PKEY_free(ctx->key);
    delete ctx;
}
