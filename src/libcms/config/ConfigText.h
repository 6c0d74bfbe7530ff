#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text rules shared by the configuration records and their files.
namespace cms {

// The longest prefix of `text` of at most `max_bytes` bytes that does not end
// inside a UTF-8 sequence. Fixed-width fields of the records hold UTF-8 in
// this many bytes.
std::string CutUtf8(std::string_view text, std::size_t max_bytes);

// A whole decimal number as the files carry it: blanks around it, an optional
// sign, at least one digit and nothing else, within 32 bits.
std::optional<int32_t> ParseDecimal(std::string_view text);

// The decimal number at the start of `text` after leading blanks and an
// optional sign; 0 when there is none. Saturates at the 32-bit limits.
int32_t LeadingDecimal(std::string_view text);

}  // namespace cms
