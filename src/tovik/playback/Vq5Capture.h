#pragma once

// The playback stream's capture of a time range into a signed VQ5 file
// (StartDownloadVq5): the compressed MPEG-4 frames its camera handlers
// receive inside the range go into the file as they are, from the first
// frame after a key frame on.
//
// The file is written under a temporary name beside the path
// (platform::OutputFile) and gets its own name only when Stop finishes it. A capture that took no frame, or
// whose file could not be made, leaves nothing; one whose write failed keeps
// what was written as "<name>-incomplete.vq5" and takes no more frames.
// Only MPEG-4 can go into the file: a frame of another codec inside the
// range, before the file exists, fails the capture.
//
// Times: a frame's time is the DVR's clock; the file's start and its packet
// times are UTC (the frame's time minus the DVR's zone), its zone field the
// zone in seconds east of UTC.
//
// Threads: Start, Stop, Abort and Result belong to the stream's container
// thread; SetNetworkMac to the worker; the frame calls to the fetch threads,
// which call them with no handler or stream lock held. One lock guards the
// state; no network wait happens under it (the camera model is asked by the
// fetch thread between NeedsCameraModel and SetCameraModel), only the file's
// writes.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ComDate.h"
#include "tovik/playback/CRecordFetcher.h"
#include "tovik/typelib/PlaybackTypes.h"

struct VQ5_RECORDER;

namespace platform {
class OutputFile;
}

namespace tovik {

class Vq5Capture {
public:
    Vq5Capture();
    ~Vq5Capture();
    Vq5Capture(const Vq5Capture&) = delete;
    Vq5Capture& operator=(const Vq5Capture&) = delete;

    // Finishes a capture that runs (as Stop), then captures the range from
    // `start` (the DVR's clock) for `minutes` into `path`.
    void Start(const std::string& path, DATE start, int minutes);
    // Ends the capture and finishes its file; the outcome (also kept for
    // Result). Without a running capture: the last outcome.
    VQ5_CAPTURE_RESULT Stop();
    // Ends the capture and removes what it wrote.
    void Abort();
    // The last outcome; while a capture runs, NONE unless a failure that
    // takes no more frames already decides it (NOT_MPEG4, WRITE_FAILED).
    VQ5_CAPTURE_RESULT Result(std::string* file) const;

    void SetNetworkMac(const std::string& mac);

    bool Active() const { return active_.load(); }
    bool NeedsCameraModel(const CapturedFrame& frame) const;
    void SetCameraModel(int camera, const std::string& model);
    void Take(const CapturedFrame& frame);

    // The name a failed capture's part is kept under.
    static std::string IncompleteName(const std::string& path);

private:
    // Under the lock.
    bool InRange(const CapturedFrame& frame) const;
    VQ5_CAPTURE_RESULT Finish();
    void KeepIncomplete();
    void KeepPart();

    mutable std::mutex mutex_;
    std::atomic<bool> active_{false};
    bool running_ = false;
    std::string path_;
    std::unique_ptr<platform::OutputFile> output_;
    std::int64_t startMs_ = 0;
    std::int64_t endMs_ = 0;
    std::string mac_;
    std::map<int, std::string> models_;
    std::map<int, std::pair<int, int>> sizes_;  // from each camera's last sequence header
    VQ5_RECORDER* recorder_ = nullptr;
    bool notMpeg4_ = false;
    bool openFailed_ = false;
    bool writeFailed_ = false;
    VQ5_CAPTURE_RESULT result_ = VQ5_CAPTURE_NONE;
    std::string resultFile_;
};

}  // namespace tovik
