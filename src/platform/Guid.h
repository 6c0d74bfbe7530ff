#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Globally unique identifiers of classes, interfaces and libraries.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

namespace platform {

namespace detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace detail

// Reads the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits
// in either case); nullopt for anything else.
constexpr std::optional<GUID> ParseGuid(std::string_view s) {
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return std::nullopt;
    // Offsets of the 16 bytes' first digits inside the braces.
    constexpr std::size_t kAt[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t dash : {9u, 14u, 19u, 24u}) {
        if (s[dash] != '-') return std::nullopt;
    }
    std::uint8_t b[16] = {};
    for (int i = 0; i < 16; ++i) {
        int hi = detail::HexValue(s[kAt[i]]), lo = detail::HexValue(s[kAt[i] + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    GUID g;
    g.Data1 = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    g.Data2 = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    g.Data3 = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
    return g;
}

// For identifiers written in the source: a malformed text does not compile.
consteval GUID MakeGuid(std::string_view s) {
    auto g = ParseGuid(s);
    if (!g) throw "malformed GUID text";
    return *g;
}

// The registry form, upper-case hex digits.
std::string GuidToString(const GUID& g);

// A new random (version 4) identifier.
GUID NewGuid();

struct GuidHash {
    std::size_t operator()(const GUID& g) const noexcept;
};

}  // namespace platform
