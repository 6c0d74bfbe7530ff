/*
 * Tests bringing profiles in from outside the current root, either from a package file or from an
 * older version's folder. A package is unpacked into a staging folder, upgraded there by its tag,
 * has its sealed passwords opened, and is then moved into the root and listed under a chosen name.
 * The carry-over walks the older folder, asks a resolver for each profile's new name, copies and
 * upgrades it, and reports what was carried and where it stopped. Results are read back from disk,
 * so the checks cover what was really written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FileText.h"
#include "ListFixture.h"
#include "libcms/config/PackageSecretBox.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileImport.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/profiles/ProfilePackage.h"
#include "libcms/profiles/ProfileStaging.h"
#include "libcms/profiles/VersionMigration.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::StagedPackage;
using profiles_test::Read;
using profiles_test::Write;

namespace {

// A view file in the older layout: views directly under the screen.
const std::string kOldViews =
    "<?xml version=\"1.0\"?><Velmora CONFIG_VERSION=\"1.00\"><MULTI_SCREEN DEF_POS=\"v\"><AP TYPE=\"Main\" "
    "NAME=\"s\" SCREEN_ID=\"1\"><POS_SET NAME=\"old\" SPLIT_MODE=\"2\" SEQ_MODE=\"1\"><POS DVR=\"h1\" "
    "CAM=\"3\"/></POS_SET></AP></MULTI_SCREEN></Velmora>";

// The older server list layout, with the DVR's settings as attributes, its password in clear text
// and no profile passwords. The tests store it as server.xml and expect it to be converted.
const std::string kLegacyList =
    "<?xml version=\"1.0\"?><CMS><DVR UUID=\"old-1\" Servername=\"Gate\" IP=\"10.0.0.5\" Username=\"admin\" "
    "Password=\"gate-pw\" Port=\"80\" Network=\"0\" Quality=\"1\" enabledalias=\"0\" enabled=\"1\" "
    "cameras=\"2\"/></CMS>";

class ProfileImport : public profiles_test::ListFixture {
protected:
    // A profile folder as a version writes it: server.xml with one DVR.
    void MakeProfile(const fs::path& folder, const std::string& tag, const std::string& rw,
                     const std::string& dvrPassword = "") {
        fs::create_directories(folder);
        auto config = std::make_unique<CMS_CONFIG>();
        config->HEADER.VERSION = tag;
        // An empty rw leaves the stored password empty instead of storing a hash of the empty
        // text.
        config->HEADER.ADMIN_PASSWD = rw.empty() ? "" : *cms::HashProfilePassword(rw, 1000);
        DVR_CONFIG& d = config->DVR[0];
        d.UUID = "u1";
        d.NAME = "Gate";
        d.IP = "127.0.0.1";
        d.PORT = 80;
        d.USER_NAME = "admin";
        d.USER_PASSWD = dvrPassword;
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(SaveDataToXml((folder / "server.xml").string(), config.get()));
    }

    std::unique_ptr<CMS_CONFIG> Load(const fs::path& folder) {
        auto config = std::make_unique<CMS_CONFIG>();
        EXPECT_EQ(LoadDataFromXml((folder / "server.xml").string(), config.get()), cms::ServerLoad::Read);
        return config;
    }

    // Handed to the staging, finishing and carry-over calls. The tests don't look at its contents
    // and load the written files into a fresh config instead.
    CMS_CONFIG scratch;
};

TEST_F(ProfileImport, PackageStagesOpensAndBecomesAProfile) {
    const fs::path source = base / "elsewhere" / "Site";
    MakeProfile(source, "Velmora-2.40", "rw", "gate-pw");
    const fs::path package = base / "Site.v2.bkp";
    // This password seals the package and is separate from the profile's own "rw", which must
    // still match after the import.
    cms::PackageSecretBox box("pkg");
    ASSERT_EQ(cms::ExportProfile(package, source, "Velmora-2.40", &box).status, cms::ExportResult::Status::kWritten);
    // Just the last extension is dropped, so a dot within the name survives.
    EXPECT_EQ(cms::ProposedImportName(package), "Site.v2");

    cms::ProfileStaging staging(root);
    ASSERT_TRUE(staging.ok()) << staging.problem();
    StagedPackage staged = cms::StagePackage(package, staging.folder(), scratch);
    ASSERT_EQ(staged.status, StagedPackage::Status::kStaged) << staged.problem;
    EXPECT_TRUE(staged.needsPassword);
    // Kept to show that a wrong password leaves the staged file unchanged byte for byte, so that
    // another try can follow. "PKG" also shows that letter case counts.
    const std::string sealed = Read(staging.folder() / "server.xml");
    EXPECT_EQ(cms::OpenStagedPasswords(staging.folder(), "PKG"), cms::PackagedOpen::kWrongPassword);
    EXPECT_EQ(Read(staging.folder() / "server.xml"), sealed);
    // Opening comes before finishing, so the DVR password in the finished profile reads as clear
    // "gate-pw".
    EXPECT_EQ(cms::OpenStagedPasswords(staging.folder(), "pkg"), cms::PackagedOpen::kOpened);

    ASSERT_TRUE(cms::FinishStagedProfile(*list, staging.folder(), "Imported", scratch).ok());
    EXPECT_TRUE(list->Contains("Imported"));
    auto config = Load(root / "Imported");
    EXPECT_EQ(config->HEADER.VERSION, "Velmora-2.40");
    EXPECT_TRUE(cms::CheckProfilePassword("rw", config->HEADER.ADMIN_PASSWD)) << "the profile keeps its passwords";
    EXPECT_EQ(config->DVR[0].USER_PASSWD, "gate-pw");
    EXPECT_TRUE(fs::is_empty(staging.folder())) << "the files moved, nothing was left behind";
}

TEST_F(ProfileImport, OlderPackagesAreUpgradedInTheStaging) {
    struct Case {
        const char* tag;
        std::string server;
        std::string views;
    };
    const fs::path current = base / "x" / "current";
    // The header of this file says 2.30, yet it also serves the 2.20 row below. That row shows
    // that the staged tag comes from the package's records and not from server.xml.
    MakeProfile(current, "Velmora-2.30", "");
    const Case cases[] = {
        {"Velmora-1.83", kLegacyList, ""},
        {"Velmora-2.30", Read(current / "server.xml"), kOldViews},
        {"Velmora-2.20", Read(current / "server.xml"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each record carries the tag and its own file name, and a package is formed by simply
        // appending records. An empty views text means the package has no view file.
        std::string bytes = cms::PackRecord(c.tag, "server.xml", c.server);
        if (!c.views.empty()) bytes += cms::PackRecord(c.tag, "Velmora.xml", c.views);
        const fs::path package = base / "old.bkp";
        Write(package, bytes);
        cms::ProfileStaging staging(root);
        StagedPackage staged = cms::StagePackage(package, staging.folder(), scratch);
        ASSERT_EQ(staged.status, StagedPackage::Status::kStaged) << staged.problem;
        EXPECT_EQ(staged.tag, c.tag);
        EXPECT_FALSE(staged.needsPassword);
        // The std::string makes this compare text; two const char pointers would be compared by
        // address.
        if (c.tag == std::string("Velmora-1.83")) {
            auto config = Load(staging.folder());
            EXPECT_EQ(config->DVR[0].NAME, "Gate");
            EXPECT_EQ(config->DVR[0].USER_PASSWD, "gate-pw");
            EXPECT_EQ(config->DVR[0].CAM_COUNT, 2);
            // The older list has no profile password to take over, so the converted header has an
            // empty one.
            EXPECT_EQ(config->HEADER.ADMIN_PASSWD, "");
        }
        if (!c.views.empty()) {
            // The older views text doesn't contain this word, so finding it shows that the file
            // was rewritten.
            EXPECT_NE(Read(staging.folder() / "Velmora.xml").find("QUICK_SELECT_TAG"), std::string::npos);
        }
    }
    EXPECT_EQ(cms::UpgradeForTag("Velmora-2.40"), cms::PackageUpgrade::kNone);
    EXPECT_EQ(cms::UpgradeForTag("velmora-1.83"), cms::PackageUpgrade::kNone) << "the tag compares exactly";
}

TEST_F(ProfileImport, OverwriteKeepsTheFilesThePackageLacksAndOneEntry) {
    MakeProfile(root / "Site", "Velmora-2.40", "old");
    Write(root / "Site" / "emap.xml", "<EMAP/>");
    list->AddProfile("Site");
    // A second entry that differs just in letter case, to show that overwriting "Site" neither
    // merges with it nor removes it.
    list->AddProfile("site");
    ASSERT_TRUE(list->Save());

    cms::ProfileStaging staging(root);
    // The staging folder is filled directly, without a package. It has no emap.xml, so the one
    // already in the profile must survive, while server.xml is replaced and pos.cfg is added.
    MakeProfile(staging.folder(), "Velmora-2.40", "new");
    Write(staging.folder() / "pos.cfg", "positions");
    ASSERT_TRUE(cms::FinishStagedProfile(*list, staging.folder(), "Site", scratch).ok());
    EXPECT_EQ(Read(root / "Site" / "emap.xml"), "<EMAP/>");
    EXPECT_EQ(Read(root / "Site" / "pos.cfg"), "positions");
    EXPECT_TRUE(cms::CheckProfilePassword("new", Load(root / "Site")->HEADER.ADMIN_PASSWD));
    const std::string xml = Read(list->ProfilesXmlPath());
    std::size_t entries = 0;
    // Moving on by one character after each hit finds further entries. The search is
    // case-sensitive, so "site" isn't counted and a result of 1 means the overwrite added no
    // duplicate.
    for (std::size_t at = xml.find("NAME=\"Site\""); at != std::string::npos; at = xml.find("NAME=\"Site\"", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(list->Contains("site")) << "another letter case is another profile";
}

class CarryOver : public ProfileImport {
protected:
    // Keeps a name that is still free and adds " (2.20)" to one already listed, so "Beta" becomes
    // "Beta (2.20)". The lambda captures this, so it must not outlive the fixture.
    cms::NameResolver Resolver() {
        return [this](const std::string& name) -> std::optional<cms::ResolvedName> {
            asked.push_back(name);
            if (list->Contains(name)) return cms::ResolvedName{name + " (2.20)", false};
            return cms::ResolvedName{name, false};
        };
    }
    // Names in the order the resolver was asked about them. It isn't cleared between calls within
    // a test, so an empty vector at the end covers all calls before it.
    std::vector<std::string> asked;
};

TEST_F(CarryOver, CopiesUpgradesAndListsEveryProfileOfTheOlderFolder) {
    const fs::path old = base / "2.20";
    MakeProfile(old / "Alpha", "Velmora-2.20", "a-rw");
    Write(old / "Alpha" / "Velmora.xml", kOldViews);
    Write(old / "Alpha" / ".hidden", "not copied");
    fs::create_directories(old / "Beta");
    // Beta has the older list layout while Alpha, in the same version folder, has the newer one,
    // so the need for conversion differs from profile to profile.
    Write(old / "Beta" / "server.xml", kLegacyList);
    MakeProfile(old / "Gamma", "Velmora-2.20", "");
    // This folder and the next two entries must be passed over without the resolver being asked: a
    // dot folder, a leftover staging folder and a link to a real profile.
    fs::create_directories(old / ".cache");
    fs::create_directories(old / "~TempDirectory");
    fs::create_directory_symlink(old / "Gamma", old / "Linked");
    // A profile of that name in the new folder already.
    MakeProfile(root / "Beta", "Velmora-2.40", "");
    list->AddProfile("Beta");
    ASSERT_TRUE(list->Save());
    const std::string before = Read(old / "Alpha" / "server.xml");

    cms::CarryOverReport report;
    // The call gets just the version text and looks for a folder of that name under base.
    EXPECT_TRUE(cms::MigrateVersionFolder("2.20", *list, Resolver(), scratch, &report));
    EXPECT_EQ(asked, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(report.carried, (std::vector<std::string>{"Alpha", "Beta (2.20)", "Gamma"}));
    EXPECT_TRUE(report.failed.empty()) << report.problem;
    for (const char* name : {"Alpha", "Beta (2.20)", "Gamma"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(list->Contains(name));
        // Beta's source had no version tag at all, so the current one must have been written
        // during the carry-over.
        EXPECT_EQ(Load(root / name)->HEADER.VERSION, "Velmora-2.40");
    }
    EXPECT_EQ(Load(root / "Beta (2.20)")->DVR[0].NAME, "Gate") << "the older server list was converted";
    EXPECT_NE(Read(root / "Alpha" / "Velmora.xml").find("QUICK_SELECT_TAG"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "Alpha" / ".hidden"));
    EXPECT_TRUE(cms::CheckProfilePassword("a-rw", Load(root / "Alpha")->HEADER.ADMIN_PASSWD));
    EXPECT_EQ(Read(old / "Alpha" / "server.xml"), before) << "the older folder stays as it was";
    EXPECT_FALSE(list->Contains("Linked"));
    EXPECT_FALSE(list->Contains("~TempDirectory"));
}

TEST_F(CarryOver, StopsAtAProfileThatCannotBeCarriedAndNamesTheRest) {
    const fs::path old = base / "2.20";
    MakeProfile(old / "A", "Velmora-2.20", "");
    fs::create_directories(old / "B");  // no server.xml
    MakeProfile(old / "C", "Velmora-2.20", "");
    MakeProfile(old / "D", "Velmora-2.20", "");
    // A broken view file in a profile that comes after the failure. D has to appear under
    // notReached, not as a failure of its own.
    Write(old / "D" / "Velmora.xml", "<Velmora");

    cms::CarryOverReport report;
    EXPECT_TRUE(cms::MigrateVersionFolder("2.20", *list, Resolver(), scratch, &report))
        << "the new version is recorded all the same";
    EXPECT_EQ(report.carried, std::vector<std::string>{"A"});
    EXPECT_EQ(report.failed, "B");
    EXPECT_FALSE(report.problem.empty());
    EXPECT_EQ(report.notReached, (std::vector<std::string>{"C", "D"}));
    // The failed profile leaves no partly copied folder in the root.
    EXPECT_FALSE(fs::exists(root / "B"));

    cms::CarryOverReport cancelled;
    // A resolver that returns nullopt cancels the run. The profile it was asked about is reported
    // as failed, and the call returns false, whereas the unreadable profile above still gave true.
    EXPECT_FALSE(cms::CopyProfilesFrom(old, *list, [](const std::string&) { return std::nullopt; }, scratch,
                                       &cancelled));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.failed, "A");
}

TEST_F(CarryOver, NewestVersionFolder) {
    // Parts compare as numbers, so 2.10 beats 2.9. The file 9.9 and the link 3.0 added below would
    // both beat 2.10 if they were counted as version folders.
    for (const char* d : {"2.9", "2.10", "1.99", "x", ".5.0"}) fs::create_directories(base / "n" / d);
    Write(base / "n" / "9.9", "a file");
    fs::create_directory_symlink(base / "n" / "2.9", base / "n" / "3.0");
    EXPECT_EQ(cms::FindNewestVersionDir(base / "n"), "2.10");
    EXPECT_EQ(cms::FindNewestVersionDir(base / "missing"), "0.0");
    // No version stored: the newest folder is this version's own.
    cms::CarryOverReport report;
    EXPECT_TRUE(cms::MigrateVersionFolder("0.0", *list, Resolver(), scratch, &report));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(cms::MigrateVersionFolder("", *list, Resolver(), scratch, &report));
    // Text that isn't a version must not be used as a path out of base. The resolver is not asked,
    // and the call still returns true.
    EXPECT_TRUE(cms::MigrateVersionFolder("../../etc", *list, Resolver(), scratch, &report));
    EXPECT_TRUE(asked.empty());
}

}  // namespace
