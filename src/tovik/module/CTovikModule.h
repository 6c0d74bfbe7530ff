#pragma once

#include <string>
#include <deque>

#include "platform/ClassFactory.h"
#include "platform/SettingsStore.h"
#include "tovik/module/ObjectMap.h"

namespace tovik {

// The AppID of the library, the same value as its LIBID.
inline constexpr GUID kTovikAppId = LIBID_Tovik;

// tovik's module: one per process, from load to unload. It counts live objects
// and server locks, hands out the class factories of the object map, and
// writes or removes the library's registration in the settings store.
//
// The programs link tovik, so it is loaded with them; at load time it
// announces its class objects to the platform's COM runtime (see
// DllExports.cpp). Thread-safe.
class CTovikModule {
public:
    static CTovikModule& Instance();

    platform::ModuleCounter& LockCount() { return lockCount_; }
    long GetLockCount() const { return lockCount_.Count(); }
    const GUID& TypeLibId() const { return LIBID_Tovik; }
    const GUID& AppId() const { return kTovikAppId; }

    // The class factory of a class of the object map.
    HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** ppv);
    // S_OK when no object lives and no server lock is held, else S_FALSE.
    HRESULT CanUnloadNow() const { return lockCount_.Count() == 0 ? S_OK : S_FALSE; }

    // Writes (or removes) the keys of the AppID and of every class under
    // HKEY_CLASSES_ROOT; unregistration removes exactly what registration
    // writes.
    HRESULT RegisterServer(platform::SettingsStore& store = platform::SettingsStore::Default());
    HRESULT UnregisterServer(platform::SettingsStore& store = platform::SettingsStore::Default());

    // The full path of the loaded library file.
    static std::string ModulePath();

private:
    CTovikModule();

    platform::ModuleCounter lockCount_;
    std::deque<platform::ClassFactory> factories_;  // one per object-map entry, same order
};

}  // namespace tovik
