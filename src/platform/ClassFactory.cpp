/*
 * Answers for its two interfaces with itself and leaves making objects to the creator function it
 * was given. Server locks go to the module's counter, which objects built with that module also
 * raise.
 */
#include "platform/ClassFactory.h"

namespace platform {

HRESULT ClassFactory::QueryInterface(const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!create_) return E_UNEXPECTED;
    return create_(outer, iid, ppv);
}

HRESULT ClassFactory::LockServer(bool lock) {
    // Without a module, locking does nothing and still succeeds.
    if (module_) {
        if (lock) {
            module_->Lock();
        } else {
            module_->Unlock();
        }
    }
    return S_OK;
}

}  // namespace platform
