#pragma once

#include <climits>

#include "platform/HResult.h"
#include "tovik/http/CRemoteLink.h"

// Small pieces the control, information and query objects share.
namespace tovik {

// A container's port number for the link; one outside the int range becomes
// -1, which the link refuses like any other impossible port.
inline int LinkPort(long port) { return (port < INT_MIN || port > INT_MAX) ? -1 : static_cast<int>(port); }

// A property read: E_POINTER for a null out-pointer.
template <class T, class V>
HRESULT GiveOut(T* out, const V& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The RequestTimeout property over a link's watchdog, in seconds (0: none;
// a negative time is refused).
inline HRESULT GetRequestTimeout(const CRemoteLink& link, long* seconds) { return GiveOut(seconds, link.WatchdogSeconds()); }
inline HRESULT PutRequestTimeout(CRemoteLink& link, long seconds) {
    if (seconds < 0) return E_INVALIDARG;
    link.SetWatchdogSeconds(seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds));
    return S_OK;
}

}  // namespace tovik
