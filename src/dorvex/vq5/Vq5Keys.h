#pragma once

#include "dorvex/vq5/Vq5Signature.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace dorvex {

// The installation's VQ5 settings: the DSA key pair that signs recordings and
// the key and vector of payload scrambling. Writer and check use the same
// settings; the check needs only the public part (everything but x).
struct Vq5Keys {
    ds_key_params key;
    std::array<std::uint8_t, 16> scrambleKey{};
    std::array<std::uint8_t, 16> scrambleIv{};

    bool HasPrivate() const { return !key.x.empty(); }
};

// $VELMORA_VQ5_KEY, else VelmoraConfigDir()/vq5-signing.key: the full
// settings, readable by the user only.
std::filesystem::path Vq5KeyFilePath();
// $VELMORA_VQ5_PUBKEY, else the key file's path with the extension ".pub":
// the settings without x.
std::filesystem::path Vq5PublicKeyFilePath();

// The installation's full settings; a fresh key pair, key and vector are
// generated and stored on first use. Null with the reason in `error` when the
// file is unreadable or broken or cannot be made.
std::shared_ptr<const Vq5Keys> Vq5InstalledSigningKeys(std::string* error = nullptr);
// The public part: from the public file, else from the private one. Never
// creates anything.
std::shared_ptr<const Vq5Keys> Vq5InstalledPublicKeys(std::string* error = nullptr);

// A new DSA-1024 key pair (160-bit q) and random scramble key and vector.
bool Vq5GenerateKeys(Vq5Keys* out, std::string* error = nullptr);
// Loads a settings file; a key pair whose x does not match y is refused.
bool Vq5LoadKeyFile(const std::filesystem::path& path, Vq5Keys* out, std::string* error = nullptr);
// Writes the private file (0600) and the public file (0644).
bool Vq5WriteKeyFiles(const Vq5Keys& keys, const std::filesystem::path& privatePath,
                      const std::filesystem::path& publicPath, std::string* error = nullptr);

// The settings file text: "name=HEX" lines; x only when asked for.
std::string Vq5FormatKeyFile(const Vq5Keys& keys, bool withPrivate);
bool Vq5ParseKeyFile(std::string_view text, Vq5Keys* out, std::string* error = nullptr);
Vq5Keys Vq5PublicPart(const Vq5Keys& keys);

// The public key as a PEM "PUBLIC KEY" block, for checking with other tools.
std::string Vq5PublicKeyPem(const Vq5Keys& keys);

}  // namespace dorvex
