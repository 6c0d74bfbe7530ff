#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The drive list of the main window's "Storage Information" page and its
// disk alarm, as plain rules: which drives are listed, what each row shows
// at a tick, when the alarm sounds and when its box opens.
//
// A drive is the file system holding a DVR's backup folder, named by its
// mount point (the text the engine's disk messages name it by).
namespace fennick {

// What the system tells of the file system holding a folder.
struct DiskFigures {
    std::string drive;           // the mount point
    std::uint64_t id = 0;        // the file system's device number
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;  // what an ordinary user may still write
};
using DiskProbe = std::function<std::optional<DiskFigures>(const std::filesystem::path& folder)>;
// statvfs of the folder; nullopt when its file system does not answer.
std::optional<DiskFigures> ProbeDisk(const std::filesystem::path& folder);

// States of a listed drive.
inline constexpr const char* kDriveNormal = "0";
inline constexpr const char* kDriveStopped = "1";  // the backup on it stopped for lack of space
inline constexpr const char* kDriveAlarm = "2";    // the disk alarm was raised for it

// The list of drives with their states, kept sorted by drive.
class DriveAlarmList {
public:
    struct Entry {
        std::string drive;
        std::string state;
    };

    void Clear() { entries_.clear(); }
    // Adds the drive in state "0" unless it is listed; a listed drive keeps
    // its state.
    void Add(const std::string& drive);
    std::string* State(const std::string& drive);
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>& entries() { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
};

// The texts a tick writes, in the window's language.
struct DiskAlarmTexts {
    std::string ok;        // IDS_126
    std::string stopped;   // IDS_147
    std::string alarm;     // IDS_148 filled in with the alarm size
};

struct DiskAlarmSettings {
    bool enabled = false;
    int sizeMB = 2000;
};

// One tick over the list. `measure` gives each drive's figures (nullopt
// when it cannot be measured: its figures stay empty and it never alarms).
struct DiskAlarmTick {
    // Per listed drive, in list order: the six columns; column 5 is
    // nullopt where the tick leaves it as it was.
    struct Row {
        std::array<std::string, 5> figures;
        std::optional<std::string> information;
    };
    std::vector<Row> rows;  // may stop early: the drives after it wait
    int sounds = 0;         // alarm sounds to play
    // The text of the box to open; nullopt: none.
    std::optional<std::string> box;
};
DiskAlarmTick RunDiskAlarmTick(DriveAlarmList& list,
                               const std::function<std::optional<DiskFigures>(const std::string& drive)>& measure,
                               const DiskAlarmSettings& settings, bool boxOpen, const DiskAlarmTexts& texts);

}  // namespace fennick
