#pragma once

// The DVR's health report as the "Health Status" page shows it: the text of
// every cell of the disk, camera and start-up grids, read from the reply of
// "/qaxil/info/health-check.php". Plain C++; the reply is outside input and
// comes bounded by the request (100000 bytes).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmsmain {

// The page's words for the SMART and recycling columns.
struct HealthWords {
    std::string error = "ERROR";
    std::string start = "START";
    std::string stop = "STOP";
};

struct HealthReport {
    // False when the reply is not well-formed XML or a disk's size or use is
    // no decimal number; the grids then hold what was read up to there.
    bool complete = false;
    // The disk grid's data rows: name, size, used, free, free share,
    // recycling, SMART verdict. The system disk ("hda", "/dev/hda") is left
    // out; a disk without a size keeps an empty row.
    std::vector<std::array<std::string, 7>> disks;
    // Per disk row: its self-test failed (the verdict is the error word), so
    // the page can make it stand out.
    std::vector<bool> failing;
    // The cameras element's count as the DVR wrote it (empty without one).
    std::string cameraCount;
    // Number and status text of every camera.
    std::vector<std::array<std::string, 2>> cameras;
    // One row per start-up the DVR lists; rows after the first empty time
    // stay empty.
    std::vector<std::array<std::string, 2>> startUps;
};

HealthReport ReadHealthReport(std::string_view body, const HealthWords& words = {});

// A disk size or use as the report writes it: a decimal whole number of
// kilobytes (sign allowed), 64-bit.
std::optional<int64_t> ReadKilobytes(std::string_view text);

// One disk's shown numbers: megabytes (kilobytes / 1000, whole) with " MB",
// the free space, and its share "66.67 %", or "-" for a size of 0. A disk
// reporting more used than its size has no free space (0, "0.00 %"): a
// negative figure would read as a fault of ours, not of the DVR.
std::string Megabytes(int64_t kilobytes);
int64_t FreeKilobytes(int64_t sizeKb, int64_t usedKb);
std::string FreeShare(int64_t sizeKb, int64_t usedKb);

}  // namespace cmsmain
