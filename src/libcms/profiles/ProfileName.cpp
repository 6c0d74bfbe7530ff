/*
 * Decides whether a text may be used as a profile name, and derives the profile's folder path and
 * lock name from it. CheckProfileName decodes the name character by character and reports a single
 * problem, the earliest in its order of checks. ProfileFolder runs that check before it joins the
 * name to the root, while ProfileLockName just adds a prefix and checks nothing.
 */
#include "libcms/profiles/ProfileName.h"

#include <cstdint>

namespace cms {

namespace {

// Decodes one UTF-8 character at `i`; false for a malformed sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte sits at i + extra, so that index must exist. For the two bytes E2
    // 82, extra is 2 and 0 + 2 >= 2 fails before s[2] is read.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest code point for each sequence length, which rejects overlong forms. C0 AF would
    // decode to 0x2F, a slash, but 0x2F is below 0x80 and so it fails.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

bool IsForbidden(char32_t cp) {
    switch (cp) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return true;
        default:
            return false;
    }
}

}  // namespace

ProfileNameProblem CheckProfileName(std::string_view name) {
    if (name.empty()) return ProfileNameProblem::kEmpty;
    std::size_t characters = 0;
    bool forbidden = false;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(name, i, cp) || IsControl(cp)) return ProfileNameProblem::kControlCharacter;
        // Only remembered here, because a malformed byte further on or too great a length is
        // reported in preference.
        forbidden = forbidden || IsForbidden(cp);
        ++characters;
    }
    if (characters > kProfileNameMaxCharacters) return ProfileNameProblem::kTooLong;
    if (forbidden) return ProfileNameProblem::kForbiddenCharacter;
    // Comparing single bytes is enough: in valid UTF-8 a blank or dot byte is never part of a
    // longer character. A name of one blank is reported as trailing.
    if (name.back() == ' ' || name.back() == '.') return ProfileNameProblem::kTrailingBlank;
    if (name.front() == ' ' || name.front() == '.') return ProfileNameProblem::kLeadingBlank;
    return ProfileNameProblem::kNone;
}

std::optional<std::filesystem::path> ProfileFolder(const std::filesystem::path& root,
                                                   std::string_view name) {
    if (root.empty() || !IsValidProfileName(name)) return std::nullopt;
    std::filesystem::path folder = root / std::filesystem::path(std::string(name));
    // A checked name has no separator, so this holds; kept as the last guard
    // of every path built from a name.
    if (folder.parent_path() != (root / "x").parent_path() || folder.filename() != name) {
        return std::nullopt;
    }
    return folder;
}

std::string ProfileLockName(std::string_view name) { return "PROFILE" + std::string(name); }

}  // namespace cms
