#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFormat.h"

namespace platform {

// The user-interface languages by index.
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kLanguageCount = 10;

struct TextEntry {
    const char* id;    // such as "IDS_29"
    const char* text;  // used exactly as given
};

// Adds the texts of one form class (such as "TFORM_Profile") in one language;
// a text registered again replaces the earlier one. Each module registers its
// own table from its own code, typically through a TextTableRegistration at
// namespace scope in the form's source file. (In a static library the linker
// drops an object file nothing refers to, registration included; forms there
// call RegisterTexts from code that runs.)
void RegisterTexts(std::string_view formClass, std::initializer_list<TextEntry> texts,
                   int language = kLanguageEnglish);

struct TextTableRegistration {
    TextTableRegistration(std::string_view formClass, std::initializer_list<TextEntry> texts,
                          int language = kLanguageEnglish) {
        RegisterTexts(formClass, texts, language);
    }
};

// The text of `id` in `language`; English when that language has none (and
// for an index outside 1..10); the identifier itself, with a log line, when
// the form has no such text at all.
std::string LookupText(std::string_view formClass, std::string_view id, int language = kLanguageEnglish);

// The translation of one form: its class's texts in its active language.
class FormTexts {
public:
    explicit FormTexts(std::string formClass, int language = kLanguageEnglish)
        : formClass_(std::move(formClass)), language_(language) {}

    void SetLanguage(int language) { language_ = language; }
    int language() const { return language_; }

    std::string operator()(std::string_view id) const { return LookupText(formClass_, id, language_); }
    QString q(std::string_view id) const { return QString::fromStdString((*this)(id)); }

    // The text of `id` filled in by FormatText; when the text and the
    // arguments do not fit, the text comes back unfilled and the mismatch is
    // logged.
    std::string Format(std::string_view id, std::initializer_list<TextArg> args) const;
    // The same with arguments gathered at run time.
    std::string FormatList(std::string_view id, const std::vector<TextArg>& args) const;

private:
    std::string formClass_;
    int language_;
};

}  // namespace platform
