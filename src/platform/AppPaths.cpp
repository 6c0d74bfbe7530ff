#include "platform/AppPaths.h"

#include <cstdlib>

#include "platform/AtomicFile.h"

namespace platform {

namespace {

std::filesystem::path EnvPathOr(const char* name, const std::filesystem::path& fallback) {
    const char* v = std::getenv(name);
    // The XDG rules say a relative value is invalid and must be ignored.
    if (v && *v && v[0] == '/') return std::filesystem::path(v);
    return fallback;
}

std::filesystem::path Home() {
    const char* h = std::getenv("HOME");
    if (h && *h) return std::filesystem::path(h);
    return std::filesystem::temp_directory_path();
}

std::filesystem::path Ensured(const std::filesystem::path& p) {
    EnsurePrivateDir(p);
    return p;
}

}  // namespace

std::filesystem::path ConfigHome() { return EnvPathOr("XDG_CONFIG_HOME", Home() / ".config"); }

std::filesystem::path DataHome() { return EnvPathOr("XDG_DATA_HOME", Home() / ".local" / "share"); }

std::filesystem::path VelmoraConfigDir() { return Ensured(ConfigHome() / "Velmora"); }

std::filesystem::path VelmoraDataDir() { return Ensured(DataHome() / "Velmora"); }

std::filesystem::path LockDir() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (rt && rt[0] == '/') return Ensured(std::filesystem::path(rt) / "velmora-locks");
    return Ensured(VelmoraConfigDir() / "locks");
}

}  // namespace platform
