/*
 * Turns two status snapshots of one DVR into an ordered list of steps and carries none of them
 * out. Each camera goes through its signal state, the enabled and recording bits, motion and
 * analytics; the inputs and outputs follow once after the last camera. Apart from analytics, a
 * step needs a difference between the snapshots, so the caller has to pass the status it handled
 * last, or the same events come again.
 */
#include "qenodvr-client/libqenodvr/events/StatusDiff.h"

#include <algorithm>

namespace qenodvr {

namespace {

class Steps {
public:
    void Log(int code, int on, int camera, int value, int shown, int subKind = 0, int detail = 0) {
        StatusStep s;
        s.log = {code, on, camera, value, shown, subKind, detail};
        steps.push_back(s);
    }
    void Sound(AlarmSoundKind kind, int camera) {
        StatusStep s;
        s.kind = StatusStep::Kind::kSound;
        s.sound = kind;
        s.camera = camera;
        steps.push_back(s);
    }
    void Zoom(int camera) {
        StatusStep s;
        s.kind = StatusStep::Kind::kZoom;
        s.camera = camera;
        steps.push_back(s);
    }
    std::vector<StatusStep> steps;
};

}  // namespace

std::vector<StatusStep> DiffDeviceStatus(const StatusDiffInput& in) {
    Steps out;
    if (!in.latest || !in.handled) return {};
    const DEVICE_STATUS& latest = *in.latest;
    const DEVICE_STATUS& handled = *in.handled;
    // The switch arrays and the window table hold TOVIK_MAX_CHANNEL entries, so the count is
    // bounded before it indexes them.
    const int cameras = std::clamp(in.cameraCount, 0, static_cast<int>(TOVIK_MAX_CHANNEL));
    const bool all = !in.rules.perCameraSwitches;

    for (int i = 0; i < cameras; ++i) {
        const uint32_t now = latest.ChannelStatus[i];
        const uint32_t old = handled.ChannelStatus[i];
        const int shown = in.windowOf && (*in.windowOf)[i] > 0 ? 1 : 0;
        // Being out of range silences the sounds but keeps the logs. With range option 1, a camera
        // in no window is still logged, with value 0.
        const int inRange = in.rangeOption == 0 || shown ? 1 : 0;
        const auto sounds = [&](int32_t bit) { return all || (in.soundSwitches[i] & bit) != 0; };
        const auto logs = [&](int32_t bit) { return all || (in.logSwitches[i] & bit) != 0; };

        // The low three bits are one number, not separate flags. Going from 2 to 1 therefore logs
        // a lost signal with no signal-back before it, and values above 2 give no step.
        switch (now & kSignalState) {
            case 0:
                // Back to normal is logged whatever the camera's log switches say.
                if ((old & kSignalState) != 0) out.Log(kEventSignalBack, 1, i, inRange, shown);
                break;
            case 1:
                if ((old & kSignalState) == 1) break;
                if (in.noSignalSound && inRange && sounds(kSwitchNoSignal)) out.Sound(AlarmSoundKind::kNoSignal, i);
                if (logs(kSwitchNoSignal)) out.Log(kEventNoSignal, 1, i, inRange, shown);
                break;
            case 2:
                // An unknown API version is 0 and passes this limit, so capture failures of such a
                // DVR are still reported.
                if (!in.rules.captureFailures || in.apiVersion > kLastCaptureFailApi || (old & kSignalState) == 2) break;
                if (in.signalFailSound && inRange && sounds(kSwitchCaptureFail)) {
                    out.Sound(AlarmSoundKind::kSignalFail, i);
                }
                if (logs(kSwitchCaptureFail)) out.Log(kEventCaptureFail, 1, i, inRange, shown);
                break;
            default:
                break;
        }

        // Edges of one bit: from 0x10 to 0x50, rose(0x40) holds and recording is logged as
        // started, while 0x10 itself gives nothing.
        const auto rose = [&](uint32_t bit) { return (now & bit) && !(old & bit); };
        const auto fell = [&](uint32_t bit) { return !(now & bit) && (old & bit); };

        if (rose(kSignalEnabled)) out.Log(kEventCameraEnable, 1, i, inRange, shown);
        if (fell(kSignalEnabled)) out.Log(kEventCameraEnable, 0, i, inRange, shown);
        if (rose(kSignalRecording)) out.Log(kEventRecord, 1, i, inRange, shown);
        if (fell(kSignalRecording)) out.Log(kEventRecord, 0, i, inRange, shown);

        if (rose(kSignalMotion)) {
            if (logs(kSwitchMotion)) out.Log(kEventMotion, 1, i, inRange, shown);
            if (in.motionSound && inRange && sounds(kSwitchMotion)) out.Sound(AlarmSoundKind::kMotion, i);
            // Zooming follows the station's motion switch alone; the log and sound switches and
            // the range do not hold it back.
            if (in.autoZoom && in.motionSwitches[i] != 0) out.Zoom(i);
        } else if (fell(kSignalMotion) && in.rules.motionEnd && logs(kSwitchMotion)) {
            out.Log(kEventMotion, 0, i, inRange, shown);
        }

        // A detection still set is logged again on every pass; a word that
        // was zero (the first status after a reset) logs none.
        if (old != 0) {
            // Each set bit gets its own entry: 0x3000 logs twice, with values 0x1000 and 0x2000.
            for (uint32_t bit : kAnalyticsBits) {
                if (now & bit) out.Log(kEventAnalytics, 0, i, static_cast<int>(bit), 0);
            }
        }
    }

    if (latest.Dido != handled.Dido) {
        // Inputs are the high 16 bits and outputs the low 16. From 0x00010002 to 0x00030002 the
        // changed bits are 0x00020000, so one input event is logged with subKind 2 and detail 3,
        // and no output event.
        const uint32_t changed = latest.Dido ^ handled.Dido;
        if (changed >> 16) {
            out.Log(kEventInput, 0, 0, 1, 1, static_cast<int>(changed >> 16), static_cast<int>(latest.Dido >> 16));
        }
        if (changed & 0xFFFF) {
            out.Log(kEventOutput, 0, 0, 1, 1, static_cast<int>(changed & 0xFFFF),
                    static_cast<int>(latest.Dido & 0xFFFF));
        }
    }
    return out.steps;
}

}  // namespace qenodvr
