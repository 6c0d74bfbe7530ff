/*
 * Asks a DVR about one camera at a time through a remote control object held in a shared core. The
 * constructor hands over the connection data, Ask runs the request through the device call and
 * gathers the results, and Abort stops both the call and the control's requests.
 */
#include "qenodvr-client/RemoteSetup4/PtzQuestions.h"

#include <QWidget>

#include <chrono>

#include "platform/ComBase.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"
#include "tovik/remote/RemoteControl.h"
#include "tovik/remote/RemoteSupport.h"

namespace remotesetup4 {

struct PtzQuestions::Core {
    qenodvr::DeviceCall call;
    platform::ComPtr<RemoteControl> control = platform::MakeComObject<RemoteControl>();
};

PtzQuestions::PtzQuestions(QWidget* window, const std::string& host, int port, const std::string& user,
                           const std::string& password)
    : core_(std::make_shared<Core>()), window_(window) {
    core_->control->ConnectTo(host, port, user, password);
}

PtzQuestions::~PtzQuestions() { Abort(); }

void PtzQuestions::Abort() {
    core_->call.Abort();
    core_->control->AbortRequests();
}

PtzQuestions::Answer PtzQuestions::Ask(int camera) {
    // The question may outlive the window that asked it.
    std::shared_ptr<Core> core = core_;
    qenodvr::InputHold hold(window_ ? window_->window() : nullptr);
    Answer answer;
    RemoteControl* control = core->control.get();
    // The limit is two seconds longer than the request's own, so the request can time out first.
    const bool ran = core->call.Run(
        [&](qenodvr::DeviceCall::Abortable& abort) {
            // Set before the request starts, so that an abort can reach it while it waits, and
            // cleared once it has returned.
            abort.Set([control] { control->AbortRequests(); });
            long enabled = 0;
            control->CameraPTZStatus(camera, &enabled);
            abort.Clear();
            long status = RMINFO_INIT;
            control->get_LastCommandStatus(&status);
            // Only a network error counts as no reply; any other status sets replied, even when
            // the camera is no PTZ camera.
            answer.replied = status != RMINFO_NETWORK_ERROR;
            answer.ptz = enabled != 0;
            control->get_MaxPresetPoint(&answer.presets);
            control->get_CameraAutoPanIsSupp(&answer.autopan);
        },
        std::chrono::seconds(tovik::kCommandRequestSeconds + 2));
    // Partial results are dropped here: the caller gets the defaults, with replied false and
    // autopan -1.
    if (!ran) return {};
    return answer;
}

}  // namespace remotesetup4
