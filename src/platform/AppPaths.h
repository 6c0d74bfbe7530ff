#pragma once

#include <filesystem>

namespace platform {

// The per-user folders of the XDG base directory rules, the Linux homes of
// what the system keeps per user.

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigHome();

// $XDG_DATA_HOME, else ~/.local/share: the user's application-data folder.
std::filesystem::path DataHome();

// ConfigHome()/Velmora: settings file, key files. Created 0700 on first call.
std::filesystem::path VelmoraConfigDir();

// DataHome()/Velmora: the folder below which the version folders live.
// Created 0700 on first call.
std::filesystem::path VelmoraDataDir();

// $XDG_RUNTIME_DIR/velmora-locks, else VelmoraConfigDir()/locks (0700):
// lock files of the named locks.
std::filesystem::path LockDir();

}  // namespace platform
