#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// AES-256-GCM as the stored DVR passwords use it: a random 12-byte nonce,
// the cipher text and a 16-byte tag, in this order, in one byte string.
namespace cms {

constexpr std::size_t kGcmNonceBytes = 12;
constexpr std::size_t kGcmTagBytes = 16;

// `key` is 32 bytes. nullopt (with the reason) when the system has no random
// bytes or the cipher fails.
std::optional<std::string> AesGcmSeal(const unsigned char* key, std::string_view aad, std::string_view clear,
                                      std::string* error = nullptr);

// The clear text of nonce, cipher text and tag; nullopt when it is too short
// or the tag does not check (another key, other associated data, altered
// bytes).
std::optional<std::string> AesGcmOpen(const unsigned char* key, std::string_view aad, std::string_view sealed);

}  // namespace cms
