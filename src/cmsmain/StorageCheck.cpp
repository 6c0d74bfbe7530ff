/*
 * Grades free space from worst to best, so the first limit it falls under decides the texts and
 * whether to quit.
 */
#include "cmsmain/StorageCheck.h"

namespace cmsmain {

std::optional<StorageWarning> StorageWarningFor(std::int64_t freeBytes) {
    if (freeBytes <= 0) return StorageWarning{"IDS_202", "IDS_203", true};
    // 1048575999 bytes are cut to 999 MB, which still ends the window.
    const std::int64_t mb = freeBytes / (1024 * 1024);
    if (mb < 1000) return StorageWarning{"IDS_201", "IDS_301", true};
    if (mb < 5000) return StorageWarning{"IDS_200", "IDS_301", false};
    return std::nullopt;
}

}  // namespace cmsmain
