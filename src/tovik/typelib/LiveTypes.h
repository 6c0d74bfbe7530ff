#pragma once

// Enumerations of the live stream object: the status and error codes its
// session reports, the stream and camera states, and the stream settings.
// The camera resolutions are the views' (ViewTypes.h).

#include <cstdint>

#include "tovik/typelib/ViewTypes.h"

// Codes of the live session's progress and error notices, as
// OnStatusInfo and OnError carry them.
enum RMMSG : int32_t {
    RMMSG_I_DATALINK_CLOSED = 0x3001,
    RMMSG_I_HELLO_START = 0x3002,
    RMMSG_I_HELLO_SUCCEEDED = 0x3003,
    RMMSG_I_DATALINK_START = 0x3004,
    RMMSG_I_DATALINK_SUCCEEDED = 0x3005,
    RMMSG_I_HELLO_ERROR_RETRY = 0x2003,
    RMMSG_I_DATALINK_ERROR_RETRY = 0x2004,
    RMMSG_E_HELLO_COMMAND = 0x8000,
    RMMSG_E_DATALINK_CONNECTION = 0x8001,
    RMMSG_E_RESERVED = 0x8002,
    RMMSG_E_DATALINK_UNEXPECTED_CLOSE = 0x8003,
    RMMSG_E_VERSION_MISMATCH = 0x8004,
    RMMSG_E_CHANNEL_PLAY = 0x8005,
    RMMSG_E_DATALINK_SERVER_DISABLE = 0x8006,
    RMMSG_E_DATALINK_RESOURCE_LIMIT = 0x8007,
    RMMSG_E_JPEG_MODE = 0x8008,
};

enum STREAM_STATE : int32_t {
    STREAM_STATE_STOP = 0,
    STREAM_STATE_CONNECTING = 1,
    STREAM_STATE_READY = 2,
    STREAM_STATE_CLOSING = 3,
    STREAM_STATE_FAILED = 4,
};

enum CAMERA_STREAM_STATE : int32_t {
    CAMERA_STREAM_STATE_STOP = 0,
    CAMERA_STREAM_STATE_CONNECTING = 1,
    CAMERA_STREAM_STATE_RUNNING = 2,
    CAMERA_STREAM_STATE_CLOSING = 3,
};

enum MONITOR_STREAM_MODE : int32_t {
    STREAM_MODE_BANDWIDTH = 0,
    STREAM_MODE_FULLSPEED = 1,
};

enum BandwidthEnumeration : int32_t {
    B_56K = 0,
    B_128K = 1,
    B_256K = 2,
    B_384K = 3,
    B_512K = 4,
    B_768K = 5,
    B_1000K = 6,
    B_1500K = 7,
    B_2000K = 8,
    B_4000K = 9,
    B_8000K = 10,
    B_10000K = 11,
    B_15000K = 12,
};

enum RemoteMonitorFrameFlags : int32_t {
    RM_FRAMEFLAG_KEY_FRAME = 1,
};
