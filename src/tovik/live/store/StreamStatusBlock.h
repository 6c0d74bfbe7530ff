#pragma once

#include "platform/Clock.h"
#include "tovik/typelib/StreamTypes.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace tovik {

// Derives a camera's status, event flags and record status from its status
// word (the word itself is stored too). API versions below 132 report no
// record status.
void SetChannelStatusWord(DEVICE_STATUS& status, int apiVersion, uint32_t word, int camera);

// The status of one live stream: what the session learnt from the DVR, the
// device status the status packets keep up to date, and the frame statistics
// over five-second windows. One lock guards it all; the read thread writes,
// the container's thread copies. Taken after a slot lock, never before.
class STREAM_STATUS_BLOCK {
public:
    explicit STREAM_STATUS_BLOCK(platform::Clock& clock = platform::SystemClock());

    // Back to the state of a new stream: empty texts, no cameras, every
    // camera disabled, no statistics.
    void InitStatusBlock();

    void SetSessionInfo(const std::string& product, const std::string& productVersion, int apiVersion, int cameraCount);
    std::string Product() const;
    std::string ProductVersion() const;
    int ApiVersion() const;
    int CameraCount() const;

    // Status packets of 16, 32 and 64 channels: the status words, then the
    // DIDO word. True when a word differed from the stored one. A payload
    // shorter than its layout changes nothing.
    bool ApplyStatusPacket16(const uint8_t* payload, std::size_t length);
    bool ApplyStatusPacket32(const uint8_t* payload, std::size_t length);
    bool ApplyStatusPacket64(const uint8_t* payload, std::size_t length);

    // Counts one received frame of the camera; every window of more than
    // 4999 ms turns into frame rates and bandwidth.
    void CountFrame(uint32_t bytes, int camera);

    void CopyDeviceStatus(DEVICE_STATUS* out) const;
    void CopyStreamStatus(STREAM_STATUS* out) const;

    CAMERA_STATUS CameraStatus(int camera) const;
    // The camera's event flags and record status, read together.
    void CameraMarks(int camera, int32_t* eventFlags, CAMERA_RECORD_STATUS* recordStatus) const;

private:
    bool ApplyStatusWords(int words, const uint8_t* payload, std::size_t length);

    platform::Clock& clock_;
    mutable std::mutex lock_;
    std::string product_;
    std::string productVersion_;
    int apiVersion_ = 0;
    int cameraCount_ = 0;
    DEVICE_STATUS device_{};
    STREAM_STATUS stream_{};
    platform::Clock::TimePoint windowStart_{};
    uint32_t windowFrames_ = 0;
    uint64_t windowBytes_ = 0;
    uint32_t windowCameraFrames_[TOVIK_MAX_CHANNEL] = {};
};

}  // namespace tovik
