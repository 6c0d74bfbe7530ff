/*
 * Keeps a parsed copy of the settings file in memory and compares a stamp of the file before each
 * use to decide whether to load it again. Update holds the mutex, then the file lock, from the
 * reload to the write, so a change starts from what is on disk. Read holds the mutex alone and
 * takes the file lock just when the text cannot be parsed. Both run their callback with the mutex
 * held, so a callback must not call the same store again.
 */
#include "platform/SettingsStore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace platform {

namespace {

constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

// Holds the cross-process lock of the settings file for one change.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path) {
        std::string why;
        if (!EnsurePrivateDir(path.parent_path(), false, &why)) {
            error_ = why;
            return;
        }
        // An flock belongs to the open file description, so a descriptor inherited by a started
        // program would keep the lock held; O_CLOEXEC prevents that.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
            return;
        }
        // Waits until the lock is free. A signal can interrupt the wait, which is then simply
        // resumed.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = "cannot lock " + path.string() + ": " + std::strerror(errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        // Closing the descriptor releases the lock. The lock file stays, as deleting it would let
        // two processes lock different files under one name.
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace

// The lock has a file of its own because SetAside renames the settings file, and a lock on that
// file would move away with it.
SettingsStore::SettingsStore(std::filesystem::path file)
    : file_(std::move(file)), lockFile_(file_.string() + ".lock") {}

SettingsStore& SettingsStore::Default() {
    // Initialised once even with several threads, and never destroyed, so destructors of other
    // static objects can still use it at exit.
    static SettingsStore* store = [] {
        auto* s = new SettingsStore(VelmoraConfigDir() / "settings.ini");
        s->SeedInstalledProduct(VELMORA_PRODUCT_VERSION, VELMORA_BUILD_DATE);
        return s;
    }();
    return *store;
}

SettingsStore::FileStamp SettingsStore::Stamp() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool SettingsStore::LoadIfChanged(bool locked, std::string* error) {
    // Taken before reading: if the file is replaced in between, the older stamp makes the next
    // call load again instead of missing the change.
    FileStamp stamp = Stamp();
    if (loaded_ && stamp == stamp_) return true;
    if (!stamp.exists) {
        tree_ = {};
        stamp_ = stamp;
        loaded_ = true;
        blocked_ = false;
        return true;
    }
    std::string why;
    auto bytes = ReadFileBytes(file_, kMaxFileBytes, &why);
    if (!bytes) {
        // The file vanished after the first stamp, which counts as empty settings, not as a failed
        // read.
        if (!Stamp().exists) {
            tree_ = {};
            stamp_ = {};
            loaded_ = true;
            blocked_ = false;
            return true;
        }
        // A file that could not be read (no descriptor left, an I/O error,
        // over the size limit) says nothing of its content: it stays where
        // it is, nothing is written over it, and the next use tries again.
        qCWarning(lcPlatform, "settings not read: %s", why.c_str());
        // Forces a new attempt at the next use; tree_ keeps its content for Read to hand out.
        loaded_ = false;
        if (error) *error = why;
        return false;
    }
    auto tree = SettingsTree::Parse(*bytes, &why);
    if (!tree) return SetAside(why, locked, error);
    tree_ = std::move(*tree);
    stamp_ = stamp;
    loaded_ = true;
    blocked_ = false;
    return true;
}

bool SettingsStore::SetAside(const std::string& why, bool locked, std::string* error) {
    if (!locked) {
        // Another process may be replacing the file right now: decide under
        // the file lock, on what the file holds then.
        FileLock lock(lockFile_);
        loaded_ = false;
        if (!lock.held()) {
            qCWarning(lcPlatform, "settings not read: %s", lock.error().c_str());
            if (error) *error = lock.error();
            return false;
        }
        // Comes back into SetAside, now with the lock held, if the text is still broken; otherwise
        // the new content is simply loaded.
        return LoadIfChanged(true, error);
    }
    std::filesystem::path bad = file_.string() + ".bad";
    // Tries "settings.ini.bad", then "settings.ini.2.bad", "settings.ini.3.bad" and so on.
    for (int n = 2; n < 1000 && std::filesystem::exists(bad); ++n) {
        bad = file_.string() + "." + std::to_string(n) + ".bad";
    }
    problem_ = file_.string() + " is broken (" + why + "); kept as " + bad.string();
    blocked_ = ::rename(file_.c_str(), bad.c_str()) != 0;
    if (blocked_) problem_ += " failed: " + std::string(std::strerror(errno)) + "; changes are refused";
    qCWarning(lcPlatform, "%s", problem_.c_str());
    tree_ = {};
    // After a successful rename this is the stamp of a missing file. If the rename failed it is
    // that of the broken file, so later calls return early with blocked_ still set until the file
    // changes.
    stamp_ = Stamp();
    loaded_ = true;
    if (blocked_ && error) *error = problem_;
    return !blocked_;
}

bool SettingsStore::Update(const std::function<bool(SettingsTree&)>& change, std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    FileLock lock(lockFile_);
    if (!lock.held()) {
        qCWarning(lcPlatform, "settings not saved: %s", lock.error().c_str());
        if (error) *error = lock.error();
        return false;
    }
    // Passing true matters: a second FileLock in SetAside would wait forever for the one held
    // here.
    if (!LoadIfChanged(true, error)) return false;
    if (blocked_) {
        if (error) *error = problem_;
        return false;
    }
    // The change works on a copy, so a refused change or a failed write leaves tree_ matching the
    // file.
    SettingsTree copy = tree_;
    if (!change(copy)) return false;
    if (copy == tree_) return true;
    std::string text = copy.Serialize();
    std::string why;
    if (!WriteFileAtomic(file_, text, 0600, &why)) {
        qCWarning(lcPlatform, "settings not saved: %s", why.c_str());
        if (error) *error = why;
        return false;
    }
    tree_ = std::move(copy);
    // Still under the file lock, so the stamp belongs to the text just written and the next use
    // need not load it again.
    stamp_ = Stamp();
    return true;
}

bool SettingsStore::Read(const std::function<void(const SettingsTree&)>& read, std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    bool ok = LoadIfChanged(false, error);
    read(tree_);
    return ok;
}

std::string SettingsStore::LastProblem() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return problem_;
}

void SettingsStore::SeedInstalledProduct(const std::string& version, const std::string& buildDate) {
    // The build is the installation: a newer build replaces the values the
    // way an installer rewrites its uninstall key, so the version-folder move
    // runs after an upgrade.
    Update([&](SettingsTree& t) {
        if (!t.CreateKey(HKEY_LOCAL_MACHINE, kUninstallKey)) return false;
        for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"Version", version},
                                         std::pair<const char*, const std::string&>{"BuildDate", buildDate}}) {
            auto current = t.GetValue(HKEY_LOCAL_MACHINE, kUninstallKey, name);
            if (!current || !(*current == SettingValue::String(text))) {
                t.SetValue(HKEY_LOCAL_MACHINE, kUninstallKey, name, SettingValue::String(text));
            }
        }
        // When both values already match, Update finds no difference and leaves the file alone.
        return true;
    });
}

}  // namespace platform
