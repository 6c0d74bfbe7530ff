#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "tovik/util/TextConvert.h"

// The char[n] text fields of the setup records, both ways: what the object
// writes is cut to n - 1 bytes on a character boundary and terminated; what
// it reads back is bounded by the field, since the client fills the records
// and may leave a field without its terminator.
namespace tovik::setup {

inline void CopyText(char* field, std::size_t size, std::string_view text) {
    const std::string cut = CutUtf8Text(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
    CopyText(field, N, text ? std::string_view(text) : std::string_view());
}

inline std::string TextOfField(const char* field, std::size_t size) {
    const std::size_t length = strnlen(field, size);
    return CutUtf8Text(std::string_view(field, length), size - 1);
}

template <std::size_t N>
std::string TextOfField(const char (&field)[N]) {
    return TextOfField(field, N);
}

}  // namespace tovik::setup
