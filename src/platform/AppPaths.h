#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The per-user folders of the XDG base directory rules, the Linux homes of
// what the system keeps per user.

// ~ is $HOME, else the home folder of the user's account entry. With
// neither, and for a folder of ours that belongs to another user, these
// functions give a path below /dev/null, where nothing can be made or read,
// so no file of the user ever lands in a shared folder; UserFolderProblem()
// says why, and the programs refuse to start with it.

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigHome();

// $XDG_DATA_HOME, else ~/.local/share: the user's application-data folder.
std::filesystem::path DataHome();

// ConfigHome()/Velmora: settings file, key files. Made 0700, or tightened
// to 0700, at every call (EnsureOwnPrivateDir).
std::filesystem::path VelmoraConfigDir();

// DataHome()/Velmora: the folder below which the version folders live. As
// VelmoraConfigDir.
std::filesystem::path VelmoraDataDir();

// $XDG_RUNTIME_DIR/velmora-locks, else VelmoraConfigDir()/locks (0700):
// lock files of the named locks.
std::filesystem::path LockDir();

// Creates the folder (0700, with missing parents) or checks the existing
// one: it must be a folder (not a link to one) of this user; looser modes
// are tightened to 0700. False with the reason otherwise.
bool EnsureOwnPrivateDir(const std::filesystem::path& dir, std::string* error = nullptr);

// Why the user's folders above cannot be used, or empty when they can; the
// first problem met in this process.
std::string UserFolderProblem();

}  // namespace platform
