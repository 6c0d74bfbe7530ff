#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"

// Carrying the profiles of an older version's data folder over into the
// installed version's, the first time that version starts (ProfileList's
// `migrate`). Each profile folder is copied into a staging folder, its
// server.xml and Velmora.xml are brought to the current layouts, and it is
// finished like an imported package (ProfileImport.h). The older folder is
// never changed. Main thread.
namespace cms {

class ProfileList;

struct ResolvedName {
    std::string name;
    bool overwrite = false;  // an existing profile of that name takes the files
};
// Settles the name under which a profile comes in (asking the operator on a
// clash); nullopt when the operator cancels.
using NameResolver = std::function<std::optional<ResolvedName>(const std::string& proposed)>;

struct CarryOverReport {
    std::vector<std::string> carried;
    // The profile at which the carry-over stopped, and why; empty when none.
    std::string failed;
    std::string problem;
    bool cancelled = false;
    // Profiles after the one that stopped it, not carried over.
    std::vector<std::string> notReached;
};

// The name of the folder's subfolder with the highest version ("%d.%d",
// major then minor; the first of equals), among real folders that are not
// dot-named; "0.0" when there is none.
std::string FindNewestVersionDir(const std::filesystem::path& folder);

// Carries every profile folder of the source root over into the list's root,
// in name order; stops at the first that cannot be copied, upgraded or
// listed, or when the operator cancels a name (false). A source that cannot
// be listed carries nothing and is no failure.
bool CopyProfilesFrom(const std::filesystem::path& sourceRoot, ProfileList& list, const NameResolver& resolve,
                      CMS_CONFIG& scratch, CarryOverReport* report);

// The carry-over from the folder of the stored version (or, with "0.0",
// from the newest version folder there is), unless that is the installed
// version's own. False only for an empty stored version; true after a
// failed copy too, so the installed version is recorded.
bool MigrateVersionFolder(const std::string& storedVersion, ProfileList& list, const NameResolver& resolve,
                          CMS_CONFIG& scratch, CarryOverReport* report);

}  // namespace cms
