#pragma once

// Values and records the live views exchange with their container: window
// states, OSD switches, resolution classes, line orientations and the
// video-analytics records. The camera values of a picture are the live
// stream's (StreamTypes.h). The field widths are those of the type library
// (32-bit integers throughout).

#include <cstdint>

enum CHANNEL_STATUS : int32_t {
    STATUS_NOTINIT = 0,
    STATUS_STOP = 100,
    STATUS_WAIT = 101,
    STATUS_PLAY = 102,
};

enum CHANNEL_OSD_FLAGS : int32_t {
    CHANNEL_OSD_CAMERA_EVENT = 1,
    CHANNEL_OSD_CAMERA_NAME = 2,
    CNANNEL_OSD_CAMERA_TIMESTAMP = 4,
    CHANNEL_OSD_CAMERA_RECORD_STATUS = 8,
    CHANNEL_OSD_ALL = 15,
};

enum CAMERA_RESOLUTION : int32_t {
    CAMERA_RESOLUTION_OVGA = 0,
    CAMERA_RESOLUTION_QVGA = 1,
    CAMERA_RESOLUTION_2SIF = 2,
    CAMERA_RESOLUTION_D1 = 3,
    CAMERA_RESOLUTION_XGA = 4,
};

enum LINE_ORI : int32_t {
    ORI_NEGATIVE = 0,
    ORI_POSITIVE = 1,
    ORI_TWO_WAY = 2,
};

struct LINE_CROSSING_INFO {
    int32_t Camera;
    int32_t duration;
    int32_t start_line_ori;
    int32_t start_line_start_x;
    int32_t start_line_start_y;
    int32_t start_line_end_x;
    int32_t start_line_end_y;
    int32_t finish_line_ori;
    int32_t finish_line_start_x;
    int32_t finish_line_start_y;
    int32_t finish_line_end_x;
    int32_t finish_line_end_y;
};

struct OBJECT_AERA {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

struct MISSING_OBJECT_INFO {
    int32_t Camera;
    OBJECT_AERA object[8];
    int32_t Count;
};

struct UNATTENDED_OBJECT_INFO {
    int32_t Camera;
    OBJECT_AERA object[8];
    int32_t Count;
};

struct FLOW_COUNT_LINE {
    int32_t ori;
    int32_t start_x;
    int32_t start_y;
    int32_t end_x;
    int32_t end_y;
    int32_t color_r;
    int32_t color_g;
    int32_t color_b;
    int32_t negative_count;
    int32_t positive_count;
};

struct FLOW_COUNTING_INFO {
    int32_t Camera;
    FLOW_COUNT_LINE ref_line[2];
    int32_t Count;
};

static_assert(sizeof(LINE_CROSSING_INFO) == 48);
static_assert(sizeof(MISSING_OBJECT_INFO) == 136);
static_assert(sizeof(UNATTENDED_OBJECT_INFO) == 136);
static_assert(sizeof(FLOW_COUNTING_INFO) == 88);
