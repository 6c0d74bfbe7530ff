/*
 * Edits the view lists of a configuration in place, matching views by exact name. SaveViews builds
 * on DeleteViewByName and EmptyView: it copies the old lists, deletes the name everywhere, then
 * adds one new view to each screen. RenameViews checks for a clash on the first screen before it
 * changes anything, then goes through all screens by name. No state is kept between calls.
 */
#include "qenodvr-client/libqenodvr/SavedViews.h"

#include <algorithm>

namespace qenodvr {

int FindDvrByHost(const DVR_LIST& dvrs, int dvrCount, const std::string& host) {
    if (host.empty()) return -1;
    // A stored count outside 0..MAX_SERVERS would otherwise run the loop past the slots.
    dvrCount = std::clamp(dvrCount, 0, MAX_SERVERS);
    for (int d = 0; d < dvrCount; ++d) {
        if (dvrs[d].IP == host) return d;
    }
    return -1;
}

POS_SET_DATA EmptyView(const std::string& name) {
    POS_SET_DATA view;
    view.NAME = name;
    for (POS_DATA& pos : view.POS) pos = {"", -1};
    for (auto& row : view.DRAWER_SPLIT) {
        for (int p = 0; p < cms::kViewWindows; ++p) row[p] = p;
    }
    return view;
}

void DeleteViewByName(CMS_CONFIG_DATA& data, const std::string& name) {
    for (USER_MONITOR_DATA& screen : data.MONITOR_LIST) {
        std::erase_if(screen.POS_SET_LIST, [&](const POS_SET_DATA& v) { return v.NAME == name; });
    }
}

void SaveViews(CMS_CONFIG_DATA& data, const std::string& name, const std::string& last,
               const std::function<void(std::size_t, const USER_MONITOR_DATA&, POS_SET_DATA&)>& fill) {
    // Copied before the delete, because the old view of this name supplies the tours and `fill` is
    // handed the old screen. Deleting views leaves the number of screens alone, so before[k] and
    // MONITOR_LIST[k] stay the same screen.
    const std::vector<USER_MONITOR_DATA> before = data.MONITOR_LIST;
    DeleteViewByName(data, name);
    for (std::size_t k = 0; k < data.MONITOR_LIST.size(); ++k) {
        POS_SET_DATA view = EmptyView(name);
        const auto& old = before[k].POS_SET_LIST;
        auto tours = std::find_if(old.begin(), old.end(), [&](const POS_SET_DATA& v) { return v.NAME == name; });
        if (tours == old.end()) {
            tours = std::find_if(old.begin(), old.end(), [&](const POS_SET_DATA& v) { return v.NAME == last; });
        }
        // With neither view found, the tours stay as EmptyView made them.
        if (tours != old.end()) {
            view.SEQUENCER_GROUP = tours->SEQUENCER_GROUP;
            view.SEQ_SPLIT = tours->SEQ_SPLIT;
        }
        if (fill) fill(k, before[k], view);
        auto& list = data.MONITOR_LIST[k].POS_SET_LIST;
        if (name == last) {
            list.insert(list.begin(), std::move(view));
        } else {
            list.push_back(std::move(view));
        }
    }
}

RenameOutcome RenameViews(CMS_CONFIG_DATA& data, int index, const std::string& oldName, const std::string& newName,
                          bool makeDefault) {
    if (!data.MONITOR_LIST.empty()) {
        const auto& views = data.MONITOR_LIST.front().POS_SET_LIST;
        for (std::size_t j = 0; j < views.size(); ++j) {
            // The view's own position is left out, so keeping its name is no duplicate.
            if (static_cast<int>(j) != index && views[j].NAME == newName) return RenameOutcome::kDuplicate;
        }
    }
    if (makeDefault) {
        data.DEF_POS = newName;
    } else if (newName == oldName) {
        data.DEF_POS.clear();
    }
    for (USER_MONITOR_DATA& screen : data.MONITOR_LIST) {
        for (POS_SET_DATA& view : screen.POS_SET_LIST) {
            if (view.NAME == oldName) view.NAME = newName;
        }
    }
    return RenameOutcome::kRenamed;
}

bool IsReservedViewName(const std::string& name, const std::string& localLast) {
    return name == localLast || name == "[Last]";
}

}  // namespace qenodvr
