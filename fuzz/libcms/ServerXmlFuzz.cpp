// server.xml as the three programs read it, and the writer's output read back.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "libcms/config/ServerXml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The DVR passwords' key file lives in the configuration folder.
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    return 0;
}

namespace {

// A record is over a megabyte: made once, since a fresh one per input (and
// its pages) would cost more than the parsing. LoadDataFromXml clears it.
CMS_CONFIG& Record(int n) {
    static std::unique_ptr<CMS_CONFIG> records[3] = {std::make_unique<CMS_CONFIG>(), std::make_unique<CMS_CONFIG>(),
                                                     std::make_unique<CMS_CONFIG>()};
    return *records[n];
}

// Writes the record and reads it back into `out`.
void RoundTrip(CMS_CONFIG& record, CMS_CONFIG& out) {
    std::string again = (fuzz::ScratchDir() / "again.xml").string();
    if (!SaveDataToXml(again, &record)) std::abort();
    if (LoadDataFromXml(again, &out) != cms::ServerLoad::Read) std::abort();
}

}  // namespace

// A file may hold what the writer never writes (a camera numbered past the
// count, say), so its first reading need not survive; what the writer wrote
// must read back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string path = fuzz::WriteScratchFile("server.xml", data, size).string();
    CMS_CONFIG& first = Record(0);
    if (LoadDataFromXml(path, &first) != cms::ServerLoad::Read) return 0;
    // A clear profile password would be hashed at every save, which takes
    // far longer than an input may.
    first.HEADER.ADMIN_PASSWD.clear();
    first.HEADER.USER_PASSWD.clear();
    RoundTrip(first, Record(1));
    RoundTrip(Record(1), Record(2));
    if (CompareDvrList(Record(1).DVR, Record(2).DVR) != 0) std::abort();
    return 0;
}
