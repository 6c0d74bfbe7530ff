#pragma once

#include <cstdint>
#include <optional>

// The free-space warning of the program's data folder, checked once a
// minute by the main window: what to say and whether the window closes.
namespace cmsmain {

struct StorageWarning {
    const char* text;     // text identifier of the main window
    const char* caption;  // likewise
    bool quit;            // the window closes without asking
};

// Nothing at 5000 MB and more; the 5 GB warning from 1000 MB; the 1 GB
// warning and the end below that; free space that cannot be had (0 bytes)
// is an error that also ends the window. MB = bytes / 1048576, cut.
std::optional<StorageWarning> StorageWarningFor(std::int64_t freeBytes);

}  // namespace cmsmain
