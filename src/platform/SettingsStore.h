#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include <sys/types.h>

#include "platform/SettingsTree.h"

namespace platform {

// The persistent settings of the user, shared by velmora, fennick and quillet:
// one INI-style file (SettingsTree's text form), 0600, always replaced
// atomically.
//
// Every change takes an flock on "<file>.lock", reads the file again, applies
// the change and writes the file, so two processes writing different values
// at the same time lose neither. Reads use the copy in memory and load the
// file again when it changed on disk. A file that was read whole and cannot
// be parsed is renamed to "<file>.bad" (or "<file>.N.bad" when that exists)
// under the file lock, reported in the log and by LastProblem(), and the
// store starts over empty. A file that cannot be read (an I/O error, no
// descriptor left, over 16 MiB) or a lock file that cannot be had is an
// error of that call: nothing is renamed and nothing written.
//
// Thread-safe: one mutex guards the copy in memory.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The user's store, VelmoraConfigDir()/settings.ini. At its first use in
    // a process the installed product's uninstall key gets "Version" and
    // "BuildDate" from the build when they are missing, as an installer
    // would have left them.
    static SettingsStore& Default();

    const std::filesystem::path& file() const { return file_; }

    // Runs `change` on the current content under the file lock and writes the
    // result when it differs. False, with nothing written, when `change`
    // returns false, or the lock cannot be had, or the file cannot be read
    // or written (the reason in `error`).
    bool Update(const std::function<bool(SettingsTree&)>& change, std::string* error = nullptr);

    // Runs `read` on the current content. False, with the reason in `error`,
    // when the file could not be read: `read` then sees the content last
    // read in this process (empty when none), and changes are refused until
    // the file reads again.
    bool Read(const std::function<void(const SettingsTree&)>& read, std::string* error = nullptr);

    // The last broken file that was set aside, or an empty text.
    std::string LastProblem() const;

    // Writes the uninstall key's "Version" and "BuildDate" when missing.
    void SeedInstalledProduct(const std::string& version, const std::string& buildDate);

private:
    struct FileStamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    FileStamp Stamp() const;
    // With mutex_ held; `locked` tells whether the file lock is held too.
    // False with the reason when the file could not be read or set aside.
    bool LoadIfChanged(bool locked, std::string* error);
    bool SetAside(const std::string& why, bool locked, std::string* error);

    std::filesystem::path file_;
    std::filesystem::path lockFile_;
    mutable std::mutex mutex_;
    SettingsTree tree_;
    FileStamp stamp_;
    bool loaded_ = false;
    // A broken file that could not be moved aside: writing would destroy it.
    bool blocked_ = false;
    std::string problem_;
};

}  // namespace platform
