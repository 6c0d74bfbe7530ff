/*
 * Cuts tokens off a string, turns free text into a folder name, and compacts an SQLite database
 * through a sibling copy renamed over it. The compaction depends on its order: lock, create the
 * copy, fill it, flush it, rename it, flush the folder, then drop the old log files. A failed step
 * up to the rename is reported through one callback and ends the function with the original still
 * under its name.
 */
#include "backup/data/UtilityFunctions.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "backup/data/BackupDataLog.h"
#include "libcms/eventdb/DatabaseFileLock.h"

namespace fs = std::filesystem;

namespace backup {

void sGetToken(std::string& source, char delimiter, std::string& token) {
    token.clear();
    if (source.empty() || source == "0") return;
    const std::size_t at = source.find(delimiter);
    // The last piece is never cut: "12,7" with ',' gives "12" and leaves "7", and the next call
    // returns an empty token with "7" still in the source for the caller to read.
    if (at == std::string::npos) return;
    token = source.substr(0, at);
    source.erase(0, at + 1);
}

std::string sValidFileName(std::string_view text) {
    std::string out(text);
    for (char c : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'}) {
        for (char& ch : out) {
            if (ch == c) ch = '_';
        }
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters at either end would be trimmed as blanks.
    auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0;
    while (begin < out.size() && trimmed(out[begin])) ++begin;
    std::size_t end = out.size();
    while (end > begin && trimmed(out[end - 1])) --end;
    out = out.substr(begin, end - begin);
    // Tested after the trim, so that " .. " is caught too and becomes "__".
    if (out == ".") return "_";
    if (out == "..") return "__";
    return out;
}

namespace {

bool SyncPath(const fs::path& p, bool directory) {
    int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string RenameFailure(const fs::path& temp, int error) {
    std::string text = "rename failure (" + temp.string() + ")\n";
    switch (error) {
        case ENOENT: return text + "No such file or directory";
        case EXDEV: return text + "Not same device";
        case EEXIST: return text + "Permission denied: file already exists.";
        default: return text + "Permission denied!";
    }
}

}  // namespace

void DatabaseCompact(const fs::path& path, const PlainBox& box, std::chrono::milliseconds lockTimeout) {
    auto show = [&](const std::string& text) {
        qCWarning(lcBackupDb) << "compaction of" << path.c_str() << "failed:" << text.c_str();
        if (box) box(text);
    };
    // Kept beside the original because rename cannot cross file systems.
    const fs::path temp = path.string() + "_temp";
    std::error_code ec;
    if (!fs::exists(path, ec)) return;

    // No other connection may use the file while it is swapped, and every
    // row of its write-ahead log must be in the copy.
    cms::DatabaseFileLock lock(path, lockTimeout, {});
    std::string error;
    if (!lock.LockExclusive(&error)) {
        show(error + ", in global DatabaseCompact()");
        return;
    }
    // The copy gets the owner-only mode from the start; a copy left in the
    // way by someone else is not ours to overwrite.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        show("cannot create " + temp.string() + ": " + std::strerror(errno) +
             ", in global DatabaseCompact()");
        return;
    }
    ::close(fd);
    try {
        SQLite::Database source(path.string(), SQLite::OPEN_READWRITE);
        // VACUUM INTO accepts an existing target only if it is empty, as the file just created is.
        // Binding the name spares any quoting of the path.
        SQLite::Statement vacuum(source, "VACUUM INTO ?");
        vacuum.bind(1, temp.string());
        vacuum.exec();
    } catch (const std::exception& e) {
        fs::remove(temp, ec);
        show(std::string(e.what()) + ", in global DatabaseCompact()");
        return;
    }
    // Flushed before the rename, or a power loss could leave the database's name on incomplete
    // data.
    if (!SyncPath(temp, false)) {
        const std::string reason = std::strerror(errno);
        fs::remove(temp, ec);
        show("cannot flush " + temp.string() + ": " + reason + ", in global DatabaseCompact()");
        return;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, since the remove can overwrite errno.
        const int err = errno;
        fs::remove(temp, ec);
        show(RenameFailure(temp, err));
        return;
    }
    // The rename is recorded in the folder, so that is flushed as well; a bare file name has no
    // parent path and uses ".".
    SyncPath(path.has_parent_path() ? path.parent_path() : fs::path("."), true);
    // The copy holds every committed row; the old file's log and index
    // would otherwise be read into the new one.
    fs::remove(path.string() + "-wal", ec);
    fs::remove(path.string() + "-shm", ec);
}

}  // namespace backup
