#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ComBase.h"

struct IConnectionPoint : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;
};

namespace platform {

// One source interface of an object: the sinks connected to it, in the order
// they were advised. It lives inside its object and counts references on it.
//
// Fire runs on the object's thread (its events come from its hidden window);
// it calls every sink over a copy of the list, so a sink may advise or
// unadvise (or release the object) while it is called. Each call is
// isolated: what one sink throws is logged and the next sink is called; what
// it returns is ignored.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown* owner, const IID& iid) : owner_(owner), iid_(iid) {}

    HRESULT QueryInterface(const IID& iid, void** ppv) override;
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT GetConnectionInterface(IID* iid) override;
    // The sink is asked for the source interface; CONNECT_E_CANNOTCONNECT
    // when it does not have it.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    HRESULT Unadvise(DWORD cookie) override;

    const IID& iid() const { return iid_; }

    template <class Sink>
    void Fire(const std::function<HRESULT(Sink*)>& call) {
        for (const ComPtr<IUnknown>& sink : Sinks()) {
            CallIsolated([&] { call(static_cast<Sink*>(sink.get())); });
        }
    }

    // The connected sinks (their source-interface pointers), in order.
    std::vector<ComPtr<IUnknown>> Sinks() const;
    // Releases every sink; for the object's destruction.
    void Clear();

private:
    static void CallIsolated(const std::function<void()>& call);

    IUnknown* owner_;
    IID iid_;
    mutable std::mutex mutex_;
    std::vector<std::pair<DWORD, ComPtr<IUnknown>>> sinks_;
    DWORD nextCookie_ = 1;
};

// IConnectionPointContainer for a ComObject: list it among the interfaces and
// add one point per source interface in the constructor.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override;

protected:
    ConnectionPointContainerImpl() = default;
    ~ConnectionPointContainerImpl();
    ConnectionPoint& AddConnectionPoint(const IID& iid);
    ConnectionPoint* PointFor(const IID& iid);

private:
    std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

// Connects `sink` to the source interface `iid` of `source`.
HRESULT AdviseSink(IUnknown* source, const IID& iid, IUnknown* sink, DWORD* cookie);
HRESULT UnadviseSink(IUnknown* source, const IID& iid, DWORD cookie);

}  // namespace platform
