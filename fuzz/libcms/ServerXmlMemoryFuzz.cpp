// server.xml's text as the programs read it once they have the file, and the
// writer's text read back, all in memory: the parser's target, thousands of
// inputs a second (fuzz_server_xml covers the file handling around it).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "libcms/config/ServerXml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A sealed DVR password is opened with the key file of the configuration folder.
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    return 0;
}

namespace {

// A record is over a megabyte: made once, since a fresh one per input (and
// its pages) would cost more than the parsing. The readers clear it.
CMS_CONFIG& Record(int n) {
    static std::unique_ptr<CMS_CONFIG> records[3] = {std::make_unique<CMS_CONFIG>(), std::make_unique<CMS_CONFIG>(),
                                                     std::make_unique<CMS_CONFIG>()};
    return *records[n];
}

void RoundTrip(CMS_CONFIG& record, CMS_CONFIG& out) {
    std::optional<std::string> text = SaveDataToXmlText(&record);
    if (!text) std::abort();
    if (LoadDataFromXmlText(*text, &out) != cms::ServerLoad::Read) std::abort();
}

}  // namespace

// A text may hold what the writer never writes, so its first reading need not
// survive; what the writer wrote must read back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CMS_CONFIG& first = Record(0);
    if (LoadDataFromXmlText(std::string_view(reinterpret_cast<const char*>(data), size), &first) !=
        cms::ServerLoad::Read) {
        return 0;
    }
    // A clear profile password would be hashed at every save, which takes
    // far longer than an input may.
    first.HEADER.ADMIN_PASSWD.clear();
    first.HEADER.USER_PASSWD.clear();
    RoundTrip(first, Record(1));
    RoundTrip(Record(1), Record(2));
    if (CompareDvrList(Record(1).DVR, Record(2).DVR) != 0) std::abort();
    return 0;
}
