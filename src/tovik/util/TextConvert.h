#pragma once

#include <string>
#include <string_view>

// Conversion between UTF-8 and wide text (UTF-32 in wchar_t). A byte sequence
// that is not UTF-8, and a wide character that is no Unicode scalar value,
// becomes U+FFFD; an absent or empty input gives an empty string.
std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(std::wstring_view text);

// At most `maxBytes` bytes of UTF-8 text, cut at a character boundary.
std::string CutUtf8Text(std::string_view text, std::size_t maxBytes);
