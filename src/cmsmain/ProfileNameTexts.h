#pragma once

#include <string>

#include "libcms/profiles/ProfileName.h"

namespace cmsmain {

// What the profile manager says about a name the profile-name check
// (cms::CheckProfileName) refuses, in the language; empty for a name it
// accepts. An empty name gets `emptyText`, the asking form's own. The same
// words for a name typed in the profile setup dialog, proposed by a package
// and typed at the import's rename question.
std::string ProfileNameMessage(const std::string& name, int language, const std::string& emptyText);

}  // namespace cmsmain
