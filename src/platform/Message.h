#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// The vocabulary of window and thread messages, shared by every module that
// talks to a worker thread or a hidden window.
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

namespace platform {

// Identifies a HiddenWindow; 0 is none. Handles are never reused, so a
// message for a window that is gone finds nothing instead of a stranger.
using WindowHandle = std::uint64_t;

// Identifies a thread for its message queue; 0 is none. Never reused.
using ThreadId = std::uint32_t;

// Data a sender allocates for the receiver. The message owns it: it is freed
// with the message when nobody takes it, so a message that is never
// delivered leaks nothing.
class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

template <class T>
class Payload final : public MessagePayload {
public:
    template <class... A>
    explicit Payload(A&&... args) : value(std::forward<A>(args)...) {}
    T value;
};

template <class T, class... A>
std::unique_ptr<MessagePayload> MakePayload(A&&... args) {
    return std::make_unique<Payload<T>>(std::forward<A>(args)...);
}

struct Message {
    WindowHandle window = 0;  // 0: a thread message
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessagePayload> payload;
};

// The payload of a message if it is a T, else null.
template <class T>
T* PayloadAs(const Message& m) {
    auto* p = dynamic_cast<Payload<T>*>(m.payload.get());
    return p ? &p->value : nullptr;
}

// Window timers are clamped like the system's: 0 and short intervals become
// the shortest period, overlong ones the longest.
inline constexpr unsigned kTimerMinimumMs = 10;
inline constexpr unsigned kTimerMaximumMs = 0x7FFFFFFF;
inline unsigned ClampTimerInterval(unsigned ms) {
    return ms < kTimerMinimumMs ? kTimerMinimumMs : (ms > kTimerMaximumMs ? kTimerMaximumMs : ms);
}

}  // namespace platform
