#pragma once

#include <cstdint>
#include <optional>

// How the files health check judges one listed file against the disk.
namespace fennick::health {

enum class Verdict {
    kHealthy,    // downloaded, and the local copy has the listed size
    kSizeError,  // downloaded, but the local copy has another size
    kLost,       // downloaded, but there is no local copy
    kNotFound,   // the DVR no longer had it
    kCrcError,   // its download failed
    kRecycled,   // recycling removed its copy
    kOther,      // waiting, downloading, cancelled: counted in the total only
};

// `localSize` is the size of the local copy, nullopt when there is none;
// sizes are 64-bit, so a copy past 4 GiB is compared whole.
Verdict Classify(std::int64_t fileState, std::optional<std::int64_t> localSize, std::int64_t listedSize);

// One DVR's (or all DVRs') figures of a check.
struct Counts {
    std::int64_t total = 0;
    std::int64_t healthy = 0;
    std::int64_t lost = 0;
    std::int64_t notFound = 0;
    std::int64_t crcError = 0;  // size errors included
    std::int64_t recycled = 0;

    void Add(Verdict verdict);
    Counts& operator+=(const Counts& other);
    bool AnyProblem() const { return lost + notFound + crcError + recycled > 0; }
    bool operator==(const Counts&) const = default;
};

}  // namespace fennick::health
