/*
 * Rebuilds the backup schedules in the slot order of an edited DVR list, then replaces the
 * configuration's DVR list and count.
 */
#include "libcms/config/DvrListCommit.h"

#include <algorithm>
#include <memory>

namespace cms {

void CommitDvrList(CMS_CONFIG& config, const DVR_LIST& dvrs, int count) {
    auto schedules = std::make_unique<std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>>();
    std::array<bool, MAX_SERVERS> taken{};
    for (std::size_t slot = 0; slot < dvrs.size(); ++slot) {
        const std::string& uuid = dvrs[slot].UUID;
        if (uuid.empty()) continue;
        // This search reads the old list, so config.DVR must not be replaced before the loop ends.
        // With A, B, C and A deleted, new slot 0 holds B and takes the schedule of old slot 1.
        for (std::size_t old = 0; old < config.DVR.size(); ++old) {
            // Two slots with one UUID would otherwise share a schedule.
            if (taken[old] || config.DVR[old].UUID != uuid) continue;
            (*schedules)[slot] = std::move(config.BACKUP_SCHEDULE[old]);
            taken[old] = true;
            break;
        }
    }
    config.BACKUP_SCHEDULE = std::move(*schedules);
    config.DVR = dvrs;
    config.DVR_COUNT = std::clamp(count, 0, MAX_SERVERS);
}

}  // namespace cms
