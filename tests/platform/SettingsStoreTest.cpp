#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <sys/stat.h>

#include "ChildProcessSupport.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryKey.h"
#include "platform/SettingsStore.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using platform::HKEY_CLASSES_ROOT;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using platform::RegistryKey;
using platform::SettingsStore;
using platform::SettingsTree;

namespace {

constexpr const char* kVelmoraKey = "SOFTWARE\\DVR\\DVR\\Velmora200";

fs::path FreshFile() { return fs::path(velmora::test::MakeTempDir("settings")) / "settings.ini"; }

}  // namespace

TEST(SettingsStore, TextAndIntegerValuesAreKeptApart) {
    SettingsStore store(FreshFile());
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kVelmoraKey, store));
    ASSERT_TRUE(key.WriteString("RetryTimes", "3"));
    ASSERT_TRUE(key.WriteInt("ColorMotion", 33023));

    EXPECT_FALSE(key.ReadInt("RetryTimes")) << "a text value of the same name is no integer";
    EXPECT_EQ(key.ReadString("RetryTimes"), "3");
    EXPECT_FALSE(key.ReadInt("HealthCheck")) << "missing";
    EXPECT_FALSE(key.ReadString("ColorMotion"));
    EXPECT_EQ(key.ReadInt("ColorMotion"), 33023);

    // Rewriting a value may change its kind.
    ASSERT_TRUE(key.WriteInt("RetryTimes", 9));
    EXPECT_EQ(key.ReadInt("RetryTimes"), 9);
    EXPECT_FALSE(key.ReadString("RetryTimes"));
}

TEST(SettingsStore, KeysAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    SettingsStore store(FreshFile());
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kVelmoraKey, store));
    ASSERT_TRUE(key.WriteString("Language", "4"));

    RegistryKey same;
    ASSERT_TRUE(same.Open(HKEY_CURRENT_USER, "Software\\dvr\\DVR\\velmora200", store));
    EXPECT_EQ(same.ReadString("LANGUAGE"), "4");
    ASSERT_TRUE(same.WriteString("language", "5"));
    EXPECT_EQ(key.ValueNames(), std::vector<std::string>{"Language"});
    EXPECT_EQ(key.ReadString("Language"), "5");

    RegistryKey dvr;
    ASSERT_TRUE(dvr.Open(HKEY_CURRENT_USER, "software\\DVR", store));
    EXPECT_EQ(dvr.SubKeyNames(), std::vector<std::string>{"DVR"});
    // The roots are separate trees.
    EXPECT_FALSE(RegistryKey().Open(HKEY_LOCAL_MACHINE, kVelmoraKey, store));
}

