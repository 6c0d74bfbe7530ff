/*
 * Measures the file systems under backup folders and decides, tick by tick, what each listed drive
 * shows and when the alarm sounds or asks for its box. The drive list carries the state between
 * ticks, and a tick rewrites it as space runs out or comes back. Nothing is played or opened here:
 * the caller acts on the returned rows, sound count and box text.
 */
#include "backup/console/DiskAlarm.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>

#include "backup/engine/EngineContext.h"

namespace fennick {

namespace {

constexpr std::int64_t kMB = 1048576;

// Cuts to whole megabytes: 1572864 bytes show as "1 MB".
std::string Megabytes(std::int64_t bytes) { return std::to_string(bytes / kMB) + " MB"; }

}  // namespace

std::optional<DiskFigures> ProbeDisk(const std::filesystem::path& folder) {
    std::optional<backup::Volume> volume = backup::ProbeVolume(folder);
    struct statvfs fs {};
    if (!volume || ::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
    DiskFigures figures;
    figures.drive = volume->mountPoint;
    figures.id = volume->id;
    // statvfs counts f_blocks in units of f_frsize, not f_bsize.
    figures.totalBytes = static_cast<std::int64_t>(fs.f_blocks) * static_cast<std::int64_t>(fs.f_frsize);
    figures.freeBytes = static_cast<std::int64_t>(volume->freeBytes);
    return figures;
}

void DriveAlarmList::Add(const std::string& drive) {
    // The binary search relies on the sorted order, and inserting at its result keeps it.
    auto at = std::lower_bound(entries_.begin(), entries_.end(), drive,
                               [](const Entry& e, const std::string& d) { return e.drive < d; });
    if (at != entries_.end() && at->drive == drive) return;
    entries_.insert(at, Entry{drive, kDriveNormal});
}

// The pointer leads into the vector, so a later Add or Clear can invalidate it.
std::string* DriveAlarmList::State(const std::string& drive) {
    for (Entry& e : entries_) {
        if (e.drive == drive) return &e.state;
    }
    return nullptr;
}

DiskAlarmTick RunDiskAlarmTick(DriveAlarmList& list,
                               const std::function<std::optional<DiskFigures>(const std::string& drive)>& measure,
                               const DiskAlarmSettings& settings, bool boxOpen, const DiskAlarmTexts& texts) {
    DiskAlarmTick tick;
    for (DriveAlarmList::Entry& entry : list.entries()) {
        DiskAlarmTick::Row row;
        row.figures[0] = entry.drive;
        const std::optional<DiskFigures> figures = measure(entry.drive);
        std::optional<std::int64_t> freeMB;
        if (figures && figures->totalBytes > 0) {
            const std::int64_t total = figures->totalBytes;
            // Keeps the used figure, total minus free, from going negative.
            const std::int64_t free = std::clamp<std::int64_t>(figures->freeBytes, 0, total);
            row.figures[1] = Megabytes(total);
            row.figures[2] = Megabytes(total - free);
            row.figures[3] = Megabytes(free);
            char share[32];
            std::snprintf(share, sizeof share, "%.2f %%", double(free) * 100.0 / (double(total) + 0.0000001));
            row.figures[4] = share;
            freeMB = free / kMB;
        }
        if (entry.state == kDriveNormal) {
            row.information = texts.ok;
        } else if (entry.state == kDriveStopped) {
            row.information = texts.stopped;
        } else if (entry.state == kDriveAlarm) {
            // The state stays at alarm while the alarm is switched off.
            if (!settings.enabled) {
                row.information = texts.ok;
            } else if (freeMB && *freeMB >= settings.sizeMB) {
                // Space is back: no sound for a drive that has enough.
                entry.state = kDriveNormal;
                row.information = texts.ok;
            } else {
                // A drive still short sounds at each tick, without a new box.
                row.information = texts.alarm;
                ++tick.sounds;
            }
        }
        // Skipping drives already in alarm avoids counting a second sound in one tick. A stopped
        // drive can enter here too.
        if (settings.enabled && entry.state != kDriveAlarm && freeMB && *freeMB < settings.sizeMB) {
            ++tick.sounds;
            row.information = texts.alarm;
            entry.state = kDriveAlarm;
            // The state is already alarm, so the next tick passes this drive and reaches those
            // after it.
            if (!boxOpen) {
                tick.rows.push_back(std::move(row));
                tick.box = texts.alarm;
                return tick;
            }
        }
        tick.rows.push_back(std::move(row));
    }
    return tick;
}

}  // namespace fennick
