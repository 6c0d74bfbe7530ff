#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "platform/Guid.h"
#include "platform/HResult.h"

// The base of every COM interface. Interfaces are abstract structs deriving
// from it (directly or through another interface) that name their identifier
// as `kIid`, so templates can find it:
//
//   struct IRemoteInfo : IUnknown {
//       static constexpr IID kIid = platform::MakeGuid("{582FAB8C-...}");
//       virtual HRESULT ConnectTo(...) = 0;
//   };
struct IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const IID& iid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
inline constexpr IID IID_IUnknown = IUnknown::kIid;

namespace platform {

// Counts the live objects and server locks of one module (a library of COM
// classes), so the module can tell whether it is still in use.
class ModuleCounter {
public:
    long Lock() { return ++count_; }
    long Unlock() { return --count_; }
    long Count() const { return count_.load(); }

private:
    std::atomic<long> count_{0};
};

// A counted reference to an interface: AddRef on copy, Release on reset.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
    ~ComPtr() { reset(); }
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Takes over a reference the caller already owns.
    static ComPtr Adopt(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    // For out-parameters: releases what is held and hands out the slot.
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    // QueryInterface for U.
    template <class U>
    HRESULT As(ComPtr<U>* out) const {
        if (!out) return E_POINTER;
        if (!p_) return E_POINTER;
        return p_->QueryInterface(U::kIid, out->put_void());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

// Reference counting, QueryInterface and aggregation of a COM object, shared
// by every class through ComObject below. An object has a non-delegating
// unknown that owns the count and answers for its identity; its interfaces'
// IUnknown methods go to the outer unknown when the object was created as
// part of an aggregate, else to that inner one.
class ComObjectRoot {
public:
    ComObjectRoot(const ComObjectRoot&) = delete;
    ComObjectRoot& operator=(const ComObjectRoot&) = delete;

    // The identity of the object (of the inner object in an aggregate).
    IUnknown* InnerUnknown() { return &inner_; }
    // Where the interfaces' IUnknown calls go.
    IUnknown* ControllingUnknown() { return outer_ ? outer_ : &inner_; }

    ULONG InternalAddRef() { return ++refs_; }
    ULONG InternalRelease();
    HRESULT InternalQueryInterface(const IID& iid, void** ppv);

    // The final construction step, after the object got its outer unknown; a
    // failure destroys the object and is the creation's result.
    virtual HRESULT FinalConstruct() { return S_OK; }
    // Runs when the last reference goes, before the destructor.
    virtual void FinalRelease() {}

    // Builds a T with its outer unknown and runs FinalConstruct; on success
    // *out holds the object with one reference on its inner unknown. The
    // common part of CreateComInstance and MakeComObject.
    template <class T, class... A>
    static HRESULT Construct(IUnknown* outer, T** out, A&&... args) {
        *out = nullptr;
        T* obj = nullptr;
        try {
            obj = new T(std::forward<A>(args)...);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
        ComObjectRoot* root = obj;
        root->outer_ = outer;
        root->InternalAddRef();
        HRESULT hr = root->FinalConstruct();
        if (FAILED(hr)) {
            // Never fully built: no FinalRelease.
            delete root;
            return hr;
        }
        *out = obj;
        return S_OK;
    }

protected:
    explicit ComObjectRoot(ModuleCounter* module = nullptr);
    virtual ~ComObjectRoot();

    HRESULT OuterQueryInterface(const IID& iid, void** ppv) {
        return outer_ ? outer_->QueryInterface(iid, ppv) : InternalQueryInterface(iid, ppv);
    }
    ULONG OuterAddRef() { return outer_ ? outer_->AddRef() : InternalAddRef(); }
    ULONG OuterRelease() { return outer_ ? outer_->Release() : InternalRelease(); }

    // The interface for `iid` (never IUnknown's), or null.
    virtual IUnknown* FindInterface(const IID& iid) = 0;

private:
    class Inner final : public IUnknown {
    public:
        explicit Inner(ComObjectRoot* owner) : owner_(owner) {}
        HRESULT QueryInterface(const IID& iid, void** ppv) override { return owner_->InternalQueryInterface(iid, ppv); }
        ULONG AddRef() override { return owner_->InternalAddRef(); }
        ULONG Release() override { return owner_->InternalRelease(); }

    private:
        ComObjectRoot* owner_;
    };

    Inner inner_{this};
    std::atomic<ULONG> refs_{0};
    IUnknown* outer_ = nullptr;
    ModuleCounter* module_;
};

// The implementation base of a COM class: lists the interfaces the class
// answers QueryInterface for and implements IUnknown once for all of them.
//
//   class RemoteInfo : public platform::ComObject<RemoteInfo, IRemoteInfo,
//                                                 platform::ConnectionPointContainerImpl> {...};
//
// A class with further interfaces reached another way overrides
// FindExtraInterface. Create objects with CreateComInstance or MakeComObject.
template <class Derived, class... Interfaces>
class ComObject : public Interfaces..., public ComObjectRoot {
public:
    HRESULT QueryInterface(const IID& iid, void** ppv) override { return OuterQueryInterface(iid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

protected:
    explicit ComObject(ModuleCounter* module = nullptr) : ComObjectRoot(module) {}

    IUnknown* FindInterface(const IID& iid) override {
        IUnknown* found = nullptr;
        ((found = (!found && iid == Interfaces::kIid) ? static_cast<Interfaces*>(this) : found), ...);
        return found ? found : FindExtraInterface(iid);
    }
    virtual IUnknown* FindExtraInterface(const IID&) { return nullptr; }
};

// Creates an object of class T the way a class factory does: with an outer
// unknown only IUnknown may be asked for (CLASS_E_NOAGGREGATION otherwise),
// then FinalConstruct, then QueryInterface for `iid`. Nothing is handed out on
// failure.
template <class T, class... A>
HRESULT CreateComInstance(IUnknown* outer, const IID& iid, void** ppv, A&&... args) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    T* obj = nullptr;
    HRESULT hr = ComObjectRoot::Construct(outer, &obj, std::forward<A>(args)...);
    if (FAILED(hr)) return hr;
    ComObjectRoot* root = obj;
    hr = root->InternalQueryInterface(iid, ppv);
    root->InternalRelease();  // destroys the object when the query failed
    return hr;
}

// Creates a plain (not aggregated) object for use inside the program, such as
// an event sink; null when construction fails.
template <class T, class... A>
ComPtr<T> MakeComObject(A&&... args) {
    T* obj = nullptr;
    if (FAILED(ComObjectRoot::Construct(nullptr, &obj, std::forward<A>(args)...))) return nullptr;
    // Without an outer unknown T's own AddRef/Release count the inner unknown.
    return ComPtr<T>::Adopt(obj);
}

}  // namespace platform
