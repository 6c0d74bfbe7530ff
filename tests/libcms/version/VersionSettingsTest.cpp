/*
 * Stores values under the uninstall key and the user's settings key, then checks what the version
 * and language getters make of them. The getters take no path or key from the caller, so the
 * registry is the only link between what a test writes and what it reads back. Missing or unusable
 * values lead to fixed fallbacks, and the language getter also repairs the stored value.
 */
#include <gtest/gtest.h>

#include <optional>

#include "libcms/version/VersionSettings.h"
#include "platform/AppPaths.h"
#include "platform/RegistryKey.h"

using platform::RegistryKey;

namespace {

constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
constexpr const char* kSettingsKey = "SOFTWARE\\DVR\\DVR\\Velmora200";

// Creates the key when it does not exist yet. EXPECT is used because ASSERT cannot return from a
// function with a result.
RegistryKey Open(platform::RegistryRoot root, const char* path) {
    RegistryKey key;
    EXPECT_TRUE(key.Create(root, path));
    return key;
}

}  // namespace

// The last of the accepted capital letters decides, so "2.30C1P2" is cut before the P and keeps
// "C1". What remains must be long enough: "ABCR" leaves "ABC" and passes, while "14P" leaves "14"
// and falls back to "99.99". An S or a lower-case r does not count as a release letter.
TEST(VersionSettings, TheFolderNameIsTheVersionCutBeforeItsLastReleaseLetter) {
    struct Case {
        const char* version;
        const char* folder;
    } cases[] = {
        {"2.30R0001", "2.30"},    {"12.30B7", "12.30"},  {"2.30C1P2", "2.30C1"}, {"1.0A", "1.0"},
        {"ABCR", "ABC"},          {"14P", "99.99"},      {"R2.30", "99.99"},     {"2.R", "99.99"},
        {"2.30S12", "99.99"},     {"2.30r5", "99.99"},   {"2.30", "99.99"},      {"", "99.99"},
    };
    RegistryKey key = Open(platform::HKEY_LOCAL_MACHINE, kUninstallKey);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(key.WriteString("Version", c.version));
        EXPECT_EQ(GetVersionFolderName(), c.folder);
        // The product version comes back uncut even where the folder name falls back; only an
        // empty value is replaced.
        EXPECT_EQ(GetProductVersion(), *c.version ? c.version : "99.99S99");
    }
}

TEST(VersionSettings, TheBuildSuppliesTheInstalledProduct) {
    EXPECT_EQ(GetProductVersion(), VELMORA_PRODUCT_VERSION);
    EXPECT_EQ(GetBuildDate(), VELMORA_BUILD_DATE);
    EXPECT_EQ(ReadUninstallValue("Nothing"), "");
}

TEST(VersionSettings, WithoutTheUninstallKeyEverythingFallsBack) {
    ASSERT_TRUE(RegistryKey::DeleteKey(platform::HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_EQ(GetVersionFolderName(), "99.99");
    EXPECT_EQ(GetProductVersion(), "99.99S99");
    EXPECT_EQ(GetBuildDate(), "YYYY-MM-DD");
    // The data folder is built from the fallback version too, so a path exists even without an
    // installed product.
    EXPECT_EQ(GetVersionDataFolder(), platform::DataHome() / "Velmora" / "99.99");
}

TEST(VersionSettings, StoredCmsVersion) {
    EXPECT_EQ(GetStoredCmsVersion(), "0.0");
    // An empty text is refused and must not leave a value behind.
    EXPECT_FALSE(WriteSettingString("CMS Version", ""));
    EXPECT_FALSE(Open(platform::HKEY_CURRENT_USER, kSettingsKey).ValueExists("CMS Version"));
    EXPECT_TRUE(WriteSettingString("CMS Version", "2.30"));
    EXPECT_EQ(GetStoredCmsVersion(), "2.30");
    EXPECT_EQ(GetVersionDataFolder(), platform::DataHome() / "Velmora" / "2.30");
}

// A missing value yields 1 and stays missing, while an unusable one yields 1 and is overwritten
// with "1". The whole text must be a number from 1 to 10, so "4x" is not read as 4. A value stored
// as an integer is replaced even though 4 would be in range.
TEST(VersionSettings, LanguageIndexIsCorrectedOnlyWhenItIsNoLanguage) {
    struct Case {
        const char* name;
        std::optional<platform::SettingValue> stored;
        int index;
        std::optional<std::string> after;  // the stored text afterwards; nullopt: no value
    } cases[] = {
        {"missing", std::nullopt, 1, std::nullopt},
        {"English", platform::SettingValue::String("1"), 1, "1"},
        {"Japanese", platform::SettingValue::String("4"), 4, "4"},
        {"German", platform::SettingValue::String("6"), 6, "6"},
        {"Polish", platform::SettingValue::String("9"), 9, "9"},
        {"Dutch", platform::SettingValue::String("10"), 10, "10"},
        {"zero", platform::SettingValue::String("0"), 1, "1"},
        {"eleven", platform::SettingValue::String("11"), 1, "1"},
        {"negative", platform::SettingValue::String("-3"), 1, "1"},
        {"not a number", platform::SettingValue::String("abc"), 1, "1"},
        {"empty", platform::SettingValue::String(""), 1, "1"},
        {"trailing text", platform::SettingValue::String("4x"), 1, "1"},
        {"overflow", platform::SettingValue::String("99999999999"), 1, "1"},
        {"an integer value", platform::SettingValue::Int32(4), 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryKey key = Open(platform::HKEY_CURRENT_USER, kSettingsKey);
        // Clears what the previous row left, which matters for the "missing" row and for rows that
        // change the value's type.
        key.DeleteValue("Language");
        if (c.stored) {
            if (c.stored->type == platform::SettingValue::Type::String) {
                ASSERT_TRUE(key.WriteString("Language", c.stored->text));
            } else {
                ASSERT_TRUE(key.WriteInt("Language", c.stored->number));
            }
        }
        EXPECT_EQ(GetLanguageIndex(), c.index);
        // This key was opened before the getter ran, so the read also shows that an open key sees
        // the correction.
        EXPECT_EQ(key.ReadString("Language"), c.after);
    }
}
