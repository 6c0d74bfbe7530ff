/*
 * Brings a profile package in through a staging folder, so that the profile's own folder and the
 * list are not touched before the last step. StagePackage unpacks it, converts older layouts and
 * checks server.xml; if it reports needsPassword, OpenStagedPasswords rewrites that file with the
 * password given; FinishStagedProfile then moves the files and lists the name. The state between
 * these calls lies in the staged files, not in `scratch`, which is only a working record for
 * loading and saving.
 */
#include "libcms/profiles/ProfileImport.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "libcms/config/ConfigXml.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/PackageSecretBox.h"
#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/profiles/CConfigData.h"
#include "libcms/profiles/ProfileEditing.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/profiles/ProfilePackage.h"
#include "libcms/profiles/ProfilesLog.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace cms {

namespace {

constexpr const char* kServerXml = "server.xml";
constexpr const char* kViewFile = "Velmora.xml";

StagedPackage Staged(StagedPackage::Status status, std::string problem) {
    StagedPackage s;
    s.status = status;
    s.problem = std::move(problem);
    return s;
}

}  // namespace

// Tags are compared whole. One that is not listed, an empty one included, means no conversion, and
// server.xml must then load as it stands.
PackageUpgrade UpgradeForTag(std::string_view tag) {
    if (tag == "Velmora-1.83") return PackageUpgrade::kLegacyServerList;
    if (tag == "Velmora-2.00" || tag == "Velmora-2.20" || tag == "Velmora-2.30") return PackageUpgrade::kViewFile;
    return PackageUpgrade::kNone;
}

// Loads the file and saves it to the same path, which rewrites it in the layout SaveDataToXml
// produces. A missing file or a foreign root is told apart from a failure, and nothing is written
// then.
Upgrade UpgradeServerXml(const fs::path& folder, CMS_CONFIG& scratch, ConfigError* error) {
    const std::string path = (folder / kServerXml).string();
    switch (LoadDataFromXml(path, &scratch, error)) {
        case ServerLoad::Read:
            break;
        case ServerLoad::NoFile:
            return Upgrade::kNoFile;
        case ServerLoad::WrongRoot:
            return Upgrade::kOtherLayout;
        default:
            return Upgrade::kFailed;
    }
    return SaveDataToXml(path, &scratch, error) ? Upgrade::kWritten : Upgrade::kFailed;
}

Upgrade UpgradeViewFile(const fs::path& folder, ConfigError* error) {
    const std::string path = (folder / kViewFile).string();
    auto set = std::make_unique<CMS_CONFIG_SET>();
    ConfigSetLoad loaded = LoadConfigSetFromXml(path, set.get(), error);
    if (loaded == ConfigSetLoad::NoFile) return Upgrade::kNoFile;
    // The older layout is tried only after the first reader has failed on an existing file. Go by
    // the returned value rather than by `error`, which both attempts share.
    if (loaded != ConfigSetLoad::Read) loaded = LoadConfigSetFromXmlV1(path, set.get(), error);
    if (loaded != ConfigSetLoad::Read) {
        // Keeps the reason a reader gave, and fills one in only when neither did, so that kFailed
        // comes with a message.
        if (error && !error->IsError()) {
            *error = {};
            error->kind = ConfigError::Kind::CannotRead;
            error->file = path;
            error->detail = "neither view layout reads it";
        }
        return Upgrade::kFailed;
    }
    return SaveConfigSetToXml(path, set.get(), error) == ConfigSetSave::Written ? Upgrade::kWritten
                                                                                 : Upgrade::kFailed;
}

StagedPackage StagePackage(const fs::path& package, const fs::path& staging, CMS_CONFIG& scratch) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(package, ec);
    // Gives a clear answer before anything is read. If the size cannot be had, the read below
    // reports why; it has the same bound, as the file may change in between.
    if (!ec && size > kMaxPackageBytes) return Staged(StagedPackage::Status::kDamaged, "the file is too large");
    std::string why;
    std::optional<std::string> bytes = platform::ReadFileBytes(package, kMaxPackageBytes, &why);
    if (!bytes) return Staged(StagedPackage::Status::kCannotOpen, why);

    PackageContents contents = ParsePackage(*bytes);
    // Frees the raw package before unpacking. `contents` is used below, so it must own its data
    // and not point into these bytes.
    bytes.reset();
    if (contents.damaged) return Staged(StagedPackage::Status::kDamaged, contents.problem);
    if (!UnpackProfile(contents, staging, &why)) return Staged(StagedPackage::Status::kCannotWrite, why);

    StagedPackage staged;
    staged.tag = contents.FirstTag();
    ConfigError error;
    switch (UpgradeForTag(staged.tag)) {
        case PackageUpgrade::kLegacyServerList:
            if (!ConvertLegacyServerList(staging, &error)) {
                return Staged(StagedPackage::Status::kDamaged, error.Message());
            }
            break;
        case PackageUpgrade::kViewFile:
            // Only kFailed stops the import: a package without a view file is accepted.
            if (UpgradeViewFile(staging, &error) == Upgrade::kFailed) {
                return Staged(StagedPackage::Status::kDamaged, error.Message());
            }
            break;
        case PackageUpgrade::kNone:
            break;
    }

    const fs::path server = staging / kServerXml;
    // Must follow the conversions above, which may change the staged files. The load serves as a
    // check, so that an unusable server.xml is found before a password is asked for.
    switch (LoadDataFromXml(server.string(), &scratch, &error)) {
        case ServerLoad::Read:
            break;
        case ServerLoad::NoFile:
            return Staged(StagedPackage::Status::kDamaged, "the package holds no server.xml");
        case ServerLoad::WrongRoot:
            return Staged(StagedPackage::Status::kDamaged, "its server.xml is not a profile's");
        default:
            return Staged(StagedPackage::Status::kDamaged, error.Message());
    }
    std::optional<std::string> text = platform::ReadFileBytes(server, xml::kMaxDocumentBytes, &why);
    if (!text) return Staged(StagedPackage::Status::kCannotWrite, why);
    // The caller has to act on this: true calls for OpenStagedPasswords before
    // FinishStagedProfile, which does not ask again.
    staged.needsPassword = HasPackageSealedPasswords(*text);
    staged.status = StagedPackage::Status::kStaged;
    return staged;
}

