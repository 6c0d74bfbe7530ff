/*
 * Derives recording files and frame positions from the minute maps of the device state; no file
 * list is kept, so each call reads the maps afresh. DaysInOrder sorts a camera's days and
 * FilesOfDay cuts them into runs of recorded minutes, on which Files and FirstKeyFrom build. Times
 * and counts are plain arithmetic on a file's fields and the clamped frame rate, so a file rebuilt
 * by FromName has the same frames; Holds tells whether the calendar still backs it.
 */
#include "RecordingStore.h"

#include <algorithm>
#include <cstdio>

#include "RecordingMedia.h"

namespace dvrsim {

namespace {

bool Recorded(char c) { return c == '1' || c == '2'; }

// The files of one recorded day in time order.
void FilesOfDay(int camera, const RecordedDay& day, std::vector<RecordingFile>& out) {
    // A run ends with its hour, where endMinute becomes 60, and the next hour begins a new file. A
    // map of "0110" gives one file with firstMinute 1 and endMinute 3; minutes past the map's end
    // count as unrecorded.
    for (int h = 0; h < 24; ++h) {
        const std::string& map = day.minutes[static_cast<std::size_t>(h)];
        const int n = std::min<int>(static_cast<int>(map.size()), 60);
        for (int m = 0; m < n;) {
            if (!Recorded(map[static_cast<std::size_t>(m)])) {
                ++m;
                continue;
            }
            RecordingFile f{camera, day.year, day.month, day.day, h, m, m};
            while (f.endMinute < n && Recorded(map[static_cast<std::size_t>(f.endMinute)])) ++f.endMinute;
            m = f.endMinute;
            out.push_back(f);
        }
    }
}

// The pointers lead into the state, so they hold only while its recordings stay unchanged. A
// camera out of range has no days.
std::vector<const RecordedDay*> DaysInOrder(const DeviceState& s, int camera) {
    std::vector<const RecordedDay*> days;
    if (camera < 0 || static_cast<std::size_t>(camera) >= s.recordings.size()) return days;
    for (const RecordedDay& d : s.recordings[static_cast<std::size_t>(camera)]) days.push_back(&d);
    std::sort(days.begin(), days.end(), [](const RecordedDay* a, const RecordedDay* b) {
        return std::tie(a->year, a->month, a->day) < std::tie(b->year, b->month, b->day);
    });
    return days;
}

}  // namespace

std::string RecordingFile::Name() const {
    char text[64];
    std::snprintf(text, sizeof text, "c%02d_%04d%02d%02d_%02d_%02d-%02d", camera, year, month, day, hour, firstMinute,
                  endMinute);
    return text;
}

std::optional<RecordingFile> RecordingFile::FromName(std::string_view name) {
    RecordingFile f;
    int used = 0;
    const std::string text(name.substr(0, 63));
    // The count from %n must equal the text's length, so anything after the last number is
    // refused; %n is not among the 7 conversions.
    if (std::sscanf(text.c_str(), "c%2d_%4d%2d%2d_%2d_%2d-%2d%n", &f.camera, &f.year, &f.month, &f.day, &f.hour,
                    &f.firstMinute, &f.endMinute, &used) != 7 ||
        used != static_cast<int>(text.size()))
        return std::nullopt;
    if (f.camera < 0 || f.camera > 63 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour < 0 ||
        f.hour > 23 || f.firstMinute < 0 || f.endMinute > 60 || f.firstMinute >= f.endMinute)
        return std::nullopt;
    return f;
}

std::int64_t RecordingFile::StartMs() const { return RecordingStore::WallMs(year, month, day, hour, firstMinute, 0); }
std::int64_t RecordingFile::EndMs() const { return RecordingStore::WallMs(year, month, day, hour, endMinute, 0); }

std::int64_t RecordingStore::WallMs(int year, int month, int day, int hour, int minute, int second) {
    // Parts beyond their range simply add on: minute 60 gives the next hour and hour 24 the next
    // midnight, which EndMs and FirstKeyFrom use.
    return ((std::int64_t(DaysFromCivil(year, month, day)) * 24 + hour) * 60 + minute) * 60000 + std::int64_t(second) * 1000;
}

RecordingStore::RecordingStore(const DeviceState& state)
    : state_(state), rate_(std::clamp(state.recording.frameRate, 1, 60)) {}

// A rate of 1 gives 2 frames; from 5 upwards it stays at 10.
int RecordingStore::KeyInterval() const { return std::min(10, 2 * rate_); }

int RecordingStore::FrameCount(const RecordingFile& file) const {
    return (file.endMinute - file.firstMinute) * 60 * rate_;
}

std::int64_t RecordingStore::FrameTime(const RecordingFile& file, int frame) const {
    return file.StartMs() + std::int64_t(frame) * 1000 / rate_;
}

int RecordingStore::AudioCount(const RecordingFile& file) const {
    if (RecordingMedia::AudioCodecId(state_.recording.Camera(file.camera).audio) == 0) return 0;
    return (file.endMinute - file.firstMinute) * 60000 / RecordingMedia::kAudioBlockMs;
}

std::int64_t RecordingStore::AudioTime(const RecordingFile& file, int block) const {
    return file.StartMs() + std::int64_t(block) * RecordingMedia::kAudioBlockMs;
}

std::vector<RecordingFile> RecordingStore::Files(int camera) const {
    std::vector<RecordingFile> files;
    for (const RecordedDay* day : DaysInOrder(state_, camera)) FilesOfDay(camera, *day, files);
    return files;
}

std::optional<FramePlace> RecordingStore::FirstKeyFrom(int camera, std::int64_t ms) const {
    const int key = KeyInterval();
    for (const RecordedDay* day : DaysInOrder(state_, camera)) {
        if (WallMs(day->year, day->month, day->day, 24, 0, 0) <= ms) continue;
        std::vector<RecordingFile> files;
        FilesOfDay(camera, *day, files);
        for (const RecordingFile& f : files) {
            if (f.EndMs() <= ms) continue;
            int frame = 0;
            if (ms > f.StartMs()) {
                // The first frame at or after ms, then the next key frame.
                frame = static_cast<int>(((ms - f.StartMs()) * rate_ + 999) / 1000);
                // At 5 frames a second, 1300 ms into a file rounds up to frame 7 (1400 ms) and
                // then to key frame 10 (2000 ms).
                frame = (frame + key - 1) / key * key;
            }
            // Rounding up can pass the file's last frame; the next file then starts after ms and
            // yields its frame 0.
            if (frame < FrameCount(f)) return FramePlace{f, frame};
        }
    }
    return std::nullopt;
}

// Checks each minute against the current map instead of looking for an equal file, so a file still
// holds when its run has since grown, and fails once one of its minutes is gone.
bool RecordingStore::Holds(const RecordingFile& file, int frame) const {
    if (frame < 0 || frame >= FrameCount(file)) return false;
    const RecordedDay* day = state_.FindDay(file.camera, file.year, file.month, file.day);
    if (!day) return false;
    const std::string& map = day->minutes[static_cast<std::size_t>(file.hour)];
    for (int m = file.firstMinute; m < file.endMinute; ++m) {
        if (static_cast<std::size_t>(m) >= map.size() || !Recorded(map[static_cast<std::size_t>(m)])) return false;
    }
    return true;
}

int RecordingStore::AudioLoopIndex(const RecordingFile& file, int block) {
    // The result is not wrapped; RecordingMedia::Audio does that. A minute is 600 blocks, a
    // multiple of the loop's 50, so block 3 of a file carries loop block 3.
    return static_cast<int>((file.StartMs() % 86'400'000) / RecordingMedia::kAudioBlockMs + block);
}

}  // namespace dvrsim
