#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigError.h"
#include "libcms/profiles/ProfileName.h"

// The rules of creating, editing and deleting a profile that need no window:
// the profile setup dialog's typing filter and Save rules, and the three
// commands on disk. A command that cannot write what it must leaves the
// folders, server.xml and profiles.xml as it found them. Main thread.
namespace cms {

class ProfileList;

// Deletes every file directly in the folder, then the folder; subfolders are
// not entered, so a folder that still holds one stays. An empty path does
// nothing.
void RemoveFolderFiles(const std::filesystem::path& folder);

// The name box's filter: the characters \ / : * " ? < > | are removed, and
// the caret moves one place to the left for each one removed before it.
struct FilteredName {
    std::u16string text;
    int caret = 0;
};
FilteredName FilterProfileNameInput(std::u16string_view text, int caret);

// What the profile setup dialog holds when Save is pressed.
struct PasswdEntries {
    std::string name;
    std::string openedWith;  // the name the dialog was opened with
    std::string readWrite;
    std::string readWriteConfirm;
    std::string readOnly;
    std::string readOnlyConfirm;
    // Set while the read-only pair is left as Edit showed it: the stored
    // value (a hash or empty), which the profile keeps.
    std::optional<std::string> storedReadOnly;
};

enum class PasswdRule {
    kOk,
    kNameTaken,          // another profile has the name in some letter case
    kReadWriteDiffers,   // the two read/write entries differ
    kReadOnlyDiffers,    // the two read-only entries differ
    kSamePasswords,      // read-only equals read/write (two empty ones too)
    kBadName,            // see nameProblem
};

struct PasswdVerdict {
    PasswdRule rule = PasswdRule::kOk;
    ProfileNameProblem nameProblem = ProfileNameProblem::kNone;
};

// The first rule the entries fail, in the dialog's order. `nameTaken` tells
// whether profiles.xml lists the name without regard to letter case.
PasswdVerdict CheckPasswdEntries(const PasswdEntries& entries,
                                 const std::function<bool(const std::string&)>& nameTaken);

struct ProfileChange {
    enum class Status {
        kDone,
        kBadName,          // the name fails the profile-name check
        kFolderExists,     // a folder of the new name is already there
        kFolderFailed,     // the profile folder cannot be made or renamed; see detail
        kServerXmlFailed,  // see error
        kListFailed,       // profiles.xml cannot be written
    };
    Status status = Status::kDone;
    ConfigError error;
    std::string detail;

    bool ok() const { return status == Status::kDone; }
};

// New: the folder, its server.xml without DVRs (header of this version with
// the two passwords, hashed as they are written) and the "PROFILE" entry.
// `scratch` is a working record, cleared first.
ProfileChange CreateProfile(ProfileList& list, const std::string& name, const std::string& readWrite,
                            const std::string& readOnly, CMS_CONFIG& scratch);

// Edit: `config` holds the profile as read; it is written under the new
// header (a new name renames the folder first, and the auto-login follows).
// `readOnly` nullopt keeps the stored read-only password.
ProfileChange EditProfile(ProfileList& list, const std::string& oldName, const std::string& newName,
                          const std::string& readWrite, const std::optional<std::string>& readOnly,
                          CMS_CONFIG& config);

// Delete: the "PROFILE" entry (and the auto-login, whatever it names), the
// LIST file and the folder's files.
ProfileChange DeleteProfile(ProfileList& list, const std::string& name);

}  // namespace cms
