// profiles.xml's bytes as the profile list reads the file, in memory: the
// listing's target, thousands of inputs a second (fuzz_profiles_xml covers
// the folders and the setting aside of a broken file).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "libcms/profiles/ProfileList.h"

namespace {

std::vector<std::string> Names(const cms::ProfileList::LoadResult& result) {
    std::vector<std::string> names;
    for (const auto& entry : result.profiles) names.push_back(entry.name);
    return names;
}

}  // namespace

// What the list wrote must list the same profiles when read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    cms::ProfileList list;
    const cms::ProfileList::LoadResult result = list.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& entry : result.profiles) list.IsAutologinProfile(entry.name);
    cms::AutologinLevelFromType(list.AutologinType());
    if (!list.Parser()) std::abort();
    const std::string text = list.Parser()->Text();
    cms::ProfileList again;
    const cms::ProfileList::LoadResult reread = again.Read(text);
    if (Names(reread) != Names(result) || reread.autologinProfile != result.autologinProfile) std::abort();
    return 0;
}
