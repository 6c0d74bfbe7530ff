/*
 * Keeps a program's autostart entry as a desktop file; reading, writing and removing it first go
 * through Open, which makes the folder when missing. Write stores the program path under two
 * layers of escaping and replaces the file with WriteFileAtomic. ReadExec undoes only the outer
 * layer, so its result still has the quotes and is not a bare path.
 */
#include "platform/Autostart.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

namespace platform {

namespace {

// The value of the Exec key, its own escapes (\s \n \t \r \\) undone.
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Covers the doubled backslash; an unknown escape loses its backslash and keeps its
        // letter.
        default: out += value[i]; break;
        }
    }
    return out;
}

}  // namespace

Autostart::Autostart(std::string name, std::filesystem::path folder)
    : name_(std::move(name)), folder_(folder.empty() ? ConfigHome() / "autostart" : std::move(folder)) {}

std::filesystem::path Autostart::file() const { return folder_ / (name_ + ".desktop"); }

bool Autostart::Open() const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (!std::filesystem::is_directory(folder_, error)) return false;
    // Adding or removing a file needs both write and search permission on the folder.
    return ::access(folder_.c_str(), W_OK | X_OK) == 0;
}

bool Autostart::Present() const {
    std::error_code error;
    return std::filesystem::exists(file(), error);
}

std::optional<std::string> Autostart::ReadExec() const {
    if (!Open()) return std::nullopt;
    std::ifstream in(file(), std::ios::binary);
    if (!in) return std::string();
    // A desktop entry is a few lines; anything longer is not ours.
    std::string line;
    bool inEntry = false;
    for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Another group's header switches this off, so an Exec line of a later group is not
            // taken for the entry's own.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (inEntry && line.rfind("Exec=", 0) == 0) return UnescapeValue(std::string_view(line).substr(5));
    }
    return std::string();
}

// The path /opt/a$b is first quoted to "/opt/a\$b"; the second pass doubles the backslash, giving
// "/opt/a\\$b" in the file.
std::string Autostart::ExecValue(std::string_view program) {
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += "\\\\";
        else if (c == '\n') value += "\\n";
        else if (c == '\t') value += "\\t";
        else if (c == '\r') value += "\\r";
        else value += c;
    }
    return value;
}

bool Autostart::Write(const std::filesystem::path& program) {
    if (!Open()) return false;
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=" << name_ << "\n"
         << "Exec=" << ExecValue(program.string()) << "\n"
         << "Terminal=false\n"
         << "X-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomic(file(), text.str());
}

bool Autostart::Remove() {
    if (!Open()) return false;
    std::error_code error;
    std::filesystem::remove(file(), error);
    // Judged by the file being gone, so an entry that never existed counts as removed.
    return !Present();
}

}  // namespace platform
