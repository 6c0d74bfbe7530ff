// pos.cfg read, written and read again unchanged.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "cmsmain/PositionTable.h"

// Looks up every split type and position of the loaded table, then saves it and aborts unless a
// second table loaded from that copy has equal Bytes().
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::filesystem::path file = fuzz::WriteScratchFile("pos.cfg", data, size);
    cmsmain::PositionTable table;
    // Nothing stops here on a bad file: whatever table the load leaves must still save and reload.
    table.Load(file);
    for (int type = 0; type < cmsmain::kSplitTypes; ++type) {
        table.SplitType(type);
        for (int position = 0; position < cmsmain::kPositions; ++position) table.Arrangement(type, position);
    }
    std::filesystem::path again = fuzz::ScratchDir() / "again.cfg";
    if (!table.Save(again)) std::abort();
    cmsmain::PositionTable second;
    second.Load(again);
    if (second.Bytes() != table.Bytes()) std::abort();
    return 0;
}
