#pragma once

#include "tovik/module/TovikObject.h"

namespace tovik {

// The default interface of a class not built yet: nothing but IUnknown.
struct IPlaceholderDefault : IUnknown {
    static constexpr IID kIid = GUID_NULL;  // never matched: see FindInterface
};

// Stands for a class whose own implementation has not been built yet: it can
// be created (also aggregated), counts as a live object of the module and
// answers QueryInterface for IUnknown and its class's default interface only,
// which has no methods yet.
class PlaceholderObject : public TovikObject<PlaceholderObject, IPlaceholderDefault> {
public:
    explicit PlaceholderObject(const IID& defaultIid) : defaultIid_(defaultIid) {}

protected:
    IUnknown* FindInterface(const IID& iid) override {
        return iid == defaultIid_ ? static_cast<IPlaceholderDefault*>(this) : nullptr;
    }

private:
    IID defaultIid_;
};

template <const IID& DefaultIid>
HRESULT CreatePlaceholder(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<PlaceholderObject>(outer, iid, ppv, DefaultIid);
}

}  // namespace tovik
