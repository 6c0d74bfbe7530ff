#pragma once

#include <string>
#include <string_view>

#include "platform/ClassFactory.h"
#include "platform/ComBase.h"
#include "platform/SettingsStore.h"

namespace platform {

// The class-object entry point of a library of COM classes.
using GetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** ppv);

// Libraries of COM classes announce themselves here when they are loaded
// (the programs link them, so nothing is loaded by path); creation by class
// identifier asks each of them in turn. Registering twice is harmless.
void RegisterInprocServer(GetClassObjectFn getClassObject);
void UnregisterInprocServer(GetClassObjectFn getClassObject);

// The class factory (or another class object interface) of a class; the
// first registered library that knows the class answers.
// REGDB_E_CLASSNOTREG when none does.
HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** ppv);

// A new object of a class, optionally aggregated into `outer` (then `iid`
// must be IID_IUnknown).
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** ppv);
// The same by ProgID, resolved as CLSIDFromProgID does.
HRESULT CoCreateInstance(std::string_view progId, IUnknown* outer, const IID& iid, void** ppv);

// The class identifier of a ProgID from its HKEY_CLASSES_ROOT key: its
// "CurVer" is followed first (a version-independent ProgID names the current
// versioned one there), then the "CLSID" subkey's default value is read.
// CO_E_CLASSSTRING for an unknown ProgID or a key without a readable CLSID.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid, SettingsStore& store = SettingsStore::Default());

}  // namespace platform
