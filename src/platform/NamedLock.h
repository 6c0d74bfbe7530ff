#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A lock shared by every process of the user under one name, the stand-in for
// a named mutex. It is an flock on a file per name in LockDir(), so the kernel
// releases it when the holding process dies, however it dies.
//
// Locks are per object: a second NamedLock of the same name is refused even in
// the same process, as a second program would be. One object is used by one
// thread at a time.
class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // True when this object holds the lock afterwards (also when it already
    // did); false when another holder has it or the lock file cannot be made.
    bool TryAcquire();

    // The same, telling a lock held elsewhere from one that cannot be made
    // (the lock folder or file refused): a caller may refuse politely in the
    // first case and must report a fault in the second.
    enum class Outcome { kAcquired, kHeldElsewhere, kCannotMake };
    Outcome Acquire();
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }

    // True when anyone holds the lock of that name: another process, or
    // another NamedLock object of this one. It probes by taking a free lock
    // for an instant, so a TryAcquire elsewhere at that very moment fails.
    static bool Exists(std::string_view name);

    // The lock file of a name: every byte outside [A-Za-z0-9_-] is escaped as
    // %XX, and an overlong name is cut and completed by a hash, so any name
    // gives one safe file name inside LockDir().
    static std::filesystem::path FileFor(std::string_view name);

private:
    std::string name_;
    int fd_ = -1;
};

}  // namespace platform
