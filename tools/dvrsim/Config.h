#pragma once

#include <string>
#include <vector>

#include "DeviceModel.h"
#include "Fault.h"
#include "Journal.h"

namespace dvrsim {

struct DvrConfig {
    DeviceState state;
    int port = 0;  // 0: any free port
};

// The simulator's configuration file (JSON):
//   { "admin_port": 18090,
//     "dvrs": [ { "name": "Lobby", "port": 18081, "user": "admin", "password": "admin", ... } ] }
// Each DVR object takes the keys of ApplyStateJson plus "port". Unknown keys
// are errors, so a misspelt key never passes unnoticed.
struct FleetConfig {
    int adminPort = -1;  // -1: no admin port; 0: any free port
    std::vector<DvrConfig> dvrs;
};

bool ParseFleetConfig(const std::string& json, FleetConfig& config, std::string* error);
bool LoadFleetConfig(const std::string& path, FleetConfig& config, std::string* error);

// Changes a device from a JSON object of these keys (all optional):
// name, user, password, auth ("basic" | "digest" | "both"), api_version,
// product, firmware, channels (1..64), uptime, ethernet, mac,
// dido ([[di, do], ...]), user_type, expire_enable, expire_diff,
// expire_spelling ("auto" | "numeric" | "word"), monitor_option,
// setup_option, camera_names, camera_models, ptz_cameras (camera indexes
// with PTZ; the others have none), preset_count, autopan,
// preset_attribute ("preset" | "max_preset"), result_code (number or
// null), legacy_date_format ("long" | "short"),
// calendar ({"end": "YYYY-MM-DD" | "today", "days": n}).
bool ApplyStateJson(const std::string& json, DeviceState& state, std::string* error);

// A fault from JSON: path, method, times, delay_ms, status, not_xml, body,
// headers ({name: value}), omit_result_header, stall_after_bytes, stall_ms,
// close_after_bytes.
bool ParseFaultJson(const std::string& json, Fault& fault, std::string* error);

// The device as JSON for the admin port (the password left out).
std::string StateToJson(const DeviceState& state);
std::string JournalToJson(const std::vector<JournalEntry>& entries);

}  // namespace dvrsim
