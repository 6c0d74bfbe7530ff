#pragma once

// Marks for ThreadSanitizer a handover between threads made through a
// library it cannot see into. Qt is not built with the sanitizer, so the
// locks its event queue takes when an event is posted to another thread's
// object are invisible to it, and everything the sender wrote before posting
// would read as a race with the receiver. The sender marks the event (or any
// address both sides agree on) handed over before it posts it, the receiver
// marks it taken over before it reads. Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace platform {

inline void MarkHandedOver([[maybe_unused]] const void* what) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(what));
#endif
}

inline void MarkTakenOver([[maybe_unused]] const void* what) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(what));
#endif
}

}  // namespace platform
