/*
 * Gives access to one key of the settings store through a small handle: a store pointer, a root
 * and a path. Create and Open set these once the store has confirmed the key, and a null store
 * pointer means closed. No content is kept here: reads go through SettingsStore::Read and writes
 * through SettingsStore::Update, and each call looks the path up again. Two calls in a row can
 * therefore see different content when another handle or process writes between them.
 */
#include "platform/RegistryKey.h"

namespace platform {

bool RegistryKey::Create(RegistryRoot root, std::string_view path, SettingsStore& store) {
    // Closing first leaves the handle closed, not on its former key, when the store refuses the
    // new one.
    Close();
    if (!store.Update([&](SettingsTree& t) { return t.CreateKey(root, path); })) return false;
    // A plain pointer: the store must outlive the open handle.
    store_ = &store;
    root_ = root;
    path_ = path;
    return true;
}

bool RegistryKey::Open(RegistryRoot root, std::string_view path, SettingsStore& store) {
    Close();
    bool exists = false;
    store.Read([&](const SettingsTree& t) { exists = t.KeyExists(root, path); });
    if (!exists) return false;
    store_ = &store;
    root_ = root;
    path_ = path;
    return true;
}

std::optional<SettingValue> RegistryKey::ReadValue(std::string_view name) const {
    if (!store_) return std::nullopt;
    std::optional<SettingValue> v;
    store_->Read([&](const SettingsTree& t) { v = t.GetValue(root_, path_, name); });
    return v;
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const {
    auto v = ReadValue(name);
    if (!v || v->type != SettingValue::Type::String) return std::nullopt;
    return std::move(v->text);
}

std::optional<std::int32_t> RegistryKey::ReadInt(std::string_view name) const {
    auto v = ReadValue(name);
    if (!v || v->type != SettingValue::Type::Int32) return std::nullopt;
    return v->number;
}

bool RegistryKey::ValueExists(std::string_view name) const { return ReadValue(name).has_value(); }

bool RegistryKey::Write(std::string_view name, SettingValue value) {
    if (!store_) return false;
    // SetValue finds no entry for a non-root key deleted since it was opened and returns false, so
    // Update writes nothing.
    return store_->Update([&](SettingsTree& t) { return t.SetValue(root_, path_, name, value); });
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value) {
    return Write(name, SettingValue::String(std::string(value)));
}

bool RegistryKey::WriteInt(std::string_view name, std::int32_t value) {
    return Write(name, SettingValue::Int32(value));
}

bool RegistryKey::DeleteValue(std::string_view name) {
    if (!store_) return false;
    return store_->Update([&](SettingsTree& t) { return t.DeleteValue(root_, path_, name); });
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
    std::vector<std::string> names;
    if (store_) store_->Read([&](const SettingsTree& t) { names = t.SubKeyNames(root_, path_); });
    return names;
}

std::vector<std::string> RegistryKey::ValueNames() const {
    std::vector<std::string> names;
    if (store_) store_->Read([&](const SettingsTree& t) { names = t.ValueNames(root_, path_); });
    return names;
}

bool RegistryKey::DeleteSubKey(std::string_view relativePath) {
    if (!store_) return false;
    // For a root opened with an empty path, "DVR" becomes "\DVR"; the tree drops the empty part
    // before the backslash.
    std::string full = path_ + "\\" + std::string(relativePath);
    return store_->Update([&](SettingsTree& t) { return t.DeleteKey(root_, full); });
}

bool RegistryKey::DeleteKey(RegistryRoot root, std::string_view path, SettingsStore& store) {
    return store.Update([&](SettingsTree& t) { return t.DeleteKey(root, path); });
}

bool RegistryKey::KeyExists(RegistryRoot root, std::string_view path, SettingsStore& store) {
    bool exists = false;
    store.Read([&](const SettingsTree& t) { exists = t.KeyExists(root, path); });
    return exists;
}

}  // namespace platform
