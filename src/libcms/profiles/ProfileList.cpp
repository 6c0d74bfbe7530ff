/*
 * Keeps profiles.xml as one document in memory and answers every question about the list from it.
 * Load settles the root folder, opens the document at its first call, runs the version carry-over
 * and ends in ListProfiles, which Read shares. AddProfile, RenameProfile, RemoveProfile and
 * Restore change memory only and need a Save to reach the disk, while SaveAutologin saves by
 * itself. Until Load or Read has set parser_, queries give false or empty results and edits do
 * nothing. Once fileBlocked_ is set, Save writes nothing for the rest of the object's life.
 */
#include "libcms/profiles/ProfileList.h"

#include <algorithm>
#include <cstdio>

#include <QDateTime>
#include <QLocale>

#include "libcms/config/ConfigText.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/profiles/ProfileStaging.h"
#include "libcms/profiles/ProfilesLog.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace cms {

namespace {

constexpr const char* kProfile = "PROFILE";
constexpr const char* kAutologin = "autologin";

struct VersionNumbers {
    int major = 0;
    int minor = 0;
};

// Reads "%d.%d" the way the C library would: leading blanks, a sign, digits;
// whatever does not parse stays 0.
VersionNumbers ParseVersion(const std::string& text) {
    VersionNumbers v;
    int major = 0;
    int minor = 0;
    // sscanf returns how many numbers it converted, or a negative value for empty text, so each
    // field is taken only when it was really read: "2" gives 2 and 0, "2.30b" gives 2 and 30.
    int n = std::sscanf(text.c_str(), "%d.%d", &major, &minor);
    if (n >= 1) v.major = major;
    if (n >= 2) v.minor = minor;
    return v;
}

}  // namespace

// The parts compare as numbers, not as text: "2.9" is older than "2.30" because 9 < 30, and an
// empty text counts as 0.0.
int CompareVersionText(const std::string& a, const std::string& b) {
    VersionNumbers x = ParseVersion(a);
    VersionNumbers y = ParseVersion(b);
    if (x.major != y.major) return x.major < y.major ? -1 : 1;
    if (x.minor != y.minor) return x.minor < y.minor ? -1 : 1;
    return 0;
}

std::string GetVersionTag() { return "Velmora-" + GetVersionFolderName(); }

std::string ProfileDateNow() {
    QLocale locale = QLocale::system();
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight. The text follows the system's locale and so differs between machines.
    QDateTime now = QDateTime::currentDateTime();
    return (locale.toString(now.date(), QLocale::ShortFormat) + " " +
            locale.toString(now.time(), QLocale::LongFormat))
        .toStdString();
}

std::optional<int> AutologinLevelFromType(const std::string& type) {
    if (type.empty()) return 2;
    std::optional<int32_t> value = ParseDecimal(type);
    if (!value) return std::nullopt;
    // A stored "7" or "0" falls to 2, the read-only level, so an unexpected number does not open
    // the profile for writing.
    return *value == 1 ? 1 : 2;
}

ProfileList::ProfileList() : ProfileList(Options{}) {}

ProfileList::ProfileList(Options options) : options_(std::move(options)) {
    // Defaults fill only what the caller left empty, so both functions can be called later without
    // a check. migrate gets none and is tested in Load.
    if (!options_.baseFolder) {
        options_.baseFolder = []() -> std::optional<fs::path> {
            fs::path base = platform::VelmoraDataDir();
            // An empty path must become nullopt, or Load would join the version folder to nothing
            // and get a root relative to the working folder.
            if (base.empty()) return std::nullopt;
            return base;
        };
    }
    if (!options_.versionFolderName) options_.versionFolderName = [] { return GetVersionFolderName(); };
}

ProfileList::~ProfileList() = default;

