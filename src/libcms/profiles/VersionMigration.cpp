/*
 * Brings profiles from an older version's folder into the current list. MigrateVersionFolder picks
 * the source folder and hands it to CopyProfilesFrom, which takes the profiles one at a time:
 * settle the name, copy and upgrade in a staging folder through StageProfile, then finish into the
 * list. The list is given a profile only after its staging has succeeded. Progress and the reason
 * for a stop go into the CarryOverReport.
 */
#include "libcms/profiles/VersionMigration.h"

#include <algorithm>

#include "libcms/config/ConfigError.h"
#include "libcms/profiles/CConfigData.h"
#include "libcms/profiles/ProfileImport.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/profiles/ProfileStaging.h"
#include "libcms/profiles/ProfilesLog.h"

namespace fs = std::filesystem;

namespace cms {

namespace {

bool IsDotNamed(const fs::path& p) { return p.filename().string().starts_with('.'); }

// Entries that are exactly of one kind: no links, nothing dot-named.
std::vector<fs::path> Entries(const fs::path& folder, bool folders, std::error_code& ec) {
    // A folder that cannot be opened sets `ec` and gives an empty result, so callers that must
    // tell this from an empty folder look at `ec`.
    std::vector<fs::path> out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        // Links are ruled out first because is_directory and is_regular_file follow them and would
        // accept a link to a folder or file.
        if (e.is_symlink(ignored) || IsDotNamed(e.path())) continue;
        if (folders ? e.is_directory(ignored) : e.is_regular_file(ignored)) out.push_back(e.path());
    }
    return out;
}

// One profile into the staging folder and up to date; the reason when not.
std::optional<std::string> StageProfile(const fs::path& source, const fs::path& staging, CMS_CONFIG& scratch) {
    std::error_code ec;
    // Takes the regular files directly in the folder; subfolders are not copied. The upgrades
    // below work on the copies and leave the source alone.
    std::vector<fs::path> files = Entries(source, false, ec);
    if (ec) return "its folder cannot be read (" + ec.message() + ")";
    for (const fs::path& f : files) {
        fs::copy_file(f, staging / f.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) return f.filename().string() + " cannot be copied (" + ec.message() + ")";
    }
    ConfigError error;
    switch (UpgradeServerXml(staging, scratch, &error)) {
        case Upgrade::kWritten:
            break;
        case Upgrade::kNoFile:
        case Upgrade::kOtherLayout:
            // Only a file that is no profile document is the older server list.
            if (!ConvertLegacyServerList(staging, &error)) return error.Message();
            break;
        case Upgrade::kFailed:
            return error.Message();
    }
    // A profile that was never opened has no view file yet: nothing to upgrade.
    if (UpgradeViewFile(staging, &error) == Upgrade::kFailed) return error.Message();
    return std::nullopt;
}

}  // namespace

// Starting from "0.0" with a strict comparison means that a folder must rank above it to be
// chosen, and that among equals the first one met stays. An unreadable folder also ends in "0.0".
std::string FindNewestVersionDir(const fs::path& folder) {
    std::string newest = "0.0";
    std::error_code ec;
    std::vector<fs::path> dirs = Entries(folder, true, ec);
    for (const fs::path& d : dirs) {
        std::string name = d.filename().string();
        if (CompareVersionText(name, newest) > 0) newest = name;
    }
    return newest;
}

bool CopyProfilesFrom(const fs::path& sourceRoot, ProfileList& list, const NameResolver& resolve,
                      CMS_CONFIG& scratch, CarryOverReport* report) {
    CarryOverReport local;
    CarryOverReport& r = report ? *report : local;
    if (sourceRoot.empty()) return false;
    std::error_code ec;
    std::vector<fs::path> profiles = Entries(sourceRoot, true, ec);
    if (ec) return true;
    // Directory iteration has no defined order. Sorting makes the run repeatable and gives
    // `notReached` a clear meaning: the names after the failed one.
    std::sort(profiles.begin(), profiles.end());
    // What an interrupted import of the older version left is no profile.
    std::erase_if(profiles, [](const fs::path& p) { return p.filename().string().starts_with(ProfileStaging::kPrefix); });

    // Ends the run at profile `at`. Profiles already carried stay in the list. With a, b, c and a
    // failure at b, `failed` is b and `notReached` holds c.
    auto stop = [&](std::size_t at, std::string problem) {
        r.failed = profiles[at].filename().string();
        r.problem = std::move(problem);
        for (std::size_t k = at + 1; k < profiles.size(); ++k) r.notReached.push_back(profiles[k].filename().string());
        qCWarning(lcProfiles) << "carry-over stopped at" << QString::fromStdString(r.failed) << ":"
                              << QString::fromStdString(r.problem);
        return false;
    };
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        std::string name = profiles[i].filename().string();
        if (!IsValidProfileName(name)) return stop(i, "the name cannot be used for a profile");
        // Without a resolver the profile keeps its folder's name and is not marked for
        // overwriting.
        std::optional<ResolvedName> resolved = resolve ? resolve(name) : ResolvedName{name, false};
        if (!resolved) {
            r.cancelled = true;
            return stop(i, "the operator cancelled");
        }
        // Built anew in each pass, so files of one profile cannot mix with the next one's. Its
        // destructor also runs on the early returns below, which is why `stop` needs no cleanup.
        ProfileStaging staging(list.RootFolder());
        if (!staging.ok()) return stop(i, "no staging folder (" + staging.problem() + ")");
        if (std::optional<std::string> problem = StageProfile(profiles[i], staging.folder(), scratch)) {
            return stop(i, *problem);
        }
        FinishResult finished = FinishStagedProfile(list, staging.folder(), resolved->name, scratch);
        if (!finished.ok()) {
            // Takes the most specific reason there is: the configuration error, then the detail
            // text, then the general sentence about profiles.xml.
            return stop(i, finished.error.IsError() ? finished.error.Message()
                                                    : (finished.detail.empty() ? "profiles.xml cannot be written"
                                                                               : finished.detail));
        }
        // The name it was given here, which may differ from the source folder's name; `failed` and
        // `notReached` use the source names.
        r.carried.push_back(resolved->name);
    }
    return true;
}

bool MigrateVersionFolder(const std::string& storedVersion, ProfileList& list, const NameResolver& resolve,
                          CMS_CONFIG& scratch, CarryOverReport* report) {
    if (storedVersion.empty()) return false;
    // "0.0" asks for a search. If that finds nothing either, the source stays "0.0", and a folder
    // of that name that does not exist makes the copy carry nothing without failing.
    std::string source = storedVersion == "0.0" ? FindNewestVersionDir(list.BaseFolder()) : storedVersion;
    // The stored text names a folder beside this version's, nothing else.
    fs::path sourceName(source);
    // Texts such as "a/b" or "/a" have a parent path. "." and ".." have none and would still lead
    // to the base folder or above it, so they are compared separately.
    if (sourceName.has_parent_path() || source == "." || source == ".." || source.empty()) return true;
    // Source and target would be the same folder.
    if (source == list.VersionFolderName()) return true;
    fs::path base = list.BaseFolder();
    if (base.empty()) return true;
    // The result is dropped on purpose: a carry-over that stopped shows up in the report, not in
    // the return value.
    CopyProfilesFrom(base / sourceName, list, resolve, scratch, report);
    return true;
}

}  // namespace cms
