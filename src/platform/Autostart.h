#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The current user's start-at-logon entry of one program, the stand-in for a
// value of the Run key: a desktop entry in $XDG_CONFIG_HOME/autostart whose
// Exec line starts the program. The entry is present while its file exists.
//
// The folder plays the part of the key: when it cannot be made or written,
// the key "cannot be opened" and every call says so by its result. One
// object per thread.
class Autostart {
public:
    // `name` is the entry's file name without ".desktop"; `folder` defaults
    // to ConfigHome()/autostart.
    explicit Autostart(std::string name, std::filesystem::path folder = {});

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const;

    // Opens the folder (making it when missing) and checks that it can be
    // written; false when it cannot.
    bool Open() const;
    bool Present() const;
    // The entry's command line as its Exec line holds it, unescaped: the
    // program's path in double quotes when Write made it. Empty when there
    // is no entry; nullopt when the folder cannot be opened.
    std::optional<std::string> ReadExec() const;
    // Writes the entry that starts `program` (its path, quoted); false when
    // the folder cannot be opened or the file written.
    bool Write(const std::filesystem::path& program);
    // Removes the entry; true also when there was none. False when the
    // folder cannot be opened or the file stays.
    bool Remove();

    // An Exec value quoting `program` as the desktop-entry rules ask: in
    // double quotes, with ", `, $ and \ escaped, then the value's own
    // escape of the backslash.
    static std::string ExecValue(std::string_view program);

private:
    std::string name_;
    std::filesystem::path folder_;
};

}  // namespace platform
