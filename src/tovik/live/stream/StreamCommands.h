#pragma once

// PTZ and digital-output commands of the live stream: their codes and
// words, the requests they make, how a reply is judged, and the records
// that carry a command to the session thread and its outcome back.

#include <string>

#include "platform/Message.h"

class CRemoteLink;

namespace tovik {

// The Command argument of OnPTZStatusInfo (1..12) and OnDOStatusInfo
// (13..15).
enum StreamCommandCode : long {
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

inline constexpr long kMinCommandSpeed = 1;
inline constexpr long kMaxCommandSpeed = 10;

// The word a command sends ("left" ... "error"); empty outside 1..15.
const char* StreamCommandWord(long code);

// "/qaxil/misc/ptz?channel=%ld&command=%s&arg0=%ld"
std::string PtzCommandPath(long camera, long code, long argument);
// "/qaxil/device/do?event-type=%s&control=trigger&do=%ld&duration-sec=%ld"
std::string DoCommandPath(long output, long code, long seconds);

// Whether the session carries the command out: a move needs a speed of
// 1..10, a preset a point of 1 or more, an output a duration of 0 or more.
bool CommandArgumentValid(long code, long argument);

// The status a command's reply gives (RMInfoStatusCode values, or the
// device's refusal code 1, 3, 4 or 7) and whether it is accepted. Called
// from inside the link's reply callback.
long JudgeCommandReply(CRemoteLink* link, int httpStatus, bool* accept);

// The status of a finished exchange: the reply's judgement when the link
// refused it, else accepted or a failed exchange.
long CommandStatus(bool sent, int linkStatus, long judged);

// The outcome of one command, posted to the stream's window.
struct StreamCommandResult {
    long target = 0;  // camera or output
    long code = 0;
    long status = 0;
};

// One command on its way to the session thread. Whatever becomes of it,
// the stream hears of it exactly once: when it is destroyed before the
// session carried it out (the session ended first), it reports itself as a
// failed exchange to the window.
struct StreamCommand {
    StreamCommand(platform::WindowHandle window, UINT resultMessage, long code, long target, long argument,
                  std::string host, int port, std::string user, std::string password);
    ~StreamCommand();
    StreamCommand(const StreamCommand&) = delete;
    StreamCommand& operator=(const StreamCommand&) = delete;

    // Posts the outcome to the window; later calls and the destructor do
    // nothing more.
    void Report(long status);
    // The command is dropped without an outcome.
    void Drop() { reported_ = true; }

    const platform::WindowHandle window;
    const UINT resultMessage;
    const long code;
    const long target;
    const long argument;
    const std::string host;
    const int port;
    const std::string user;
    const std::string password;

private:
    bool reported_ = false;
};

// Sends the command over the link on the calling thread (the session
// thread) and reports its outcome.
void RunStreamCommand(CRemoteLink& link, StreamCommand& command);

}  // namespace tovik
