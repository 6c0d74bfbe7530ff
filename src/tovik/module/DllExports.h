#pragma once

#include "platform/Guid.h"
#include "platform/HResult.h"

// The library's exported entry points, by name with C linkage.
extern "C" {
HRESULT DllCanUnloadNow();
HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** ppv);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
