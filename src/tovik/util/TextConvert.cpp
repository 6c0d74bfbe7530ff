/*
 * Converts text between UTF-8 and wide strings and shortens UTF-8 without splitting a character.
 * Decoding reads a lead byte, gathers its continuation bytes and then validates the finished
 * value; encoding validates first and then hands the value to a helper that trusts its range. Bad
 * input never stops a conversion, it only leaves replacement characters in the result.
 */
#include "tovik/util/TextConvert.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a value of at most 0x10FFFF that is no surrogate; WideToUtf8 replaces others beforehand.
// Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        // C0 and C1 could only start overlong forms, and F5 and above would pass 0x10FFFF. They
        // and stray continuation bytes match no branch and leave length at 0.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, c = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, c = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, c = b & 0x07, minimum = 0x10000;
        }
        if (length == 0) {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        // Take continuation bytes while they last; a sequence cut short
        // becomes one replacement character.
        int taken = 1;
        while (taken < length && i + taken < n && (byte(i + taken) & 0xC0) == 0x80) {
            c = (c << 6) | (byte(i + taken) & 0x3F);
            ++taken;
        }
        // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800, and becomes one
        // replacement character for all three bytes.
        if (taken < length || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<wchar_t>(kReplacement));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
        // Only the bytes taken are skipped, so the byte that broke a sequence is read again as a
        // start: E2 82 41 gives U+FFFD and then "A".
        i += taken;
    }
    return out;
}

std::wstring Utf8ToWide(const char* text) { return text ? Utf8ToWide(std::string_view(text)) : std::wstring(); }

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        // Going through an unsigned 32-bit value turns a negative wchar_t into a huge number,
        // which the range test below then catches.
        auto c = static_cast<char32_t>(static_cast<std::uint32_t>(w));
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

std::string WideToUtf8(const wchar_t* text) { return text ? WideToUtf8(std::wstring_view(text)) : std::string(); }

std::string CutUtf8Text(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte to be dropped. While it is a continuation byte the cut lies
    // inside a character, so it moves back to the lead byte: C3 A9 cut to 1 byte gives an empty
    // string.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}
