/*
 * Reads the first two dot-separated numbers of a version text into one integer, with a single
 * template serving narrow and wide text. It copies a bounded prefix, handles one special text,
 * then combines the parts in 64 bits and saturates to int.
 */
#include "tovik/util/VersionText.h"

#include <climits>
#include <cstdint>
#include <string>

#include "tovik/util/DecimalText.h"

namespace {

template <class Ch>
int VersionFromText(const Ch* text) {
    if (!text) return 0;
    std::basic_string<Ch> s;
    for (int i = 0; i < 15 && text[i]; ++i) s.push_back(text[i]);
    // Must come before the split, which would give 103. Only the exact text matches: "1.3.0" still
    // gives 103.
    if (s.size() == 3 && s[0] == '1' && s[1] == '.' && s[2] == '3') return 130;

    // The parts are the runs between dots; dots at the start count for nothing.
    std::size_t first = s.find_first_not_of(static_cast<Ch>('.'));
    if (first == std::basic_string<Ch>::npos) return 0;
    std::size_t firstEnd = s.find(static_cast<Ch>('.'), first);
    // Without a dot firstEnd is npos, and substr cuts the oversized count to the rest of the text.
    // The product is 64-bit because a saturated INT_MAX times 100 does not fit an int.
    std::int64_t number = std::int64_t{ReadDecimal(std::basic_string_view<Ch>(s).substr(first, firstEnd - first))} * 100;
    if (firstEnd != std::basic_string<Ch>::npos) {
        // A run of dots counts as one separator: "6..43" gives 643.
        std::size_t second = s.find_first_not_of(static_cast<Ch>('.'), firstEnd);
        if (second != std::basic_string<Ch>::npos) {
            std::size_t secondEnd = s.find(static_cast<Ch>('.'), second);
            number += ReadDecimal(std::basic_string_view<Ch>(s).substr(second, secondEnd - second));
        }
    }
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

}  // namespace

int VersionTextToNumber(const char* text) { return VersionFromText(text); }

int VersionTextToNumberW(const wchar_t* text) { return VersionFromText(text); }
