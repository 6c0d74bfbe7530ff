/*
 * Replaces, appends, reads and sets aside files through POSIX calls, reporting failure by result
 * and an optional error text. Writers and the clean-up of leftovers agree through an flock on each
 * temporary: CreateLockedTemp takes it, WriteFileAtomic keeps it until after the rename, and
 * RemoveWriteLeftovers unlinks only a file whose lock it can get. The name pattern is the other
 * half of that agreement, so CreateLockedTemp and IsWriteLeftoverName must change together.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void SetError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped; EINTR
        // means nothing was written yet and the same call is repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string TempLetters() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Both bounds are inclusive and sizeof counts the closing zero: 62 characters give sizeof 63,
    // so the last index is 61, the '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string out(kTempLetters, 'x');
    for (char& c : out) c = kLetters[pick(random)];
    return out;
}

}  // namespace

int CreateLockedTemp(const std::filesystem::path& target, mode_t mode, std::filesystem::path* made) {
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string stem = "." + target.filename().string() + std::string(kTempMark);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name = dir / (stem + TempLetters());
        // O_EXCL makes a name in use fail with EEXIST, which costs one attempt; any other error
        // ends the search with its errno.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A clean-up that took the file between its making and this lock has
        // unlinked it or is about to: such a name is given up. A file system
        // without locks gets the file unlocked, and a clean-up never takes it.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat st {};
        // The lock can also be won after a clean-up has unlinked the file and closed it. A link
        // count of 0 shows that: the descriptor still works, but there is no name left to rename.
        if (taken || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (made) *made = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsWriteLeftoverName(std::string_view name) {
    const std::size_t tail = kTempMark.size() + kTempLetters;
    // The tail is 5 + 6 = 11 characters, so the shortest name accepted has 13, such as
    // ".a.tmp-Ab3xY9": the dot, one character of the target's name and the tail.
    if (name.size() < 2 + tail || name[0] != '.') return false;
    const std::string_view end = name.substr(name.size() - tail);
    if (end.substr(0, kTempMark.size()) != kTempMark) return false;
    for (char c : end.substr(kTempMark.size())) {
        if (!IsLetterOrDigit(c)) return false;
    }
    return true;
}

std::vector<std::filesystem::path> RemoveWriteLeftovers(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> removed;
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return removed;
    for (const fs::directory_entry& entry : it) {
        const fs::path& file = entry.path();
        if (!IsWriteLeftoverName(file.filename().string())) continue;
        std::error_code kindError;
        // is_regular_file follows links, so a link to a regular file is turned away only by the
        // second test.
        if (!entry.is_regular_file(kindError) || entry.is_symlink(kindError)) continue;
        // The entry may have changed since that check: O_NOFOLLOW refuses a link and O_NONBLOCK
        // keeps the open from waiting on a FIFO.
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A write still going on holds its lock; a killed one's went with it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.c_str()) == 0) removed.push_back(file);
        ::close(fd);
    }
    return removed;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content, mode_t mode,
                     std::string* error) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::filesystem::path name;
    int fd = CreateLockedTemp(path, 0600, &name);
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + dir.string(), errno);
        return false;
    }
    // The temporary starts as 0600 and fchmod then sets the exact mode, which the umask does not
    // reduce: 0644 stays 0644 even under umask 077. The fsync must come before the rename, or
    // after a crash the new name could stand for data that never reached the disk.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    // Saved at once, because the unlink and close below may change errno.
    int err = errno;
    // Renamed while still open and locked, so no clean-up takes it between.
    if (ok && ::rename(name.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) ::unlink(name.c_str());
    // The data reached the disk with fsync; close has nothing left to lose.
    ::close(fd);
    if (!ok) {
        SetError(error, "cannot write " + path.string(), err);
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place here, so a folder that cannot be opened or synced does
    // not make the write a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool AppendToFile(const std::filesystem::path& path, std::string_view content, mode_t mode, std::string* error) {
    // O_APPEND moves to the current end at each write, so content added meanwhile by another
    // process is not overwritten. The mode matters only when this call creates the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        SetError(error, "cannot open " + path.string(), errno);
        return false;
    }
    bool ok = WriteAll(fd, content);
    int err = errno;
    // Some file systems report a write error only at close; it counts when the writing itself
    // succeeded, so the first error is the one kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) SetError(error, "cannot write " + path.string(), err);
    return ok;
}

bool EnsurePrivateDir(const std::filesystem::path& dir, bool tighten, std::string* error) {
    if (dir.empty()) return false;
    std::error_code ec;
    // This follows links, so a link to a folder passes; EnsureOwnPrivateDir checks with lstat for
    // that reason.
    if (std::filesystem::is_directory(dir, ec)) {
        if (tighten && ::chmod(dir.c_str(), 0700) != 0) {
            SetError(error, "cannot restrict " + dir.string(), errno);
            return false;
        }
        return true;
    }
    // Parents are made from the top down: for a/b/c with only a present, a/b is made and then
    // a/b/c. Passing false leaves existing parents' modes alone, and the root, being its own
    // parent, ends the recursion.
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        if (!EnsurePrivateDir(dir.parent_path(), false, error)) return false;
    }
    // Another process may make the folder between the check and this call, so EEXIST is no
    // failure.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, "cannot create " + dir.string(), errno);
        return false;
    }
    return true;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::size_t max_bytes,
                                         std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open " + path.string(), errno);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read " + path.string(), errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Counting the bytes read, not the reported size, keeps the limit for a file that grows
        // meanwhile. Exactly max_bytes still passes.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            if (error) *error = path.string() + " is larger than " + std::to_string(max_bytes) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::filesystem::path> KeepBrokenFile(const std::filesystem::path& file, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path bad = file;
    bad += ".bad";
    // Tries x.bad, then x.1.bad up to x.999.bad, and stops at the first free name.
    for (int n = 1; fs::exists(bad, ec) && n < 1000; ++n) {
        bad = file;
        bad += ".";
        bad += std::to_string(n);
        bad += ".bad";
    }
    // The loop also ends when x.999.bad is taken, so the last candidate is tested again.
    if (fs::exists(bad, ec)) {
        if (error) *error = "no free name to keep " + file.string() + " under";
        return std::nullopt;
    }
    fs::rename(file, bad, ec);
    if (ec) {
        if (error) *error = ec.message();
        return std::nullopt;
    }
    return bad;
}

}  // namespace platform
