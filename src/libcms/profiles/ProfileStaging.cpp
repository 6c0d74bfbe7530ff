/*
 * Creates the staging folder on construction and clears it away on destruction. If creation fails,
 * folder_ stays empty and problem_ holds the reason.
 */
#include "libcms/profiles/ProfileStaging.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "libcms/profiles/ProfileEditing.h"

namespace cms {

ProfileStaging::ProfileStaging(const std::filesystem::path& root) {
    if (root.empty()) {
        problem_ = "there is no data folder";
        return;
    }
    std::string pattern = (root / (std::string(kPrefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, which afterwards
    // holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem_ = std::strerror(errno);
        return;
    }
    folder_ = pattern;
}

ProfileStaging::~ProfileStaging() { RemoveFolderFiles(folder_); }

}  // namespace cms
