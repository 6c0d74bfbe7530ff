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
        EnsurePrivateDir(path.parent_path());
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            qCWarning(lcPlatform, "cannot open %s: %s", path.c_str(), std::strerror(errno));
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                qCWarning(lcPlatform, "cannot lock %s: %s", path.c_str(), std::strerror(errno));
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file)
    : file_(std::move(file)), lockFile_(file_.string() + ".lock") {}

SettingsStore& SettingsStore::Default() {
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

void SettingsStore::LoadIfChanged(bool locked) {
    FileStamp stamp = Stamp();
    if (loaded_ && stamp == stamp_) return;
    if (!stamp.exists) {
        tree_ = {};
        stamp_ = stamp;
        loaded_ = true;
        blocked_ = false;
        return;
    }
    std::string error;
    auto bytes = ReadFileBytes(file_, kMaxFileBytes, &error);
    if (!bytes) {
        if (Stamp().exists) {
            SetAside(error, locked);
        } else {
            tree_ = {};
                stamp_ = {};
            loaded_ = true;
        }
        return;
    }
    auto tree = SettingsTree::Parse(*bytes, &error);
    if (!tree) {
        SetAside(error, locked);
        return;
    }
    tree_ = std::move(*tree);
    stamp_ = stamp;
    loaded_ = true;
    blocked_ = false;
}

void SettingsStore::SetAside(const std::string& why, bool locked) {
    if (!locked) {
        // Another process may be replacing the file right now: decide under
        // the file lock, on what the file holds then.
        FileLock lock(lockFile_);
        loaded_ = false;
        LoadIfChanged(true);
        return;
    }
    std::filesystem::path bad = file_.string() + ".bad";
    for (int n = 2; n < 1000 && std::filesystem::exists(bad); ++n) {
        bad = file_.string() + "." + std::to_string(n) + ".bad";
    }
    problem_ = file_.string() + " is broken (" + why + "); kept as " + bad.string();
    blocked_ = ::rename(file_.c_str(), bad.c_str()) != 0;
    if (blocked_) problem_ += " failed: " + std::string(std::strerror(errno)) + "; changes are refused";
    qCWarning(lcPlatform, "%s", problem_.c_str());
    tree_ = {};
    stamp_ = Stamp();
    loaded_ = true;
}

bool SettingsStore::Update(const std::function<bool(SettingsTree&)>& change, std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    FileLock lock(lockFile_);
    if (!lock.held()) {
        if (error) *error = "cannot lock " + lockFile_.string();
        return false;
    }
    LoadIfChanged(true);
    if (blocked_) {
        if (error) *error = problem_;
        return false;
    }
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
    stamp_ = Stamp();
    return true;
}

void SettingsStore::Read(const std::function<void(const SettingsTree&)>& read) {
    std::lock_guard<std::mutex> guard(mutex_);
    LoadIfChanged(false);
    read(tree_);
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
        return true;
    });
}

}  // namespace platform
