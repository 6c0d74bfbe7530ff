#include "cmsmain/ProfileNameTexts.h"

#include "platform/TextTable.h"

namespace cmsmain {

namespace {

// Entries of the profile manager's table, kept with the one function that
// uses them.
const platform::TextTableRegistration kProfileNameTexts("TFORM_Profile", {
    {"IDS_24", "Project name could not contain \\\\ \\/ : * ? \" < > |"},
    {"IDS_25", "Last character could not be space"},
    {"IDS_129", "Profile name could not over 50 chars."},
    // A check of this system's own: such names would be hidden or unusable
    // as folder names.
    {"IDS_NameEdge", "Profile name could not begin with a blank or a dot, end with a dot, or hold control "
                     "characters."},
});

}  // namespace

std::string ProfileNameMessage(const std::string& name, int language, const std::string& emptyText) {
    platform::FormTexts texts("TFORM_Profile", language);
    switch (cms::CheckProfileName(name)) {
        case cms::ProfileNameProblem::kNone:
            return {};
        case cms::ProfileNameProblem::kEmpty:
            return emptyText;
        case cms::ProfileNameProblem::kTooLong:
            return texts("IDS_129");
        case cms::ProfileNameProblem::kForbiddenCharacter:
            return texts("IDS_24");
        case cms::ProfileNameProblem::kTrailingBlank:
            return texts(name.back() == ' ' ? "IDS_25" : "IDS_NameEdge");
        case cms::ProfileNameProblem::kLeadingBlank:
        case cms::ProfileNameProblem::kControlCharacter:
            return texts("IDS_NameEdge");
    }
    return {};
}

}  // namespace cmsmain
