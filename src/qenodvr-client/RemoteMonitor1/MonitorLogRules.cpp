/*
 * Turns device notices and events into the text ids, kinds and flags a monitor window logs, and
 * formats the time cells. The Decide functions keep no state: codes go in, and a record or list of
 * rows comes out for the caller to format and act on. Codes they don't know give an empty result
 * rather than an error. A row's kind is later turned into its own text by EventKindTextId, so a
 * new kind needs an entry there too.
 */
#include "qenodvr-client/RemoteMonitor1/MonitorLogRules.h"

#include <string_view>
#include <utility>

#include <cstdio>
#include <cstring>

#include "tovik/typelib/TovikTypeLib.h"

namespace remotemonitor {

bool ConnectLogLine::operator==(const ConnectLogLine& other) const {
    // Compares the text when both ids are set; otherwise the pointers decide, so a null id equals
    // only another null id.
    const bool sameText = textId && other.textId ? std::strcmp(textId, other.textId) == 0 : textId == other.textId;
    return sameText && withCount == other.withCount;
}

StatusInfoOutcome DecideStatusInfo(int32_t code) {
    switch (code) {
        case RMMSG_I_DATALINK_CLOSED: return {{"IDS_138"}, false};
        case RMMSG_I_HELLO_SUCCEEDED: return {{"IDS_132"}, false};
        case RMMSG_I_DATALINK_START: return {{"IDS_133"}, false};
        // The only status that reports the device as connected; the others just log a line.
        case RMMSG_I_DATALINK_SUCCEEDED: return {{"IDS_134"}, true};
        default: return {};
    }
}

ConnectStateOutcome DecideConnectState(int32_t code, int32_t param) {
    ConnectStateOutcome out;
    switch (code) {
        case RMMSG_E_CHANNEL_PLAY:
            // Logs nothing here: the outcome only flags the refusal, and the caller finds the
            // camera in the notice's `param`.
            out.cameraRefused = true;
            break;
        case RMMSG_E_DATALINK_SERVER_DISABLE:
            out.lines = {{"IDS_135"}};
            break;
        case RMMSG_E_DATALINK_RESOURCE_LIMIT:
            out.lines = {{"IDS_139"}};
            break;
        case RMMSG_E_HELLO_COMMAND:
            // A nonzero param is shown in the text as its third argument; zero selects a text
            // without it.
            out.lines = {param != 0 ? ConnectLogLine{"IDS_147", true} : ConnectLogLine{"IDS_148"}};
            break;
        case RMMSG_E_VERSION_MISMATCH:
            out.lines = {{"IDS_142"}};
            break;
        case RMMSG_E_DATALINK_UNEXPECTED_CLOSE:
            // Shares its text and sound with RMMSG_E_DATALINK_CONNECTION below, but only this code
            // also marks the flow as lost.
            out.flowLost = true;
            out.lines = {{"IDS_143"}};
            out.disconnectSound = true;
            break;
        case RMMSG_E_JPEG_MODE:
            out.lines = {{"IDS_137"}, {"IDS_138"}};
            break;
        case RMMSG_E_DATALINK_CONNECTION:
            out.lines = {{"IDS_143"}};
            out.disconnectSound = true;
            break;
        default:
            break;
    }
    return out;
}

bool EventRowLine::operator==(const EventRowLine& other) const {
    // Unlike ConnectLogLine, a null id counts as equal to an empty one here.
    return std::string_view(textId ? textId : "") == std::string_view(other.textId ? other.textId : "") &&
           args == other.args && kind == other.kind && camera == other.camera && number == other.number;
}

std::vector<EventRowLine> DecideEventRows(const EventCall& call, int rangeOption) {
    using Args = EventRowLine::Args;
    std::vector<EventRowLine> rows;
    // Camera rows pass when the camera is shown or the range option is 0; with option 1 and shown
    // 0 the `camera` helper adds nothing.
    const bool counted = call.shown != 0 || rangeOption == 0;
    const auto camera = [&](const char* id, int kind) {
        if (counted) rows.push_back({id, Args::kCamera, kind, call.camera, 0});
    };
    // Adds one row per changed bit among the low 16, numbered from 1. With changedBits 0x5 and
    // newBits 0x4, number 1 gets the `off` text and number 3 the `on` text. These rows carry
    // camera -1, so the range option does not touch them.
    const auto bits = [&](const char* on, const char* off, int kind) {
        for (int n = 0; n < 16; ++n) {
            if (!(call.changedBits & (1 << n))) continue;
            rows.push_back({(call.newBits & (1 << n)) ? on : off, Args::kNumber, kind, -1, n + 1});
        }
    };
    if (call.eventClass == 3) {
        // The user's motion switch is the only station event written here.
        if (call.code == 3) {
            // The "IDS_154" text needs both `on` and newBits equal to 1; any other combination
            // gives "IDS_155".
            rows.push_back({call.on && call.newBits == 1 ? "IDS_154" : "IDS_155", Args::kCameraName, 13, call.camera, 0});
        }
        return rows;
    }
    if (call.eventClass != 1) return rows;
    switch (call.code) {
        case 1: camera(call.on ? "IDS_119" : "IDS_120", 1); break;
        case 2: bits("IDS_121", "IDS_122", 2); break;
        case 3: bits("IDS_123", "IDS_124", 3); break;
        case 4: {
            static constexpr std::pair<int, const char*> kDetections[] = {
                {0x1000, "IDS_163"}, {0x2000, "IDS_164"}, {0x4000, "IDS_165"},
                {0x8000, "IDS_166"}, {0x10000, "IDS_167"}, {0x20000, "IDS_168"}};
            for (const auto& [bit, id] : kDetections) {
                // Tests for equality, not for a set bit, so one event gives at most one row:
                // 0x2000 gives "IDS_164", and a value not in the table gives none.
                if (call.value == bit) rows.push_back({id, Args::kCamera, 14, call.camera, 0});
            }
            break;
        }
        case 5: camera("IDS_125", 5); break;
        // Shares kind 5 with code 5, so the two differ only in their text.
        case 6: camera("IDS_126", 5); break;
        case 7: camera(call.on ? "IDS_127" : "IDS_128", 7); break;
        case 9: camera(call.on ? "IDS_129" : "IDS_130", 9); break;
        case 11: camera("IDS_131", 11); break;
        default: break;
    }
    return rows;
}

// Never returns null: kinds without a case fall back to "IDS_49". Several kinds may share one
// text, as 5, 6 and 11 do.
const char* EventKindTextId(int kind) {
    switch (kind) {
        case 1: return "IDS_38";
        case 2: return "IDS_39";
        case 3: return "IDS_40";
        case 4: return "IDS_41";
        case 5:
        case 6:
        case 11: return "IDS_42";
        case 7: return "IDS_43";
        case 8: return "IDS_44";
        case 9: return "IDS_45";
        case 10: return "IDS_46";
        case 12: return "IDS_47";
        case 13: return "IDS_48";
        case 14: return "IDS_162";
        default: return "IDS_49";
    }
}

std::string DvrTimeCell(int kind, uint32_t serverTime) {
    if (kind == kEventKindClear) return {};
    const std::time_t when = static_cast<std::time_t>(serverTime);
    std::tm utc{};
    // Fills a local struct instead of the shared one gmtime uses, so calls on other threads cannot
    // overwrite it. A serverTime of 86399 gives "1970-01-01 23:59:59".
    gmtime_r(&when, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string LocalTimeCell(std::time_t when) {
    std::tm local{};
    // Uses the time zone of the machine running the client, so this cell can differ from
    // DvrTimeCell for the same moment.
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace remotemonitor
