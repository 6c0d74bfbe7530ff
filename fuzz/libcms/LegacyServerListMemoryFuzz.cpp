// The older server list's bytes converted as an import or a carry-over
// converts the file, in memory: the slots read from the list, written as a
// current server.xml's text, which must read back. fuzz_legacy_server_list
// covers the folder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/CConfigData.h"
#include "libcms/profiles/CXMLParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const CXMLParser parser(CXMLParser::FileBytes{std::string_view(reinterpret_cast<const char*>(data), size)});
    if (parser.source() != CXMLParser::Source::kLoaded || parser.RootName() == "PROFILE") return 0;
    // Each over a megabyte: made once; the readers clear them.
    static const auto slots = std::make_unique<std::array<DVR_CONFIG, MAX_SERVERS>>();
    static const auto uuids = std::make_unique<std::array<std::string, MAX_SERVERS>>();
    static const auto config = std::make_unique<CMS_CONFIG>();
    static const auto again = std::make_unique<CMS_CONFIG>();
    if (!cms::ReadLegacyDvrList(parser, *slots, *uuids, nullptr)) return 0;
    cms::ClearCmsConfig(*config);
    std::copy(slots->begin(), slots->end(), config->DVR.begin());
    const std::optional<std::string> text = SaveDataToXmlText(config.get());
    if (!text) return 0;  // a value that cannot be sealed, as the file conversion reports it
    if (LoadDataFromXmlText(*text, again.get()) != cms::ServerLoad::Read) std::abort();
    return 0;
}
