/*
 * Connects event sinks to the source interfaces of an object. The container finds a point by
 * interface identifier, and the point keeps its sinks under a mutex, each with the cookie that
 * Advise gave out. Code of a sink is not run while that mutex is held, since it may call back into
 * the same point. Points share the reference count of their owner, so holding a point keeps the
 * whole object alive.
 */
#include "platform/ConnectionPoint.h"

#include <exception>

#include "platform/Log.h"

namespace platform {

HRESULT ConnectionPoint::QueryInterface(const IID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only the point's own interfaces are answered; the request is not forwarded to the owner,
    // although the reference is counted there.
    if (!(iid == IID_IUnknown) && !(iid == IConnectionPoint::kIid)) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IConnectionPoint*>(this);
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    ComPtr<IUnknown> source;
    // The pointer kept is the one the sink returns for iid_, not the one passed in; Fire relies on
    // this when it casts to the sink type.
    if (FAILED(sink->QueryInterface(iid_, source.put_void())) || !source) return CONNECT_E_CANNOTCONNECT;
    std::lock_guard<std::mutex> lock(mutex_);
    // The counter starts at 1 and reaches 0 only by wrapping around, so cookies are not reused and
    // 0 never names a connection.
    if (nextCookie_ == 0) return CONNECT_E_ADVISELIMIT;  // every cookie has been handed out
    *cookie = nextCookie_++;
    sinks_.emplace_back(*cookie, std::move(source));
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    // Declared before the lock so that it is destroyed after it; swapping the two lines would
    // release the sink with the mutex held.
    ComPtr<IUnknown> released;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first == cookie) {
            // Released after the lock: the sink's destructor may call back.
            released = std::move(it->second);
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::Sinks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ComPtr<IUnknown>> out;
    out.reserve(sinks_.size());
    // Each copy holds a reference, so a sink that is unadvised during a Fire stays alive and is
    // still called in that round.
    for (const auto& [cookie, sink] : sinks_) out.push_back(sink);
    return out;
}

void ConnectionPoint::Clear() {
    std::vector<std::pair<DWORD, ComPtr<IUnknown>>> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is emptied under the lock, and the sinks are released when `released` goes out
        // of scope, after it.
        released.swap(sinks_);
    }
}

void ConnectionPoint::CallIsolated(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        qCWarning(lcPlatform, "an event sink threw: %s", e.what());
    } catch (...) {
        qCWarning(lcPlatform, "an event sink threw");
    }
}

ConnectionPointContainerImpl::~ConnectionPointContainerImpl() {
    // Sinks are let go while all the points still exist, before points_ itself is destroyed.
    for (auto& p : points_) p->Clear();
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    ConnectionPoint* p = PointFor(iid);
    if (!p) return CONNECT_E_NOCONNECTION;
    p->AddRef();
    *point = p;
    return S_OK;
}

ConnectionPoint& ConnectionPointContainerImpl::AddConnectionPoint(const IID& iid) {
    // Points are held by pointer, so the returned reference stays valid when the vector grows.
    points_.push_back(std::make_unique<ConnectionPoint>(static_cast<IConnectionPointContainer*>(this), iid));
    return *points_.back();
}

ConnectionPoint* ConnectionPointContainerImpl::PointFor(const IID& iid) {
    for (auto& p : points_) {
        if (p->iid() == iid) return p.get();
    }
    return nullptr;
}

namespace {

HRESULT FindPointOf(IUnknown* source, const IID& iid, ComPtr<IConnectionPoint>* point) {
    if (!source) return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IConnectionPointContainer::kIid, container.put_void());
    if (FAILED(hr)) return hr;
    return container->FindConnectionPoint(iid, point->put());
}

}  // namespace

HRESULT AdviseSink(IUnknown* source, const IID& iid, IUnknown* sink, DWORD* cookie) {
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPointOf(source, iid, &point);
    // The cookie is written only by Advise; when no point is found it keeps its old value.
    return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT UnadviseSink(IUnknown* source, const IID& iid, DWORD cookie) {
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPointOf(source, iid, &point);
    return FAILED(hr) ? hr : point->Unadvise(cookie);
}

}  // namespace platform
