/*
 * Cleans up temporary files of unfinished writes. OwnFolders first lists the folders to look in:
 * the settings folder, the data base folder, the version folder and its direct subfolders. The
 * removal then visits each of them, logs what it deleted and collects the paths. Because the list
 * is complete before the first deletion, no directory is changed while it is being iterated.
 */
#include "libcms/profiles/WriteLeftovers.h"

#include <QLoggingCategory>

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

namespace cms {

namespace {

Q_LOGGING_CATEGORY(lcLeftovers, "velmora.cms.leftovers")

std::vector<std::filesystem::path> OwnFolders(const ProfileList::Options& listOptions) {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders = {platform::VelmoraConfigDir()};
    const ProfileList list(listOptions);
    const fs::path base = list.BaseFolder();
    if (base.empty()) return folders;
    const fs::path root = base / list.VersionFolderName();
    folders.push_back(base);
    folders.push_back(root);
    std::error_code ec;
    // Uses the error-code forms so that a missing or unreadable version folder ends the loop
    // without throwing; the folders found so far are still returned.
    for (fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        // is_directory follows links, so a link to a folder has to be excluded separately.
        if (it->is_directory(kind) && !it->is_symlink(kind)) folders.push_back(it->path());
    }
    return folders;
}

}  // namespace

std::vector<std::filesystem::path> RemoveLeftoversOfKilledWrites(const ProfileList::Options& listOptions) {
    std::vector<std::filesystem::path> removed;
    for (const std::filesystem::path& folder : OwnFolders(listOptions)) {
        for (std::filesystem::path& file : platform::RemoveWriteLeftovers(folder)) {
            qCInfo(lcLeftovers) << "removed the leftover of a write that did not finish:" << file.c_str();
            removed.push_back(std::move(file));
        }
    }
    return removed;
}

}  // namespace cms
