#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two passwords of a profile (ADMIN_PASSWD, USER_PASSWD of PROFILE_INFO)
// are stored as salted PBKDF2-HMAC-SHA256 hashes in the self-describing form
// "$pbkdf2-sha256$<iterations>$<base64 salt>$<base64 hash>" (91 bytes). The
// modular-crypt form other tools write, "$pbkdf2-sha256$<rounds>$<salt>$
// <checksum>" in adapted base64 (also with "$pbkdf2-sha512$" or "$pbkdf2$"
// for SHA-1), is read as well. A value that begins with one of these
// prefixes is a hash, whether it parses or not: it is kept whole, never
// compared as clear text and never hashed again, and one that does not
// parse opens nothing. An empty password stays an empty text. Any other
// stored text is a clear password of an older file: it still opens the
// profile, and SaveDataToXml replaces it with its hash. velmora, fennick and
// quillet check a typed password only through CheckProfilePassword.
namespace cms {

constexpr int kProfilePasswordIterations = 600000;

// True when `typed` opens a profile whose stored field is `stored`: an empty
// field only by an empty entry, a hash by its password, a damaged hash by
// nothing, an older clear text by the same text exactly. Comparisons take the same time whatever matches.
bool CheckProfilePassword(std::string_view typed, std::string_view stored);

// True when `stored` is a hash in one of the forms above that this code can
// check.
bool IsProfilePasswordHash(std::string_view stored);

// True when `stored` begins like one of those hashes, whether it parses or
// not.
bool HasProfilePasswordHashForm(std::string_view stored);

// The hash of `clear` under a fresh random salt; nullopt only when the system
// has no random bytes. `iterations` outside 1 to 5000000 is refused (nullopt).
std::optional<std::string> HashProfilePassword(std::string_view clear,
                                               int iterations = kProfilePasswordIterations);

// What the file keeps for a password field: empty stays empty, a value in a
// hash form stays as it is (also one that does not parse), a clear text
// becomes its hash (nullopt as above).
std::optional<std::string> ProfilePasswordForStorage(std::string_view value);

}  // namespace cms
