// pos.cfg's bytes read, written and read again unchanged, in memory
// (fuzz_pos_cfg goes through the file).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "qenodvr-client/libqenodvr/PositionTable.h"

// Reads the input in memory, looks up each split type and position, then gives the table's bytes
// to a second table, which must end with the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qenodvr::PositionTable table;
    table.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    // The results are dropped; the loops run both lookups over their whole index ranges after
    // whatever was read.
    for (int type = 0; type < qenodvr::kSplitTypes; ++type) {
        table.SplitType(type);
        for (int position = 0; position < qenodvr::kPositions; ++position) table.Arrangement(type, position);
    }
    const auto& bytes = table.Bytes();
    qenodvr::PositionTable second;
    second.Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (second.Bytes() != table.Bytes()) std::abort();
    return 0;
}
