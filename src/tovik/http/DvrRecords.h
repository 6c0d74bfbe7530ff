#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Records of the device queries, shared with the live stream, the playback
// stream and the record lists.

// Where a DVR is and how to log in. Texts are UTF-8.
struct DVR_CONNECT_INFO {
    std::string host;
    unsigned short port = 80;
    std::string user;
    std::string password;
};

struct DVR_PRODUCT_INFO {
    int apiVersion = 0;  // "a.b" as a x 100 + b; 0 when the device did not tell it
    int channelCount = 0;
    std::string firmwareVersion;
    std::string macAddress;  // "00:00:00:00:00:00" when the device sends none
    int doCount = 0;
};

// One recorded hour of a date.
struct TIMEMAP_HOUR {
    int hour = 0;
    int minute = 0;
    std::string daylight;   // "out" or "in"
    std::string minuteMap;  // one character per minute as the device sends it; empty until fetched
};

struct TIMEMAP_DATE {
    int year = 0;  // four digits
    int month = 0;
    int day = 0;
    std::vector<TIMEMAP_HOUR> hours;
};

struct TIMEMAP_CAMERA {
    // The number the device's requests use for this camera (0 for the
    // first); set only on entries that received a date or a marker.
    int camera = 0;
    std::vector<TIMEMAP_DATE> dates;
};

// The recording time map of a DVR, indexed by camera.
using TIMEMAP_LIST = std::vector<TIMEMAP_CAMERA>;

// Result of the PTZ query; the fields the reply does not carry keep these
// presets.
struct PTZ_STATUS_INFO {
    int channel = -1;
    int enable = 0;
    int presetCount = 0;
    int autopan = 0;
};

enum EVENT_TYPE {
    EVENT_INFO = 0,
    EVENT_WARNING = 1,
    EVENT_ERROR = 2,
    EVENTERROR_TIMESTAMP = 3,
};

enum EVENT_SOURCE_TYPE {
    HX_NONE = 0,
    HX_EXT = 1,
    HX_SYSTEM = 2,
    HX_DEVICE = 3,
    HX_DISK = 4,
    HX_ALARM = 5,
    HX_RECORDING_FILE = 6,
    HX_POS = 7,
};

enum MULTI_LANGUAGE {
    MULTI_LANGUAGE_ENG = 0,
    MULTI_LANGUAGE_GRM = 1,
    MULTI_LANGUAGE_CHN_T = 2,
    MULTI_LANGUAGE_JPN = 3,
    MULTI_LANGUAGE_FRN = 4,
    MULTI_LANGUAGE_PTG = 5,
    MULTI_LANGUAGE_SPN = 6,
};

// The readable text of one event record.
struct EVENT_LOG_TEXT {
    EVENT_SOURCE_TYPE source = HX_NONE;
    EVENT_TYPE type = EVENT_INFO;
    std::string logType;
    std::string content;
};

// Size of one event record as the data flow delivers it.
constexpr std::size_t kEventRecordSize = 128;
