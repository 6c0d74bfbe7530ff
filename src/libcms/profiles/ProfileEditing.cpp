/*
 * Filters and checks what is typed for a profile, and creates, edits or deletes its folder
 * together with its entry in the profile list. The commands take a snapshot of the list before
 * changing it, and put it back when saving fails. Create and edit write server.xml before the
 * list, so a newly listed name already has its file; delete saves the list first, so a failure
 * there leaves the files untouched. The outcome travels back in ProfileChange, while the
 * ProfileList and the CMS_CONFIG belong to the caller and are changed in place.
 */
#include "libcms/profiles/ProfileEditing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/profiles/ProfileLogin.h"
#include "libcms/profiles/ProfilesLog.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace cms {

namespace {

// Windows refuses these nine in file names; on Linux only the slash is special, as it separates
// folders.
bool IsFilteredOut(char16_t c) {
    switch (c) {
        case u'\\': case u'/': case u':': case u'*': case u'"': case u'?': case u'<': case u'>': case u'|':
            return true;
        default:
            return false;
    }
}

// A rename that never replaces what is at the target (rename(2) would
// replace an empty folder).
bool RenameNoReplace(const fs::path& from, const fs::path& to, std::string* why) {
    // The kernel tests and renames in one step, so a folder that appears after the caller's own
    // check is not replaced either. A file system without support for the flag makes the call
    // fail.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (why) *why = std::strerror(errno);
    return false;
}

ProfileChange Failed(ProfileChange::Status status, std::string detail = {}) {
    ProfileChange c;
    c.status = status;
    c.detail = std::move(detail);
    return c;
}

void SetHeader(PROFILE_INFO& h, const std::string& tag, const std::string& name, const std::string& readWrite,
               const std::string& readOnly) {
    h = PROFILE_INFO{};
    h.VERSION = tag;
    h.PROFILE_NAME = name;
    h.ADMIN_PASSWD = readWrite;
    h.USER_PASSWD = readOnly;
}

}  // namespace

void RemoveFolderFiles(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    // A link is no folder of ours: only the link goes.
    if (fs::is_symlink(folder, ec)) {
        fs::remove(folder, ec);
        return;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        // Each entry has its own error code, so a file that cannot be removed does not end the
        // loop.
        std::error_code ignored;
        // is_directory follows links, so a link to a folder needs the second test to be removed as
        // a link.
        if (!e.is_directory(ignored) || e.is_symlink(ignored)) fs::remove(e.path(), ignored);
    }
    // This removes only an empty folder; anything left inside makes it fail, and the folder stays.
    fs::remove(folder, ec);
}

FilteredName FilterProfileNameInput(std::u16string_view text, int caret) {
    FilteredName out{std::u16string(text), caret};
    // Going backwards keeps the indexes still to be visited valid after an erase. For "a:b*c" with
    // the caret at 4, removing index 3 gives caret 3 and removing index 1 gives caret 2: "abc"
    // with the caret still before the c.
    for (std::size_t i = out.text.size(); i-- > 0;) {
        if (!IsFilteredOut(out.text[i])) continue;
        out.text.erase(i, 1);
        if (static_cast<int>(i) < out.caret) --out.caret;
    }
    out.caret = std::clamp(out.caret, 0, static_cast<int>(out.text.size()));
    return out;
}

PasswdVerdict CheckPasswdEntries(const PasswdEntries& e, const std::function<bool(const std::string&)>& nameTaken) {
    PasswdVerdict v;
    // An unchanged name is not looked up, since the list already holds it for this very profile.
    if (e.name != e.openedWith && nameTaken && nameTaken(e.name)) {
        v.rule = PasswdRule::kNameTaken;
    } else if (e.readWrite != e.readWriteConfirm) {
        v.rule = PasswdRule::kReadWriteDiffers;
    } else if (!e.storedReadOnly && e.readOnly != e.readOnlyConfirm) {
        v.rule = PasswdRule::kReadOnlyDiffers;
    } else if (e.storedReadOnly ? CheckProfilePassword(e.readWrite, *e.storedReadOnly)
                                : e.readOnly == e.readWrite) {
        // A stored password may be a hash, so the typed read/write text is checked against it with
        // CheckProfilePassword; a newly typed pair can be compared directly.
        v.rule = PasswdRule::kSamePasswords;
    } else if ((v.nameProblem = CheckProfileName(e.name)) != ProfileNameProblem::kNone) {
        v.rule = PasswdRule::kBadName;
    }
    return v;
}

