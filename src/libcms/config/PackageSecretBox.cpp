#include "libcms/config/PackageSecretBox.h"

#include <cstring>
#include <memory>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "libcms/config/Base64.h"

namespace cms {

namespace {

constexpr std::string_view kPrefix = "pkg:v1:";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// A DVR password field holds at most 99 bytes; anything far beyond that is
// not a value this program wrote.
constexpr std::size_t kMaxStored = 4096;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

}  // namespace

PackageSecretBox::PackageSecretBox(std::string_view password) : password_(password) {}

PackageSecretBox::~PackageSecretBox() {
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(password_.data(), password_.size());
}

bool PackageSecretBox::IsSealed(std::string_view stored) { return stored.starts_with(kPrefix); }

bool PackageSecretBox::DeriveFor(const unsigned char* salt) {
    if (haveKey_ && std::memcmp(salt, salt_.data(), kSaltBytes) == 0) return true;
    haveKey_ = false;
    std::memcpy(salt_.data(), salt, kSaltBytes);
    if (PKCS5_PBKDF2_HMAC(password_.data(), static_cast<int>(password_.size()), salt_.data(),
                          static_cast<int>(kSaltBytes), kIterations, EVP_sha256(), static_cast<int>(key_.size()),
                          key_.data()) != 1) {
        return false;
    }
    haveKey_ = true;
    return true;
}

std::optional<std::string> PackageSecretBox::Seal(std::string_view clear, std::string* error) {
    if (clear.empty()) return std::string();
    if (!haveKey_) {
        std::array<unsigned char, kSaltBytes> salt{};
        if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
            if (error) *error = "no random bytes for a salt";
            return std::nullopt;
        }
        if (!DeriveFor(salt.data())) {
            if (error) *error = "the package key could not be derived";
            return std::nullopt;
        }
    }
    std::vector<unsigned char> out(kSaltBytes + kNonceBytes + clear.size() + kTagBytes);
    unsigned char* nonce = out.data() + kSaltBytes;
    unsigned char* body = nonce + kNonceBytes;
    unsigned char* tag = body + clear.size();
    std::memcpy(out.data(), salt_.data(), kSaltBytes);
    if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1) {
        if (error) *error = "no random bytes for a nonce";
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                                static_cast<int>(clear.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), body + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
    if (!ok) {
        if (error) *error = "the password could not be encrypted";
        return std::nullopt;
    }
    return std::string(kPrefix) +
           Base64Encode(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

PackageSecretBox::OpenResult PackageSecretBox::Open(std::string_view stored, std::string* clear) {
    if (!IsSealed(stored) || stored.size() > kMaxStored) return OpenResult::kDamaged;
    std::optional<std::string> raw = Base64Decode(stored.substr(kPrefix.size()));
    if (!raw || raw->size() < kSaltBytes + kNonceBytes + kTagBytes) return OpenResult::kDamaged;

    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
    if (!DeriveFor(bytes)) return OpenResult::kWrongPassword;
    const unsigned char* nonce = bytes + kSaltBytes;
    const unsigned char* body = nonce + kNonceBytes;
    std::size_t bodySize = raw->size() - kSaltBytes - kNonceBytes - kTagBytes;
    std::vector<unsigned char> tag(body + bodySize, body + bodySize + kTagBytes);
    std::string out(bodySize, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), o, &len, body, static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), o + len, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        return OpenResult::kWrongPassword;
    }
    if (clear) *clear = std::move(out);
    return OpenResult::kOpened;
}

}  // namespace cms