ProfileList::LoadResult ProfileList::Load() {
    LoadResult result;
    if (std::optional<fs::path> base = options_.baseFolder()) {
        fs::path root = *base / options_.versionFolderName();
        std::string why;
        // The base comes first because the root lies inside it. When it fails, the second call is
        // skipped and why keeps the reason of the first. root_ is set only when both folders
        // stand.
        if (platform::EnsurePrivateDir(*base, false, &why) &&
            platform::EnsurePrivateDir(root, false, &why)) {
            root_ = root;
        } else {
            qCWarning(lcProfiles) << "cannot make the data folder" << root.c_str() << ":" << why.c_str();
        }
    }

    // The file is opened only while there is no document yet; a later Load keeps unsaved edits
    // instead of reading the disk again.
    if (!parser_) {
        fs::path file = ProfilesXmlPath();
        // Without a data folder there is no file to read: the list starts
        // empty in memory rather than from the working folder.
        parser_ = std::make_unique<CXMLParser>(root_.empty() ? std::string() : file.string());
        if (parser_->source() == CXMLParser::Source::kBroken) {
            // The profiles it lists must not vanish silently: the file stays
            // beside the new one for the operator to recover.
            std::string why;
            std::optional<fs::path> bad = platform::KeepBrokenFile(file, &why);
            result.problem = parser_->loadProblem();
            if (!bad) {
                qCWarning(lcProfiles) << "profiles.xml does not parse (" << result.problem.c_str()
                                      << ") and cannot be set aside:" << why.c_str();
                result.problem += " (" + why + ")";
                // The broken file still stands under its own name, so a Save would destroy what
                // the operator could recover from it.
                fileBlocked_ = true;
            } else {
                qCWarning(lcProfiles) << "profiles.xml does not parse (" << result.problem.c_str() << "); kept as"
                                      << bad->c_str();
                result.keptAs = *bad;
                result.relisted = RelistProfileFolders();
            }
        } else if (parser_->source() == CXMLParser::Source::kUnreadable) {
            // A file that could not be read whole may be whole on disk: it is
            // neither set aside nor written over.
            qCWarning(lcProfiles) << "profiles.xml cannot be read:" << parser_->loadProblem().c_str();
            result.problem = parser_->loadProblem();
            fileBlocked_ = true;
        }
        // A missing file is written at once with its root and GLOBALVALUE.
        Save();
    }

    std::string stored = GetStoredCmsVersion();
    std::string current = options_.versionFolderName();
    // The order of the tests matters: migrate runs only for an older stored version, such as 2.20
    // under 2.30, and the new version is recorded only when it returns true. After a failure the
    // next Load tries again. All this comes before ListProfiles, so that profiles added to this
    // document by the callback are listed too.
    if (options_.migrate && CompareVersionText(stored, current) < 0 && options_.migrate(stored)) {
        WriteSettingString("CMS Version", current);
    }

    ListProfiles(result);
    return result;
}

ProfileList::LoadResult ProfileList::Read(std::string_view fileBytes) {
    LoadResult result;
    parser_ = std::make_unique<CXMLParser>(CXMLParser::FileBytes{fileBytes});
    if (parser_->source() == CXMLParser::Source::kBroken || parser_->source() == CXMLParser::Source::kUnreadable) {
        result.problem = parser_->loadProblem();
    }
    ListProfiles(result);
    return result;
}

void ProfileList::ListProfiles(LoadResult& result) const {
    int count = parser_->CountElements(kProfile);
    std::vector<std::string> names(static_cast<std::size_t>(count));
    parser_->GetAttributeList(kProfile, "NAME", names);
    for (const std::string& name : names) {
        if (!IsValidProfileName(name)) {
            qCWarning(lcProfiles) << "profiles.xml lists a profile whose name cannot be used:"
                                  << QString::fromStdString(name);
            result.refused.push_back(name);
            continue;
        }
        Entry entry{name, IsAutologinProfile(name)};
        // Refused names have been skipped by now, so autologinProfile stays empty when the
        // auto-login names one of them.
        if (entry.autologin) result.autologinProfile = name;
        result.profiles.push_back(std::move(entry));
    }
}

std::vector<std::string> ProfileList::RelistProfileFolders() {
    // Every profile still has its folder with its server.xml; listing one
    // again opens nothing, as its passwords stay in that server.xml.
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw: an unreadable root gives an empty list, and an error
    // midway ends the walk with the names found so far.
    for (fs::directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // is_directory follows links, so a link to a folder passes it and has to be dropped by the
        // second test.
        if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
        // An import's staging folder may hold a server.xml too; it is no profile.
        if (name.starts_with(ProfileStaging::kPrefix) || !IsValidProfileName(name)) continue;
        // symlink_status looks at the entry itself, so a server.xml that is only a link does not
        // make its folder a profile.
        const fs::file_status server = fs::symlink_status(it->path() / "server.xml", kind);
        if (!fs::is_regular_file(server)) continue;
        names.push_back(name);
    }
    // A directory is walked in no defined order. Sorting makes the result repeatable, by character
    // code, so "Zoo" comes before "alpha".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        qCWarning(lcProfiles) << "profile" << QString::fromStdString(name) << "is listed again from its folder";
        // This changes the document only, and DATE becomes the time of relisting; the Save at the
        // end of Load's opening step writes the entries out.
        AddProfile(name);
    }
    return names;
}

