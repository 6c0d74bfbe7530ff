/*
 * Keeps one class factory per object-map entry, answers class requests from them, and writes or
 * removes the library's registration keys. Registration and unregistration each hand a callback to
 * the settings store's Update, and a callback that returns false makes the whole change fail. The
 * object map drives both directions as well as the factory list, so a class added there is served,
 * registered and unregistered without changes here. Factories share the module's lock counter.
 */
#include "tovik/module/CTovikModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <functional>

#include "platform/RegistryKey.h"
#include "tovik/module/TovikObject.h"
#include "tovik/module/TovikLog.h"

namespace tovik {

namespace {

constexpr const char* kProjectName = "Tovik";
// The key the AppID is registered under besides its own.
constexpr const char* kModuleAppIdKey = "AppID\\TOVIK.DLL";

using platform::SettingValue;
using platform::SettingsTree;
constexpr auto HKCR = platform::HKEY_CLASSES_ROOT;

// Creates the key before its default value is written. False means either step failed, so callers
// can chain calls with && and stop at the first failure.
bool SetDefault(SettingsTree& t, const std::string& path, const std::string& value) {
    return t.CreateKey(HKCR, path) && t.SetValue(HKCR, path, "", SettingValue::String(value));
}

bool WriteClassKeys(SettingsTree& t, const ObjectMapEntry& e, const std::string& modulePath) {
    const std::string clsid = platform::GuidToString(e.clsid);
    const std::string clsidKey = "CLSID\\" + clsid;
    const std::string inproc = clsidKey + "\\InprocServer32";
    // The ProgID and CLSID keys point at each other, so a class can be found from either side.
    // CurVer leads from the version-independent name to the current ProgID.
    bool ok = SetDefault(t, e.progId, e.friendlyName) && SetDefault(t, std::string(e.progId) + "\\CLSID", clsid) &&
              SetDefault(t, e.versionIndependentProgId, e.friendlyName) &&
              SetDefault(t, std::string(e.versionIndependentProgId) + "\\CLSID", clsid) &&
              SetDefault(t, std::string(e.versionIndependentProgId) + "\\CurVer", e.progId) &&
              SetDefault(t, clsidKey, e.friendlyName) && SetDefault(t, clsidKey + "\\ProgID", e.progId) &&
              SetDefault(t, clsidKey + "\\VersionIndependentProgID", e.versionIndependentProgId) &&
              SetDefault(t, inproc, modulePath) &&
              t.SetValue(HKCR, inproc, "ThreadingModel", SettingValue::String("apartment")) &&
              SetDefault(t, clsidKey + "\\AppID", platform::GuidToString(kTovikAppId)) &&
              SetDefault(t, clsidKey + "\\TypeLib", platform::GuidToString(LIBID_Tovik));
    if (!ok) return false;
    // Plain objects need only the Programmable mark; every other kind also gets the control keys
    // below, with its toolbox bitmap taken from the module file.
    if (e.kind == ClassKind::Object) return t.CreateKey(HKCR, clsidKey + "\\Programmable");
    return t.CreateKey(HKCR, clsidKey + "\\Control") &&
           SetDefault(t, clsidKey + "\\ToolboxBitmap32", modulePath + ", 1") &&
           SetDefault(t, clsidKey + "\\MiscStatus", "0") &&
           SetDefault(t, clsidKey + "\\MiscStatus\\1", "131473") && SetDefault(t, clsidKey + "\\Version", "1.0");
}

// Names just the three top keys, so DeleteKey must take their subkeys along. Results are ignored,
// which lets unregistration go on when a key is already gone.
void RemoveClassKeys(SettingsTree& t, const ObjectMapEntry& e) {
    t.DeleteKey(HKCR, e.progId);
    t.DeleteKey(HKCR, e.versionIndependentProgId);
    t.DeleteKey(HKCR, "CLSID\\" + platform::GuidToString(e.clsid));
}

// All keys change in one step of the store: nothing half-registered is left.
HRESULT ChangeRegistration(platform::SettingsStore& store, const char* what,
                           const std::function<bool(SettingsTree&)>& change) {
    std::string error;
    // Callers see one error code for every failure; the cause goes only to the log.
    if (store.Update(change, &error)) return S_OK;
    qCWarning(lcTovikModule, "%s failed: %s", what, error.c_str());
    return REGDB_E_WRITEREGDB;
}

// The shared parent keys stay while anything else lives below them.
void RemoveIfEmpty(SettingsTree& t, const std::string& path) {
    if (t.SubKeyNames(HKCR, path).empty() && t.ValueNames(HKCR, path).empty()) t.DeleteKey(HKCR, path);
}

}  // namespace

platform::ModuleCounter& ModuleLockCount() { return CTovikModule::Instance().LockCount(); }

// The local static is initialised once, even when several threads make the first call together.
CTovikModule& CTovikModule::Instance() {
    // Never destroyed: objects may outlive static destruction.
    static auto* module = new CTovikModule;
    return *module;
}

CTovikModule::CTovikModule() {
    // The deque builds each factory in place and never moves it, so pointers to a factory stay
    // valid. Map order must be kept, because GetClassObject uses the same index for both.
    for (const ObjectMapEntry& e : ObjectMap()) factories_.emplace_back(e.create, &lockCount_);
}

HRESULT CTovikModule::GetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto map = ObjectMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
        // The factory decides whether it supports iid, so a known class can still fail here with
        // the factory's own error.
        if (map[i].clsid == clsid) return factories_[i].QueryInterface(iid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

std::string CTovikModule::ModulePath() {
    Dl_info info{};
    // The address of a function in this library makes dladdr name the library's file rather than
    // the program's.
    if (!::dladdr(reinterpret_cast<void*>(&ModuleLockCount), &info) || !info.dli_fname) return {};
    std::error_code ec;
    auto canonical = std::filesystem::canonical(info.dli_fname, ec);
    // The loader's name may be relative or a symbolic link; canonical resolves both. If that
    // fails, the name is returned as the loader gave it.
    return ec ? std::string(info.dli_fname) : canonical.string();
}

HRESULT CTovikModule::RegisterServer(platform::SettingsStore& store) {
    const std::string path = ModulePath();
    const std::string appId = platform::GuidToString(kTovikAppId);
    return ChangeRegistration(store, "registration", [&](SettingsTree& t) {
        if (!SetDefault(t, "AppID\\" + appId, kProjectName)) return false;
        // Maps the module's file name to the AppID, beside the key named after the AppID itself.
        if (!t.CreateKey(HKCR, kModuleAppIdKey) ||
            !t.SetValue(HKCR, kModuleAppIdKey, "AppID", SettingValue::String(appId))) {
            return false;
        }
        for (const ObjectMapEntry& e : ObjectMap()) {
            if (!WriteClassKeys(t, e, path)) return false;
        }
        return true;
    });
}

HRESULT CTovikModule::UnregisterServer(platform::SettingsStore& store) {
    const std::string appId = platform::GuidToString(kTovikAppId);
    return ChangeRegistration(store, "unregistration", [&](SettingsTree& t) {
        auto map = ObjectMap();
        // Runs through the map backwards, undoing the classes in the reverse of the order in which
        // they were registered.
        for (auto it = map.rbegin(); it != map.rend(); ++it) RemoveClassKeys(t, *it);
        t.DeleteKey(HKCR, kModuleAppIdKey);
        t.DeleteKey(HKCR, "AppID\\" + appId);
        // Must follow the deletions above, or this library's own keys would still make the parents
        // look occupied.
        RemoveIfEmpty(t, "CLSID");
        RemoveIfEmpty(t, "AppID");
        return true;
    });
}

}  // namespace tovik
