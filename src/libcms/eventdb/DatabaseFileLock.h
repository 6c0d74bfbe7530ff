#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace cms {

// An advisory lock beside a database file ("<file>.lock"), shared by every
// connection of every process while it is open and taken exclusively by a
// repair, so that no connection uses a file while it is swapped. The lock
// file itself never moves, unlike the database it guards.
class DatabaseFileLock {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    DatabaseFileLock(std::filesystem::path databasePath, std::chrono::milliseconds timeout,
                     Sleep sleep);
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    // Each waits at most the time-out; false (with the reason) when the lock
    // could not be had. A held lock is converted.
    bool LockShared(std::string* error = nullptr);
    bool LockExclusive(std::string* error = nullptr);
    void Unlock();

private:
    bool Acquire(int operation, std::string* error);

    std::filesystem::path lockPath_;
    std::chrono::milliseconds timeout_;
    Sleep sleep_;
    int fd_ = -1;
};

}  // namespace cms
