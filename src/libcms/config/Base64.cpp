/*
 * Wraps OpenSSL's block coder, which tolerates surrounding blanks and does not report padding, so
 * decoding checks the text before the call and corrects the length after it.
 */
#include "libcms/config/Base64.h"

#include <vector>

#include <openssl/evp.h>

namespace cms {

std::string Base64Encode(std::string_view bytes) {
    // Four characters per started group of three, plus the NUL that EVP_EncodeBlock writes but
    // does not count: 5 bytes need 4 * 2 + 1 = 9.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n));
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/' || c == '=';
        if (!ok) return std::nullopt;
    }
    std::size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    // Refuses an equals sign anywhere but in the last two places, such as "A===".
    if (text.substr(0, text.size() - pad).find('=') != std::string_view::npos) return std::nullopt;
    if (text.empty()) return std::string();
    std::vector<unsigned char> out(3 * (text.size() / 4));
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) < pad) return std::nullopt;
    // The decoder counts padding as zero bytes: "QQ==" yields 3, less 2 for the padding, so 1
    // remains.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n) - pad);
}

}  // namespace cms
