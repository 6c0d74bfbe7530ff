#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The profile header: the first part of CMS_CONFIG and the whole content of a
// profile's LIST file. Texts are UTF-8 held within the byte widths below; the
// readers and writers cut longer texts on a character boundary.
struct PROFILE_INFO {
    std::string VERSION;       // at most 15 bytes, "Velmora-2.30"
    std::string PROFILE_NAME;  // at most 99 bytes; server.xml does not carry it
    // The two passwords as stored: empty, a salted hash (see ProfilePassword.h)
    // or, as read from an older file, the clear text until the next save.
    std::string ADMIN_PASSWD;  // at most 99 bytes; opens at access level 1
    std::string USER_PASSWD;   // at most 99 bytes; opens at access level 2
    int32_t RESERVED = 0;      // only meaningful in a LIST file
    int32_t AUTO_LOGIN = 0;    // LIST file: auto-login kind 1 or 2; 0 in a record

    bool operator==(const PROFILE_INFO&) const = default;
};

namespace cms {

constexpr std::size_t kVersionMax = 15;
constexpr std::size_t kProfileTextMax = 99;

// The byte image of a LIST file.
constexpr std::size_t kProfileInfoImageSize = 324;
using ProfileInfoImage = std::array<unsigned char, kProfileInfoImageSize>;

// Texts NUL-terminated and zero-padded in their fields, the two numbers
// 32-bit little-endian at offsets 316 and 320.
ProfileInfoImage ProfileInfoToImage(const PROFILE_INFO& info);

// The header held by a LIST file's bytes; nullopt unless there are exactly 324
// of them. A field without its terminating NUL is cut to its width.
std::optional<PROFILE_INFO> ProfileInfoFromImage(const void* data, std::size_t size);

}  // namespace cms
