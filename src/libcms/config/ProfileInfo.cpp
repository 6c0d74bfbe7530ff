/*
 * Converts a profile header to and from its fixed 324-byte image. Both directions use the same
 * offsets, and a text field's width is the distance to the next offset, so moving one offset also
 * resizes the field before it and makes existing images unreadable.
 */
#include "libcms/config/ProfileInfo.h"

#include <cstring>

#include "libcms/config/ConfigText.h"

namespace cms {

namespace {

// The fields follow one another without gaps: 16 + 100 + 100 + 100 + 4 + 4 = 324 bytes.
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kNameOffset = 16;
constexpr std::size_t kAdminOffset = 116;
constexpr std::size_t kUserOffset = 216;
constexpr std::size_t kReservedOffset = 316;
constexpr std::size_t kAutoLoginOffset = 320;

void PutText(ProfileInfoImage& img, std::size_t offset, std::size_t width, const std::string& text) {
    // One byte is kept back for the NUL, which needs no write because ProfileInfoToImage starts
    // from a zeroed image.
    std::string cut = CutUtf8(text, width - 1);
    std::memcpy(img.data() + offset, cut.data(), cut.size());
}

void PutInt(ProfileInfoImage& img, std::size_t offset, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    // Shifting gives the same byte order on any host: 258 is stored as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) img[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (8 * i));
}

std::string GetText(const unsigned char* p, std::size_t offset, std::size_t width) {
    const char* s = reinterpret_cast<const char*>(p + offset);
    std::size_t n = 0;
    while (n < width && s[n] != '\0') ++n;
    // A 16-byte field without a NUL gives n = 16 and is cut to at most 15 bytes, the same limit
    // PutText keeps.
    return CutUtf8(std::string_view(s, n), width - 1);
}

int32_t GetInt(const unsigned char* p, std::size_t offset) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[offset + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace

ProfileInfoImage ProfileInfoToImage(const PROFILE_INFO& info) {
    ProfileInfoImage img{};
    PutText(img, kVersionOffset, kNameOffset - kVersionOffset, info.VERSION);
    PutText(img, kNameOffset, kAdminOffset - kNameOffset, info.PROFILE_NAME);
    PutText(img, kAdminOffset, kUserOffset - kAdminOffset, info.ADMIN_PASSWD);
    PutText(img, kUserOffset, kReservedOffset - kUserOffset, info.USER_PASSWD);
    PutInt(img, kReservedOffset, info.RESERVED);
    PutInt(img, kAutoLoginOffset, info.AUTO_LOGIN);
    return img;
}

std::optional<PROFILE_INFO> ProfileInfoFromImage(const void* data, std::size_t size) {
    // GetText and GetInt do no bounds checks of their own; the exact size tested here keeps their
    // fixed offsets inside the data.
    if (!data || size != kProfileInfoImageSize) return std::nullopt;
    const auto* p = static_cast<const unsigned char*>(data);
    PROFILE_INFO info;
    info.VERSION = GetText(p, kVersionOffset, kNameOffset - kVersionOffset);
    info.PROFILE_NAME = GetText(p, kNameOffset, kAdminOffset - kNameOffset);
    info.ADMIN_PASSWD = GetText(p, kAdminOffset, kUserOffset - kAdminOffset);
    info.USER_PASSWD = GetText(p, kUserOffset, kReservedOffset - kUserOffset);
    info.RESERVED = GetInt(p, kReservedOffset);
    info.AUTO_LOGIN = GetInt(p, kAutoLoginOffset);
    return info;
}

}  // namespace cms
