// What the recorded-file side reads from a device: the file list (selector
// 0) and the MPEG-4 sequence headers a capture takes a frame's size from
// (selector 1).
#include <cstdint>

#include "FuzzSupport.h"
#include "tovik/playback/Mpeg4Headers.h"
#include "tovik/records/FileList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Selected in = fuzz::Select(data, size);
    switch (in.selector % 2) {
        case 0: {
            std::vector<tovik::RecordFile> files;
            if (tovik::ReadFileList(in.body, files) == tovik::FileListRead::NotAList && !files.empty()) __builtin_trap();
            if (files.size() > tovik::kMaxListedFiles) __builtin_trap();
            for (const tovik::RecordFile& f : files) {
                // Every listed file can be asked for and shown.
                if (f.name.empty() || f.name.size() > tovik::kMaxListedNameBytes || f.sizeKb < 0 || f.playTime < 0 ||
                    f.start.size() != 19)
                    __builtin_trap();
            }
            break;
        }
        case 1: {
            int width = 0, height = 0;
            const auto* bytes = reinterpret_cast<const uint8_t*>(in.body.data());
            if (tovik::Mpeg4FrameSize(bytes, in.body.size(), width, height) &&
                (width <= 0 || height <= 0 || width >= 8192 || height >= 8192))
                __builtin_trap();
            break;
        }
    }
    return 0;
}
