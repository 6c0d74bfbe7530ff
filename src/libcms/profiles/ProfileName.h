#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The one check of a profile name, whether typed, read from profiles.xml or
// taken from a package: a profile's name is also the name of its folder below
// the data root and part of its lock's name, so a name must never reach
// outside that folder.
namespace cms {

inline constexpr std::size_t kProfileNameMaxCharacters = 50;

enum class ProfileNameProblem {
    kNone,
    kEmpty,
    kTooLong,             // more than 50 characters
    kForbiddenCharacter,  // one of \ / : * ? " < > |
    kTrailingBlank,       // ends with a blank or a dot
    kLeadingBlank,        // starts with a blank or a dot ("." and ".." among them)
    kControlCharacter,    // a control character, or bytes that are no UTF-8 text
};

ProfileNameProblem CheckProfileName(std::string_view name);

inline bool IsValidProfileName(std::string_view name) {
    return CheckProfileName(name) == ProfileNameProblem::kNone;
}

// The folder of a profile below the data root; nullopt when there is no root,
// the name fails the check or the joined path would not lie directly inside
// the root.
std::optional<std::filesystem::path> ProfileFolder(const std::filesystem::path& root,
                                                   std::string_view name);

// The name of the lock that velmora and fennick take on a profile ("PROFILE"
// and the name); the lock layer turns it into an escaped file name.
std::string ProfileLockName(std::string_view name);

}  // namespace cms
