#pragma once

#include <chrono>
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

// The request time-out of a DVR command unless set, in seconds.
inline constexpr int kCommandRequestSeconds = 5;

// A command's whole exchange, body included, may take three times the wait
// for its headers: its reply is a few bytes, so a device trickling it holds
// the caller that long at most.
inline std::chrono::milliseconds CommandDeadline(std::chrono::milliseconds requestTimeout) {
    return 3 * requestTimeout;
}

// A command link's request time-out (none for 0) and the deadline that goes
// with it (that of the default time-out when there is none).
inline void SetCommandTimes(CRemoteLink& link, int requestSeconds) {
    link.SetWatchdogSeconds(requestSeconds);
    link.SetDeadline(
        CommandDeadline(std::chrono::seconds(requestSeconds > 0 ? requestSeconds : kCommandRequestSeconds)));
}

// The RequestTimeout property of a command link: the deadline follows it.
inline HRESULT PutCommandRequestTimeout(CRemoteLink& link, long seconds) {
    const HRESULT hr = PutRequestTimeout(link, seconds);
    if (SUCCEEDED(hr)) SetCommandTimes(link, link.WatchdogSeconds());
    return hr;
}

}  // namespace tovik
