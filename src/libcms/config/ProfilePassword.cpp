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

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// A stored iteration count is outside input: a huge one would stall the
// login, so it is bounded like any other number read from a file.
constexpr int kMaxIterations = 5000000;

struct ParsedHash {
    int iterations = 0;
    std::string salt;
    std::string hash;
};

std::optional<ParsedHash> Parse(std::string_view stored) {
    if (!stored.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = stored.substr(kPrefix.size());
    std::size_t a = rest.find('$');
    if (a == std::string_view::npos) return std::nullopt;
    std::size_t b = rest.find('$', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    std::string_view iter_text = rest.substr(0, a);
    if (iter_text.empty() || iter_text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::optional<int32_t> iterations = ParseDecimal(iter_text);
    if (!iterations || *iterations < 1 || *iterations > kMaxIterations) return std::nullopt;
    std::optional<std::string> salt = Base64Decode(rest.substr(a + 1, b - a - 1));
    std::optional<std::string> hash = Base64Decode(rest.substr(b + 1));
    if (!salt || salt->size() < 8 || salt->size() > 64 || !hash || hash->size() != kHashBytes)
        return std::nullopt;
    return ParsedHash{*iterations, std::move(*salt), std::move(*hash)};
}

bool Derive(std::string_view clear, std::string_view salt, int iterations, unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(clear.data(), static_cast<int>(clear.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                             iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

bool Sha256(std::string_view text, unsigned char* out) {
    unsigned int n = 0;
    return EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr) == 1 && n == kHashBytes;
}

}  // namespace

bool IsProfilePasswordHash(std::string_view stored) { return Parse(stored).has_value(); }

std::optional<std::string> HashProfilePassword(std::string_view clear, int iterations) {
    if (iterations < 1 || iterations > kMaxIterations) return std::nullopt;
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    std::array<unsigned char, kHashBytes> hash{};
    std::string_view salt_view(reinterpret_cast<const char*>(salt.data()), salt.size());
    if (!Derive(clear, salt_view, iterations, hash.data())) return std::nullopt;
    std::string out = std::string(kPrefix) + std::to_string(iterations) + "$" + Base64Encode(salt_view) + "$" +
                      Base64Encode(std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
    OPENSSL_cleanse(hash.data(), hash.size());
    return out;
}

std::optional<std::string> ProfilePasswordForStorage(std::string_view value) {
    if (value.empty() || IsProfilePasswordHash(value)) return std::string(value);
    return HashProfilePassword(value);
}

bool CheckProfilePassword(std::string_view typed, std::string_view stored) {
    if (stored.empty()) return typed.empty();
    std::array<unsigned char, kHashBytes> want{};
    std::array<unsigned char, kHashBytes> got{};
    bool ok;
    if (std::optional<ParsedHash> h = Parse(stored)) {
        std::copy(h->hash.begin(), h->hash.end(), want.begin());
        ok = Derive(typed, h->salt, h->iterations, got.data());
    } else {
        // An older clear text: compare digests so the time taken does not
        // depend on where the texts differ.
        ok = Sha256(stored, want.data()) && Sha256(typed, got.data());
    }
    bool match = ok && CRYPTO_memcmp(want.data(), got.data(), kHashBytes) == 0;
    OPENSSL_cleanse(got.data(), got.size());
    OPENSSL_cleanse(want.data(), want.size());
    return match;
}

}  // namespace cms
