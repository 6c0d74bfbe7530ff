/*
 * Translates an event row into a start position and loads the profile's DVRs into a playback
 * window. The two row functions differ in how they treat rows without a DVR and rows of other
 * classes. Their result names a profile slot, which FillPlaybackWindow maps to the number that
 * slot received in the window.
 */
#include "cmsmain/PlaybackOpening.h"

#include <string>
#include <vector>

#include "cmsmain/DvrTree.h"

namespace cmsmain {

PlaybackStart PopupPlaybackStart(const cms::EventRow& row, const cms::CmsTime& now) {
    PlaybackStart start;
    start.camera = row.camera;
    if (row.server < 0) {
        start.slot = 0;
        if (start.camera != -1) start.time = now;
        return start;
    }
    start.slot = row.server;
    // For a row with a DVR a negative camera becomes 0 and the time is still set, so only rows
    // without a DVR can end up with no moment here.
    if (start.camera < 0 || row.param1 != cms::kEventClassDvr) start.camera = 0;
    // A time the table cannot have leaves the date to the window, which
    // takes today for it.
    start.time = cms::CmsTime::Parse(row.cmstime).value_or(cms::CmsTime{});
    return start;
}

PlaybackStart QueryLogPlaybackStart(const cms::EventRow& row) {
    PlaybackStart start;
    start.slot = row.server < 0 ? 0 : row.server;
    start.camera = row.server < 0 ? 0 : row.camera;
    // Tests the row's camera, not the adjusted one: a row without a DVR but with camera 3 still
    // gets its time, with camera 0.
    if (row.camera != -1) start.time = cms::CmsTime::Parse(row.cmstime).value_or(cms::CmsTime{});
    return start;
}

void FillPlaybackWindow(PlaybackWindow& window, const DVR_LIST& dvrs, const PlaybackStart& start) {
    int number = 0;
    int startNumber = -1;
    for (int slot = 0; slot < MAX_SERVERS; ++slot) {
        const DVR_CONFIG& d = dvrs[static_cast<std::size_t>(slot)];
        if (d.NAME.empty()) continue;
        // A refused slot uses up no number. If slots 0, 2 and 5 are named and 2 is refused, slot 5
        // becomes number 1.
        if (!window.AddServer(number, d.NAME, d.IP, d.PORT, d.USER_NAME, d.USER_PASSWD)) continue;
        std::vector<std::string> names;
        const int cameras = BoundedCount(d.CAM_COUNT);
        for (int c = 0; c < cameras; ++c) {
            const bool alias = d.ENABLED_ALIAS != 0 && !d.ALIAS_NAME[c].empty();
            names.push_back(alias ? d.ALIAS_NAME[c] : d.CAM_NAME[c]);
        }
        window.Camname(number, names);
        if (slot == start.slot) startNumber = number;
        ++number;
    }
    // startNumber is still -1 when the wanted slot was unnamed, refused or out of range.
    if (!start.time || startNumber < 0) {
        window.DefaultServer(0, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    const cms::CmsTime& t = *start.time;
    // The window takes the year counted from 2000, so 2024 is passed as 24.
    window.DefaultServer(startNumber, start.camera, t.year - 2000, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace cmsmain
