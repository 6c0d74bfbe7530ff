#pragma once

// The playback window's tables and rules, free of widgets: the DVRs it was
// given, their camera names, the moment it was asked to open, the status
// line per stream state, the speed and time labels, the per-camera error
// queue and the split steps.

#include "tovik/typelib/PlaybackTypes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace playback {

inline constexpr int kMaxServers = 64;
inline constexpr int kMaxCameras = 64;
// AddServer's number that is taken and ignored.
inline constexpr int kIgnoredServer = 99;
// The API version (6.40) from which a DVR plays a camera's sound.
inline constexpr int kAudioApiVersion = 640;

}  // namespace playback

// One DVR the window can open. Texts are UTF-8, cut on a character
// boundary to fit their fields with the terminator.
struct PLAYBACK_SERVER {
    int32_t number = 0;
    char name[500] = {};
    char host[500] = {};
    int32_t port = 0;
    char user[500] = {};
    char password[500] = {};
    int32_t apiVersion = 0;  // 0 until learned; 640 is 6.40
};

// The camera names of one DVR.
struct cams {
    std::array<std::string, playback::kMaxCameras> name;
    int32_t count = 0;
};

namespace playback {

// The DVRs in the order they were added: entry i is item i of the window's
// DVR list.
class ServerTable {
public:
    // 99 is taken and ignored (true). Otherwise the number must be the
    // count of DVRs added so far (and below 64), else false and nothing
    // changes.
    bool Add(int number, const std::string& name, const std::string& host, int port, const std::string& user,
             const std::string& password);
    int Count() const { return count_; }
    // Null for a number outside the DVRs added.
    const PLAYBACK_SERVER* At(int number) const;
    PLAYBACK_SERVER* At(int number);
    // "[n]name", n counted from 1.
    static std::string ItemText(const PLAYBACK_SERVER& server);

    // Camera names: false for a number outside 0..63; at most 64 names.
    bool SetCameraNames(int number, const std::vector<std::string>& names);
    const cams& CameraNames(int number) const;

private:
    std::array<PLAYBACK_SERVER, kMaxServers> servers_{};
    std::array<cams, kMaxServers> names_{};
    int count_ = 0;
};

// Copies text into a fixed field, cut on a UTF-8 boundary so the
// terminator fits.
void CopyField(char* field, std::size_t size, const std::string& text);

// The DVR, camera and moment DefaultServer asks for, after its rules: a
// month outside 1..12 or a day outside 1..31 becomes today's date; an hour
// outside 0..23, a minute or second outside 0..59 becomes 0.
struct RequestedPosition {
    int server = 0;
    int camera = 0;
    int year2000 = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool pending = false;
    bool operator==(const RequestedPosition&) const = default;
};
struct Today {
    int year = 2000;
    int month = 1;
    int day = 1;
};
RequestedPosition MakeRequestedPosition(int server, int camera, int year2000, int month, int day, int hour,
                                        int minute, int second, const Today& today);
Today LocalToday();

// What the window shows for a new stream state.
struct StateShow {
    const char* textId = nullptr;   // a text of the window, or
    const char* fixedText = nullptr;  // a fixed one, or neither (empty)
    int ms = 0;                     // how long the text stays
    int picture = -1;               // status picture, -1 unchanged
    bool serverListEnabled = true;
};
StateShow ShowForState(RMPB_STATE state);
inline constexpr int kKeepText = 999990;

// "0.1x" ... ">>>" for the speed codes 0..8; null for any other code.
const char* PlaySpeedLabel(long code);

// The broken-down play time of a frame stamped `ms` (milliseconds since
// 1970 on the DVR's clock, read as UTC) and its "HH:MM:SS.mmm" label.
struct PlayTime {
    int hour = 0;
    int minute = 0;
    std::string label;
};
std::optional<PlayTime> PlayTimeOf(double ms);

// The text id of a camera's error status; null when it is not shown.
const char* ErrorTextId(ORRIN_STATUS status);

// Error texts waiting to be shown, oldest first; never more than 17.
class ErrorTextQueue {
public:
    static constexpr std::size_t kCapacity = 17;
    void Push(std::string text);
    std::optional<std::string> Pop();
    void Clear() { texts_.clear(); }
    std::size_t Size() const { return texts_.size(); }

private:
    std::deque<std::string> texts_;
};

// One press of the split button, by the view's window count now.
struct SplitStep {
    long screenMode = 0;
    bool scrollBarVisible = false;
    bool moreTracksVisible = false;  // strips and labels 2 to 4
};
SplitStep NextSplit(long windowsNow);

}  // namespace playback
