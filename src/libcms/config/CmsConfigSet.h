#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The view and alarm record of a profile's Velmora.xml: the outside alarm
// server's settings, the screens with their saved views and sequencer tours,
// and the alarm rules. Texts are UTF-8. A default-constructed record is the
// cleared one the readers start from.

namespace cms {

constexpr int kViewWindows = 64;     // windows of a saved view
constexpr int kSeqGroups = 16;       // sequencer groups of a view
constexpr int kSeqEvents = 64;       // steps of a sequencer group
constexpr int kDrawerRows = 13;      // one window order per split layout
constexpr std::size_t kDvrUuidMax = 63;

// A screen's TYPE: the writer names only the first two, so a screen of any
// other type is written without TYPE and reads back as kScreenOther.
constexpr int32_t kScreenMain = 0;
constexpr int32_t kScreenMonitor = 1;
constexpr int32_t kScreenOther = 2;

}  // namespace cms

struct CMS_GSM_DATA {
    bool ENABLE = false;  // events go to the alarm server at all
    std::string COM_PORT;
    std::string BAUDRATE;
    bool MOTION = false;
    bool NO_SIGNAL = false;
    bool SYS_WARN = false;
    bool SYS_ERROR = false;
    bool DI = false;
    int32_t DURATION = 0;
    std::string PHONE1;
    std::string PHONE2;
    std::string PHONE3;

    bool operator==(const CMS_GSM_DATA&) const = default;
};

// What one window of a saved view shows; CAM -1 is an empty window.
struct POS_DATA {
    std::string DVR;
    int32_t CAM = -1;

    bool operator==(const POS_DATA&) const = default;
};

// One step of a tour; a step with an empty DVR is free and not written.
struct SEQUENCER_EVENT {
    std::string DVR;
    int32_t CAM = 0;
    int32_t DURATION = 0;

    bool operator==(const SEQUENCER_EVENT&) const = default;
};

using SEQUENCER_GROUP = std::array<SEQUENCER_EVENT, cms::kSeqEvents>;

// One saved view ("QUICK_SELECT_TAG").
struct POS_SET_DATA {
    std::string NAME;
    int32_t SPLIT_MODE = 0;
    int32_t SEQ_MODE = 0;
    int32_t ZOOM_MODE = 0;
    std::array<POS_DATA, cms::kViewWindows> POS;
    std::array<::SEQUENCER_GROUP, cms::kSeqGroups> SEQUENCER_GROUP;
    int32_t SEQ_SPLIT = 0;
    // Row m is the window order of split layout m.
    std::array<std::array<int32_t, cms::kViewWindows>, cms::kDrawerRows> DRAWER_SPLIT{};

    bool operator==(const POS_SET_DATA&) const = default;
};

// One screen ("AP").
struct USER_MONITOR_DATA {
    std::string NAME;
    int32_t SCREEN_ID = 0;
    int32_t TYPE = cms::kScreenMain;  // kScreenMain, kScreenMonitor or kScreenOther
    std::vector<POS_SET_DATA> POS_SET_LIST;

    bool operator==(const USER_MONITOR_DATA&) const = default;
};

struct CMS_CONFIG_DATA {
    std::vector<USER_MONITOR_DATA> MONITOR_LIST;
    std::string DEF_POS;  // name of the view applied after login
    // Highest screen number a monitor may be put on; set by the main window
    // from its displays, not carried by the file.
    int32_t SCREEN_COUNT = 0;

    bool operator==(const CMS_CONFIG_DATA&) const = default;
};

struct CMS_RULE_INFO {
    int32_t NO = 0;
    std::string NAME;
    int32_t STAT = 0;  // 1 enabled, 0 disabled
    std::string MONITOR;  // NAME of the screen the rule acts on
    int32_t TYPE = 0;  // 0 camera motion to camera zoom-in, 1 digital input to camera zoom-in

    bool operator==(const CMS_RULE_INFO&) const = default;
};

struct CMS_ALARM_EVENT {
    int32_t NO = 0;
    int32_t SOURCE_TYPE = 0;
    int32_t SOURCE_ARG = 0;
    int32_t ACTION_TYPE = 0;
    int32_t ACTION_ARG = 0;
    int32_t DURATION = 0;
    std::string DVR_UUID;  // at most 63 bytes

    bool operator==(const CMS_ALARM_EVENT&) const = default;
};

struct CMS_ALARM_RULE {
    CMS_RULE_INFO RULE_INFO;
    int32_t INTERVAL = 0;
    std::vector<CMS_ALARM_EVENT> EVENT_LIST;

    bool operator==(const CMS_ALARM_RULE&) const = default;
};

struct CMS_ALARM {
    std::vector<CMS_ALARM_RULE> RULE_LIST;

    bool operator==(const CMS_ALARM&) const = default;
};

struct CMS_CONFIG_SET {
    CMS_GSM_DATA GSM_DATA;
    CMS_CONFIG_DATA CONFIG_DATA;
    CMS_ALARM ALARM;

    bool operator==(const CMS_CONFIG_SET&) const = default;
};
