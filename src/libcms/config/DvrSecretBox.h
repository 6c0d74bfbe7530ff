#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cms {

// The DVR login passwords of server.xml must stay recoverable, since the DVRs
// ask for them, so they are sealed rather than hashed: AES-256-GCM under a
// random key of the user, kept in a 0600 file of the user's configuration
// folder (not the data folder, which a profile export packs up). A sealed
// value reads "enc:v1:" followed by base64 of nonce, cipher text and tag.
//
// velmora, fennick and quillet open the same key file. One box per read or
// write of a document; not shared between threads.
class DvrSecretBox {
public:
    // platform::VelmoraConfigDir() / "dvr-secret.key".
    static std::filesystem::path DefaultKeyFile();

    explicit DvrSecretBox(std::filesystem::path key_file = DefaultKeyFile());
    ~DvrSecretBox();
    DvrSecretBox(const DvrSecretBox&) = delete;
    DvrSecretBox& operator=(const DvrSecretBox&) = delete;

    // True when `stored` has the sealed form (whether or not it opens).
    static bool IsSealed(std::string_view stored);

    // The sealed form of `clear`; an empty password stays empty and needs no
    // key. The key file is created on first use. nullopt with the reason in
    // `error` when no key can be had (a damaged key file is never replaced:
    // the values sealed under it would be lost).
    std::optional<std::string> Seal(std::string_view clear, std::string* error = nullptr);

    // The clear password of a stored value. A value without the sealed form
    // is an older clear text and comes back unchanged. nullopt when a sealed
    // value cannot be opened: no key, another user's key, or altered bytes.
    std::optional<std::string> Open(std::string_view stored, std::string* error = nullptr);

private:
    enum class KeyState { Unknown, Present, Missing, Broken };
    KeyState LoadKey(std::string* error);
    bool CreateKey(std::string* error);

    std::filesystem::path key_file_;
    KeyState state_ = KeyState::Unknown;
    std::array<unsigned char, 32> key_{};
};

}  // namespace cms