ProfileChange CreateProfile(ProfileList& list, const std::string& name, const std::string& readWrite,
                            const std::string& readOnly, CMS_CONFIG& scratch) {
    std::optional<fs::path> folder = ProfileFolder(list.RootFolder(), name);
    if (!folder) return Failed(ProfileChange::Status::kBadName);
    // An unlisted folder of that name holds someone's files: never write into it.
    if (::mkdir(folder->c_str(), 0700) != 0) {
        // mkdir itself is the test for an existing folder, which leaves no gap between looking and
        // creating. Past this point the folder was made by this call, so the failure paths below
        // may delete it.
        return Failed(errno == EEXIST ? ProfileChange::Status::kFolderExists : ProfileChange::Status::kFolderFailed,
                      std::strerror(errno));
    }
    ClearCmsConfig(scratch);
    SetHeader(scratch.HEADER, list.VersionTag(), name, readWrite, readOnly);
    ProfileChange change;
    if (!SaveDataToXml((*folder / "server.xml").string(), &scratch, &change.error)) {
        RemoveFolderFiles(*folder);
        change.status = ProfileChange::Status::kServerXmlFailed;
        return change;
    }
    std::string before = list.Snapshot();
    list.AddProfile(name);
    if (!list.Save()) {
        // Brings the list in memory back to its state before the new entry.
        list.Restore(before);
        RemoveFolderFiles(*folder);
        return Failed(ProfileChange::Status::kListFailed);
    }
    return change;
}

ProfileChange EditProfile(ProfileList& list, const std::string& oldName, const std::string& newName,
                          const std::string& readWrite, const std::optional<std::string>& readOnly,
                          CMS_CONFIG& config) {
    std::optional<fs::path> oldFolder = ProfileFolder(list.RootFolder(), oldName);
    std::optional<fs::path> newFolder = ProfileFolder(list.RootFolder(), newName);
    if (!oldFolder || !newFolder) return Failed(ProfileChange::Status::kBadName);
    const fs::path server = *newFolder / "server.xml";

    bool renamed = false;
    if (*newFolder != *oldFolder) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as taken.
        if (fs::exists(fs::symlink_status(*newFolder, ec))) return Failed(ProfileChange::Status::kFolderExists);
        std::string why;
        if (!RenameNoReplace(*oldFolder, *newFolder, &why)) return Failed(ProfileChange::Status::kFolderFailed, why);
        renamed = true;
    }
    auto undoRename = [&] {
        std::string why;
        if (renamed && !RenameNoReplace(*newFolder, *oldFolder, &why)) {
            qCWarning(lcProfiles) << "cannot rename the profile folder back:" << why.c_str();
        }
    };

    // Read after the rename, from the new place, and before SaveDataToXml overwrites it.
    std::optional<std::string> oldServer = platform::ReadFileBytes(server);
    const PROFILE_INFO oldHeader = config.HEADER;
    // SetHeader wipes the header, so the old read-only password must come from the copy. Only
    // nullopt keeps it; an empty string sets an empty password.
    SetHeader(config.HEADER, list.VersionTag(), newName, readWrite, readOnly.value_or(oldHeader.USER_PASSWD));
    ProfileChange change;
    if (!SaveDataToXml(server.string(), &config, &change.error)) {
        config.HEADER = oldHeader;
        undoRename();
        change.status = ProfileChange::Status::kServerXmlFailed;
        return change;
    }

    std::string before = list.Snapshot();
    list.RenameProfile(oldName, newName);
    if (!list.Save()) {
        list.Restore(before);
        if (oldServer && !platform::WriteFileAtomic(server, *oldServer)) {
            qCWarning(lcProfiles) << "cannot put the profile's server.xml back";
        }
        config.HEADER = oldHeader;
        // The rename is undone last, because `server` points into the new folder and the old bytes
        // had to be written there first.
        undoRename();
        return Failed(ProfileChange::Status::kListFailed);
    }
    return change;
}

ProfileChange DeleteProfile(ProfileList& list, const std::string& name) {
    std::string before = list.Snapshot();
    list.RemoveProfile(name);
    if (!list.Save()) {
        list.Restore(before);
        return Failed(ProfileChange::Status::kListFailed);
    }
    std::error_code ec;
    // The profile is no longer listed from here on. Files that cannot be removed stay on disk, and
    // the answer is still kDone.
    if (std::optional<fs::path> listFile = ListFilePath(list.RootFolder(), name)) fs::remove(*listFile, ec);
    if (std::optional<fs::path> folder = ProfileFolder(list.RootFolder(), name)) RemoveFolderFiles(*folder);
    return {};
}

}  // namespace cms
