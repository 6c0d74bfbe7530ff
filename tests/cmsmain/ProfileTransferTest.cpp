/*
 * Runs profile export, import and the carry-over from an older version folder through the form,
 * and checks the files, lists and log rows they leave. Import() queues the file choice and then
 * the further dialogs in the order they will appear, so the order of scripts is part of each test.
 * Profile passwords come from the separate dialogs.answers queue and have to be set before the
 * call. Tree() takes a picture of the profile folders before and after, which shows that a refused
 * import changed nothing. BecomeUser() moves the per-user folders, so one process can play two
 * operators with different keys.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

#include <cstdlib>
#include <fstream>

#include "DvrServer.h"
#include "FormTestSupport.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_PackagePassword.h"
#include "cmsmain/TFORM_Profile.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/profiles/ProfilePackage.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AppPaths.h"
#include "support/TempHome.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace fs = std::filesystem;
using namespace cmsmain_test;

namespace {

// Binary mode keeps line ends and NUL bytes as given, and an existing file is replaced.
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every file below a folder with its content, to tell that nothing changed.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(e.path(), dir).string();
        // The event log can grow even when an import is refused, so it is left out of the
        // comparison. Matching part of the name also skips the logs in profile folders and files
        // SQLite may keep beside them.
        if (name.find("cmslog.mdb") != std::string::npos) continue;
        // Folders are recorded too, so that an empty folder left behind by a failed import shows
        // up as a difference.
        out[name] = e.is_regular_file() ? ReadFile(e.path()) : "<dir>";
    }
    return out;
}

// The stored password of the first DVR of a server.xml text.
std::string DvrPasswordAttribute(const std::string& xml) {
    // The search starts at the first "<DVR " with its blank, which passes over <DVR_LIST and an
    // earlier USER_PASSWD attribute. 13 is the length of USER_PASSWD=" with its quote, so start is
    // the first character of the value. The text must hold a DVR with this attribute.
    std::size_t start = xml.find("USER_PASSWD=\"", xml.find("<DVR ")) + 13;
    return xml.substr(start, xml.find('"', start) - start);
}

// The per-user folders of one operator's account: settings, keys and data.
void BecomeUser(const std::string& who) {
    // The variables belong to the whole process and last until the next call. The final argument 1
    // lets a second user replace the values of the first.
    const fs::path home = fs::path(velmora::test::TestHomeRoot()) / ("user-" + who);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
}

class ProfileTransfer : public ProfileManagerTest {
protected:
    void SetUp() override {
        // The user is chosen before the base class sets up, so that its work already sees these
        // folders, even when the test before ended as another user.
        BecomeUser("first");
        ProfileManagerTest::SetUp();
    }

    // The import command with the package chosen in its file dialog.
    void Import(const fs::path& package, std::vector<ScriptedDialogs::Script> then) {
        // Boxes and seen dialogs are cleared so that the checks after a call cover this import
        // alone. Prompts and answers are left as they are, which is why tests look at
        // prompts.back(). The form must exist, so Start() comes first.
        dialogs.boxes.clear();
        dialogs.seen.clear();
        dialogs.scripts = {ChooseFile(package)};
        for (auto& s : then) dialogs.scripts.push_back(std::move(s));
        form->SpeedButton4Click();
    }

    // A package of the profile, written as an export writes it.
    fs::path PackageOf(const std::string& name, const fs::path& file) {
        // The package is written by the library without a dialog, and importing it asks for no
        // package password, so scripts for it hold none. EXPECT is used because gtest's ASSERT
        // macros cannot stand in a function that returns a value.
        EXPECT_EQ(cms::ExportProfile(file, data.root / name, "Velmora-2.30", nullptr).status,
                  cms::ExportResult::Status::kWritten);
        return file;
    }
};

TEST_F(ProfileTransfer, PackagePasswordIsAskedTwiceAndNeverEmpty) {
    struct Case {
        const char* password;
        const char* confirm;
        const char* message;  // empty: accepted
    };
    // Equal entries pass and pp against pq is refused as different. The empty pair is equal as
    // well, so it needs a rule of its own.
    for (const Case& c : {Case{"pp", "pp", ""}, Case{"pp", "pq", "Package password not the same"},
                          Case{"", "", "The package password could not be empty."}}) {
        SCOPED_TRACE(c.password + std::string("/") + c.confirm);
        dialogs.boxes.clear();
        TFORM_PackagePassword d(nullptr, TFORM_PackagePassword::Mode::kExport);
        int result = PackagePassword(c.password, std::string(c.confirm))(d);
        EXPECT_EQ(result == QDialog::Accepted, *c.message == '\0');
        EXPECT_EQ(BoxTexts(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // Import asks once: a mistyped password there just fails to open the package, while one at
    // export would seal it under a password nobody knows.
    TFORM_PackagePassword import(nullptr, TFORM_PackagePassword::Mode::kImport);
    EXPECT_TRUE(import.EDIT_Confirm->isHidden());
}

TEST_F(ProfileTransfer, ExportWritesTheProfilesFilesAndAsksBeforeReplacingAFile) {
    data.AddProfileWithDvr("Site", "rw", "ro", 8080, "gate-pw");
    WriteFile(data.root / "Site" / "Velmora.xml", "<?xml version=\"1.0\"?><Velmora/>");
    // The length is given because the first byte is a NUL, at which a plain literal would end. It
    // shows that the file travels byte for byte.
    WriteFile(data.root / "Site" / "pos.cfg", std::string("\0\1\2", 3));
    const fs::path package = fs::path(velmora::test::MakeTempDir("out")) / "site.bkp";
    TFORM_Profile& f = Start();
    SelectProfile(f, "Site");
    // The read-only password is tried first and refused: exporting takes the read-write one.
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"ro", {}}, ScriptedDialogs::PromptAnswer{"rw", {}}};
    dialogs.scripts = {ChooseFile(package), PackagePassword("pp")};
    f.SpeedButton5Click();
    EXPECT_EQ(dialogs.prompts.at(0).caption, "Export");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Password Error"}));

    cms::PackageContents p = cms::ParsePackage(ReadFile(package));
    ASSERT_FALSE(p.damaged) << p.problem;
    // The three files come back in a fixed order with server.xml first, and each record repeats
    // the version tag.
    ASSERT_EQ(p.records.size(), 3u);
    const char* names[] = {"server.xml", "Velmora.xml", "pos.cfg"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.records[i].tag, "Velmora-2.30");
        EXPECT_EQ(p.records[i].name, names[i]);
    }
    EXPECT_EQ(p.records[2].data, std::string("\0\1\2", 3));
    // Inside the package the DVR password is sealed under the package password and marked pkg:v1:,
    // in place of the form that depends on the operator's own key.
    EXPECT_NE(p.records[0].data.find("pkg:v1:"), std::string::npos);
    EXPECT_EQ(ReadFile(data.root / "Site" / "server.xml").find("pkg:v1:"), std::string::npos)
        << "the profile's own files stay as they are";
    std::vector<cms::EventRow> lobby = data.RootLobby();
    ASSERT_FALSE(lobby.empty());
    // Code 6 is the export, and its text holds the profile name and the target path, separated by
    // two blanks before "to".
    EXPECT_EQ(lobby.back().param2, 6);
    EXPECT_EQ(lobby.back().value3, "Site  to " + package.string());

    // No to the overwrite question leaves the file as it was.
    const std::string before = ReadFile(package);
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    dialogs.seen.clear();
    // The third script would enter a package password if the form went on after No. It does not
    // appear among the seen dialogs below, so the refusal comes before the password is asked.
    dialogs.scripts = {ChooseFile(package), Answer(QMessageBox::No), PackagePassword("other")};
    f.SpeedButton5Click();
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"SAVEDIALOG_Export", "Open: File exist. Overwrite ? "}));
    EXPECT_EQ(ReadFile(package), before);
}

TEST_F(ProfileTransfer, PackageCarriesTheDvrPasswordToAnotherUser) {
    // The simulated DVR accepts this password alone, so the connection at the end shows that the
    // password survived export and import.
    dvrsim::DeviceState device;
    device.password = "gate secret";
    dvrsim::DvrServer dvr(device);
    ASSERT_TRUE(dvr.Start());

    // The first operator exports a profile whose DVR password only their key opens.
    data.AddProfileWithDvr("Site", "rw", "ro", dvr.Port(), "gate secret");
    // The default key file depends on the current user, so its path must be taken before
    // BecomeUser("second").
    const fs::path firstKey = cms::DvrSecretBox::DefaultKeyFile();
    const fs::path package = fs::path(velmora::test::MakeTempDir("share")) / "Site.bkp";
    TFORM_Profile& exporter = Start();
    SelectProfile(exporter, "Site");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    dialogs.scripts = {ChooseFile(package), PackagePassword("package pw")};
    exporter.SpeedButton5Click();
    ASSERT_TRUE(fs::exists(package));
    // The exporting form is destroyed before the user and the data folder change under it.
    form.reset();

    // The second operator, with folders and a key of their own.
    BecomeUser("second");
    ASSERT_NE(cms::DvrSecretBox::DefaultKeyFile(), firstKey);
    // The fixture is made anew after the switch, so the second operator starts without the first
    // one's profiles.
    data = ProfileFixture();
    Start();
    const auto before = Tree(data.root);
    // The Yes at the end would confirm the name if the form let the import go on after the third
    // wrong password.
    Import(package, {PackagePassword("wrong 1"), PackagePassword("wrong 2"), PackagePassword("wrong 3"),
                     Answer(QMessageBox::Yes)});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(3, "Password Error"));
    EXPECT_EQ(Tree(data.root), before) << "three wrong package passwords change nothing";
    EXPECT_TRUE(Listed().empty());

    Import(package, {PackagePassword("package pw"), Answer(QMessageBox::Yes)});
    // gtest evaluates the streamed text only when the check fails, so front() is not reached while
    // the list is empty.
    EXPECT_TRUE(dialogs.boxes.empty()) << BoxTexts().front();
    EXPECT_EQ(dialogs.seen.back(), "Import: Profile name on list\n[  Site  ]");
    ASSERT_EQ(Listed(), std::vector<std::string>{"Site"});
    std::vector<cms::EventRow> lobby = data.RootLobby();
    ASSERT_GE(lobby.size(), 2u);
    // A successful import writes two rows at the end of the log: one with the bare profile name,
    // then one that adds where the package came from.
    EXPECT_EQ(lobby[lobby.size() - 2].value3, "Site");
    EXPECT_EQ(lobby.back().value3, "Site  from " + package.string());

    auto imported = Stored("Site");
    // The profile's own password comes along with the package, so the second operator opens the
    // profile with the same rw.
    EXPECT_TRUE(cms::CheckProfilePassword("rw", imported->HEADER.ADMIN_PASSWD));
    const std::string password = imported->DVR[0].USER_PASSWD;
    EXPECT_EQ(password, "gate secret");
    // Stored() hands out the password in the clear, so the file itself is read here to show that
    // the clear text was not written to disk.
    EXPECT_EQ(ReadFile(data.root / "Site" / "server.xml").find("gate secret"), std::string::npos);
    const std::string stored = DvrPasswordAttribute(ReadFile(data.root / "Site" / "server.xml"));
    EXPECT_TRUE(stored.starts_with("enc:v1:")) << stored;
    // If the import had copied the exporter's sealed value, the first key would still open it. The
    // empty result shows that the password was sealed again on arrival.
    EXPECT_FALSE(cms::DvrSecretBox(firstKey).Open(stored).has_value())
        << "sealed under the second user's key, not the first one's";

    platform::ComPtr<IRemoteInfo> info;
    const tovik::ObjectMapEntry* entry = tovik::FindObjectMapEntry(CLSID_RemoteInfo);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->create(nullptr, IRemoteInfo::kIid, info.put_void()), S_OK);
    // The connection uses the imported address, port, user and password, so a mistake in one of
    // these fields would show here too. The product name read back must be the one the device
    // reports.
    ASSERT_EQ(info->ConnectTo(imported->DVR[0].IP, imported->DVR[0].PORT, imported->DVR[0].USER_NAME, password), S_OK);
    long status = 0;
    info->get_LastUpdateStatus(&status);
    EXPECT_EQ(status, RMINFO_UPDATE_PRODUCT_OK);
    std::string product;
    info->get_DvrProduct(&product);
    EXPECT_EQ(product, device.product);
}

TEST_F(ProfileTransfer, OverwritingAProfileNeedsItsPasswordAndItsLock) {
    data.AddProfile("Source", "new-rw", "new-ro");
    // The file name sets the name of the imported profile. A package of Source saved as Site.bkp
    // therefore clashes with the Site profile added next.
    const fs::path package = PackageOf("Source", fs::path(velmora::test::MakeTempDir("pkg")) / "Site.bkp");
    data.AddProfile("Site", "site-rw", "site-ro");
    WriteFile(data.root / "Site" / "emap.xml", "<EMAP/>");
    Start();
    const auto before = Tree(data.root);
    const std::string question = "ProfileManager: Profile data exist. Overwrite profile data ? \nImport :[  Site  ]";

    // The entries are the read-only password of Site, the read-write password inside the package,
    // and a plain wrong one. None will do: what counts is the read-write password of the profile
    // about to be overwritten.
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"site-ro", {}}, ScriptedDialogs::PromptAnswer{"new-rw", {}},
                       ScriptedDialogs::PromptAnswer{"x", {}}};
    // The first Yes accepts the name, the second one the overwriting; the password is asked after
    // both.
    Import(package, {Answer(QMessageBox::Yes), Answer(QMessageBox::Yes)});
    EXPECT_EQ(dialogs.seen.back(), question);
    EXPECT_EQ(dialogs.prompts.back().caption, "Import");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(3, "Password Error"));
    EXPECT_EQ(Tree(data.root), before);

    {
        // Holding the profile's lock plays another program at work on it. The correct password is
        // then not enough and the folder stays as it was. The block ends before the next import,
        // which needs the lock free.
        LockHolder fennick(cms::ProfileLockName("Site"));
        ASSERT_TRUE(fennick.held());
        dialogs.answers = {ScriptedDialogs::PromptAnswer{"site-rw", {}}};
        Import(package, {Answer(QMessageBox::Yes), Answer(QMessageBox::Yes)});
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please close backup program"});
        EXPECT_EQ(Tree(data.root), before);
    }

    dialogs.answers = {ScriptedDialogs::PromptAnswer{"site-rw", {}}};
    Import(package, {Answer(QMessageBox::Yes), Answer(QMessageBox::Yes)});
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Site", "Source"}));
    // The overwritten profile now answers to the package's password; site-rw, which allowed the
    // import, is gone from it.
    EXPECT_TRUE(cms::CheckProfilePassword("new-rw", Stored("Site")->HEADER.ADMIN_PASSWD));
    EXPECT_EQ(ReadFile(data.root / "Site" / "emap.xml"), "<EMAP/>") << "files the package lacks stay";
}

TEST_F(ProfileTransfer, ImportNamesAreCheckedAndAClashCanBeRenamed) {
    data.AddProfile("Site", "rw", "ro");
    const fs::path dir = velmora::test::MakeTempDir("pkg");
    // The 51 letters are over the limit of 50 by themselves, whatever the rest of the file name
    // adds.
    const fs::path longName = PackageOf("Site", dir / (std::string(51, 'n') + ".v1.bkp"));
    Start();
    // Two Yes answers to the long name bring the same message twice, and nothing is added to the
    // list.
    Import(longName, {Answer(QMessageBox::Yes), Answer(QMessageBox::Yes), Answer(QMessageBox::No)});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(2, "Profile name could not over 50 chars."));
    EXPECT_EQ(Listed(), std::vector<std::string>{"Site"});

    const fs::path same = PackageOf("Site", dir / "Site.bkp");
    // Yes accepts Site, No declines to overwrite, and bad:name fails on its colon. After that
    // message another No leads to a new entry, and Site 2 goes through.
    Import(same, {Answer(QMessageBox::Yes), Answer(QMessageBox::No), EnterText("bad:name"), Answer(QMessageBox::No),
                  EnterText("Site 2")});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Project name could not contain \\\\ \\/ : * ? \" < > |"});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Site", "Site 2"}));

    // Nothing stands before the extension, so the name taken from the file is empty and has to be
    // refused.
    const fs::path empty = PackageOf("Site", dir / ".bkp");
    Import(empty, {Answer(QMessageBox::Yes), Answer(QMessageBox::No)});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please enter new profile name"});
    // Cancel at the overwrite question ends the import, where No would have led to a new name.
    Import(same, {Answer(QMessageBox::Yes), Answer(QMessageBox::Cancel)});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Site", "Site 2"}));
}

TEST_F(ProfileTransfer, DamagedPackagesChangeNothing) {
    data.AddProfile("Site", "rw", "ro");
    const std::string server = ReadFile(data.root / "Site" / "server.xml");
    const std::string record = cms::PackRecord("Velmora-2.30", "server.xml", server);
    auto withLength = [&](int32_t length) {
        std::string r = record;
        // A record keeps its length in bytes 200 to 203, lowest byte first: 100 is stored as 100,
        // 0, 0, 0. The length counts the 204 bytes of the header as well as the data. The cast to
        // unsigned keeps the shifts free of sign effects.
        for (int i = 0; i < 4; ++i) r[200 + i] = static_cast<char>((static_cast<uint32_t>(length) >> (8 * i)) & 0xFF);
        return r;
    };
    std::string noNul = record;
    // The name field covers bytes 100 to 199. Filling all of it leaves no NUL to end the name.
    for (int i = 100; i < 200; ++i) noNul[i] = 's';
    std::string noPort = server;
    // The one DVR has no PORT attribute, so the XML is sound but the profile in it is not
    // complete. 11 is again the length of <DVR_LIST/>.
    noPort.replace(noPort.find("<DVR_LIST/>"), 11,
                   "<DVR_LIST><DVR NAME=\"a\" IP=\"b\" USER_NAME=\"c\" USER_PASSWD=\"\" UUID=\"u\" NETWORK=\"0\" "
                   "QUALITY=\"0\" ENABLED_ALIAS=\"0\" ENABLED=\"1\"/></DVR_LIST>");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first cases break the record layout: 100 is less than the 204-byte header, 204 plus the
    // size plus 1 is one byte more than the file holds, and 20 extra bytes are too few for another
    // header. The later ones have sound records whose content cannot be used. In the last case
    // server.xml is good and the second record is not, so the whole package must be checked before
    // anything is written.
    const Case cases[] = {
        {"empty file", ""},
        {"a record length below its header", withLength(100) + cms::PackRecord("Velmora-2.30", "pos.cfg", "x")},
        {"a record longer than the rest", withLength(204 + static_cast<int32_t>(server.size()) + 1)},
        {"a header cut short", record + std::string(20, '\0')},
        {"a name without its end", noNul},
        {"no server.xml", cms::PackRecord("Velmora-2.30", "pos.cfg", "x")},
        {"server.xml not XML", cms::PackRecord("Velmora-2.30", "server.xml", "<PROFILE")},
        {"server.xml of no profile", cms::PackRecord("Velmora-2.30", "server.xml", "<EMAP/>")},
        {"server.xml without a DVR's port", cms::PackRecord("Velmora-2.30", "server.xml", noPort)},
        {"an older list with a bad number",
         cms::PackRecord("Velmora-1.83", "server.xml", "<CMS><DVR UUID=\"u\" Port=\"eighty\"/></CMS>")},
        {"an older view file that no layout reads",
         record + cms::PackRecord("Velmora-2.30", "Velmora.xml", "<Velmora><MULTI_SCREEN><AP/>")},
    };
    Start();
    const auto before = Tree(data.root);
    const fs::path package = fs::path(velmora::test::MakeTempDir("pkg")) / "Site.bkp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(package, c.bytes);
        // The two Yes answers stay unused; they would let the import through if the damage were
        // noticed late.
        Import(package, {Answer(QMessageBox::Yes), Answer(QMessageBox::Yes)});
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(dialogs.boxes[0].text.starts_with("FileType Error!!!\n")) << dialogs.boxes[0].text;
        EXPECT_EQ(dialogs.seen, std::vector<std::string>{"OPENDIALOG_Import"}) << "no name is asked";
        EXPECT_EQ(Tree(data.root), before);
    }
    // A file that cannot be opened gets its own message, different from that of a damaged one.
    Import(package.parent_path() / "missing.bkp", {});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not open!!!"});
}

TEST_F(ProfileTransfer, ImportKeepsADvrPasswordNoKeyHereOpens) {
    // The empty DVR password leaves USER_PASSWD="" in the file, a fixed text that can be found and
    // replaced below.
    data.AddProfileWithDvr("Source", "rw", "ro", 8080, "");
    std::string server = ReadFile(data.root / "Source" / "server.xml");
    const std::string foreign = cms::DvrSecretBox(data.base / "stranger.key").Seal("gate-pw").value();
    // 14 is the length of USER_PASSWD="" with both quotes. The search starts at the DVR, so an
    // empty attribute of the same name before it is not hit.
    server.replace(server.find("USER_PASSWD=\"\"", server.find("<DVR ")), 14, "USER_PASSWD=\"" + foreign + "\"");
    const fs::path package = fs::path(velmora::test::MakeTempDir("pkg")) / "Site.bkp";
    // The record is packed directly, so the sealed value goes in exactly as it stands and does not
    // pass through the export's package password.
    WriteFile(package, cms::PackRecord("Velmora-2.30", "server.xml", server));
    Start();
    Import(package, {Answer(QMessageBox::Yes)});
    ASSERT_EQ(Listed(), (std::vector<std::string>{"Site", "Source"}));
    // The value is kept unchanged and not blanked, so the key that sealed it can still open it.
    EXPECT_EQ(DvrPasswordAttribute(ReadFile(data.root / "Site" / "server.xml")), foreign);
}

TEST_F(ProfileTransfer, OlderPackageBringsTheOlderListsDvrs) {
    // The older list has a CMS root and other attribute names: Servername becomes NAME, and
    // Password, here in clear text, becomes USER_PASSWD.
    const std::string list =
        "<?xml version=\"1.0\"?><CMS><DVR UUID=\"old-1\" Servername=\"Gate\" IP=\"10.0.0.5\" Username=\"admin\" "
        "Password=\"gate-pw\" Port=\"80\" Network=\"0\" Quality=\"1\" enabledalias=\"0\" enabled=\"1\"/></CMS>";
    const fs::path package = fs::path(velmora::test::MakeTempDir("pkg")) / "Old Site.bkp";
    WriteFile(package, cms::PackRecord("Velmora-1.83", "server.xml", list));
    Start();
    Import(package, {Answer(QMessageBox::Yes)});
    ASSERT_EQ(Listed(), std::vector<std::string>{"Old Site"});
    auto config = Stored("Old Site");
    // The header is new: it carries the present version and not the 1.83 of the package. The older
    // list has no profile passwords, so both are stored empty.
    EXPECT_EQ(config->HEADER.VERSION, "Velmora-2.30");
    EXPECT_EQ(config->HEADER.ADMIN_PASSWD, "");
    EXPECT_EQ(config->HEADER.USER_PASSWD, "");
    EXPECT_EQ(config->DVR[0].NAME, "Gate");
    EXPECT_EQ(config->DVR[0].USER_PASSWD, "gate-pw");
}

TEST_F(ProfileTransfer, CarryOverFromAnOlderFolderAsksOnANameClash) {
    // The profiles of version 2.20, and one of the same name in 2.30 already.
    ProfileFixture older;
    const fs::path old = data.base / "2.20";
    // The second fixture's folder is moved under the base folder of data, where the form looks for
    // older versions. Its root has to follow, or the profiles added next would go to the old
    // place.
    fs::rename(older.root, old);
    older.root = old;
    older.AddProfile("Only Old", "", "ro");
    older.AddProfile("Site", "old-rw", "");
    // An empty folder has no configuration to carry over, so Zeta ends up in the notice.
    fs::create_directories(old / "Zeta");
    data.AddProfile("Site", "rw", "ro");
    // The stored version is what makes the start look for a 2.20 folder.
    ASSERT_TRUE(WriteSettingString("CMS Version", "2.20"));

    // Only Site exists on both sides, so there is one question; Only Old comes over without being
    // asked about.
    dialogs.scripts = {Answer(QMessageBox::No), EnterText("Site 2.20")};
    Start();
    EXPECT_EQ(dialogs.seen.front(),
              "ProfileManager: Profile data exist. Overwrite profile data ? \nImport :[  Site  ]");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Only Old", "Site", "Site 2.20"}));
    // The older profile went to the new name with its own password, and the present Site kept rw,
    // so neither overwrote the other.
    EXPECT_TRUE(cms::CheckProfilePassword("old-rw", Stored("Site 2.20")->HEADER.ADMIN_PASSWD));
    EXPECT_TRUE(cms::CheckProfilePassword("rw", Stored("Site")->HEADER.ADMIN_PASSWD));
    // The stored version moves on even though Zeta was left behind.
    EXPECT_EQ(GetStoredCmsVersion(), "2.30");
    // What was left behind is told in a label on the form and not in a box, so the start does not
    // wait for an answer.
    EXPECT_TRUE(form->LABEL_Notice->text().startsWith("Not carried over from the older version: \"Zeta\" ("))
        << form->LABEL_Notice->text().toStdString();
    EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
