#pragma once

// Records and values of the live stream object that containers read: the
// borrowed picture, the device status and the stream statistics.

#include "tovik/typelib/TovikTypeLib.h"

#include <QImage>

#include <cstdint>

enum CAMERA_STATUS : int32_t {
    CAMERA_STATUS_NORMAL = 0,
    CAMERA_STATUS_NOSIGNAL = 1,
    CAMERA_STATUS_DISABLE = 2,
    CAMERA_STATUS_FAILED = 3,
    CAMERA_STATUS_CONNECTION = 4,
    CAMERA_STATUS_OTHER_FAIL = 5,
    CAMERA_STATUS_AUTHENTICATE_FAIL = 6,
    CAMERA_STATUS_RESOLUTION_FAIL = 7,
};

enum CAMERA_RECORD_STATUS : int32_t {
    CAMERA_RECORD_NOSUPPORT = 0,
    CAMERA_RECORD_NO_RECORD = 1,
    CAMERA_RECORD_FULL_RECORD = 2,
    CAMERA_RECORD_EVENT_NO_RECORD = 3,
    CAMERA_RECORD_EVENT_RECORD = 4,
};

enum CAMERA_EVENT_FLAGS : int32_t {
    CAMERA_EVENT_FLAG_MOTION = 1,
    CAMERA_EVENT_FLAG_MASK = 2,
    CAMERA_EVENT_FLAG_SCENE_CHANGED = 4,
    CAMERA_EVENT_FLAG_LINE_CROSSING = 8,
    CAMERA_EVENT_FLAG_MISSING_OBJECT = 16,
    CAMERA_EVENT_FLAG_UNATTENDED_OBJECT = 32,
    CAMERA_EVENT_FLAG_FLOW_COUNTING = 64,
};

enum IMAGE_FEATURE_FLAGS : int32_t {
    IMAGE_FEATURE_LOCAL_TIMESTAMP = 1,  // clear: the time is UTC
    IMAGE_DRAW_TIME = 2,
    IMAGE_SHOW_CAMERA_NAME = 4,
};

// Bits of a camera's status word as the DVR sends it.
enum CHANNEL_SIGNAL_STATUS : uint32_t {
    CHANNEL_SIGNAL_MASK = 7,
    CHANNEL_SIGNAL_NORMAL = 0,
    CHANNEL_SIGNAL_NOSIGNAL = 1,
    CHANNEL_SIGNAL_FAILED = 2,
    CHANNEL_SIGNAL_ENABLEFLAG = 0x10,
    CHANNEL_SIGNAL_MOTION = 0x20,
    CHANNEL_SIGNAL_RECORD = 0x180,  // 0x80 full-time recording, 0x100 event recording
    CHANNEL_SIGNAL_MASK_DETECTION = 0x1000,
    CHANNEL_SIGNAL_SCENE_CHANGED = 0x2000,
    CHANNEL_SIGNAL_LINE_CROSSING = 0x4000,
    CHANNEL_SIGNAL_MISSING_OBJECT = 0x8000,
    CHANNEL_SIGNAL_UNATTENDED_OBJECT = 0x10000,
    CHANNEL_SIGNAL_FLOW_COUNTING = 0x20000,
};

enum CAMERA_DEINTERLACE_TYPE : int32_t {
    CAMERA_DEINTERLACE_DISABLE = 0,
    CAMERA_DEINTERLACE_EVEN_ONLY = 1,
};

struct DEVICE_STATUS {
    uint32_t ChannelStatus[TOVIK_MAX_CHANNEL];
    CAMERA_STATUS CameraStatus[TOVIK_MAX_CHANNEL];
    int32_t CameraEventFlags[TOVIK_MAX_CHANNEL];
    CAMERA_RECORD_STATUS CameraRecordStatus[TOVIK_MAX_CHANNEL];
    uint32_t Dido;  // inputs 1..16 in bits 16..31, outputs 1..16 in bits 0..15
};
static_assert(sizeof(DEVICE_STATUS) == 1028);

struct CAM_STATUS {
    uint32_t Frames;
    float FPS;
};

struct STREAM_STATUS {
    uint32_t TotalFrames;
    float TotalFPS;
    uint32_t TotalReceivedBytes;
    float StreamBandwidth;  // bytes per millisecond
    CAM_STATUS CamStatus[TOVIK_MAX_CHANNEL];
};
static_assert(sizeof(STREAM_STATUS) == 528);

// The image store's reference-counted picture; opaque to containers.
struct CAMERA_IMAGE;

// A camera's current picture lent to the container by DeviceImageGet. The
// container hands the same record back to DeviceImageRelease; until then the
// picture stays alive even when newer ones arrive.
struct DEVICE_IMAGE {
    CAMERA_IMAGE* Source = nullptr;
    int32_t Camera = 0;
    int32_t FeatureFlags = 0;  // IMAGE_FEATURE_FLAGS
    int32_t EventFlags = 0;    // CAMERA_EVENT_FLAGS
    CAMERA_RECORD_STATUS RecordStatus = CAMERA_RECORD_NOSUPPORT;
    int32_t Width = 0;
    int32_t Height = 0;
    QImage Image;                 // Format_RGB32, Width x Height; shares the stream's pixels
    double TimeStampSeconds = 0;  // since 1970
    // The same moment in milliseconds, for pictures whose time has them
    // (the playback stream's); 0 otherwise.
    double TimeStampMilliseconds = 0;
};
