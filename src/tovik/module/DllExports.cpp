// The five entry points of the library, exported by name with C linkage.
#include "tovik/module/DllExports.h"

#include "platform/ComRuntime.h"
#include "tovik/module/CTovikModule.h"

extern "C" {

HRESULT DllCanUnloadNow() { return tovik::CTovikModule::Instance().CanUnloadNow(); }

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
    return tovik::CTovikModule::Instance().GetClassObject(clsid, iid, ppv);
}

HRESULT DllRegisterServer() { return tovik::CTovikModule::Instance().RegisterServer(); }

HRESULT DllUnregisterServer() { return tovik::CTovikModule::Instance().UnregisterServer(); }

}  // extern "C"

namespace {

// The load-time work: the module exists before any object, and the programs
// that link the library create its classes by identifier without loading
// anything by path. The library's folder needs no place in PATH: the
// programs and libraries find each other through their rpath.
__attribute__((constructor)) void TovikLoaded() {
    tovik::CTovikModule::Instance();
    platform::RegisterInprocServer(&DllGetClassObject);
}

__attribute__((destructor)) void TovikUnloaded() { platform::UnregisterInprocServer(&DllGetClassObject); }

}  // namespace
