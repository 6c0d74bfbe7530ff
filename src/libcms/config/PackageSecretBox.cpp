/*
 * Seals and opens passwords under a key derived from the operator's password and a salt. DeriveFor
 * keeps the last salt together with its key, and both directions share that one pair: Seal uses
 * whatever key is there and draws a salt only when there is none, while Open derives from the salt
 * at the front of the value. Since each sealed value carries its salt, another box needs only the
 * password to open it.
 */
#include "libcms/config/PackageSecretBox.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "libcms/config/AesGcm.h"
#include "libcms/config/Base64.h"

namespace cms {

namespace {

constexpr std::string_view kPackagePrefix = "pkg:v1:";
constexpr std::size_t kPackageSaltBytes = 16;
// A DVR password field holds at most 99 bytes; anything far beyond that is
// not a value this program wrote.
constexpr std::size_t kMaxStored = 4096;

}  // namespace

PackageSecretBox::PackageSecretBox(std::string_view password) : password_(password) {}

PackageSecretBox::~PackageSecretBox() {
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(password_.data(), password_.size());
}

bool PackageSecretBox::IsSealed(std::string_view stored) { return stored.starts_with(kPackagePrefix); }

bool PackageSecretBox::DeriveFor(const unsigned char* salt) {
    // Ten values under one salt cost one derivation, not ten, as long as no other salt comes in
    // between.
    if (haveKey_ && std::memcmp(salt, salt_.data(), kPackageSaltBytes) == 0) return true;
    // Cleared before salt_ changes, so that a failed derivation cannot leave the new salt paired
    // with the old key.
    haveKey_ = false;
    std::memcpy(salt_.data(), salt, kPackageSaltBytes);
    if (PKCS5_PBKDF2_HMAC(password_.data(), static_cast<int>(password_.size()), salt_.data(),
                          static_cast<int>(kPackageSaltBytes), kIterations, EVP_sha256(), static_cast<int>(key_.size()),
                          key_.data()) != 1) {
        return false;
    }
    haveKey_ = true;
    return true;
}

std::optional<std::string> PackageSecretBox::Seal(std::string_view clear, std::string* error) {
    if (clear.empty()) return std::string();
    if (!haveKey_) {
        std::array<unsigned char, kPackageSaltBytes> salt{};
        if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
            if (error) *error = "no random bytes for a salt";
            return std::nullopt;
        }
        if (!DeriveFor(salt.data())) {
            if (error) *error = "the package key could not be derived";
            return std::nullopt;
        }
    }
    std::optional<std::string> sealed = AesGcmSeal(key_.data(), {}, clear, error);
    if (!sealed) return std::nullopt;
    // The salt travels unencrypted in front, because Open needs it before it can have a key.
    std::string raw(reinterpret_cast<const char*>(salt_.data()), kPackageSaltBytes);
    raw += *sealed;
    return std::string(kPackagePrefix) + Base64Encode(raw);
}

PackageSecretBox::OpenResult PackageSecretBox::Open(std::string_view stored, std::string* clear) {
    if (!IsSealed(stored) || stored.size() > kMaxStored) return OpenResult::kDamaged;
    std::optional<std::string> raw = Base64Decode(stored.substr(kPackagePrefix.size()));
    // With the layout given in the header the least length is 16 + 12 + 16 = 44 bytes. The check
    // also keeps DeriveFor's read of the salt inside the buffer.
    if (!raw || raw->size() < kPackageSaltBytes + kGcmNonceBytes + kGcmTagBytes) return OpenResult::kDamaged;

    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
    if (!DeriveFor(bytes)) return OpenResult::kWrongPassword;
    std::optional<std::string> opened =
        AesGcmOpen(key_.data(), {}, std::string_view(*raw).substr(kPackageSaltBytes));
    if (!opened) return OpenResult::kWrongPassword;
    if (clear) {
        *clear = std::move(*opened);
    } else {
        OPENSSL_cleanse(opened->data(), opened->size());
    }
    return OpenResult::kOpened;
}

}  // namespace cms
