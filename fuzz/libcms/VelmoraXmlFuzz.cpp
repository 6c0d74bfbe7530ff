// Velmora.xml in both layouts.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "libcms/config/VelmoraXml.h"

namespace {

void RoundTrip(const CMS_CONFIG_SET& set, CMS_CONFIG_SET& out) {
    std::string again = (fuzz::ScratchDir() / "again.xml").string();
    if (SaveConfigSetToXml(again, &set) != cms::ConfigSetSave::Written) std::abort();
    if (LoadConfigSetFromXml(again, &out) != cms::ConfigSetLoad::Read) std::abort();
}

}  // namespace

// What the writer wrote must read back the same (the first reading of a file
// may hold what the writer never writes).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string path = fuzz::WriteScratchFile("Velmora.xml", data, size).string();
    auto older = std::make_unique<CMS_CONFIG_SET>();
    LoadConfigSetFromXmlV1(path, older.get());
    auto first = std::make_unique<CMS_CONFIG_SET>();
    if (LoadConfigSetFromXml(path, first.get()) != cms::ConfigSetLoad::Read) return 0;
    auto second = std::make_unique<CMS_CONFIG_SET>();
    RoundTrip(*first, *second);
    auto third = std::make_unique<CMS_CONFIG_SET>();
    RoundTrip(*second, *third);
    if (!(*second == *third)) std::abort();
    return 0;
}
