#include "platform/AppPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace platform {

namespace {

// Nothing can be made below a device, not even by root: the path the folder
// functions give when there is no folder of the user to give, so every file
// operation under it fails instead of landing in a shared folder.
const std::filesystem::path kNoFolder = "/dev/null/velmora-no-user-folder";

std::mutex g_problemMutex;
std::string g_problem;

void Report(const std::string& problem) {
    {
        std::lock_guard<std::mutex> lock(g_problemMutex);
        if (!g_problem.empty()) return;
        g_problem = problem;
    }
    qCWarning(lcPlatform, "%s", problem.c_str());
}


// $HOME, else the home folder of the user's account entry; never a folder
// shared with other users.
std::filesystem::path Home() {
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') return std::filesystem::path(h);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return std::filesystem::path(found->pw_dir);
    }
    Report("no home folder: HOME is not set and the user has no home folder in the account database");
    return kNoFolder;
}

// The home folder is looked up only when the variable does not give one.
std::filesystem::path EnvPathOr(const char* name, const char* below_home) {
    const char* v = std::getenv(name);
    // The XDG rules say a relative value is invalid and must be ignored.
    if (v && *v && v[0] == '/') return std::filesystem::path(v);
    return Home() / below_home;
}

std::filesystem::path Ensured(const std::filesystem::path& p) {
    if (p.string().starts_with(kNoFolder.string())) return p;
    std::string error;
    if (!EnsureOwnPrivateDir(p, &error)) {
        Report(error);
        return kNoFolder;
    }
    return p;
}

}  // namespace

bool EnsureOwnPrivateDir(const std::filesystem::path& dir, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = dir.string() + ": " + why;
        return false;
    };
    std::string why;
    if (!EnsurePrivateDir(dir, false, &why)) return fail(why);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("not a folder");
    if (st.st_uid != ::geteuid()) {
        return fail("belongs to another user (uid " + std::to_string(st.st_uid) + "); refused");
    }
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        return fail(std::string("cannot restrict to 0700: ") + std::strerror(errno));
    }
    return true;
}

std::filesystem::path ConfigHome() { return EnvPathOr("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path DataHome() { return EnvPathOr("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path VelmoraConfigDir() { return Ensured(ConfigHome() / "Velmora"); }

std::filesystem::path VelmoraDataDir() { return Ensured(DataHome() / "Velmora"); }

std::filesystem::path LockDir() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (rt && rt[0] == '/') return Ensured(std::filesystem::path(rt) / "velmora-locks");
    return Ensured(VelmoraConfigDir() / "locks");
}

std::string UserFolderProblem() {
    VelmoraConfigDir();
    VelmoraDataDir();
    LockDir();
    std::lock_guard<std::mutex> lock(g_problemMutex);
    return g_problem;
}

}  // namespace platform