PackagedOpen OpenStagedPasswords(const fs::path& staging, std::string_view password, ConfigError* error) {
    const fs::path server = staging / kServerXml;
    std::string why;
    std::optional<std::string> text = platform::ReadFileBytes(server, xml::kMaxDocumentBytes, &why);
    if (!text) {
        if (error) {
            error->kind = ConfigError::Kind::CannotRead;
            error->file = server.string();
            error->detail = why;
        }
        return PackagedOpen::kDamaged;
    }
    PackageSecretBox box(password);
    DvrSecretBox userBox;
    std::string opened;
    PackagedOpen result = OpenPackagedServerXml(*text, box, userBox, &opened, error);
    // The result was built in `opened`, so a failed attempt leaves the staged file as it was and
    // another password can be tried.
    if (result != PackagedOpen::kOpened) return result;
    if (!platform::WriteFileAtomic(server, opened, 0600, &why)) {
        if (error) {
            error->kind = ConfigError::Kind::CannotWrite;
            error->file = server.string();
            error->detail = why;
        }
        // A failed write shares kDamaged with an unreadable file; the error kind, CannotWrite or
        // CannotRead, tells them apart.
        return PackagedOpen::kDamaged;
    }
    return result;
}

FinishResult FinishStagedProfile(ProfileList& list, const fs::path& staging, const std::string& name,
                                 CMS_CONFIG& scratch) {
    FinishResult result;
    std::optional<fs::path> folder = ProfileFolder(list.RootFolder(), name);
    if (!folder) {
        result.status = FinishResult::Status::kInstallFailed;
        result.detail = "the name cannot be used";
        return result;
    }

    const std::string server = (staging / kServerXml).string();
    // Loaded afresh, because OpenStagedPasswords may have rewritten the file since it was staged.
    if (LoadDataFromXml(server, &scratch, &result.error) != ServerLoad::Read) {
        result.status = FinishResult::Status::kServerXmlFailed;
        return result;
    }
    // The profile keeps its own passwords under this version's tag.
    scratch.HEADER.VERSION = list.VersionTag();
    // The chosen name replaces the one from the package. Saving while still in staging means a
    // failure here leaves the profile's folder alone.
    scratch.HEADER.PROFILE_NAME = name;
    if (!SaveDataToXml(server, &scratch, &result.error)) {
        result.status = FinishResult::Status::kServerXmlFailed;
        return result;
    }

    // A folder that is already there is accepted and its files of the same name are replaced.
    // `made` remembers the difference, so undo deletes only a folder this call created and not one
    // that may hold other files.
    bool made = ::mkdir(folder->c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        result.status = FinishResult::Status::kInstallFailed;
        result.detail = std::strerror(errno);
        return result;
    }
    auto undo = [&] {
        if (made) RemoveFolderFiles(*folder);
    };
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(staging, ec)) {
        // The paths are collected first, because renaming during the iteration could upset it.
        // is_regular_file follows links, hence the second test; links and subfolders stay behind.
        if (e.is_regular_file(ec) && !e.is_symlink(ec)) files.push_back(e.path());
    }
    for (const fs::path& f : files) {
        // A plain rename works only within one file system, so staging must lie on the same one as
        // the profile folders.
        fs::rename(f, *folder / f.filename(), ec);
        if (ec) {
            undo();
            result.status = FinishResult::Status::kInstallFailed;
            result.detail = ec.message();
            return result;
        }
    }
    // Listing comes last, so the name is added only once its files are in place. By now they have
    // left staging, so a new attempt has to begin with StagePackage.
    if (!RegisterImportedProfile(list, name)) {
        undo();
        result.status = FinishResult::Status::kListFailed;
        return result;
    }
    return result;
}

bool RegisterImportedProfile(ProfileList& list, const std::string& name) {
    std::string before = list.Snapshot();
    // Takes out the entry spelled exactly like `name`, so that importing over a profile does not
    // add a second one beside it. Both changes stay in memory until Save, and Restore reverts them
    // together.
    if (list.ContainsNoCase(name)) list.Parser()->RemoveElementWhere("PROFILE", "NAME", name);
    list.AddProfile(name);
    if (list.Save()) return true;
    list.Restore(before);
    return false;
}

std::string ProposedImportName(const fs::path& package) {
    std::string file = package.filename().string();
    std::size_t dot = file.rfind('.');
    // Only the last extension goes: "site.v2.pkg" gives "site.v2", and ".pkg" gives an empty name.
    // The result is a proposal and is not checked here.
    return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace cms
