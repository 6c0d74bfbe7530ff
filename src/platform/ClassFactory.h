#pragma once

#include "platform/ComBase.h"

struct IClassFactory : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** ppv) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};
inline constexpr IID IID_IClassFactory = IClassFactory::kIid;

namespace platform {

// Creates an object of one class: (outer unknown, iid, out pointer).
using CreatorFn = HRESULT (*)(IUnknown* outer, const IID& iid, void** ppv);

// The class factory of one class, living as long as its module: its own
// references are counted but never free it. LockServer holds the module.
class ClassFactory final : public IClassFactory {
public:
    ClassFactory(CreatorFn create, ModuleCounter* module) : create_(create), module_(module) {}

    HRESULT QueryInterface(const IID& iid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** ppv) override;
    HRESULT LockServer(bool lock) override;

private:
    CreatorFn create_;
    ModuleCounter* module_;
    std::atomic<ULONG> refs_{0};
};

}  // namespace platform
