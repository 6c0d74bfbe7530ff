#pragma once

#include <string>
#include <vector>

#include "DeviceModel.h"
#include "Fault.h"
#include "Journal.h"
#include "LiveHub.h"

namespace dvrsim {

struct DvrConfig {
    DeviceState state;
    // The loopback address the DVR serves on (views and tours name a DVR by
    // its host, so several DVRs on one machine need addresses of their own).
    std::string address = "127.0.0.1";
    int port = 0;  // 0: any free port
    // Two-way audio: -1 none, 0 any free port. A configuration file gives
    // every DVR one, 9456 unless "voice_port" says otherwise; a default port
    // that is taken only leaves that DVR without voice.
    int voicePort = -1;
    bool voicePortGiven = false;
    std::string voiceAddress = "127.0.0.1";
};

// The simulator's configuration file (JSON):
//   { "admin_port": 18090,
//     "dvrs": [ { "name": "Lobby", "port": 18081, "user": "admin", "password": "admin", ... } ] }
// Each DVR object takes the keys of ApplyStateJson plus "address" (in
// 127.0.0.0/8; two-way audio follows it unless "voice_address" is given),
// "port", "voice_port" and "voice_address" (in 127.0.0.0/8). Unknown keys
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
// calendar ({"end": "YYYY-MM-DD" | "today", "days": n}), recording ({"size":
// "WxH", "frame_rate": 1..60, "grain": bool, "zone_offset": seconds east of
// UTC, "codecs": ["mpeg4" | "jpeg" | "h264" per camera], "audio": ["none" |
// "pcm" | "g711u" | "g711a" | "g726" per camera]}), video_size (the live
// pictures' size where the request names none: [352, 240], [704, 240] or
// [704, 480]), frame_rate (1..30 per live camera), health ({"supported":
// bool (false: the report answers 404), "disks": [{"name", "size_kb",
// "used_kb", "smart_support", "smart_pass", "gc"}], "bootlog": [text, ...]}),
// config_tree ({"results": {kind: number | null} for the kinds of
// ConfigTreeSetup::results, "tree_version": text, "audio_channel": 0..64 |
// null, "signal_format": text, "audio_counts": [onboard, card], "edits",
// "accounts", "user_count", "security", "di_do_count" and "alarm_rules":
// [{"no", "desc", "type", "events": [{"source", "source_arg", "action",
// "action_arg", "mask"}]}]; see Config.cpp for each).
bool ApplyStateJson(const std::string& json, DeviceState& state, std::string* error);

// A fault from JSON: path, method, times, hold, delay_ms, status, not_xml, body,
// headers ({name: value}), omit_result_header, stall_after_bytes, stall_ms,
// close_after_bytes.
bool ParseFaultJson(const std::string& json, Fault& fault, std::string* error);

// Makes the live side of a device with `channels` cameras do `action`, from
// a JSON object whose keys are all required unless marked optional:
//   status    {"camera", "word"}                  a camera's status word
//   dido      {"word"}                            the DI/DO word
//   notice    {"log_type", "source", "camera", "content"}   an event notice
//   text      {"log_type", "source", "content", "chinese" (optional)}
//   analytics {"type" (8, 9, 16 or 17), "camera"}
//   drop      {} or no body                       every open flow ends
//   stall     {"stalled": true | false}
// Cameras are 0..channels-1, words 0..4294967295, log types 0..3, sources
// 0..7; a notice's content fits its event record, a text's the 512-byte
// event text.
bool ApplyLiveJson(const std::string& action, const std::string& json, int channels, LiveHub& live, std::string* error);

// The live side as JSON for the admin port: open and stalled flows, the
// cameras played with their sizes, frames sent, the status word of every
// camera and the DI/DO word.
std::string LiveToJson(const LiveHub& live, const DeviceState& state);

// The device as JSON for the admin port (the password left out).
std::string StateToJson(const DeviceState& state);
// The configuration tree as JSON for the admin port: the stored parts, the
// last upload of each part and the result codes.
std::string ConfigTreeToJson(const DeviceState& state);
std::string JournalToJson(const std::vector<JournalEntry>& entries);

}  // namespace dvrsim
