#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigError.h"
#include "libcms/config/PackagedServerXml.h"

// Importing a profile package, in steps between which the profile manager
// asks the operator: StagePackage unpacks and checks the package in a
// staging folder (ProfileStaging); OpenStagedPasswords moves its DVR
// passwords under the user's key; FinishStagedProfile gives the profile its
// name and version, moves the files into its folder and lists it. Nothing
// reaches the profile's folder or profiles.xml before the last step. The
// same steps carry an older version's profiles over (VersionMigration.h).
// Main thread.
namespace cms {

class ProfileList;

// The upgrade an older package needs, by the version tag of its first record.
enum class PackageUpgrade {
    kNone,
    kLegacyServerList,  // "Velmora-1.83": server.xml is the older server list
    kViewFile,          // "Velmora-2.00", "-2.20", "-2.30": Velmora.xml in the older layout
};
PackageUpgrade UpgradeForTag(std::string_view tag);

enum class Upgrade {
    kWritten,
    kNoFile,       // nothing to upgrade
    kOtherLayout,  // server.xml is not a profile document (the older server list)
    kFailed,       // see error
};

// Reads the folder's server.xml and writes it back in the current layout.
Upgrade UpgradeServerXml(const std::filesystem::path& folder, CMS_CONFIG& scratch, ConfigError* error);
// Reads the folder's Velmora.xml in the current layout, else the older one,
// and writes it in the current layout.
Upgrade UpgradeViewFile(const std::filesystem::path& folder, ConfigError* error);

struct StagedPackage {
    enum class Status {
        kStaged,
        kCannotOpen,   // the chosen file cannot be read
        kDamaged,      // see problem: nothing of it may be used
        kCannotWrite,  // the staging folder cannot be written
    };
    Status status = Status::kDamaged;
    std::string problem;
    std::string tag;
    // Its DVR passwords are sealed under a package password.
    bool needsPassword = false;
};

// Unpacks the package into the staging folder, upgrades an older one and
// checks that its server.xml reads as a profile's.
StagedPackage StagePackage(const std::filesystem::path& package, const std::filesystem::path& staging,
                           CMS_CONFIG& scratch);

// Opens the staged server.xml's package values with the password and seals
// them under the user's key; the file changes only on kOpened.
PackagedOpen OpenStagedPasswords(const std::filesystem::path& staging, std::string_view password,
                                 ConfigError* error = nullptr);

struct FinishResult {
    enum class Status { kDone, kServerXmlFailed, kInstallFailed, kListFailed };
    Status status = Status::kDone;
    ConfigError error;
    std::string detail;
    bool ok() const { return status == Status::kDone; }
};

// The staged profile becomes the profile `name`: server.xml takes this
// version's tag and keeps its own passwords; the staged files go into the
// profile's folder (made when missing; files the staging lacks stay); and
// profiles.xml lists it (RegisterImportedProfile). A profile that did not
// exist before is removed again when a later step fails.
FinishResult FinishStagedProfile(ProfileList& list, const std::filesystem::path& staging, const std::string& name,
                                 CMS_CONFIG& scratch);

// profiles.xml lists the name once: an entry of exactly that name is
// replaced when one in any letter case exists, with the DATE of now; saved.
bool RegisterImportedProfile(ProfileList& list, const std::string& name);

// The proposed profile name of a package: its file name up to the last dot.
std::string ProposedImportName(const std::filesystem::path& package);

}  // namespace cms
