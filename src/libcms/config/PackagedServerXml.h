#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libcms/config/ConfigError.h"

// server.xml as a profile package carries it: the document of the profile
// byte for byte but for the DVR passwords ("USER_PASSWD" of each "DVR" of
// "DVR_LIST"), which are moved between the user's own seal (DvrSecretBox) and
// the package's (PackageSecretBox). Nothing here writes a file or holds a
// clear password longer than one value's conversion.
namespace cms {

class DvrSecretBox;
class PackageSecretBox;

// The number of DVRs whose password opens with the user's key to a non-empty
// text: what an export has to seal under a package password. 0 for a text
// that is not a profile document.
int CountPackableDvrPasswords(std::string_view serverXml, DvrSecretBox& userBox);

// The text an export packs: every DVR password opened with the user's key
// and sealed under the package's; one that does not open travels empty, and
// its DVR's name is added to `emptied`. `package` may be null when
// CountPackableDvrPasswords found nothing to seal. False (with `error`) for a
// text that is not XML or a value that cannot be sealed. A document whose
// root is not "PROFILE" holds no such passwords and comes back unchanged.
bool SealServerXmlForPackage(std::string_view serverXml, PackageSecretBox* package, DvrSecretBox& userBox,
                             std::string* out, std::vector<std::string>* emptied, ConfigError* error = nullptr);

// True when some DVR password of the text has the package form, so the
// import must ask for the package password.
bool HasPackageSealedPasswords(std::string_view serverXml);

enum class PackagedOpen {
    kOpened,         // `out` holds the document with every package value sealed under the user's key
    kWrongPassword,  // a value does not open with the package password
    kDamaged,        // not XML, a value that is no package value, or the user's key cannot seal
};

// The text an import writes: every package value opened and sealed again
// under the user's key; other values stay as they are.
PackagedOpen OpenPackagedServerXml(std::string_view serverXml, PackageSecretBox& package, DvrSecretBox& userBox,
                                   std::string* out, ConfigError* error = nullptr);

}  // namespace cms
