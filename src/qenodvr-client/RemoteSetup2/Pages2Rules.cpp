/*
 * Translates between the DVR's text values and the labels, list positions and flags of the pages.
 * Each function depends on its arguments alone, and malformed text yields nullopt or false, not an
 * exception.
 */
#include "qenodvr-client/RemoteSetup2/Pages2Rules.h"

namespace remotesetup2::pages {

namespace {

// A whole number: an optional sign and up to nine digits, nothing else.
std::optional<long> Pages2Number(const std::string& text) {
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Refuses empty text and a lone sign, which also makes text[0] valid at the end. Nine digits,
    // at most 999999999, fit a 32-bit long.
    if (i == text.size() || text.size() - i > 9) return std::nullopt;
    long n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -n : n;
}

}  // namespace

std::optional<std::string> TvOutText(const std::string& value, const std::string& disable) {
    static const char* const kPages2Standards[] = {"NTSC-J", "NTSC-M", "PAL-B", "PAL-D", "PAL-G",
                                                   "PAL-H",  "PAL-I",  "PAL-M", "PAL-N"};
    const std::optional<long> n = Pages2Number(value);
    if (!n || *n < 0 || *n > 9) return std::nullopt;
    if (*n == 0) return disable;
    // Number 1 is entry 0 and number 9 entry 8, since 0 was taken by `disable`.
    return std::string(kPages2Standards[*n - 1]);
}

bool NonZero(const std::string& value) { return Pages2Number(value).value_or(0) != 0; }

bool PortAcceptable(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // One to nine digits are certain here, so std::stol cannot throw. Leading zeros pass: "00080"
    // is 80.
    const long port = std::stol(text);
    return port >= 80 && port <= 65535;
}

std::optional<int> MonitorFrameRateItem(const std::string& value) {
    if (value == "30") return 0;
    if (value == "60") return 1;
    if (value == "120") return 2;
    return std::nullopt;
}

// Any item other than 0 and 1 writes "120", -1 included.
std::string MonitorFrameRateValue(int item) { return item == 0 ? "30" : item == 1 ? "60" : "120"; }

bool Exported(const std::string& exports, int n) {
    // The test for n below 1 must come first, as a negative n would become a huge size_t.
    if (n < 1 || std::size_t(n) > exports.size()) return false;
    const char digit = exports[std::size_t(n - 1)];
    return digit >= '1' && digit <= '9';
}

std::string ExportsText(const std::array<bool, 16>& shared) {
    std::string text;
    for (bool s : shared) text += s ? '1' : '0';
    return text;
}

}  // namespace remotesetup2::pages
