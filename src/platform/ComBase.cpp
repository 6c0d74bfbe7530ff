#include "platform/ComBase.h"

namespace platform {

ComObjectRoot::ComObjectRoot(ModuleCounter* module) : module_(module) {
    if (module_) module_->Lock();
}

ComObjectRoot::~ComObjectRoot() {
    if (module_) module_->Unlock();
}

ULONG ComObjectRoot::InternalRelease() {
    ULONG left = --refs_;
    if (left == 0) {
        // Guards against a release that FinalRelease might cause.
        refs_ = 1;
        FinalRelease();
        delete this;
    }
    return left;
}

HRESULT ComObjectRoot::InternalQueryInterface(const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IUnknown* found = iid == IID_IUnknown ? &inner_ : FindInterface(iid);
    if (!found) return E_NOINTERFACE;
    // IUnknown is the inner identity; any other interface counts on the
    // controlling unknown, as its own AddRef does.
    found->AddRef();
    *ppv = found;
    return S_OK;
}

}  // namespace platform
