#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What a monitor window writes into its two running lists, without widgets:
// the connection-log lines a device's notices give, the kinds of the event
// list and the cells of one event row. The form formats the texts in its
// language and appends them.
namespace remotemonitor {

// The running lists' sizes: once full, each new line overwrites the oldest.
inline constexpr int kConnectLogLines = 10000;
inline constexpr int kEventRows = 1000;
inline constexpr int kEventColumns = 9;
inline constexpr int kConnectLogColumns = 3;

// Kind 12 ("Clear") is the user's own clearing of the list: it has no DVR
// time.
inline constexpr int kEventKindClear = 12;

// One connection-log line: its text id; the DVR number and name fill it,
// and the notice's parameter as a third argument when `withCount`.
struct ConnectLogLine {
    const char* textId = nullptr;
    bool withCount = false;

    bool operator==(const ConnectLogLine& other) const;
};

// A status notice (RMMSG_I_*): the line it logs (none: null) and whether the
// DVR's camera nodes are filled again and the window's view re-applied.
struct StatusInfoOutcome {
    ConnectLogLine line;
    bool connected = false;

    bool operator==(const StatusInfoOutcome&) const = default;
};
StatusInfoOutcome DecideStatusInfo(int32_t code);

// An error notice (RMMSG_E_*).
struct ConnectStateOutcome {
    std::vector<ConnectLogLine> lines;
    bool cameraRefused = false;    // the camera node `param` shows image 10
    bool flowLost = false;         // buttons off, the arrangement kept (split 99)
    bool disconnectSound = false;

    bool operator==(const ConnectStateOutcome&) const = default;
};
ConnectStateOutcome DecideConnectState(int32_t code, int32_t param);

// One row of the "DVR Event" list a device or user event gives: its text,
// what fills the text after the DVR number and name, its kind and camera.
struct EventRowLine {
    enum class Args {
        kCamera,       // the camera number and its name
        kNumber,       // an input or output number, from 1
        kCameraName,   // the camera's name alone
    };
    const char* textId = nullptr;
    Args args = Args::kCamera;
    int kind = 0;
    int camera = -1;  // -1: the row points at no camera
    int number = 0;   // Args::kNumber

    bool operator==(const EventRowLine& other) const;
};

// The window's LogEvent: the rows of one event. Class 1 are the device's
// events (code 1 motion, 2 inputs, 3 outputs, 4 detections, 5 no signal,
// 6 capture failed, 7 recording, 9 camera enabled, 11 signal back); class 3
// code 3 is the user's motion switch. `value` is the detection's bit for
// code 4; `newBits` and `changedBits` the inputs' or outputs' words. Camera
// events of a camera not shown here are left out when only shown cameras
// count (`rangeOption` 1).
struct EventCall {
    int eventClass = 1;
    int code = 0;
    int shown = 0;
    int value = 0;
    int camera = 0;
    int on = 0;
    int newBits = 0;
    int changedBits = 0;
};
std::vector<EventRowLine> DecideEventRows(const EventCall& call, int rangeOption);

// The text id of an event row's kind.
const char* EventKindTextId(int kind);

// The DVR's clock (seconds since 1970) as UTC "YYYY-MM-DD hh:mm:ss"; empty
// for the clearing row.
std::string DvrTimeCell(int kind, uint32_t serverTime);
// A moment as local "yyyy-mm-dd hh:nn:ss".
std::string LocalTimeCell(std::time_t when);

}  // namespace remotemonitor
