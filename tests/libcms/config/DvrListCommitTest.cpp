/*
 * Checks that committing an edited DVR list moves each backup schedule along with its DVR, matched
 * by UUID instead of slot, and clears the slots left over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "libcms/config/DvrListCommit.h"

namespace {

void Dvr(DVR_LIST& list, int slot, const std::string& uuid) {
    list[static_cast<std::size_t>(slot)].NAME = "DVR " + uuid;
    list[static_cast<std::size_t>(slot)].UUID = uuid;
}

TEST(CommitDvrList, SchedulesFollowTheirDvrAndNewDvrsStartCleared) {
    auto config = std::make_unique<CMS_CONFIG>();
    Dvr(config->DVR, 0, "{A}");
    Dvr(config->DVR, 1, "{B}");
    Dvr(config->DVR, 2, "{C}");
    config->DVR_COUNT = 3;
    for (int slot = 0; slot < 3; ++slot) {
        config->BACKUP_SCHEDULE[static_cast<std::size_t>(slot)].BACKUP_ENABLE = "1";
        config->BACKUP_SCHEDULE[static_cast<std::size_t>(slot)].DIR = "/backup/" + std::to_string(slot);
    }
    // Slot 5 lies beyond the three DVRs, so the commit must clear it.
    config->BACKUP_SCHEDULE[5].DIR = "/left over in a free slot";

    // B deleted (C moves down), a new DVR D appended.
    auto edited = std::make_unique<DVR_LIST>();
    Dvr(*edited, 0, "{A}");
    Dvr(*edited, 1, "{C}");
    Dvr(*edited, 2, "{D}");
    // {C} moves from slot 2 to 1 and has to bring "/backup/2" with it, while {D} must not inherit
    // what slot 2 held.
    cms::CommitDvrList(*config, *edited, 3);

    EXPECT_EQ(config->BACKUP_SCHEDULE[0].DIR, "/backup/0");
    EXPECT_EQ(config->BACKUP_SCHEDULE[1].DIR, "/backup/2") << "the third DVR keeps its own schedule";
    EXPECT_EQ(config->BACKUP_SCHEDULE[2], REMOTE_BACKUP_SCHEDULE{}) << "a new DVR starts cleared";
    EXPECT_EQ(config->BACKUP_SCHEDULE[5], REMOTE_BACKUP_SCHEDULE{});
    EXPECT_EQ(config->DVR[1].UUID, "{C}");
    EXPECT_EQ(config->DVR_COUNT, 3);

    // A count of 99 is limited to 64, and a repeated commit must not shift the schedules again.
    cms::CommitDvrList(*config, *edited, 99);
    EXPECT_EQ(config->DVR_COUNT, 64);
    EXPECT_EQ(config->BACKUP_SCHEDULE[1].DIR, "/backup/2") << "committing the same list changes nothing";
}

}  // namespace
