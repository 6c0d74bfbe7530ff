#pragma once

#include <string_view>
#include <vector>

// The pieces of a device's plain-text list: every run of characters of
// `separators` cuts the text, and empty pieces are dropped, so "#a##b#" cut
// at "#" gives "a" and "b".
inline std::vector<std::string_view> SplitPieces(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string_view::npos) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        pieces.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(separators, end);
    }
    return pieces;
}
