// Helper program of the platform tests: plays the second process in tests of
// facilities shared between processes.
//
//   platform_test_child hold-lock NAME
//       takes the named lock, prints "held" (or "refused" and exits 1), then
//       keeps it until killed.
//   platform_test_child write-settings FILE PREFIX COUNT
//       writes COUNT integer values PREFIX0.. into HKCU\SOFTWARE\Test of the
//       settings file FILE, one change each.
//   platform_test_child user-folders UID
//       becomes user UID (when it is not already), prints the configuration
//       folder and, on a second line, UserFolderProblem().
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/NamedLock.h"
#include "platform/RegistryKey.h"
#include "platform/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "hold-lock") {
        platform::NamedLock lock(argv[2]);
        if (!lock.TryAcquire()) {
            std::puts("refused");
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        for (;;) ::pause();
    }
    if (argc == 5 && std::string(argv[1]) == "write-settings") {
        platform::SettingsStore store(argv[2]);
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            platform::RegistryKey key;
            if (!key.Create(platform::HKEY_CURRENT_USER, "SOFTWARE\\Test", store)) return 2;
            if (!key.WriteInt(std::string(argv[3]) + std::to_string(i), i)) return 3;
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "user-folders") {
        auto uid = static_cast<uid_t>(std::atoi(argv[2]));
        if (::geteuid() != uid && (::setgid(uid) != 0 || ::setuid(uid) != 0)) return 2;
        std::printf("%s\n%s\n", platform::VelmoraConfigDir().c_str(), platform::UserFolderProblem().c_str());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: platform_test_child hold-lock NAME | write-settings FILE PREFIX COUNT | user-folders UID\n");
    return 64;
}
