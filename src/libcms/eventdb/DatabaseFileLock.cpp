/*
 * Guards a database with flock on a separate lock file. Both lock calls go through Acquire, which
 * opens the file on first use and keeps the descriptor, so Unlock gives up the lock without
 * closing and the destructor closes.
 */
#include "libcms/eventdb/DatabaseFileLock.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cms {

namespace {
constexpr std::chrono::milliseconds kPollStep{10};
}

DatabaseFileLock::DatabaseFileLock(std::filesystem::path databasePath,
                                   std::chrono::milliseconds timeout, Sleep sleep)
    : lockPath_(databasePath.string() + ".lock"), timeout_(timeout), sleep_(std::move(sleep)) {
    if (!sleep_) sleep_ = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

DatabaseFileLock::~DatabaseFileLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool DatabaseFileLock::LockShared(std::string* error) { return Acquire(LOCK_SH, error); }

bool DatabaseFileLock::LockExclusive(std::string* error) { return Acquire(LOCK_EX, error); }

void DatabaseFileLock::Unlock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

bool DatabaseFileLock::Acquire(int operation, std::string* error) {
    if (fd_ < 0) {
        fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            if (error) *error = "cannot open " + lockPath_.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // Polled rather than blocking so that the wait has an end.
    std::chrono::milliseconds waited{0};
    for (;;) {
        if (::flock(fd_, operation | LOCK_NB) == 0) return true;
        // A conflicting holder or a signal leads to another try; other errors end the wait.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (error) *error = "cannot lock " + lockPath_.string() + ": " + std::strerror(errno);
            return false;
        }
        // Tested after an attempt, so even a zero time-out tries once. With 20 ms the tries come
        // at 0, 10 and 20 ms, counting the sleeps asked for, not the clock.
        if (waited >= timeout_) {
            if (error) *error = "the database is in use by another program";
            return false;
        }
        sleep_(kPollStep);
        waited += kPollStep;
    }
}

}  // namespace cms
