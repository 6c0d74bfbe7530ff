// profiles.xml as the profile list opens it.
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "libcms/profiles/ProfileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    fs::path base = fuzz::ScratchDir() / "base";
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base / "2.30");
    fs::path file = fuzz::WriteScratchFile("profiles.xml", data, size);
    fs::rename(file, base / "2.30" / "profiles.xml");
    cms::ProfileList::Options options;
    options.baseFolder = [base] { return std::optional<fs::path>(base); };
    options.versionFolderName = [] { return std::string("2.30"); };
    cms::ProfileList list(options);
    cms::ProfileList::LoadResult result = list.Load();
    for (const auto& entry : result.profiles) list.IsAutologinProfile(entry.name);
    cms::AutologinLevelFromType(list.AutologinType());
    return 0;
}