fs::path ProfileList::BaseFolder() const { return options_.baseFolder().value_or(fs::path()); }

bool ProfileList::Save() {
    if (!parser_ || root_.empty()) return false;
    if (fileBlocked_) {
        qCWarning(lcProfiles) << "profiles.xml is left as it is: it could not be read";
        return false;
    }
    if (!parser_->SaveToFile(ProfilesXmlPath().string())) {
        qCWarning(lcProfiles) << "cannot write" << ProfilesXmlPath().c_str();
        return false;
    }
    return true;
}

bool ProfileList::IsAutologinProfile(const std::string& name) const {
    if (!parser_) return false;
    // The first "autologin" element, whatever it names.
    std::vector<std::string> values(1);
    if (parser_->GetAttributeList(kAutologin, "profile", values) < 1) return false;
    // Switching auto-login off stores an empty text, which no valid profile name equals.
    return values[0] == name;
}

void ProfileList::SaveAutologin(const std::string& name, bool on, int type) {
    if (!parser_) return;
    // The element has to exist first, as the two calls below only change elements already there.
    if (parser_->CountElements(kAutologin) == 0) parser_->AppendElement(kAutologin, "profile", "");
    parser_->SetAttributeOfAll(kAutologin, "profile", on ? name : std::string());
    parser_->SetAttributeOfAll(kAutologin, "type", std::to_string(type));
    Save();
}

bool ProfileList::Contains(const std::string& name) const {
    std::string value;
    return parser_ && parser_->FindAttribute(kProfile, "NAME", value, "NAME", name) == 1;
}

bool ProfileList::ContainsNoCase(const std::string& name) const {
    std::string value;
    return parser_ && parser_->FindAttributeNoCase(kProfile, "NAME", value, "NAME", name) == 1;
}

// Neither the form of the name nor a duplicate is checked here; that is up to the caller.
void ProfileList::AddProfile(const std::string& name) {
    if (!parser_) return;
    parser_->AppendElement(kProfile, "NAME", name);
    parser_->SetAttributeWhere(kProfile, "NAME", ProfileDateNow(), "DATE", name);
}

bool ProfileList::RenameProfile(const std::string& oldName, const std::string& newName) {
    if (!parser_ || !Contains(oldName)) return false;
    if (IsAutologinProfile(oldName)) parser_->SetAttributeOfAll(kAutologin, "profile", newName);
    parser_->SetAttributeWhere(kProfile, "NAME", newName, "NAME", oldName);
    // The entry already carries the new name at this point, so the DATE has to be looked up by
    // newName; oldName would no longer find it.
    parser_->SetAttributeWhere(kProfile, "NAME", ProfileDateNow(), "DATE", newName);
    return true;
}

void ProfileList::RemoveProfile(const std::string& name) {
    if (!parser_) return;
    parser_->RemoveElementWhere(kProfile, "NAME", name);
    parser_->SetAttributeOfAll(kAutologin, "profile", "");
}

std::string ProfileList::Snapshot() const { return parser_ ? parser_->Text() : std::string(); }

// An empty snapshot is what Snapshot gives without a document, so it is ignored. The text is
// parsed into a separate parser that replaces the current one only without an error; otherwise the
// list stays as it is. A replacement makes pointers obtained earlier from Parser() invalid.
void ProfileList::Restore(const std::string& snapshot) {
    if (snapshot.empty()) return;
    auto restored = std::make_unique<CXMLParser>(0, snapshot);
    if (!restored->error()) parser_ = std::move(restored);
}

// A missing element gives the empty text, which AutologinLevelFromType turns into level 2.
std::string ProfileList::AutologinType() const {
    if (!parser_) return {};
    std::vector<std::string> values(1);
    if (parser_->GetAttributeList(kAutologin, "type", values) < 1) return {};
    return values[0];
}

}  // namespace cms
