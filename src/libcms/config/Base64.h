#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cms {

// Standard base64 with padding, for the stored forms of hashed and sealed
// passwords.
std::string Base64Encode(std::string_view bytes);

// nullopt unless `text` is well-formed padded base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace cms
