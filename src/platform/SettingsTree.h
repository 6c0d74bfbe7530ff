#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The three branches of the settings store, named as the programs know them.
enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;

const char* RootName(RegistryRoot root);

// A value is either text or a 32-bit integer, never both: reading one kind
// where the other is stored fails, as the programs' defaults logic relies on.
struct SettingValue {
    enum class Type { String, Int32 };
    Type type = Type::String;
    std::string text;
    std::int32_t number = 0;

    static SettingValue String(std::string s) { return {Type::String, std::move(s), 0}; }
    static SettingValue Int32(std::int32_t n) { return {Type::Int32, {}, n}; }
    bool operator==(const SettingValue&) const = default;
};

// The whole content of the settings store in memory: keys addressed by root
// and a backslash path ("SOFTWARE\DVR\DVR\Velmora200"), key and value names
// compared without regard to ASCII case and kept in the spelling of their
// first creation. The empty value name is the key's default value. Plain
// data; SettingsStore guards it and persists it.
class SettingsTree {
public:
    bool KeyExists(RegistryRoot root, std::string_view path) const;
    // Creates the key and its missing ancestors. False for an invalid name
    // (a control character, or a component longer than 255 bytes).
    bool CreateKey(RegistryRoot root, std::string_view path);
    // Removes the key with everything below it; a root cannot be removed.
    bool DeleteKey(RegistryRoot root, std::string_view path);

    std::vector<std::string> SubKeyNames(RegistryRoot root, std::string_view path) const;
    std::vector<std::string> ValueNames(RegistryRoot root, std::string_view path) const;

    std::optional<SettingValue> GetValue(RegistryRoot root, std::string_view path, std::string_view name) const;
    // The key must exist.
    bool SetValue(RegistryRoot root, std::string_view path, std::string_view name, SettingValue value);
    bool DeleteValue(RegistryRoot root, std::string_view path, std::string_view name);

    // The INI-style text form: one "[ROOT\path]" section per key, then one
    // line per value, "name"="text" or "name"=dword:0000002a, @ for the
    // default value.
    std::string Serialize() const;
    // Nullopt, with the line and reason in `error`, when the text is not a
    // well-formed settings file.
    static std::optional<SettingsTree> Parse(std::string_view text, std::string* error = nullptr);

    bool operator==(const SettingsTree&) const = default;

private:
    struct Value {
        std::string name;  // as first written
        SettingValue value;
        bool operator==(const Value&) const = default;
    };
    struct Key {
        std::string path;  // full path with root, as first created
        std::map<std::string, Value> values;  // by lower-case name
        bool operator==(const Key&) const = default;
    };

    static std::optional<std::string> FullPath(RegistryRoot root, std::string_view path);
    Key* Find(RegistryRoot root, std::string_view path);
    const Key* Find(RegistryRoot root, std::string_view path) const;

    std::map<std::string, Key> keys_;  // by lower-case full path; roots are implicit
};

}  // namespace platform
