#include "libcms/config/CmsConfig.h"

#include <limits>

#include "libcms/config/ConfigText.h"

int32_t CompareDvrList(const DVR_LIST& first, const DVR_LIST& second) {
    return first == second ? 0 : cms::kDvrListDiffers;
}

int32_t ParseConfigVersion(std::string_view version) {
    std::size_t hyphen = version.find('-');
    std::string_view rest = hyphen == std::string_view::npos ? version : version.substr(hyphen + 1);
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    while (i < rest.size() && pieces.size() < 2) {
        while (i < rest.size() && rest[i] == '.') ++i;
        if (i >= rest.size()) break;
        std::size_t end = rest.find('.', i);
        if (end == std::string_view::npos) end = rest.size();
        pieces.push_back(rest.substr(i, end - i));
        i = end;
    }
    if (pieces.empty()) return -1;
    int64_t v = int64_t{cms::LeadingDecimal(pieces[0])} * 100;
    if (pieces.size() > 1) v += cms::LeadingDecimal(pieces[1]);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

namespace cms {

void ClearDvrSlot(DVR_CONFIG& slot) {
    // Most slots are free already: comparing only reads the five hundred
    // texts that replacing would build and move, so a free one is left be.
    static const DVR_CONFIG kFreeDvr{};
    if (slot != kFreeDvr) slot = DVR_CONFIG{};
}

void ClearCmsConfig(CMS_CONFIG& config) {
    // Slot by slot, so no temporary of the whole record lands on the stack.
    config.HEADER = PROFILE_INFO{};
    for (DVR_CONFIG& d : config.DVR) ClearDvrSlot(d);
    // As for the DVR slots, only the used ones are replaced.
    static const REMOTE_BACKUP_SCHEDULE kFreeSchedule{};
    for (REMOTE_BACKUP_SCHEDULE& s : config.BACKUP_SCHEDULE) {
        if (s != kFreeSchedule) s = REMOTE_BACKUP_SCHEDULE{};
    }
    config.BACKUP_GLOBAL = REMOTE_BACKUP_GLOBAL{};
    config.DVR_COUNT = 0;
}

}  // namespace cms
