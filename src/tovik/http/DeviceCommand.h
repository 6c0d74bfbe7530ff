#pragma once

// Single commands to a DVR over its device API: the PTZ moves, presets and
// output pulses with their words and request paths, and how the reply to a
// command becomes its status. The remote-control object sends them on the
// container's thread, the live stream on its session thread; both report
// the same status for the same reply.

#include <functional>
#include <string>

class CRemoteLink;

namespace tovik {

// Command numbers: 1..12 the PTZ commands, 13..15 the output pulses of the
// live stream.
enum DeviceCommandCode : long {
    kCommandLeft = 1,
    kCommandRight = 2,
    kCommandUp = 3,
    kCommandDown = 4,
    kCommandFocusNear = 5,
    kCommandFocusFar = 6,
    kCommandAutoFocus = 7,
    kCommandZoomIn = 8,
    kCommandZoomOut = 9,
    kCommandAutoPanStart = 10,
    kCommandAutoPanStop = 11,
    kCommandPreset = 12,
    kCommandDoInfo = 13,
    kCommandDoWarn = 14,
    kCommandDoError = 15,
};

// The speeds a move takes.
inline constexpr long kMinCommandSpeed = 1;
inline constexpr long kMaxCommandSpeed = 10;

// The word a command sends ("left" ... "error"); empty outside 1..15.
const char* DeviceCommandWord(long code);

// "/qaxil/misc/ptz?channel=%ld&command=%s&arg0=%ld"
std::string PtzCommandPath(long camera, long code, long argument);
// "/qaxil/misc/ptz?channel=%ld&command=status&arg0=" (arg0 empty)
std::string PtzStatusPath(long camera);
// "/qaxil/device/do?event-type=%s&control=trigger&do=%ld&duration-sec=%ld"
std::string DoCommandPath(long output, long code, long seconds);

// The status a command's reply gives (an RMInfoStatusCode value, or the
// device's refusal code 1, 3, 4 or 7) and whether it is accepted: 401 and
// other statuses than 200 are refused, as is a 200 reply without
// "RIZOD-Result". Called from inside the link's reply callback.
long JudgeCommandReply(CRemoteLink* link, int httpStatus, bool* accept);

// The status of a finished exchange: accepted, the judgement of a reply the
// judge refused, or a failed exchange (RMINFO_NETWORK_ERROR).
long CommandStatus(bool sent, int linkStatus, long judged);

// Judges a reply from inside the link's callback: its status, and sets
// *accept for a reply it takes.
using CommandReplyJudge = std::function<long(CRemoteLink* link, int httpStatus, const char* body, bool* accept)>;

// One command: a GET of `path` over the link without extra headers, judged
// by JudgeCommandReply or by the given judge; its final status.
long SendDeviceCommand(CRemoteLink& link, const std::string& host, int port, const std::string& path,
                       const std::string& user, const std::string& password);
long SendDeviceCommand(CRemoteLink& link, const std::string& host, int port, const std::string& path,
                       const std::string& user, const std::string& password, const CommandReplyJudge& judge);

}  // namespace tovik
