#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cms {

// DVR passwords inside an exported profile package. In server.xml they are
// sealed under a key of the user who saved them (DvrSecretBox), which another
// user or machine does not have; in a package they travel sealed under a
// password the operator gives at export and again at import:
//
//   "pkg:v1:" + base64(salt 16, nonce 12, cipher text, tag 16)
//
// AES-256-GCM under PBKDF2-HMAC-SHA256 (600000 iterations) of that password.
// A box seals every value of one package under one salt, drawn at its first
// seal, so the slow key derivation runs once per package; opening derives
// once per salt met. One box per export or import; not shared between threads.
class PackageSecretBox {
public:
    static constexpr int kIterations = 600000;

    explicit PackageSecretBox(std::string_view password);
    ~PackageSecretBox();
    PackageSecretBox(const PackageSecretBox&) = delete;
    PackageSecretBox& operator=(const PackageSecretBox&) = delete;

    // True when `stored` has the package form (whether or not it opens).
    static bool IsSealed(std::string_view stored);

    // The package form of `clear`; an empty password stays empty. nullopt
    // only when the system has no random bytes or the cipher fails.
    std::optional<std::string> Seal(std::string_view clear, std::string* error = nullptr);

    enum class OpenResult {
        kOpened,
        kWrongPassword,  // the tag does not check: another password (or altered bytes)
        kDamaged,        // not the package form, bad base64, too short
    };
    // The clear password of a package value.
    OpenResult Open(std::string_view stored, std::string* clear);

private:
    bool DeriveFor(const unsigned char* salt);

    std::string password_;
    std::array<unsigned char, 16> salt_{};
    std::array<unsigned char, 32> key_{};
    bool haveKey_ = false;
};

}  // namespace cms
