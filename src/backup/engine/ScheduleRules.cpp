/*
 * Decides when a DVR's backup is due, where it stands in the rotation, how much bandwidth it gets
 * and which waiting files are taken. The functions keep no state: they work from the slot and the
 * time handed in, and change nothing passed to them but the order array, rotated in place, and
 * ReadInterval's flag. Times and intervals are both DATE values in days, so they are added and
 * compared directly.
 */
#include "backup/engine/ScheduleRules.h"

#include <algorithm>

#include "backup/data/DateTimeTexts.h"

namespace backup::rules {

bool CameraSelected(std::string_view backupCam, int camera) {
    return camera >= 0 && static_cast<std::size_t>(camera) < backupCam.size() &&
           backupCam[static_cast<std::size_t>(camera)] == '1';
}

// Differs from CameraSelected where the text is short: with "10", camera 2 is not selected there
// but is queued here, and an empty text queues every camera from 0 up.
bool CameraQueued(std::string_view backupCam, int camera) {
    return camera >= 0 && (static_cast<std::size_t>(camera) >= backupCam.size() ||
                           backupCam[static_cast<std::size_t>(camera)] != '0');
}

bool IsStartDue(const SCHEDULELIST& slot, std::string_view backupCam, DATE now) {
    for (int i = 0; i < kCameras; ++i) {
        if (now > slot.START_DATE_TIME[static_cast<std::size_t>(i)] && CameraSelected(backupCam, i)) return true;
    }
    return false;
}

bool IsIntervalDue(const SCHEDULELIST& slot, std::string_view backupCam, DATE now) {
    for (int i = 0; i < kCameras; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (now >= slot.lastRun[c] + slot.INTERVAL[c] && CameraSelected(backupCam, i)) return true;
    }
    return false;
}

void MoveToQueueEnd(Order& order, int count, int p) {
    if (count <= 0 || count > kDvrSlots || p < 0 || p >= count) return;
    // Order {4, 7, 2, 9} with count 3 and p 0 becomes {7, 2, 4, 9}; entries from count on keep
    // their places.
    std::rotate(order.begin() + p, order.begin() + p + 1, order.begin() + count);
}

void MoveToQueueFront(Order& order, int count, int d) {
    if (count <= 0 || count > kDvrSlots) return;
    auto end = order.begin() + count;
    auto at = std::find(order.begin(), end, d);
    if (at == end) return;
    std::rotate(order.begin(), at, at + 1);
}

std::vector<BandwidthShare> AllocateBandwidth(double global, const std::vector<BandwidthDvr>& dvrs) {
    std::vector<BandwidthShare> shares(dvrs.size());
    for (std::size_t i = 0; i < dvrs.size(); ++i) shares[i].bandwidth = dvrs[i].current;
    if (global == 0) {
        for (std::size_t i = 0; i < dvrs.size(); ++i) {
            shares[i].bandwidth = dvrs[i].limitKBs * 1000;
            shares[i].tellTask = dvrs[i].running;
        }
        return shares;
    }
    double unlimited = 0, limited = 0, sum = 0;
    for (const BandwidthDvr& d : dvrs) {
        if (!d.enabled || !d.running) continue;
        (d.limitKBs == 0 ? unlimited : limited) += 1;
        sum += d.limitKBs * 1000.0;
    }
    const bool split = (sum > global && global > 0) || unlimited > 0;
    const double n = unlimited + limited;
    for (std::size_t i = 0; i < dvrs.size(); ++i) {
        const BandwidthDvr& d = dvrs[i];
        if (!d.enabled || !d.running) continue;
        if (split) {
            // With 3,000,000 bytes a second and limits of 1000, 3000 and 0, n is 3: the unlimited
            // DVR gets 1,000,000 and the other two share 2,000,000 as 500,000 and 1,500,000. The
            // division by sum is reached only for a DVR whose own limit is part of that sum.
            const double share = d.limitKBs == 0 ? global / n : d.limitKBs * 1000.0 * (global * limited / n) / sum;
            shares[i].bandwidth = static_cast<int>(share);
            shares[i].tellTask = true;
        } else if (d.current != d.limitKBs * 1000) {
            // The limits fit now: a cut an earlier split made is lifted.
            shares[i].bandwidth = d.limitKBs * 1000;
            shares[i].tellTask = true;
        }
    }
    return shares;
}

sql::FileWindow QueueWindow(const SCHEDULELIST& slot, int camera, DATE now) {
    const auto c = static_cast<std::size_t>(camera);
    sql::FileWindow window;
    if (slot.TASK_TYPE[c] != 0) {
        // Until the interval has run out, only files up to the last run are taken; after that the
        // window keeps its default kind.
        if (now <= slot.lastRun[c] + slot.INTERVAL[c]) {
            window.kind = sql::FileWindow::Kind::kUpTo;
            window.to = slot.lastRun[c];
        }
    } else if (slot.TIME_RANGE[c] == 1) {
        window.kind = sql::FileWindow::Kind::kBetween;
        window.from = slot.FROM_DATE_TIME[c];
        window.to = slot.TO_DATE_TIME[c];
    }
    return window;
}

std::optional<DATE> ReadInterval(std::string_view text, bool* valid) {
    if (valid) *valid = true;
    if (text.empty()) return std::nullopt;
    std::optional<DATE> days = IntervalDays(text);
    if (!days && valid) *valid = false;
    return days;
}

}  // namespace backup::rules
