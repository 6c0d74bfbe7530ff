/*
 * Holds a lock across processes through an exclusive flock on a file derived from the name; the
 * open descriptor is the lock, so fd_ at -1 means not held. Attempts do not wait for a holder.
 * Release closes the file but leaves it in place: were it deleted, two processes could lock
 * different files under one name.
 */
#include "platform/NamedLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/Log.h"

namespace platform {

namespace {

// Leaves room for the hash suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxEscaped = 200;

// Has to give the same value in every process, since it helps pick the lock file; programs that
// hash differently would miss each other's locks on long names.
std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

int OpenLockFile(std::string_view name) {
    std::filesystem::path file = NamedLock::FileFor(name);
    // O_CLOEXEC: a child process must not inherit, and so keep, the lock.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcPlatform, "cannot open the lock file %s: %s", file.c_str(), std::strerror(errno));
    }
    return fd;
}

bool TryFlock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// 0 taken, EWOULDBLOCK held by another, any other errno a failure.
int FlockError(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

NamedLock::NamedLock(std::string name) : name_(std::move(name)) {}

NamedLock::~NamedLock() { Release(); }

bool NamedLock::TryAcquire() { return Acquire() == Outcome::kAcquired; }

NamedLock::Outcome NamedLock::Acquire() {
    // A second open would be refused by this object's own flock, which belongs to the open file
    // and not to the process.
    if (fd_ >= 0) return Outcome::kAcquired;
    int fd = OpenLockFile(name_);
    if (fd < 0) return Outcome::kCannotMake;
    const int error = FlockError(fd);
    if (error != 0) {
        ::close(fd);
        if (error != EWOULDBLOCK) {
            qCWarning(lcPlatform, "cannot take the lock %s: %s", name_.c_str(), std::strerror(error));
            return Outcome::kCannotMake;
        }
        return Outcome::kHeldElsewhere;
    }
    fd_ = fd;
    return Outcome::kAcquired;
}

void NamedLock::Release() {
    if (fd_ < 0) return;
    // Closing the only descriptor of the open file drops the flock.
    ::close(fd_);
    fd_ = -1;
}

bool NamedLock::Exists(std::string_view name) {
    int fd = OpenLockFile(name);
    if (fd < 0) return false;
    bool free = TryFlock(fd);
    ::close(fd);
    return !free;
}

std::filesystem::path NamedLock::FileFor(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (plain) {
            escaped.push_back(static_cast<char>(c));
        } else {
            // "a/b" becomes "a%2Fb"; '%' is escaped too, so two different short names cannot share
            // a file.
            escaped.push_back('%');
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 15]);
        }
    }
    if (escaped.size() > kMaxEscaped) {
        char hash[24];
        // Taken over the whole name, so the part cut off still counts. A '~' in a name is escaped,
        // so a shortened name cannot equal a short one.
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
        escaped.resize(kMaxEscaped);
        // Never cut an escape sequence in half.
        std::size_t pct = escaped.rfind('%');
        // Of 200 characters kept, a '%' at 198 lacks a digit and is cut off; one at 197 is
        // complete and stays.
        if (pct != std::string::npos && pct + 3 > escaped.size()) escaped.resize(pct);
        escaped += hash;
    }
    return LockDir() / (escaped + ".lock");
}

}  // namespace platform
