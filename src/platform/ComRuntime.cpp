/*
 * Creates COM objects from a process-wide list of class-object entry points. A class identifier is
 * offered to the entry points in the order they registered, and the factory that comes back makes
 * the object. A ProgID is first turned into a class identifier through the registry and then takes
 * the same path. The list is shared by all threads, so it is touched only under g_serversMutex.
 */
#include "platform/ComRuntime.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/RegistryKey.h"

namespace platform {

namespace {

std::mutex g_serversMutex;
// Allocated on first use and never destroyed, so a library that unregisters during program exit
// still finds the list.
std::vector<GetClassObjectFn>& Servers() {
    static auto* servers = new std::vector<GetClassObjectFn>;
    return *servers;
}

// CurVer chains are short; a longer one is a loop.
constexpr int kMaxCurVerHops = 8;

std::optional<std::string> DefaultValueOf(const std::string& path, SettingsStore& store) {
    RegistryKey key;
    if (!key.Open(HKEY_CLASSES_ROOT, path, store)) return std::nullopt;
    return key.ReadString("");
}

}  // namespace

void RegisterInprocServer(GetClassObjectFn getClassObject) {
    std::lock_guard<std::mutex> lock(g_serversMutex);
    auto& s = Servers();
    if (std::find(s.begin(), s.end(), getClassObject) == s.end()) s.push_back(getClassObject);
}

void UnregisterInprocServer(GetClassObjectFn getClassObject) {
    std::lock_guard<std::mutex> lock(g_serversMutex);
    std::erase(Servers(), getClassObject);
}

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The entry points are called on a copy, outside the lock: one that registers, unregisters or
    // creates another object would otherwise block on the mutex its own thread holds.
    std::vector<GetClassObjectFn> servers;
    {
        std::lock_guard<std::mutex> lock(g_serversMutex);
        servers = Servers();
    }
    for (GetClassObjectFn get : servers) {
        HRESULT hr = get(clsid, iid, ppv);
        // Only "class not available" passes the question on. Another failure, such as an
        // unsupported interface, comes from a library that knows the class and is the final
        // answer.
        if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, factory.put_void());
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(outer, iid, ppv);
}

HRESULT CoCreateInstance(std::string_view progId, IUnknown* outer, const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, outer, iid, ppv);
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid, SettingsStore& store) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    // A ProgID is a single key name below the root.
    if (progId.empty() || progId.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
    std::string name(progId);
    if (!RegistryKey::KeyExists(HKEY_CLASSES_ROOT, name, store)) return CO_E_CLASSSTRING;

    // With A naming B in its CurVer and B naming C, the list becomes A, B, C. It holds at most
    // nine names, and a name already in it ends the chain.
    std::vector<std::string> candidates{name};
    for (int hop = 0; hop < kMaxCurVerHops; ++hop) {
        auto next = DefaultValueOf(candidates.back() + "\\CurVer", store);
        if (!next || next->empty() || next->find('\\') != std::string::npos) break;
        if (std::find(candidates.begin(), candidates.end(), *next) != candidates.end()) break;
        candidates.push_back(*next);
    }
    // The newest version first; the ProgID's own CLSID when that has none.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        auto text = DefaultValueOf(*it + "\\CLSID", store);
        if (!text) continue;
        auto parsed = ParseGuid(*text);
        // An unreadable CLSID counts like a missing one, so the next older name is tried.
        if (!parsed) continue;
        *clsid = *parsed;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

}  // namespace platform
