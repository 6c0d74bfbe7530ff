#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libcms/profiles/CXMLParser.h"

// The list of profiles, profiles.xml in the data root folder, and the
// auto-login choice kept in it. velmora alone writes the file; fennick and
// quillet read it through CXMLParser. Main thread.
//
// profiles.xml: root "EMAP"; its first child of a new document
// "GLOBALVALUE"; one "PROFILE" (NAME, DATE) per profile in the order of
// creation; at most one "autologin" (profile, type), appended the first time
// the choice is saved, so it may stand between "PROFILE" elements.
namespace cms {

// Compares two version texts read as "%d.%d" (what does not parse counts as
// 0): major numbers first, then minor ones. <0, 0 or >0.
int CompareVersionText(const std::string& a, const std::string& b);

// "Velmora-" and the version folder name, the VERSION of every profile header
// the profile manager writes.
std::string GetVersionTag();

class ProfileList {
public:
    struct Options {
        // The base folder below which the version folders live; nullopt when
        // it cannot be found. Defaults to the user's data folder "Velmora".
        std::function<std::optional<std::filesystem::path>()> baseFolder;
        // Defaults to GetVersionFolderName().
        std::function<std::string()> versionFolderName;
        // Carries the profiles of an older version's folder over, given the
        // stored version; true when the new version may be recorded. Without
        // it nothing is carried over and nothing recorded, so a later build
        // that can carry over still finds the older version.
        std::function<bool(const std::string& storedVersion)> migrate;
    };

    struct Entry {
        std::string name;
        bool autologin = false;
    };

    struct LoadResult {
        std::vector<Entry> profiles;  // document order
        std::string autologinProfile;  // empty when no listed profile is the auto-login one
        // Names that fail the profile-name check: left in the file, not listed.
        std::vector<std::string> refused;
        // Set at the load that found profiles.xml broken: where the file was
        // kept before a new one took its place, and why. A problem without
        // keptAs: the file could not be read whole (or not be set aside); it
        // stays as it is and nothing is written over it by this list.
        std::optional<std::filesystem::path> keptAs;
        std::string problem;
        // With keptAs: the profiles the new list was rebuilt with, in name
        // order (the folders of the data root that hold a server.xml and
        // whose names pass the check).
        std::vector<std::string> relisted;
    };

    ProfileList();
    explicit ProfileList(Options options);
    ~ProfileList();

    // Makes the base and root folders (0700), opens profiles.xml at the first
    // call (a missing file is written at once with "EMAP" and "GLOBALVALUE";
    // a broken one is first kept as profiles.xml.bad and the new list lists
    // the profile folders found again), runs the version carry-over when the
    // stored version is older, and lists the profiles.
    // Later calls use the document in memory.
    LoadResult Load();
    // Lists the profiles of profiles.xml's bytes as Load reads the file, in
    // memory only: no folder, no file, no carry-over; Save then writes
    // nothing. For the fuzz target of the list's reading.
    LoadResult Read(std::string_view fileBytes);

    // The data root of the installed version; empty before the first Load
    // found one.
    const std::filesystem::path& RootFolder() const { return root_; }
    std::filesystem::path ProfilesXmlPath() const { return root_ / "profiles.xml"; }
    // "Velmora-" and the version folder name: the VERSION of the headers the
    // profile manager writes.
    std::string VersionTag() const { return "Velmora-" + options_.versionFolderName(); }
    // The base folder of the version folders; empty when there is none.
    std::filesystem::path BaseFolder() const;
    std::string VersionFolderName() const { return options_.versionFolderName(); }

    // Writes the document to profiles.xml when there is one; false when it
    // could not be written (the document in memory stays) or must not be:
    // the file found at Load could not be read, or not be set aside.
    bool Save();

    // True when the "profile" of the first "autologin" equals the name exactly.
    bool IsAutologinProfile(const std::string& name) const;
    // On: "profile" = name, "type" = type; off: "profile" empty, "type" = type.
    // Appends the element when there is none; saves profiles.xml.
    void SaveAutologin(const std::string& name, bool on, int type);
    // The "type" of the first "autologin" as written; empty when none.
    std::string AutologinType() const;

    // True when a "PROFILE" has exactly this "NAME"; NoCase: without regard
    // to ASCII letter case.
    bool Contains(const std::string& name) const;
    bool ContainsNoCase(const std::string& name) const;
    // Appends a "PROFILE" with the name and the DATE of now. In memory; the
    // caller saves.
    void AddProfile(const std::string& name);
    // Gives the "PROFILE" of the old name the new one and the DATE of now;
    // the auto-login follows a renamed profile. False when none has the old
    // name. In memory.
    bool RenameProfile(const std::string& oldName, const std::string& newName);
    // Removes the "PROFILE" of the name and clears the auto-login, whatever
    // profile it named. In memory.
    void RemoveProfile(const std::string& name);

    // The document as it stands, and back to such a state: a command whose
    // files could not be written leaves the list as it found it.
    std::string Snapshot() const;
    void Restore(const std::string& snapshot);

    // The document, for the commands that edit the list; null before Load.
    CXMLParser* Parser() { return parser_.get(); }

private:
    void ListProfiles(LoadResult& result) const;
    // Lists the profile folders of the root again; their names, in order.
    std::vector<std::string> RelistProfileFolders();

    Options options_;
    std::filesystem::path root_;
    std::unique_ptr<CXMLParser> parser_;
    bool fileBlocked_ = false;
};

// The local date and time in the short date and long time format, the
// "DATE" of a "PROFILE".
std::string ProfileDateNow();

// The access level an auto-login opens at, from the stored "type": empty or
// any number other than 1 gives 2; nullopt when the text is not a decimal
// number.
std::optional<int> AutologinLevelFromType(const std::string& type);

}  // namespace cms
