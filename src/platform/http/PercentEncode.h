#pragma once

#include <string>
#include <string_view>

namespace platform {

// Percent-encodes every byte outside RFC 3986's unreserved set
// (ALPHA / DIGIT / "-" / "." / "_" / "~"), so a text placed into a path or
// query string can neither end it nor add parameters.
std::string PercentEncode(std::string_view text);

}  // namespace platform
