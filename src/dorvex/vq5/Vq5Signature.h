#pragma once

#include <cstddef>
#include <string>

// The key of recording signatures: key size in bits and the DSA numbers as
// upper-case hexadecimal texts. x, the private key, is empty in a key that
// only verifies.
struct ds_key_params {
    int bits = 1024;
    std::string p;
    std::string q;
    std::string g;
    std::string y;
    std::string x;
};

// One signer or verifier: a running SHA-1 digest and a DSA key.
struct ds_context;

// Signature type 17 (DSA with SHA-1, 40-byte r||s signatures) is the only
// type; other types, a key that does not load, or a q wider than 160 bits
// give none.
ds_context* ds_signer_create(const ds_key_params* key, int type);
ds_context* ds_verifier_create(const ds_key_params* key, int type);

void ds_update(ds_context* ctx, const void* data, std::size_t length);

// Signs the digest so far and starts a fresh one. Returns 40, or -1 when
// the capacity is below the key's signature size or signing fails.
int ds_sign(ds_context* ctx, unsigned char* out, int capacity);

// Verifies the digest so far against a 40-byte r||s signature and starts a
// fresh digest.
bool ds_verify(ds_context* ctx, const unsigned char* signature);

// Copies the running digest of `from` into `to`, both made for the same
// type; keys stay as they are. A writer keeps a copy from before each
// packet, to set its signer back when the packet cannot be written.
bool ds_copy_digest(ds_context* to, const ds_context* from);

void ds_destroy(ds_context* ctx);

struct evp_pkey_st;

namespace dorvex {

// The key as an OpenSSL key object, with x when asked for (the caller frees
// it with EVP_PKEY_free); null when the numbers do not form a key or q is
// wider than 160 bits.
evp_pkey_st* MakeDsaKey(const ds_key_params& key, bool withPrivate);

}  // namespace dorvex
