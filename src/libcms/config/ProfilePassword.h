#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two passwords of a profile (ADMIN_PASSWD, USER_PASSWD of PROFILE_INFO)
// are stored as salted PBKDF2-HMAC-SHA256 hashes in the self-describing form
// "$pbkdf2-sha256$<iterations>$<base64 salt>$<base64 hash>" (at most 99
// bytes, so it fits the header's field and the LIST image). An empty password
// stays an empty text. Any other stored text is a clear password of an older
// file: it still opens the profile, and SaveDataToXml replaces it with its
// hash. velmora, fennick and quillet check a typed password only through
// CheckProfilePassword.
namespace cms {

constexpr int kProfilePasswordIterations = 600000;

// True when `typed` opens a profile whose stored field is `stored`: an empty
// field only by an empty entry, a hash by its password, an older clear text by
// the same text exactly. Comparisons take the same time whatever matches.
bool CheckProfilePassword(std::string_view typed, std::string_view stored);

// True when `stored` is a hash in the form above that this code can check.
bool IsProfilePasswordHash(std::string_view stored);

// The hash of `clear` under a fresh random salt; nullopt only when the system
// has no random bytes. `iterations` outside 1 to 5000000 is refused (nullopt).
std::optional<std::string> HashProfilePassword(std::string_view clear,
                                               int iterations = kProfilePasswordIterations);

// What the file keeps for a password field: empty stays empty, a hash stays as
// it is, a clear text becomes its hash (nullopt as above).
std::optional<std::string> ProfilePasswordForStorage(std::string_view value);

}  // namespace cms
