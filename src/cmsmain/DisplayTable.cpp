/*
 * Filters and numbers the displays the window system reports and looks them up by number. Numbers
 * count only accepted displays, so a skipped mirror leaves no gap.
 */
#include "cmsmain/DisplayTable.h"

namespace cmsmain {

const DISPLAY_INFO* DisplayTable::Find(int number) const {
    for (const DISPLAY_INFO& d : displays) {
        if (d.number == number) return &d;
    }
    return nullptr;
}

DisplayTable EnumerateDisplays(const std::vector<DisplaySource>& sources, bool singleScreen) {
    DisplayTable table;
    int number = 0;
    for (const DisplaySource& source : sources) {
        if (source.mirror || !source.attached) continue;
        ++number;
        // Only the first accepted display is tested; stopping here leaves the table empty, so Find
        // returns null for every number.
        if (number == 1 && source.width < kMinimumPrimaryWidth) {
            table.primaryTooNarrow = true;
            break;
        }
        table.displays.push_back(
            {number, source.left, source.top, source.width, source.height, true, source.monitor});
        if (singleScreen || table.Count() == kMaxDisplays) break;
    }
    return table;
}

bool LargeEnough(const DISPLAY_INFO& display) {
    return display.width >= kMinimumScreenWidth && display.height >= kMinimumScreenHeight;
}

}  // namespace cmsmain
