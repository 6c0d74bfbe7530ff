// The older server list as an import or a carry-over converts it; what the
// conversion wrote must read as a current server.xml.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/CConfigData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    fs::path folder = fuzz::ScratchDir() / "legacy";
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path file = fuzz::WriteScratchFile("server.xml", data, size);
    fs::rename(file, folder / "server.xml", ec);
    if (!ConvertLegacyServerList(folder)) return 0;
    // Over a megabyte: made once (the reader clears it).
    static const std::unique_ptr<CMS_CONFIG> config = std::make_unique<CMS_CONFIG>();
    if (LoadDataFromXml((folder / "server.xml").string(), config.get()) != cms::ServerLoad::Read) std::abort();
    return 0;
}
