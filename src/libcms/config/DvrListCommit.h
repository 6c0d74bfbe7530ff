#pragma once

#include "libcms/config/CmsConfig.h"

namespace cms {

// Takes an edited DVR list into the profile's configuration. The DVR setup
// moves DVRs to other slots (a deletion shifts every later DVR down by
// one), while a backup schedule belongs to the slot of the same index; so
// each schedule follows its DVR, found by UUID, to the DVR's new slot. A DVR
// the configuration did not hold gets a cleared schedule, as does every free
// slot; the schedule of a DVR that is gone is dropped. `count` is cut to
// 0..64.
void CommitDvrList(CMS_CONFIG& config, const DVR_LIST& dvrs, int count);

}  // namespace cms
