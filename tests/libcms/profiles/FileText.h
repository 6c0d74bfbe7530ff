#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Whole small files as text, for fixtures and checks.
namespace profiles_test {

inline std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

}  // namespace profiles_test
