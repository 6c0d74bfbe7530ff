#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceModel.h"

namespace dvrsim {

// One recording file: a run of consecutive recorded minutes of one hour of
// one camera. Frame i lies at StartMs() + i * 1000 / frameRate.
struct RecordingFile {
    int camera = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int firstMinute = 0;
    int endMinute = 0;  // the minute after the last

    // "c03_20240309_14_05-12": camera from 0, date, hour, minutes.
    std::string Name() const;
    static std::optional<RecordingFile> FromName(std::string_view name);
    std::int64_t StartMs() const;
    std::int64_t EndMs() const;
    bool operator==(const RecordingFile&) const = default;
};

// A frame of a file.
struct FramePlace {
    RecordingFile file;
    int frame = 0;
};

// The recordings a device state describes (RecordingSetup.h): which files
// there are, where frames and key frames lie and what each frame and audio
// block carries. Reads the state only; make one per request under the
// server's lock.
class RecordingStore {
public:
    explicit RecordingStore(const DeviceState& state);

    int FrameRate() const { return rate_; }
    // Frames between key frames: two seconds at most.
    int KeyInterval() const;
    int FrameCount(const RecordingFile& file) const;
    std::int64_t FrameTime(const RecordingFile& file, int frame) const;
    bool IsKey(int frame) const { return frame % KeyInterval() == 0; }
    // Audio blocks of a file (none without audio) and their times.
    int AudioCount(const RecordingFile& file) const;
    std::int64_t AudioTime(const RecordingFile& file, int block) const;

    // Every file of the camera, oldest first.
    std::vector<RecordingFile> Files(int camera) const;
    // The first key frame at or after `ms`; none when no recording follows.
    std::optional<FramePlace> FirstKeyFrom(int camera, std::int64_t ms) const;
    // The file still holds that frame and the calendar still has it.
    bool Holds(const RecordingFile& file, int frame) const;

    // Which block of the camera's audio loop (RecordingMedia) a file's
    // block carries: the loop runs on from midnight.
    static int AudioLoopIndex(const RecordingFile& file, int block);

    // DVR wall-clock milliseconds of a date and time.
    static std::int64_t WallMs(int year, int month, int day, int hour, int minute, int second);

private:
    const DeviceState& state_;
    int rate_;
};

}  // namespace dvrsim
