/*
 * Keeps a live stream's status: the state of each channel as the device last reported it, and
 * frame counts and rates measured on arrival. Status packets of three sizes go through one
 * routine, which decodes a channel's word again only when it differs from the stored one. Each
 * video frame handled adds to the totals and to a measuring window whose end refreshes the rates.
 * One mutex guards all of this, and readers get copies. The API version has to be set before
 * status packets are applied, because a word is decoded with the version held at that moment.
 */
#include "tovik/live/store/StreamStatusBlock.h"

#include <QtEndian>

#include <chrono>
#include <cstring>

namespace tovik {

namespace {

// Compared with > on whole milliseconds, so a window closes at 5000 ms or later.
constexpr std::chrono::milliseconds kWindow{4999};

}  // namespace

// Stores the raw word and derives camera status, event flags and record status from it. Takes no
// lock itself: the block's methods call it with theirs held.
void SetChannelStatusWord(DEVICE_STATUS& status, int apiVersion, uint32_t word, int camera) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return;
    status.ChannelStatus[camera] = word;

    // Stays in place for any signal value without a case below.
    CAMERA_STATUS cam = CAMERA_STATUS_OTHER_FAIL;
    switch (word & CHANNEL_SIGNAL_MASK) {
        case 0:
            cam = word & CHANNEL_SIGNAL_ENABLEFLAG ? CAMERA_STATUS_NORMAL : CAMERA_STATUS_DISABLE;
            break;
        case 1:
            cam = CAMERA_STATUS_NOSIGNAL;
            break;
        case 2:
            cam = CAMERA_STATUS_CONNECTION;
            break;
        case 4:
            cam = CAMERA_STATUS_AUTHENTICATE_FAIL;
            break;
        case 5:
            cam = CAMERA_STATUS_RESOLUTION_FAIL;
            break;
        default:
            break;
    }
    status.CameraStatus[camera] = cam;

    // Event bits are independent, so one word can raise several flags: motion and line crossing
    // together give both.
    static constexpr struct {
        uint32_t signal;
        int32_t flag;
    } kEvents[] = {
        {CHANNEL_SIGNAL_MOTION, CAMERA_EVENT_FLAG_MOTION},
        {CHANNEL_SIGNAL_MASK_DETECTION, CAMERA_EVENT_FLAG_MASK},
        {CHANNEL_SIGNAL_SCENE_CHANGED, CAMERA_EVENT_FLAG_SCENE_CHANGED},
        {CHANNEL_SIGNAL_LINE_CROSSING, CAMERA_EVENT_FLAG_LINE_CROSSING},
        {CHANNEL_SIGNAL_MISSING_OBJECT, CAMERA_EVENT_FLAG_MISSING_OBJECT},
        {CHANNEL_SIGNAL_UNATTENDED_OBJECT, CAMERA_EVENT_FLAG_UNATTENDED_OBJECT},
        {CHANNEL_SIGNAL_FLOW_COUNTING, CAMERA_EVENT_FLAG_FLOW_COUNTING},
    };
    int32_t events = 0;
    for (const auto& e : kEvents) {
        if (word & e.signal) events |= e.flag;
    }
    status.CameraEventFlags[camera] = events;

    // Below API version 132 the record bits are not looked at and the status stays NOSUPPORT. From
    // 132 on, 0x80 alone is full recording, 0x100 alone an event without recording, and both
    // together (0x180) reach the default.
    CAMERA_RECORD_STATUS record = CAMERA_RECORD_NOSUPPORT;
    if (apiVersion >= 132) {
        switch (word & CHANNEL_SIGNAL_RECORD) {
            case 0:
                record = CAMERA_RECORD_NO_RECORD;
                break;
            case 0x80:
                record = CAMERA_RECORD_FULL_RECORD;
                break;
            case 0x100:
                record = CAMERA_RECORD_EVENT_NO_RECORD;
                break;
            default:
                record = CAMERA_RECORD_EVENT_RECORD;
                break;
        }
    }
    status.CameraRecordStatus[camera] = record;
}

STREAM_STATUS_BLOCK::STREAM_STATUS_BLOCK(platform::Clock& clock) : clock_(clock) {
    InitStatusBlock();
}

void STREAM_STATUS_BLOCK::InitStatusBlock() {
    std::lock_guard<std::mutex> hold(lock_);
    product_.clear();
    productVersion_.clear();
    apiVersion_ = 0;
    cameraCount_ = 0;
    std::memset(&device_, 0, sizeof(device_));
    // Zeroed memory is not enough: the derived fields must hold what word 0 decodes to, which is a
    // disabled camera with no events and, at version 0, no record support.
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) SetChannelStatusWord(device_, apiVersion_, 0, c);
    std::memset(&stream_, 0, sizeof(stream_));
    windowStart_ = {};
    windowFrames_ = 0;
    windowBytes_ = 0;
    std::memset(windowCameraFrames_, 0, sizeof(windowCameraFrames_));
}

