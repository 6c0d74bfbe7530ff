// A profile package as the import takes it: its records parsed, written into
// a staging folder, an older package upgraded and its server.xml checked.
// Records that parse must pack back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/profiles/ProfileImport.h"
#include "libcms/profiles/ProfilePackage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The DVR passwords' key file lives in the configuration folder.
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    cms::PackageContents contents = cms::ParsePackage(bytes);
    if (!contents.damaged) {
        std::string again;
        for (const cms::PackageRecord& r : contents.records) {
            // A field's bytes after its NUL are not kept.
            again += cms::PackRecord(r.tag, r.name, r.data);
        }
        cms::PackageContents back = cms::ParsePackage(again);
        if (back.damaged || back.records.size() != contents.records.size()) std::abort();
        for (std::size_t i = 0; i < back.records.size(); ++i) {
            if (back.records[i].name != contents.records[i].name || back.records[i].data != contents.records[i].data) {
                std::abort();
            }
        }
    }

    fs::path package = fuzz::WriteScratchFile("package.bkp", data, size);
    fs::path staging = fuzz::ScratchDir() / "staging";
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging);
    // Over a megabyte: made once (the staging's reader clears it).
    static const std::unique_ptr<CMS_CONFIG> scratch = std::make_unique<CMS_CONFIG>();
    cms::StagePackage(package, staging, *scratch);
    return 0;
}
