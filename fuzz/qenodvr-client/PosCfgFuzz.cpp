// pos.cfg read, written and read again unchanged.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "qenodvr-client/libqenodvr/PositionTable.h"

// Loads the input as a table from disk, looks up all its split types and positions, saves it and
// expects a second table loaded from the saved file to hold equal bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::filesystem::path file = fuzz::WriteScratchFile("pos.cfg", data, size);
    qenodvr::PositionTable table;
    table.Load(file);
    for (int type = 0; type < qenodvr::kSplitTypes; ++type) {
        table.SplitType(type);
        for (int position = 0; position < qenodvr::kPositions; ++position) table.Arrangement(type, position);
    }
    std::filesystem::path again = fuzz::ScratchDir() / "again.cfg";
    // A failed save aborts as well, not only a difference in the bytes.
    if (!table.Save(again)) std::abort();
    qenodvr::PositionTable second;
    second.Load(again);
    if (second.Bytes() != table.Bytes()) std::abort();
    return 0;
}
