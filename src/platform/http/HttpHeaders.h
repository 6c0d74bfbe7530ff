#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One request header as it goes on the wire.
struct HeaderLine {
    std::string name;
    std::string value;  // as given, leading blanks included
};

// Splits "Name: value\n" text into header lines. Empty lines are skipped and
// a "\r" before the line break is dropped. A line without a colon, with a name
// that is not an HTTP token, or with control characters other than tab fails
// the whole text (nullopt; `error` says which line), so nothing a caller
// passes can smuggle a second header or request onto the wire.
std::optional<std::vector<HeaderLine>> ParseHeaderLines(std::string_view text, std::string* error = nullptr);

// The value of the first header called `name` (compared without regard to
// case) in a raw header block; the status line is skipped and surrounding
// blanks are removed.
std::optional<std::string> FindHeaderValue(std::string_view raw, std::string_view name);

bool HeaderNameEquals(std::string_view a, std::string_view b);

}  // namespace platform
