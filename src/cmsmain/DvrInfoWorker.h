#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cmsmain/DvrSetupLogic.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"
#include "tovik/typelib/RemoteTypes.h"

class RemoteInfo;

namespace cmsmain {

struct DvrLogin {
    std::string host;
    long port = 80;
    std::string user;
    std::string password;
};

// What one question to a DVR's information object found, read in the order
// the DVR setup window uses it.
struct DvrInfoReply {
    long status = 0;  // LastUpdateStatus after the login
    unsigned long version = 0;
    long setupOption = 0;
    long userType = 0;
    // LastUpdateStatus after reading the camera names; 0 when they were not
    // asked for (a failed login, an API version out of range).
    long namesStatus = 0;
    dvrsetup::CameraData cameras;
    // The stream-mode choices for this DVR's product and version.
    bool streamModeKnown = false;
    STREAM_MODE_STATUS streamMode{};
    long showSavingMode = 0;
};

// The device-information object of a window, run off the window's thread
// through qenodvr::DeviceCall: every question gets a thread of its own with
// its own RemoteInfo (its requests carry their own time-outs), while the
// asking thread keeps running its events, so the window repaints and takes
// clicks meanwhile.
//
// Threads: made, asked, aborted and destroyed on the window's thread. Ask
// may be entered again from the events it runs; each question is answered
// on its own.
class DvrInfoWorker {
public:
    enum class Question {
        kCheck,  // login, version and rights; for a supported version the camera names and DI/DO pairs
        kLogin,  // login and, when it succeeded, the DI/DO pairs
    };

    DvrInfoWorker();
    ~DvrInfoWorker();
    DvrInfoWorker(const DvrInfoWorker&) = delete;
    DvrInfoWorker& operator=(const DvrInfoWorker&) = delete;

    // The answer, or nullopt once Abort was called.
    std::optional<DvrInfoReply> Ask(Question question, const DvrLogin& login);
    // Ends the questions under way and answers every later one at once with
    // nullopt.
    void Abort();
    bool Aborted() const;
    // Questions under way.
    int Asking() const;

private:
    static DvrInfoReply Run(RemoteInfo& info, Question question, const DvrLogin& login);

    qenodvr::DeviceCall call_;
};

}  // namespace cmsmain
