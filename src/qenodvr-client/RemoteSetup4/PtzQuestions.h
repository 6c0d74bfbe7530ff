#pragma once

// A window's questions to its DVR about a camera's PTZ: whether the camera
// is a PTZ camera, how many presets it has and whether it can auto-pan.
// Each question is one status request of a RemoteControl object, run off
// the GUI thread (qenodvr::DeviceCall) under the object's request watchdog
// while the window keeps painting and its input waits (qenodvr::InputHold).
// Leaving (Abort, or the asker going) ends the request under way at once
// and answers every later question "no reply" without asking.
//
// The caller re-checks its own window after each Ask: the nested loop may
// have closed it. GUI thread only.

#include <memory>
#include <string>

class QWidget;

namespace remotesetup4 {

class PtzQuestions {
public:
    struct Answer {
        bool ptz = false;      // the camera answered as an enabled PTZ camera
        long presets = 0;      // its preset count (MaxPresetPoint)
        long autopan = -1;     // CameraAutoPanIsSupp
        bool replied = false;  // the DVR answered at all
    };

    PtzQuestions(QWidget* window, const std::string& host, int port, const std::string& user,
                 const std::string& password);
    ~PtzQuestions();
    PtzQuestions(const PtzQuestions&) = delete;
    PtzQuestions& operator=(const PtzQuestions&) = delete;

    Answer Ask(int camera);
    void Abort();

private:
    struct Core;
    std::shared_ptr<Core> core_;
    QWidget* window_;
};

}  // namespace remotesetup4
