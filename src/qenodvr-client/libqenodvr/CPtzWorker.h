#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class RemoteControl;

namespace platform {
class HiddenWindow;
}

namespace qenodvr {

// The buttons of a PTZ pad, by the Tag that selects their command.
enum PtzTag : int {
    kPtzUp = 0,
    kPtzDown = 1,
    kPtzLeft = 2,
    kPtzRight = 3,
    kPtzZoomIn = 4,
    kPtzZoomOut = 5,
    kPtzFocusNear = 6,
    kPtzFocusFar = 7,
    kPtzAutoFocus = 8,
    kPtzPreset = 9,
    kPtzAutoPanStart = 10,
    kPtzAutoPanStop = 11,
};

// The camera a command or a question is for, with its DVR's address as it
// was when the operator clicked.
struct PtzTarget {
    int dvr = -1;
    int camera = -1;  // from 0
    std::string host;
    long port = 0;
    std::string user;
    std::string password;
};

// The DVR's answer about one camera's PTZ.
struct PtzStatusAnswer {
    int dvr = -1;
    int camera = -1;
    bool ptz = false;
    long presets = 0;   // the DVR's preset count
    long autopan = -1;  // 1 auto-pan offered, 0 not, -1 not told
    long status = 0;    // the request's outcome (RMInfoStatusCode)
};

// How one command ended.
struct PtzCommandResult {
    int dvr = -1;
    int camera = -1;
    int tag = -1;
    long value = 0;
    long status = 0;  // LastCommandStatus; 0 when the arguments were refused
};

// The PTZ commands and questions of a window, sent without the window
// waiting: one RemoteControl lives on a thread of its own and carries them
// out one after the other in the order they were asked. Each carries its
// own camera and DVR, so a click goes where it was made whatever the window
// shows by then. At most kMaxWaiting commands wait; further clicks are
// dropped, so a held button or a dead DVR cannot pile them up. A question
// replaces a question still waiting. Answers come back on the owner's
// thread.
//
// Threads: made, used and destroyed on one thread (the owner's); the
// destructor aborts the request under way and drops what waits, so it
// returns within milliseconds.
class CPtzWorker {
public:
    static constexpr std::size_t kMaxWaiting = 8;
    // The request time-out of every command and question.
    static constexpr long kRequestSeconds = 5;

    explicit CPtzWorker(long requestSeconds = kRequestSeconds);
    ~CPtzWorker();
    CPtzWorker(const CPtzWorker&) = delete;
    CPtzWorker& operator=(const CPtzWorker&) = delete;

    // Called on the owner's thread.
    std::function<void(const PtzStatusAnswer&)> OnStatus;
    std::function<void(const PtzCommandResult&)> OnCommandDone;

    // One command by its button's Tag; `value` is the speed (1..10), or the
    // preset number for kPtzPreset. False when it is dropped.
    bool Command(const PtzTarget& target, int tag, long value);
    // Whether the camera has PTZ, and the DVR's preset count.
    void QueryStatus(const PtzTarget& target);

    // Answers the questions in place of the DVR (tests without a device);
    // called on the worker's thread. Set before the first question.
    using StatusQuery = std::function<PtzStatusAnswer(const PtzTarget& target)>;
    void SetStatusQuery(StatusQuery query) { statusQuery_ = std::move(query); }

    // Jobs waiting, the one being carried out not counted.
    std::size_t Waiting() const;
    bool Busy() const;

private:
    struct Job {
        bool question = false;
        PtzTarget target;
        int tag = -1;
        long value = 0;
    };

    void Run();
    void CarryOut(RemoteControl& control, const Job& job);
    void EnsureThread();

    const long requestSeconds_;
    StatusQuery statusQuery_;
    std::unique_ptr<platform::HiddenWindow> window_;
    std::uint64_t owner_ = 0;  // the window's handle, for the worker's posts
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool quit_ = false;
    bool busy_ = false;
    RemoteControl* control_ = nullptr;  // the worker's, while it lives
    std::thread thread_;
};

}  // namespace qenodvr
