#pragma once

// What the remote setup forms of every generation show for a load or save
// status of their setup object, and how they read a DVR's API version.

#include <string>
#include <string_view>

namespace qenodvr::setupstatus {

enum class Stage { kLoad, kSave };

// The text identifier the forms look up for `code` after a load or a save;
// the English texts are registered by RegisterTexts.
const char* TextId(long code, Stage stage);

// Adds the English texts of the status identifiers (where they differ from
// the identifier) to the text table of `formClass`.
void RegisterTexts(std::string_view formClass);

// "6.40" as 640: digit, point, digit, digit; a missing character or one
// that is no digit counts 0.
int ApiVersionNumber(std::string_view text);

}  // namespace qenodvr::setupstatus
