/*
 * Works out whether and how a profile opens, keeping no state between calls. ReadProfilePasswords
 * fills a record from server.xml, whose header AccessLevelForPassword then checks the typed text
 * against. The LIST files take a separate path: ListFilePath checks the name, ReadListBytes reads
 * the file, and ReadListFile or ListFileAutologinKind decodes it.
 */
#include "libcms/profiles/ProfileLogin.h"

#include <cstring>

#include "libcms/config/ProfileInfo.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileName.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace cms {

namespace {
constexpr std::int64_t kMiB = 1048576;
constexpr std::int64_t kRefusedBelowMiB = 1000;
constexpr std::int64_t kWarnBelowMiB = 5000;
}  // namespace

FreeSpaceVerdict JudgeFreeSpace(std::int64_t freeBytes) {
    if (freeBytes <= 0) return FreeSpaceVerdict::kUnknown;
    // The division rounds down, so one byte less than 1000 MiB counts as 999 and is refused.
    std::int64_t mib = freeBytes / kMiB;
    if (mib < kRefusedBelowMiB) return FreeSpaceVerdict::kRefused;
    if (mib < kWarnBelowMiB) return FreeSpaceVerdict::kLow;
    return FreeSpaceVerdict::kEnough;
}

PasswordRead ReadProfilePasswords(const fs::path& profileFolder, CMS_CONFIG* config,
                                  ConfigError* error) {
    // Clearing first keeps the passwords of a profile loaded earlier out of the record when this
    // load fails.
    ClearCmsConfig(*config);
    ServerLoad load = LoadDataFromXml((profileFolder / "server.xml").string(), config, error);
    switch (load) {
        case ServerLoad::Read:
            return PasswordRead::kRead;
        case ServerLoad::NoFile:
        case ServerLoad::WrongRoot:
            return PasswordRead::kNoProfile;
        // Any other outcome counts as a failure, so a value added to ServerLoad later does not
        // open a profile by accident.
        default:
            return PasswordRead::kFailed;
    }
}

// When both stored passwords are the same, the typed text gives 1, as the read/write one is tried
// first.
int AccessLevelForPassword(const std::string& typed, const PROFILE_INFO& header) {
    if (CheckProfilePassword(typed, header.ADMIN_PASSWD)) return 1;
    if (CheckProfilePassword(typed, header.USER_PASSWD)) return 2;
    return 0;
}

std::optional<fs::path> ListFilePath(const fs::path& root, const std::string& name) {
    if (root.empty() || !IsValidProfileName(name)) return std::nullopt;
    return root / ("LIST_" + name + ".cfg");
}

namespace {

std::optional<std::string> ReadListBytes(const fs::path& root, const std::string& name) {
    std::optional<fs::path> file = ListFilePath(root, name);
    if (!file) return std::nullopt;
    return platform::ReadFileBytes(*file, kProfileInfoImageSize);
}

}  // namespace

std::optional<PROFILE_INFO> ReadListFile(const fs::path& root, const std::string& name) {
    std::optional<std::string> bytes = ReadListBytes(root, name);
    if (!bytes) return std::nullopt;
    return ProfileInfoFromImage(bytes->data(), bytes->size());
}

int ListFileAutologinKind(const fs::path& root, const std::string& name,
                          const std::string& versionFolderName) {
    std::optional<std::string> bytes = ReadListBytes(root, name);
    if (!bytes || bytes->size() != kProfileInfoImageSize) return -1;
    // The length is tested before memcmp uses it as its count. Only the folder name's own length
    // is compared: for "2.30" the first four bytes decide.
    if (versionFolderName.size() > kVersionMax + 1 ||
        std::memcmp(bytes->data(), versionFolderName.data(), versionFolderName.size()) != 0) {
        return -1;
    }
    std::optional<PROFILE_INFO> info = ProfileInfoFromImage(bytes->data(), bytes->size());
    if (!info) return -1;
    // A stored 7 gives 0, which still tells the caller that the file was readable and of this
    // version, unlike -1.
    return info->AUTO_LOGIN == 1 || info->AUTO_LOGIN == 2 ? info->AUTO_LOGIN : 0;
}

}  // namespace cms
