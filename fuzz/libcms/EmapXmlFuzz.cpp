// emap.xml as quillet and velmora's viewer read it, and the writer's output
// read back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "libcms/emap/EmapFile.h"
#include "platform/AtomicFile.h"

namespace {

const std::vector<std::string> kDvrs = {"{DVR-A}", "{DVR-B}"};

// Saves the graph and reads the file again; the file's text in `text`.
std::unique_ptr<CEmapGraph> RoundTrip(const CEmapGraph& graph, std::string* text) {
    const std::filesystem::path again = fuzz::ScratchDir() / "again.xml";
    if (!SaveEmapFile(again, graph)) std::abort();
    *text = platform::ReadFileBytes(again, emap::kMaxFileBytes).value_or("");
    std::unique_ptr<CEmapGraph> read = LoadEmapFile(again, kDvrs);
    if (!read) std::abort();
    return read;
}

}  // namespace

// A file may hold what the writer never writes (comments, other elements, a
// stored PICTURE_UUID of a camera), so the first reading need not survive as
// it is; what the writer wrote must read back and write again the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::filesystem::path path = fuzz::WriteScratchFile("emap.xml", data, size);
    std::unique_ptr<CEmapGraph> first = LoadEmapFile(path, kDvrs);
    if (!first) return 0;
    std::string once, twice;
    std::unique_ptr<CEmapGraph> second = RoundTrip(*first, &once);
    RoundTrip(*second, &twice);
    if (once != twice) std::abort();
    return 0;
}
