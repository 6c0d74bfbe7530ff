/*
 * Judges a listed file from its stored state and local size, and tallies the verdicts in Counts,
 * which can be summed across DVRs.
 */
#include "backup/console/HealthCheck.h"

namespace fennick::health {

// Only state 2 consults localSize. A copy of 0 bytes is still a copy: against a listed size of 500
// it gives kSizeError, not kLost.
Verdict Classify(std::int64_t fileState, std::optional<std::int64_t> localSize, std::int64_t listedSize) {
    switch (fileState) {
        case 2:
            if (!localSize) return Verdict::kLost;
            return *localSize == listedSize ? Verdict::kHealthy : Verdict::kSizeError;
        case 3: return Verdict::kNotFound;
        case 5: return Verdict::kCrcError;
        case 6: return Verdict::kRecycled;
        default: return Verdict::kOther;
    }
}

void Counts::Add(Verdict verdict) {
    ++total;
    switch (verdict) {
        case Verdict::kHealthy: ++healthy; break;
        case Verdict::kSizeError:
        case Verdict::kCrcError: ++crcError; break;
        case Verdict::kLost: ++lost; break;
        case Verdict::kNotFound: ++notFound; break;
        case Verdict::kRecycled: ++recycled; break;
        case Verdict::kOther: break;
    }
}

// Adding a Counts to itself doubles it.
Counts& Counts::operator+=(const Counts& o) {
    total += o.total;
    healthy += o.healthy;
    lost += o.lost;
    notFound += o.notFound;
    crcError += o.crcError;
    recycled += o.recycled;
    return *this;
}

}  // namespace fennick::health
