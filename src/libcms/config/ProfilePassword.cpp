#include "libcms/config/ProfilePassword.h"

#include <array>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "libcms/config/Base64.h"
#include "libcms/config/ConfigText.h"

namespace cms {

namespace {

constexpr std::string_view kHashPrefix = "$pbkdf2-sha256$";
constexpr std::size_t kHashSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kMaxDigestBytes = 64;
// A stored iteration count is outside input: a huge one would stall the
// login, so it is bounded like any other number read from a file.
constexpr int kMaxIterations = 5000000;

// The PBKDF2 forms of the modular-crypt family: ours, and those that common
// password-hashing libraries write with the same layout.
struct HashForm {
    std::string_view prefix;
    const EVP_MD* (*digest)();
    std::size_t bytes;
};
constexpr HashForm kForms[] = {
    {kHashPrefix, EVP_sha256, 32},
    {"$pbkdf2-sha512$", EVP_sha512, 64},
    {"$pbkdf2$", EVP_sha1, 20},
};

const HashForm* FormOf(std::string_view stored) {
    for (const HashForm& form : kForms) {
        if (stored.starts_with(form.prefix)) return &form;
    }
    return nullptr;
}

struct ParsedHash {
    const HashForm* form = nullptr;
    int iterations = 0;
    std::string salt;
    std::string hash;
};

// The adapted base64 of those libraries: the standard alphabet with "." in
// place of "+", no padding.
std::optional<std::string> AdaptedBase64Decode(std::string_view text) {
    if (text.find_first_of("+=") != std::string_view::npos || text.size() % 4 == 1) return std::nullopt;
    std::string standard(text);
    for (char& c : standard) {
        if (c == '.') c = '+';
    }
    standard.append((4 - standard.size() % 4) % 4, '=');
    return Base64Decode(standard);
}

std::optional<ParsedHash> Parse(std::string_view stored) {
    const HashForm* form = FormOf(stored);
    if (!form) return std::nullopt;
    std::string_view rest = stored.substr(form->prefix.size());
    std::size_t a = rest.find('$');
    if (a == std::string_view::npos) return std::nullopt;
    std::size_t b = rest.find('$', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    std::string_view iter_text = rest.substr(0, a);
    if (iter_text.empty() || iter_text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::optional<int32_t> iterations = ParseDecimal(iter_text);
    if (!iterations || *iterations < 1 || *iterations > kMaxIterations) return std::nullopt;
    std::string_view salt_text = rest.substr(a + 1, b - a - 1);
    std::string_view hash_text = rest.substr(b + 1);
    // Ours is padded, the adapted form never is; a checksum of the digest's
    // size tells them apart by its length alone.
    bool padded = hash_text.find('=') != std::string_view::npos;
    std::optional<std::string> salt = padded ? Base64Decode(salt_text) : AdaptedBase64Decode(salt_text);
    std::optional<std::string> hash = padded ? Base64Decode(hash_text) : AdaptedBase64Decode(hash_text);
    if (!salt || salt->size() < 8 || salt->size() > 64 || !hash || hash->size() != form->bytes)
        return std::nullopt;
    return ParsedHash{form, *iterations, std::move(*salt), std::move(*hash)};
}

bool Derive(std::string_view clear, std::string_view salt, int iterations, const HashForm& form, unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(clear.data(), static_cast<int>(clear.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                             iterations, form.digest(), static_cast<int>(form.bytes), out) == 1;
}

bool Sha256(std::string_view text, unsigned char* out) {
    unsigned int n = 0;
    return EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr) == 1 && n == kHashBytes;
}

}  // namespace

bool IsProfilePasswordHash(std::string_view stored) { return Parse(stored).has_value(); }

bool HasProfilePasswordHashForm(std::string_view stored) { return FormOf(stored) != nullptr; }

std::optional<std::string> HashProfilePassword(std::string_view clear, int iterations) {
    if (iterations < 1 || iterations > kMaxIterations) return std::nullopt;
    std::array<unsigned char, kHashSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    std::array<unsigned char, kHashBytes> hash{};
    std::string_view salt_view(reinterpret_cast<const char*>(salt.data()), salt.size());
    if (!Derive(clear, salt_view, iterations, kForms[0], hash.data())) return std::nullopt;
    std::string out = std::string(kHashPrefix) + std::to_string(iterations) + "$" + Base64Encode(salt_view) + "$" +
                      Base64Encode(std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
    OPENSSL_cleanse(hash.data(), hash.size());
    return out;
}

std::optional<std::string> ProfilePasswordForStorage(std::string_view value) {
    if (value.empty() || HasProfilePasswordHashForm(value)) return std::string(value);
    return HashProfilePassword(value);
}

bool CheckProfilePassword(std::string_view typed, std::string_view stored) {
    if (stored.empty()) return typed.empty();
    std::array<unsigned char, kMaxDigestBytes> want{};
    std::array<unsigned char, kMaxDigestBytes> got{};
    std::size_t bytes = kHashBytes;
    bool ok;
    if (std::optional<ParsedHash> h = Parse(stored)) {
        bytes = h->form->bytes;
        std::copy(h->hash.begin(), h->hash.end(), want.begin());
        ok = Derive(typed, h->salt, h->iterations, *h->form, got.data());
    } else if (HasProfilePasswordHashForm(stored)) {
        // A damaged hash: no text opens it, and least of all the stored
        // text itself.
        ok = false;
    } else {
        // An older clear text: compare digests so the time taken does not
        // depend on where the texts differ.
        ok = Sha256(stored, want.data()) && Sha256(typed, got.data());
    }
    bool match = ok && CRYPTO_memcmp(want.data(), got.data(), bytes) == 0;
    OPENSSL_cleanse(got.data(), got.size());
    OPENSSL_cleanse(want.data(), want.size());
    return match;
}

}  // namespace cms
