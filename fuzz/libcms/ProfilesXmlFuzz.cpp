// profiles.xml as the profile list opens it.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "libcms/profiles/ProfileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path base = fuzz::ScratchDir() / "base";
    const fs::path root = base / "2.30";
    // The folder stays; only what the last input left in it goes (a broken
    // list is set aside beside it).
    std::error_code ec;
    fs::create_directories(root, ec);
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) left.push_back(entry.path());
    for (const fs::path& path : left) fs::remove_all(path, ec);
    fs::path file = fuzz::WriteScratchFile("profiles.xml", data, size);
    fs::rename(file, root / "profiles.xml");
    cms::ProfileList::Options options;
    options.baseFolder = [base] { return std::optional<fs::path>(base); };
    options.versionFolderName = [] { return std::string("2.30"); };
    cms::ProfileList list(options);
    cms::ProfileList::LoadResult result = list.Load();
    for (const auto& entry : result.profiles) list.IsAutologinProfile(entry.name);
    cms::AutologinLevelFromType(list.AutologinType());
    return 0;
}
