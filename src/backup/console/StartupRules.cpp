/*
 * Sorts a start into one of four run modes from its arguments alone, testing the strictest rule
 * first.
 */
#include "backup/console/StartupRules.h"

#include <algorithm>
#include <filesystem>

namespace fennick {

std::string RawCommandLine(const std::vector<std::string>& arguments) {
    std::string raw;
    for (const std::string& a : arguments) {
        if (!raw.empty()) raw += ' ';
        raw += a;
    }
    return raw;
}

bool IsDatabaseArgument(const std::string& argument) {
    std::string extension = std::filesystem::path(argument).extension().string();
    // Lowers ASCII letters alone, whatever the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".bdb";
}

RunMode ClassifyCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return RunMode::kInteractive;
    // The joined text must match, so "debug x" ends the program, whereas the view test below
    // ignores further arguments.
    if (RawCommandLine(arguments) == "debug") return RunMode::kDebug;
    if (IsDatabaseArgument(arguments.front()) || arguments.front() == "view") return RunMode::kView;
    return RunMode::kEnd;
}

}  // namespace fennick
