#pragma once

#include "platform/ComBase.h"

namespace tovik {

// The lock count of tovik's module (objects and server locks).
platform::ModuleCounter& ModuleLockCount();

// The base of tovik's COM classes: a ComObject that counts as a live object
// of the module for as long as it exists, so the module knows when it is
// unused.
//
//   class RemoteInfo : public tovik::TovikObject<RemoteInfo, IRemoteInfo,
//                                                platform::ConnectionPointContainerImpl> {...};
//   HRESULT CreateRemoteInfo(IUnknown* outer, const IID& iid, void** ppv) {
//       return platform::CreateComInstance<RemoteInfo>(outer, iid, ppv);
//   }
template <class Derived, class... Interfaces>
class TovikObject : public platform::ComObject<Derived, Interfaces...> {
protected:
    TovikObject() : platform::ComObject<Derived, Interfaces...>(&ModuleLockCount()) {}
};

}  // namespace tovik
