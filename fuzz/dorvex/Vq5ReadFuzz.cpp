// A VQ5 file opened and read to its end, with a seek into its data.
#include <cstdint>
#include <vector>

#include "FuzzKeys.h"
#include "FuzzSupport.h"
#include "dorvex/vq5/CVQ5ReadFile.h"

// Reads the same file with two fresh readers, first with the index required and then without, so a
// file refused in the first pass still gets its second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string path = fuzz::WriteScratchFile("input.vq5", data, size).string();
    for (bool indexRequired : {true, false}) {
        CVQ5ReadFile reader;
        reader.SetKeys(fuzz::Vq5FuzzKeys());
        reader.SetIndexRequired(indexRequired);
        if (!reader.Open(path.c_str())) continue;
        std::vector<CVQ5ReadStream*> streams;
        reader.GetStreams(streams);
        CVq5Packet packet;
        // Any result but 1 ends the loop, and the cap bounds the packets read per pass.
        for (int i = 0; i < 100000 && reader.ReadPacket(&packet) == 1; ++i) {
        }
        reader.Seek(reader.GetDataStart(), 0);
        reader.ReadPacket(&packet);
    }
    return 0;
}
