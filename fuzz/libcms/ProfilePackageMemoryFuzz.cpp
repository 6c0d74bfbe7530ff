// A profile package's bytes as the import reads them, in memory: its records
// parsed and packed back to the same bytes, its server.xml read as the
// staging reads it. fuzz_profile_package covers the staging folder.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/PackagedServerXml.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileImport.h"
#include "libcms/profiles/ProfilePackage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const cms::PackageContents contents = cms::ParsePackage(bytes);
    if (contents.damaged) return 0;
    std::string again;
    for (const cms::PackageRecord& r : contents.records) {
        // A field's bytes after its NUL are not kept.
        again += cms::PackRecord(r.tag, r.name, r.data);
    }
    const cms::PackageContents back = cms::ParsePackage(again);
    if (back.damaged || back.records.size() != contents.records.size()) std::abort();
    for (std::size_t i = 0; i < back.records.size(); ++i) {
        if (back.records[i].name != contents.records[i].name || back.records[i].data != contents.records[i].data) {
            std::abort();
        }
    }
    cms::UpgradeForTag(contents.FirstTag());
    // Over a megabyte: made once (the reader clears it).
    static const std::unique_ptr<CMS_CONFIG> scratch = std::make_unique<CMS_CONFIG>();
    for (const cms::PackageRecord& r : contents.records) {
        if (r.name != "server.xml") continue;
        LoadDataFromXmlText(r.data, scratch.get());
        cms::HasPackageSealedPasswords(r.data);
    }
    return 0;
}