void STREAM_STATUS_BLOCK::SetSessionInfo(const std::string& product, const std::string& productVersion, int apiVersion,
                                         int cameraCount) {
    std::lock_guard<std::mutex> hold(lock_);
    product_ = product;
    productVersion_ = productVersion;
    apiVersion_ = apiVersion;
    cameraCount_ = cameraCount;
}

std::string STREAM_STATUS_BLOCK::Product() const {
    std::lock_guard<std::mutex> hold(lock_);
    return product_;
}

std::string STREAM_STATUS_BLOCK::ProductVersion() const {
    std::lock_guard<std::mutex> hold(lock_);
    return productVersion_;
}

int STREAM_STATUS_BLOCK::ApiVersion() const {
    std::lock_guard<std::mutex> hold(lock_);
    return apiVersion_;
}

int STREAM_STATUS_BLOCK::CameraCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cameraCount_;
}

// Reads one little-endian word per channel and then the Dido word. 16 channels need 17 * 4 = 68
// bytes, with Dido at offset 64; a shorter payload changes nothing, and bytes beyond are ignored.
// Channels past the packet's count keep their state. The lock spans the whole packet, so no reader
// sees half of it applied.
bool STREAM_STATUS_BLOCK::ApplyStatusWords(int words, const uint8_t* payload, std::size_t length) {
    if (!payload || length < std::size_t(words + 1) * 4) return false;
    std::lock_guard<std::mutex> hold(lock_);
    bool changed = false;
    for (int c = 0; c < words; ++c) {
        const uint32_t word = qFromLittleEndian<quint32>(payload + 4 * c);
        if (word != device_.ChannelStatus[c]) {
            SetChannelStatusWord(device_, apiVersion_, word, c);
            changed = true;
        }
    }
    const uint32_t dido = qFromLittleEndian<quint32>(payload + 4 * words);
    if (dido != device_.Dido) {
        device_.Dido = dido;
        changed = true;
    }
    return changed;
}

bool STREAM_STATUS_BLOCK::ApplyStatusPacket16(const uint8_t* payload, std::size_t length) {
    return ApplyStatusWords(16, payload, length);
}

bool STREAM_STATUS_BLOCK::ApplyStatusPacket32(const uint8_t* payload, std::size_t length) {
    return ApplyStatusWords(32, payload, length);
}

bool STREAM_STATUS_BLOCK::ApplyStatusPacket64(const uint8_t* payload, std::size_t length) {
    return ApplyStatusWords(64, payload, length);
}

void STREAM_STATUS_BLOCK::CountFrame(uint32_t bytes, int camera) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return;
    const platform::Clock::TimePoint now = clock_.Now();
    std::lock_guard<std::mutex> hold(lock_);
    stream_.TotalFrames += 1;
    stream_.TotalReceivedBytes += bytes;
    stream_.CamStatus[camera].Frames += 1;

    // Zero bytes marks an empty window, so its first frame sets the start and idle time between
    // windows is not measured. This relies on frames having a size above 0; the image store passes
    // at least 5.
    if (windowBytes_ == 0) windowStart_ = now;
    windowFrames_ += 1;
    windowBytes_ += bytes;
    windowCameraFrames_[camera] += 1;

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_);
    // The frame that closes the window is included in it. 150 frames over 5000 ms give 150 * 1000
    // / 5000 = 30 FPS; 1,000,000 bytes give a bandwidth of 200 bytes per millisecond. Between
    // closings the previous rates stay readable.
    if (elapsed > kWindow) {
        const float ms = float(elapsed.count());
        stream_.TotalFPS = float(windowFrames_) * 1000.0f / ms;
        stream_.StreamBandwidth = float(windowBytes_) / ms;
        for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
            stream_.CamStatus[c].FPS = float(windowCameraFrames_[c]) * 1000.0f / ms;
            windowCameraFrames_[c] = 0;
        }
        windowFrames_ = 0;
        windowBytes_ = 0;
    }
}

void STREAM_STATUS_BLOCK::CopyDeviceStatus(DEVICE_STATUS* out) const {
    if (!out) return;
    std::lock_guard<std::mutex> hold(lock_);
    *out = device_;
}

void STREAM_STATUS_BLOCK::CopyStreamStatus(STREAM_STATUS* out) const {
    if (!out) return;
    std::lock_guard<std::mutex> hold(lock_);
    *out = stream_;
}

CAMERA_STATUS STREAM_STATUS_BLOCK::CameraStatus(int camera) const {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return CAMERA_STATUS_DISABLE;
    std::lock_guard<std::mutex> hold(lock_);
    return device_.CameraStatus[camera];
}

// Reads both marks under one lock, so they stem from the same channel word. For a camera out of
// range the outputs are left untouched, so callers set defaults first; either pointer may be null.
void STREAM_STATUS_BLOCK::CameraMarks(int camera, int32_t* eventFlags, CAMERA_RECORD_STATUS* recordStatus) const {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return;
    std::lock_guard<std::mutex> hold(lock_);
    if (eventFlags) *eventFlags = device_.CameraEventFlags[camera];
    if (recordStatus) *recordStatus = device_.CameraRecordStatus[camera];
}

}  // namespace tovik
