#pragma once

#include <filesystem>
#include <vector>

#include "libcms/profiles/ProfileList.h"

namespace cms {

// A write killed before its rename leaves its temporary beside the file it
// was to replace. Removes those no live write holds from the folders the
// programs write their own files in: settings and keys, the data folders and
// the version folder's profile folders (links to folders are not followed,
// no folder below a profile's is entered). Only a program holding its
// single-instance lock calls this; the live writes of the others (quillet's,
// velmora's beside fennick) hold their temporaries locked and are passed by.
// Returns what was removed.
std::vector<std::filesystem::path> RemoveLeftoversOfKilledWrites(const ProfileList::Options& listOptions);

}  // namespace cms