TEST(SettingsStore, OpenCreateEnumerateAndDelete) {
    SettingsStore store(FreshFile());
    RegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo", store)) << "open does not create";
    ASSERT_TRUE(key.Create(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo\\CLSID", store));
    ASSERT_TRUE(key.WriteString("", "{4CEC87EA-4956-4913-A0D8-D771DEBCE951}"));
    ASSERT_TRUE(RegistryKey().Create(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo\\CurVer", store));
    ASSERT_TRUE(RegistryKey().Create(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo.1\\CLSID", store));

    RegistryKey root;
    ASSERT_TRUE(root.Open(HKEY_CLASSES_ROOT, "", store));
    EXPECT_EQ(root.SubKeyNames(), (std::vector<std::string>{"Tovik.RemoteInfo", "Tovik.RemoteInfo.1"}));
    RegistryKey progId;
    ASSERT_TRUE(progId.Open(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo", store));
    EXPECT_EQ(progId.SubKeyNames(), (std::vector<std::string>{"CLSID", "CurVer"}));
    EXPECT_EQ(key.ValueNames(), std::vector<std::string>{""}) << "the default value has the empty name";

    EXPECT_TRUE(key.DeleteValue(""));
    EXPECT_FALSE(key.DeleteValue("")) << "already gone";

    // Deleting a key removes its whole subtree, and an open handle of a
    // deleted key refuses writes.
    ASSERT_TRUE(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo", store));
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo\\CLSID", store));
    EXPECT_FALSE(key.WriteString("", "x"));
    EXPECT_FALSE(key.ReadString(""));
    EXPECT_TRUE(RegistryKey::KeyExists(HKEY_CLASSES_ROOT, "Tovik.RemoteInfo.1\\CLSID", store))
        << "a key whose name merely starts the same stays";
    EXPECT_FALSE(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "", store)) << "a root cannot be deleted";
}

TEST(SettingsStore, ContentSurvivesAPrivateRoundTripThroughTheFile) {
    fs::path file = FreshFile();
    const std::string tricky = "say \"hi\"\\ \t tab\nnew line \x01 \xe5\xa4\xa7 ]";
    {
        SettingsStore store(file);
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "SOFTWARE\\odd ] [key", store));
        ASSERT_TRUE(key.WriteString("text", tricky));
        ASSERT_TRUE(key.WriteString("quote\"name", ""));
        ASSERT_TRUE(key.WriteInt("max", 2147483647));
        ASSERT_TRUE(key.WriteInt("min", -2147483647 - 1));
        ASSERT_TRUE(RegistryKey().Create(HKEY_CURRENT_USER, "SOFTWARE\\empty key", store));
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SettingsStore again(file);
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "SOFTWARE\\odd ] [key", again));
    EXPECT_EQ(key.ReadString("text"), tricky);
    EXPECT_EQ(key.ReadString("quote\"name"), "");
    EXPECT_EQ(key.ReadInt("max"), 2147483647);
    EXPECT_EQ(key.ReadInt("min"), -2147483647 - 1);
    EXPECT_TRUE(RegistryKey::KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\empty key", again));
}

TEST(SettingsStore, ReadsFollowChangesMadeByAnotherWriter) {
    fs::path file = FreshFile();
    SettingsStore mine(file), theirs(file);
    RegistryKey a, b;
    ASSERT_TRUE(a.Create(HKEY_CURRENT_USER, kVelmoraKey, mine));
    ASSERT_TRUE(a.WriteString("Language", "1"));
    ASSERT_TRUE(b.Open(HKEY_CURRENT_USER, kVelmoraKey, theirs));
    EXPECT_EQ(b.ReadString("Language"), "1");
    ASSERT_TRUE(b.WriteString("CMS Version", "2.30"));
    ASSERT_TRUE(a.WriteString("Language", "6"));
    EXPECT_EQ(b.ReadString("Language"), "6");
    EXPECT_EQ(a.ReadString("CMS Version"), "2.30") << "the other writer's value was not lost";
}

TEST(SettingsStore, ConcurrentWritersInTwoProcessesLoseNothing) {
    fs::path file = FreshFile();
    constexpr int kEach = 40;
    auto first = StartChild({"write-settings", QString::fromStdString(file.string()), "first", QString::number(kEach)});
    auto second = StartChild({"write-settings", QString::fromStdString(file.string()), "second", QString::number(kEach)});
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second->exitCode(), 0);

    SettingsStore store(file);
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "SOFTWARE\\Test", store));
    EXPECT_EQ(key.ValueNames().size(), 2u * kEach);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(key.ReadInt("first" + std::to_string(i)), i);
        EXPECT_EQ(key.ReadInt("second" + std::to_string(i)), i);
    }
}

TEST(SettingsStore, ABrokenFileIsKeptAsideAndReported) {
    fs::path file = FreshFile();
    const std::string broken = "; Velmora settings\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"unterminated\n";
    ASSERT_TRUE(platform::WriteFileAtomic(file, broken));
    SettingsStore store(file);
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CURRENT_USER, "A", store));
    EXPECT_NE(store.LastProblem().find("line 3"), std::string::npos) << store.LastProblem();
    EXPECT_EQ(platform::ReadFileBytes(file.string() + ".bad").value(), broken);

    // The store goes on with a fresh file, and a second broken file does not
    // replace the first one kept aside.
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "B", store));
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(platform::WriteFileAtomic(file, "garbage"));
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CURRENT_USER, "B", store));
    EXPECT_EQ(platform::ReadFileBytes(file.string() + ".bad").value(), broken);
    EXPECT_EQ(platform::ReadFileBytes(file.string() + ".2.bad").value(), "garbage");
}

