#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigError.h"

// The rules of opening a profile that need no window: the free-space
// thresholds, reading the profile's passwords and the access level a typed
// password gives.
namespace cms {

enum class FreeSpaceVerdict {
    kUnknown,  // the system could not tell (0 bytes): "Could not get free space!"
    kRefused,  // below 1000 MiB
    kLow,      // 1000 to 4999 MiB: a warning, then the profile opens
    kEnough,   // 5000 MiB or more
};

FreeSpaceVerdict JudgeFreeSpace(std::int64_t freeBytes);

enum class PasswordRead {
    kRead,       // the record holds the profile's configuration
    kNoProfile,  // server.xml is missing or is no profile file: the profile cannot be opened
    kFailed,     // the file could not be read or converted; see the error
};

// Clears the record and loads the profile's server.xml into it. The
// profile's two stored passwords are then config->HEADER.ADMIN_PASSWD and
// USER_PASSWD. A profile without its server.xml (or with another root
// element) opens for nobody, rather than for anyone with an empty password.
PasswordRead ReadProfilePasswords(const std::filesystem::path& profileFolder, CMS_CONFIG* config,
                                  ConfigError* error = nullptr);

// The access level the typed text opens: 1 for the read/write password (tried
// first), 2 for the read-only one, 0 for neither.
int AccessLevelForPassword(const std::string& typed, const PROFILE_INFO& header);

// The LIST file of a profile in the root folder ("LIST_<name>.cfg"); nullopt
// when there is no root or the name fails the profile-name check, so no name
// reaches a file outside the root.
std::optional<std::filesystem::path> ListFilePath(const std::filesystem::path& root, const std::string& name);
// The header a LIST file holds; nullopt when it is missing or not 324 bytes,
// or the name is refused.
std::optional<PROFILE_INFO> ReadListFile(const std::filesystem::path& root, const std::string& name);
// What fennick and quillet take from it: 2 or 1 as stored, 0 for another
// kind, -1 for a refused name, a missing or unreadable file or one of another
// version (its first bytes must equal the version folder name).
int ListFileAutologinKind(const std::filesystem::path& root, const std::string& name,
                          const std::string& versionFolderName);

}  // namespace cms
