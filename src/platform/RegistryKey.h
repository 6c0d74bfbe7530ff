#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsStore.h"

namespace platform {

// An open key of the settings store, the programs' view of the registry.
// It names a key by root and path; every read sees the store's current
// content, every write is one change of the store (see SettingsStore). A
// key deleted after it was opened refuses further writes.
//
//   platform::RegistryKey key;
//   if (key.Create(platform::HKEY_CURRENT_USER, "SOFTWARE\\DVR\\DVR\\Velmora200")) {
//       auto retries = key.ReadInt("RetryTimes");  // nullopt: missing or text
//   }
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens the key, creating it and its missing ancestors first. False when
    // the name is invalid or the store cannot be written.
    bool Create(RegistryRoot root, std::string_view path, SettingsStore& store = SettingsStore::Default());
    // Opens an existing key only.
    bool Open(RegistryRoot root, std::string_view path, SettingsStore& store = SettingsStore::Default());
    void Close() { store_ = nullptr; }
    bool IsOpen() const { return store_ != nullptr; }

    // Each read fails (nullopt or false) when the key is closed or gone, the
    // value is missing, or it holds the other kind.
    std::optional<std::string> ReadString(std::string_view name) const;
    std::optional<std::int32_t> ReadInt(std::string_view name) const;
    std::optional<SettingValue> ReadValue(std::string_view name) const;
    bool ValueExists(std::string_view name) const;

    bool WriteString(std::string_view name, std::string_view value);
    bool WriteInt(std::string_view name, std::int32_t value);
    bool DeleteValue(std::string_view name);

    std::vector<std::string> SubKeyNames() const;
    std::vector<std::string> ValueNames() const;
    // Removes a key below this one, with everything below it.
    bool DeleteSubKey(std::string_view relativePath);

    // Removes a key with everything below it, without opening it.
    static bool DeleteKey(RegistryRoot root, std::string_view path, SettingsStore& store = SettingsStore::Default());
    static bool KeyExists(RegistryRoot root, std::string_view path, SettingsStore& store = SettingsStore::Default());

private:
    bool Write(std::string_view name, SettingValue value);

    SettingsStore* store_ = nullptr;
    RegistryRoot root_ = RegistryRoot::CurrentUser;
    std::string path_;
};

}  // namespace platform
