/*
 * Reads version, build date and language from the registry-style settings, with a fallback for
 * values that are missing. The version functions build on ReadUninstallValue, and
 * GetVersionDataFolder on GetVersionFolderName. GetLanguageIndex may also write, when it corrects
 * a stored value.
 */
#include "libcms/version/VersionSettings.h"

#include <optional>

#include "libcms/config/ConfigText.h"
#include "platform/AppPaths.h"
#include "platform/RegistryKey.h"

namespace {

constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
constexpr const char* kSettingsKey = "SOFTWARE\\DVR\\DVR\\Velmora200";
constexpr const char* kLanguageKey = "Software\\DVR\\DVR\\Velmora200";
constexpr int kLanguageCount = 10;

}  // namespace

std::string ReadUninstallValue(const std::string& name) {
    platform::RegistryKey key;
    if (!key.Create(platform::HKEY_LOCAL_MACHINE, kUninstallKey)) return {};
    return key.ReadString(name).value_or(std::string());
}

std::string GetProductVersion() {
    std::string v = ReadUninstallValue("Version");
    return v.empty() ? "99.99S99" : v;
}

std::string GetVersionFolderName() {
    std::string v = ReadUninstallValue("Version");
    // "10.20C05" has its last such letter at index 5 and gives "10.20". "1.C5" has it at index 2
    // and falls back to "99.99", as does "99.99S99", since S is not among the letters.
    std::size_t last = v.find_last_of("ABCPR");
    // Fewer than three characters before the letter (or no letter) cannot be
    // a version number.
    if (last == std::string::npos || last < 3) return "99.99";
    return v.substr(0, last);
}

std::string GetBuildDate() {
    std::string v = ReadUninstallValue("BuildDate");
    return v.empty() ? "YYYY-MM-DD" : v;
}

// The two fallbacks differ for MigrateVersionFolder: an empty text makes it return false at once,
// while "0.0" makes it search for the newest version folder.
std::string GetStoredCmsVersion() {
    platform::RegistryKey key;
    if (!key.Create(platform::HKEY_CURRENT_USER, kSettingsKey)) return {};
    return key.ReadString("CMS Version").value_or("0.0");
}

bool WriteSettingString(const std::string& name, const std::string& text) {
    if (text.empty()) return false;
    platform::RegistryKey key;
    if (key.Create(platform::HKEY_CURRENT_USER, kSettingsKey)) key.WriteString(name, text);
    return true;
}

int GetLanguageIndex() {
    platform::RegistryKey key;
    if (!key.Create(platform::HKEY_CURRENT_USER, kLanguageKey)) return 1;
    auto stored = key.ReadValue("Language");
    if (!stored) return 1;
    std::optional<int32_t> index;
    // A value of another type leaves `index` empty, as a text that is no number does, and so ends
    // in the correction below.
    if (stored->type == platform::SettingValue::Type::String) index = cms::ParseDecimal(stored->text);
    // Every language may be used on any system here: only an index that is
    // no language at all is corrected.
    if (index && *index >= 1 && *index <= kLanguageCount) return *index;
    // Reached only when a value exists but is unusable, such as "0" or "11"; a missing value has
    // already returned 1 without being written.
    key.WriteString("Language", "1");
    return 1;
}

std::filesystem::path GetVersionDataFolder() { return platform::VelmoraDataDir() / GetVersionFolderName(); }
