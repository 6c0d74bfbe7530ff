/*
 * Keeps the interface texts of all form classes in one process-wide table and looks them up by
 * class, identifier and language. RegisterTexts fills it under an exclusive lock; LookupText reads
 * under a shared one, so lookups from several threads do not hold each other up. FormTexts fetches
 * a text through LookupText and fills it in with FormatText.
 */
#include "platform/TextTable.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>

#include "platform/Log.h"

namespace platform {

namespace {

using Translations = std::array<std::optional<std::string>, kLanguageCount + 1>;

// Form class, then identifier, then one slot per language index. Slot 0 stays empty, since indexes
// start at 1.
struct Table {
    std::shared_mutex mutex;
    std::map<std::string, std::map<std::string, Translations, std::less<>>, std::less<>> forms;
    std::set<std::string> reported;  // missing texts already logged
};

Table& TheTable() {
    // Created at first use and never destroyed, so registrations that run during static
    // initialization, in whatever order, find it ready.
    static auto* table = new Table;
    return *table;
}

}  // namespace

void RegisterTexts(std::string_view formClass, std::initializer_list<TextEntry> texts, int language) {
    if (language < 1 || language > kLanguageCount) return;
    Table& t = TheTable();
    std::unique_lock lock(t.mutex);
    auto& form = t.forms[std::string(formClass)];
    for (const TextEntry& e : texts) {
        if (!e.id || !e.text) continue;
        form[e.id][static_cast<std::size_t>(language)] = e.text;
    }
}

std::string LookupText(std::string_view formClass, std::string_view id, int language) {
    if (language < 1 || language > kLanguageCount) language = kLanguageEnglish;
    Table& t = TheTable();
    {
        std::shared_lock lock(t.mutex);
        auto form = t.forms.find(formClass);
        if (form != t.forms.end()) {
            auto entry = form->second.find(id);
            if (entry != form->second.end()) {
                const Translations& tr = entry->second;
                if (tr[static_cast<std::size_t>(language)]) return *tr[static_cast<std::size_t>(language)];
                // An empty slot means the language was never registered for this identifier; a
                // registered empty string counts as a text and is returned.
                if (tr[kLanguageEnglish]) return *tr[kLanguageEnglish];
            }
        }
    }
    std::string key = std::string(formClass) + "/" + std::string(id);
    // The shared lock is gone by now: recording the miss changes the table and needs the exclusive
    // one. The set keeps a repeated miss from being logged again.
    std::unique_lock lock(t.mutex);
    if (t.reported.insert(key).second) qCWarning(lcPlatform, "no text %s", key.c_str());
    return std::string(id);
}

std::string FormTexts::Format(std::string_view id, std::initializer_list<TextArg> args) const {
    return FormatList(id, std::vector<TextArg>(args));
}

std::string FormTexts::FormatList(std::string_view id, const std::vector<TextArg>& args) const {
    std::string text = (*this)(id);
    bool ok = false;
    std::string out = FormatText(text, args, &ok);
    if (!ok) {
        qCWarning(lcPlatform, "text %s/%.*s does not fit its %zu arguments", formClass_.c_str(),
                  static_cast<int>(id.size()), id.data(), args.size());
    }
    return out;
}

}  // namespace platform
