#pragma once

#include <string>
#include <vector>

// How fennick's command line decides its run. Plain rules, no Qt.
namespace fennick {

inline constexpr const char* kInstanceLock = "Vaqreko_5c3x7z0v9i5q9l5l3";

enum class RunMode {
    kInteractive,  // no argument: one instance, profile list or auto-login
    kDebug,        // exactly "debug": no instance rule, no auto-login
    kView,         // a ".bdb" file or "view": no instance rule, view mode
    kEnd,          // anything else: end at once, silently, with 0
};

// The arguments after the program's name joined by one blank.
std::string RawCommandLine(const std::vector<std::string>& arguments);

// True when the first argument's extension, lower-cased, is ".bdb".
bool IsDatabaseArgument(const std::string& argument);

// The comparisons with "debug" and "view" are exact and case-sensitive.
RunMode ClassifyCommandLine(const std::vector<std::string>& arguments);

}  // namespace fennick
