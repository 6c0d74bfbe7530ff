/*
 * Turns a DVR's XML health report into display text for the disk, camera and start-up grids. The
 * parser hands over each attribute as a column with one value per element, and the code here joins
 * the columns back into rows. Disks are read first, and an unreadable disk number ends the
 * reading, leaving the later grids empty and complete false. The number helpers work in kilobytes
 * and keep free space between zero and the disk's size.
 */
#include "cmsmain/HealthReport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "libcms/profiles/CXMLParser.h"

namespace cmsmain {

namespace {

// The values index both the name table below and the columns in ReadDisks, so the two orders must
// match; the last one is the count.
enum DiskAttribute { kName, kSize, kUsed, kSmartSupport, kSmartPass, kRecycling, kDiskAttributes };
constexpr const char* kDiskAttributeNames[kDiskAttributes] = {"name",          "onek_block", "used",
                                                                "smart_support", "smart_pass", "gc"};

std::string CameraText(const std::string& status) {
    if (status == "normal") return "OK";
    if (status == "no-signal") return "No signal";
    return status;  // "disable" and anything else as received
}

// The values of one attribute of every element at the path.
std::vector<std::string> Attributes(const CXMLParser& parser, const std::vector<std::string>& path, int count,
                                    const char* attribute) {
    // The count must not be negative, as the cast would turn -1 into an enormous size. Callers
    // therefore return early or pass at least 0.
    std::vector<std::string> values(static_cast<std::size_t>(count));
    parser.GetPathAttributes(path, static_cast<int>(path.size()), attribute, values);
    return values;
}

// Fills the disk rows; false at the first size or use that is no number.
bool ReadDisks(const CXMLParser& parser, const HealthWords& words, HealthReport& report) {
    const std::vector<std::string> path{"storages", "hd"};
    const int n = parser.CountPathElements(path, 2);
    if (n <= 0) return true;
    std::array<std::vector<std::string>, kDiskAttributes> a;
    for (int k = 0; k < kDiskAttributes; ++k) a[static_cast<std::size_t>(k)] = Attributes(parser, path, n, kDiskAttributeNames[k]);
    // Rows are made for all disks at first, and each system disk then takes one off the end. For
    // hda, sda and sdb, three rows shrink to two, and sda and sdb fill rows 0 and 1.
    report.disks.assign(static_cast<std::size_t>(n), {});
    report.failing.assign(static_cast<std::size_t>(n), false);
    std::size_t row = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const std::string& name = a[kName][i];
        if (name == "hda" || name == "/dev/hda") {
            report.disks.pop_back();
            report.failing.pop_back();
            continue;
        }
        // The row is claimed before the size is tested, so a disk without a size keeps its place
        // as an empty row.
        const std::size_t r = row++;
        auto& cells = report.disks[r];
        if (a[kSize][i].empty()) continue;
        const std::optional<int64_t> size = ReadKilobytes(a[kSize][i]);
        const std::optional<int64_t> used = ReadKilobytes(a[kUsed][i]);
        // A disk with a size but an empty use also ends up here, since an empty text is no number.
        if (!size || !used) return false;
        // Only a disk that reports SMART support can fail; one without it shows "OK".
        const bool failed = a[kSmartSupport][i] == "1" && a[kSmartPass][i] != "1";
        cells[0] = name;
        cells[1] = Megabytes(*size);
        cells[2] = Megabytes(*used);
        cells[3] = Megabytes(FreeKilobytes(*size, *used));
        cells[4] = FreeShare(*size, *used);
        cells[5] = a[kRecycling][i] == "1" ? words.start : words.stop;
        cells[6] = failed ? words.error : "OK";
        report.failing[r] = failed;
    }
    return true;
}

}  // namespace

std::optional<int64_t> ReadKilobytes(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus, so one leading plus is removed first:
    // "+500" reads as 500, while "+" and "++5" give nullopt.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12kB" is refused, as is a number too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Whole division drops the remainder: 1999 kilobytes show as "1 MB".
std::string Megabytes(int64_t kilobytes) { return std::to_string(kilobytes / 1000) + " MB"; }

int64_t FreeKilobytes(int64_t sizeKb, int64_t usedKb) {
    int64_t free = 0;
    if (sizeKb <= 0) return 0;
    // Only a negative use can overflow here, and it frees no more than all.
    if (__builtin_sub_overflow(sizeKb, usedKb, &free)) return sizeKb;
    // With size 1000, a use of 1200 gives -200 and is raised to 0, while a use of -50 gives 1050
    // and is lowered to 1000.
    return std::clamp<int64_t>(free, 0, sizeKb);
}

std::string FreeShare(int64_t sizeKb, int64_t usedKb) {
    if (sizeKb <= 0) return "-";
    // The conversion to double comes before the multiplication, which could overflow in 64-bit
    // integers. Size 3000 with use 1000 leaves 2000 free and shows "66.67 %".
    const double share = static_cast<double>(FreeKilobytes(sizeKb, usedKb)) * 100.0 / static_cast<double>(sizeKb);
    char text[64];
    std::snprintf(text, sizeof text, "%02.2f %%", share);
    return text;
}

HealthReport ReadHealthReport(std::string_view body, const HealthWords& words) {
    HealthReport report;
    const auto parser = std::make_unique<CXMLParser>(0, std::string(body));
    // Malformed XML returns the untouched report: every grid is empty and complete is false.
    if (parser->error()) return report;
    if (!ReadDisks(*parser, words, report)) return report;

    std::string count[1];
    parser->GetAttributeList("cameras", "count", count);
    report.cameraCount = count[0];

    const std::vector<std::string> cameras{"cameras", "cam"};
    const int m = parser->CountPathElements(cameras, 2);
    const std::vector<std::string> statuses = Attributes(*parser, cameras, std::max(m, 0), "status");
    for (int r = 0; r < m; ++r) report.cameras.push_back({std::to_string(r + 1), CameraText(statuses[static_cast<std::size_t>(r)])});

    const std::vector<std::string> boots{"bootlog", "running"};
    const int k = parser->CountPathElements(boots, 2);
    const std::vector<std::string> times = Attributes(*parser, boots, std::max(k, 0), "time");
    report.startUps.assign(static_cast<std::size_t>(std::max(k, 0)), {});
    for (int r = 0; r < k; ++r) {
        const std::string& time = times[static_cast<std::size_t>(r)];
        if (time.empty()) break;
        report.startUps[static_cast<std::size_t>(r)] = {std::to_string(r + 1), time};
    }
    // Set only after all sections were read, so each early return above leaves it false.
    report.complete = true;
    return report;
}

}  // namespace cmsmain
