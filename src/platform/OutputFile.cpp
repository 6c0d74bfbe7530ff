/*
 * Writes a file through a locked temporary and renames it into place, so the target shows either
 * its old content or the whole new one. Create opens the temporary; CommitAs, Keep or Discard ends
 * the write, and fd_ at -1 marks that none is open. A failed commit leaves the write open for
 * another try.
 */
#include "platform/OutputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"

namespace platform {

namespace {

void SetError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

void SyncFolder(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    // A bare name such as out.csv has no parent path and lies in the current folder.
    if (dir.empty()) dir = ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(std::string* error) {
    // A second Create drops the unfinished write before it.
    Discard();
    if (target_.empty() || !target_.has_filename()) {
        if (error) *error = "no file name";
        return false;
    }
    fd_ = CreateLockedTemp(target_, 0666, &temp_);
    if (fd_ < 0) {
        SetError(error, "cannot create a file beside " + target_.string(), errno);
        temp_.clear();
        return false;
    }
    return true;
}

bool OutputFile::CommitAs(const std::filesystem::path& name, std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "nothing was written";
        return false;
    }
    // The data must reach the disk before the name does, or a crash could leave the target naming
    // an incomplete file.
    if (::fsync(fd_) != 0) {
        SetError(error, "cannot write " + name.string(), errno);
        return false;
    }
    // Renamed while still open and locked, so no clean-up takes it between.
    if (::rename(temp_.c_str(), name.c_str()) != 0) {
        SetError(error, "cannot name the file " + name.string(), errno);
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    // Makes the rename itself lasting; a failure here is not reported, as the file already has its
    // new name.
    SyncFolder(name);
    return true;
}

bool OutputFile::Commit(std::string* error) { return CommitAs(target_, error); }

void OutputFile::Keep() {
    if (fd_ < 0) return;
    ::fsync(fd_);
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
}

void OutputFile::Discard() {
    if (fd_ < 0) return;
    ::unlink(temp_.c_str());
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
}

bool WriteOutputFile(const std::filesystem::path& target, std::string_view content, std::string* error) {
    OutputFile out(target);
    if (!out.Create(error)) return false;
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(out.Descriptor(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot write " + target.string(), errno);
            // Returning destroys out, which removes the temporary.
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return out.Commit(error);
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    // Hard links share device and inode, and stat has already followed symbolic links.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform
