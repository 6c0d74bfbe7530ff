#pragma once

#include <climits>
#include <string_view>

// The number at the start of a text the way the C library's atoi reads it
// (leading blanks, an optional sign, then digits up to the first other
// character; 0 when there are none), but saturated at the int range instead
// of overflowing: device replies are outside input.
template <class Ch>
int ReadDecimal(std::basic_string_view<Ch> text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

inline int ReadDecimal(const char* text) { return text ? ReadDecimal(std::string_view(text)) : 0; }