// A file that cannot be read says nothing of its content: it is neither set
// aside nor written over, and the caller learns of it.
TEST(SettingsStore, AFileThatCannotBeReadIsLeftAloneAndReported) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"over the size limit",
         [](const fs::path& f) {
             std::ofstream(f) << "; Velmora settings\n" << std::string(17u << 20, ';') << "\n";
         }},
        {"no file but a folder", [](const fs::path& f) { fs::create_directory(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = FreshFile();
        c.make(file);
        const auto before = fs::status(file).type();
        SettingsStore store(file);
        std::string error;
        EXPECT_FALSE(store.Read([](const SettingsTree&) {}, &error));
        EXPECT_FALSE(error.empty());
        error.clear();
        EXPECT_FALSE(store.Update([](SettingsTree& t) { return t.CreateKey(HKEY_CURRENT_USER, "A"); }, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(fs::status(file).type(), before);
        EXPECT_FALSE(fs::exists(file.string() + ".bad"));
        EXPECT_EQ(store.LastProblem(), "");
    }
}

// Without its lock a broken file cannot be judged safely: another program may
// be replacing it at that moment.
TEST(SettingsStore, NoLockMeansNothingIsRenamedOrWritten) {
    fs::path file = FreshFile();
    ASSERT_TRUE(platform::WriteFileAtomic(file, "garbage"));
    fs::create_directory(file.string() + ".lock");  // cannot be opened as the lock file
    SettingsStore store(file);
    std::string error;
    EXPECT_FALSE(store.Read([](const SettingsTree&) {}, &error));
    EXPECT_NE(error.find(".lock"), std::string::npos) << error;
    EXPECT_FALSE(store.Update([](SettingsTree& t) { return t.CreateKey(HKEY_CURRENT_USER, "A"); }));
    EXPECT_EQ(platform::ReadFileBytes(file).value(), "garbage");
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
}

TEST(SettingsStore, ParseRejectsMalformedLines) {
    const char* bad[] = {
        "\"x\"=\"value before any section\"",
        "[HKEY_SOMEWHERE\\A]",
        "[HKEY_CURRENT_USER\\A",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=\"unterminated",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=\"bad escape \\q\"",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:123456789",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=\"v\" junk",
        "[HKEY_CURRENT_USER\\A]\nx=\"unquoted name\"",
        "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(SettingsTree::Parse(text, &error));
        EXPECT_FALSE(error.empty());
    }
    auto ok = SettingsTree::Parse("; c\r\n\r\n[hkey_current_user\\A]\r\n@=\"d\"\r\n\"n\"=dword:FFFFFFFF\r\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetValue(HKEY_CURRENT_USER, "a", "")->text, "d");
    EXPECT_EQ(ok->GetValue(HKEY_CURRENT_USER, "a", "N")->number, -1);
}

TEST(SettingsStore, DefaultStoreCarriesTheInstalledProduct) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora"));
    EXPECT_EQ(key.ReadString("Version"), VELMORA_PRODUCT_VERSION);
    EXPECT_EQ(key.ReadString("BuildDate"), VELMORA_BUILD_DATE);
    EXPECT_EQ(SettingsStore::Default().file(), platform::VelmoraConfigDir() / "settings.ini");
}

TEST(SettingsStore, DefaultStoreInstallsTheBuildOverAnOlderVersion) {
    // Each test runs in its own process, so the default store is first used
    // here, after this file exists.
    ASSERT_TRUE(platform::WriteFileAtomic(platform::VelmoraConfigDir() / "settings.ini",
                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                                          "Uninstall\\Velmora]\n\"Version\"=\"12.30B7\"\n"));
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora"));
    // Running a build is installing it: its version replaces the one found,
    // as an installer rewrites its uninstall key.
    EXPECT_EQ(key.ReadString("Version"), VELMORA_PRODUCT_VERSION);
    EXPECT_EQ(key.ReadString("BuildDate"), VELMORA_BUILD_DATE);
}
