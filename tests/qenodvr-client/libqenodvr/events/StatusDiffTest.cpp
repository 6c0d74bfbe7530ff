/*
 * Compares a DVR's last handled status with its latest one and checks the ordered list of steps
 * that results: log entries, alarm sounds and automatic zooms. Small builders make the expected
 * steps, and both lists are turned into text before comparison, so order counts and a failure is
 * readable. The fixture owns both statuses and the input that points to them; a case sets the old
 * and new words, adjusts switches and runs the comparison once or twice. A camera's word mixes a
 * signal state in its low bits with separate flag bits above.
 */
#include <gtest/gtest.h>

#include <functional>

#include "qenodvr-client/libqenodvr/events/StatusDiff.h"

namespace {

using qenodvr::AlarmSoundKind;
using qenodvr::StatusLog;
using qenodvr::StatusStep;

// Leaves the step's kind at its default, which has to be kLog for Describe to print it as a log
// entry.
StatusStep Log(int code, int on, int camera, int value, int shown, int subKind = 0, int detail = 0) {
    StatusStep s;
    s.log = {code, on, camera, value, shown, subKind, detail};
    return s;
}
StatusStep Sound(AlarmSoundKind kind, int camera) {
    StatusStep s;
    s.kind = StatusStep::Kind::kSound;
    s.sound = kind;
    s.camera = camera;
    return s;
}
StatusStep Zoom(int camera) {
    StatusStep s;
    s.kind = StatusStep::Kind::kZoom;
    s.camera = camera;
    return s;
}

// Prints just the fields that matter for a step's kind, so leftovers in the other fields cannot
// make two steps differ.
std::string Describe(const std::vector<StatusStep>& steps) {
    std::string out;
    for (const StatusStep& s : steps) {
        switch (s.kind) {
            case StatusStep::Kind::kLog:
                out += "log(" + std::to_string(s.log.code) + "," + std::to_string(s.log.on) + ",cam" +
                       std::to_string(s.log.camera) + ",v" + std::to_string(s.log.value) + ",s" +
                       std::to_string(s.log.shown) + "," + std::to_string(s.log.subKind) + "," +
                       std::to_string(s.log.detail) + ") ";
                break;
            case StatusStep::Kind::kSound:
                out += "sound(" + std::to_string(static_cast<int>(s.sound)) + ",cam" + std::to_string(s.camera) + ") ";
                break;
            case StatusStep::Kind::kZoom:
                out += "zoom(cam" + std::to_string(s.camera) + ") ";
                break;
        }
    }
    return out;
}

// One DVR of four cameras; camera 1 is shown in window 3, the others not.
// Every switch is on unless a case says otherwise.
struct Diff {
    Diff() {
        // The other entries stay 0, which counts as not shown in any window.
        windows[1] = 3;
        in.latest = &latest;
        in.handled = &handled;
        in.cameraCount = 4;
        in.windowOf = &windows;
        // 7 sets three switch bits. The cases clear one at a time: 5 drops bit 2, for no signal,
        // and 6 drops bit 1, for motion.
        in.soundSwitches.fill(7);
        in.logSwitches.fill(7);
        in.motionSwitches.fill(1);
        // At this version capture failures count; 141 makes them ignored, while 0, an unknown
        // version, still lets them through.
        in.apiVersion = 140;
        in.motionSound = in.noSignalSound = in.signalFailSound = true;
    }
    std::vector<StatusStep> Run() { return qenodvr::DiffDeviceStatus(in); }

    DEVICE_STATUS latest{};
    DEVICE_STATUS handled{};
    std::array<int32_t, TOVIK_MAX_CHANNEL> windows{};
    qenodvr::StatusDiffInput in;
};

TEST(StatusDiff, CameraWordChanges) {
    struct Case {
        const char* name;
        uint32_t old;
        uint32_t now;
        std::function<void(Diff&)> setup;
        std::vector<StatusStep> steps;
    };
    // Signal loss sounds before it logs, whereas motion logs first, then sounds, then zooms. Flags
    // are 0x10 for enabled, 0x20 for motion and 0x40 for recording; detections start at 0x1000 and
    // are logged while set, not when they change. That needs a nonzero old word: from 0 a
    // detection gives nothing, but from 0x10 the word 0x21010 logs 0x1000 and 0x20000.
    const std::vector<Case> cases = {
        {"no signal to normal logs the return whatever the log switches say", 1, 0,
         [](Diff& d) { d.in.logSwitches[0] = 0; }, {Log(11, 1, 0, 1, 0)}},
        {"no signal staying no signal logs nothing", 1, 1, {}, {}},
        {"losing the signal sounds, then logs", 0, 1, {},
         {Sound(AlarmSoundKind::kNoSignal, 0), Log(5, 1, 0, 1, 0)}},
        {"no sound without the camera's sound switch", 0, 1, [](Diff& d) { d.in.soundSwitches[0] = 5; },
         {Log(5, 1, 0, 1, 0)}},
        {"no log without the camera's log switch", 0, 1, [](Diff& d) { d.in.logSwitches[0] = 5; },
         {Sound(AlarmSoundKind::kNoSignal, 0)}},
        {"capture failure on API 140", 0, 2, {}, {Sound(AlarmSoundKind::kSignalFail, 0), Log(6, 1, 0, 1, 0)}},
        {"capture failure on API 141 is ignored", 0, 2, [](Diff& d) { d.in.apiVersion = 141; }, {}},
        {"capture failure with an unknown API version counts", 0, 2, [](Diff& d) { d.in.apiVersion = 0; },
         {Sound(AlarmSoundKind::kSignalFail, 0), Log(6, 1, 0, 1, 0)}},
        {"no signal straight to capture failure", 1, 2, {},
         {Sound(AlarmSoundKind::kSignalFail, 0), Log(6, 1, 0, 1, 0)}},
        {"capture failure back to no signal logs no signal again", 2, 1, {},
         {Sound(AlarmSoundKind::kNoSignal, 0), Log(5, 1, 0, 1, 0)}},
        {"states 3 to 7 are ignored", 0, 5, {}, {}},
        {"out of range: events logged, no sound", 0, 1, [](Diff& d) { d.in.rangeOption = 1; },
         {Log(5, 1, 0, 0, 0)}},
        {"enabled and disabled", 0, 0x10, {}, {Log(9, 1, 0, 1, 0)}},
        {"disabled", 0x10, 0, {}, {Log(9, 0, 0, 1, 0)}},
        {"recording starts and ends on 0x40", 0, 0x40, {}, {Log(7, 1, 0, 1, 0)}},
        {"recording ends", 0x40, 0, {}, {Log(7, 0, 0, 1, 0)}},
        {"motion rising: log, sound", 0, 0x20, {}, {Log(1, 1, 0, 1, 0), Sound(AlarmSoundKind::kMotion, 0)}},
        {"motion rising in automatic zoom with the station's switch", 0, 0x20,
         [](Diff& d) { d.in.autoZoom = true; },
         {Log(1, 1, 0, 1, 0), Sound(AlarmSoundKind::kMotion, 0), Zoom(0)}},
        {"no zoom without the station's switch", 0, 0x20,
         [](Diff& d) {
             // Automatic zoom stays on here, so the missing station switch alone is what
             // suppresses the zoom step.
             d.in.autoZoom = true;
             d.in.motionSwitches[0] = 0;
         },
         {Log(1, 1, 0, 1, 0), Sound(AlarmSoundKind::kMotion, 0)}},
        {"motion falling", 0x20, 0, {}, {Log(1, 0, 0, 1, 0)}},
        {"motion without its log switch still sounds", 0, 0x20, [](Diff& d) { d.in.logSwitches[0] = 6; },
         {Sound(AlarmSoundKind::kMotion, 0)}},
        {"motion sound switched off in the settings", 0, 0x20, [](Diff& d) { d.in.motionSound = false; },
         {Log(1, 1, 0, 1, 0)}},
        {"a detection still set is logged on every pass", 0x4000, 0x4000, {}, {Log(4, 0, 0, 0x4000, 0)}},
        {"the first status after a reset logs no detection", 0, 0x4000, {}, {}},
        {"several detections in bit order", 0x10, 0x10 | 0x20000 | 0x1000, {},
         {Log(4, 0, 0, 0x1000, 0), Log(4, 0, 0, 0x20000, 0)}},
        {"unchanged bits give nothing", 0x30, 0x30, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diff d;
        d.handled.ChannelStatus[0] = c.old;
        d.latest.ChannelStatus[0] = c.now;
        // Runs after the words are set, so a case can override them as well as the switches.
        if (c.setup) c.setup(d);
        EXPECT_EQ(Describe(d.Run()), Describe(c.steps));
    }
}

TEST(StatusDiff, AShownCameraIsInRangeAndCamerasComeInOrder) {
    Diff d;
    d.in.rangeOption = 1;
    d.latest.ChannelStatus[0] = 0x20;
    d.latest.ChannelStatus[1] = 0x20;
    // Camera 0 has no window, so under range 1 it is logged with value 0 and makes no sound;
    // camera 1 is logged with value 1 and sounds.
    EXPECT_EQ(Describe(d.Run()), Describe({Log(1, 1, 0, 0, 0), Log(1, 1, 1, 1, 1), Sound(AlarmSoundKind::kMotion, 1)}));
}

TEST(StatusDiff, CamerasBeyondTheCountAreNotCompared) {
    Diff d;
    d.in.cameraCount = 2;
    d.latest.ChannelStatus[3] = 0x20;
    EXPECT_TRUE(d.Run().empty());
    // A count far above the number of channels still compares camera 63, the highest one set here.
    // Camera 3 is reported now too, since its motion bit was never marked as handled.
    d.in.cameraCount = 500;
    d.latest.ChannelStatus[63] = 0x10;
    EXPECT_EQ(Describe(d.Run()), Describe({Log(1, 1, 3, 1, 0), Sound(AlarmSoundKind::kMotion, 3), Log(9, 1, 63, 1, 0)}));
}

TEST(StatusDiff, InputsAndOutputsReportNewAndChangedBits) {
    Diff d;
    // Input 3 switches on while output 2 switches off.
    d.handled.Dido = 0x0002;
    d.latest.Dido = 0x00040000;
    // The last two numbers are the changed bits and their new levels: 0x4 and 0x4 for the input
    // that went on, 0x2 and 0x0 for the output that went off. Inputs come before outputs.
    EXPECT_EQ(Describe(d.Run()), Describe({Log(2, 0, 0, 1, 1, 0x4, 0x4), Log(3, 0, 0, 1, 1, 0x2, 0x0)}));
    // Marking the status as handled is the caller's task; until then the same changes would be
    // reported again.
    d.handled.Dido = d.latest.Dido;
    EXPECT_TRUE(d.Run().empty());
}

TEST(StatusDiff, AMonitorWindowHasNoPerCameraSwitches) {
    Diff d;
    d.in.soundSwitches.fill(0);
    d.in.logSwitches.fill(0);
    // With these rules off the zeroed switches are not consulted, so motion on camera 0 still logs
    // and sounds. Camera 2's capture failure and camera 3's end of motion would give steps under
    // the default rules and switches, but give none here.
    d.in.rules = {false, false, false};
    d.latest.ChannelStatus[0] = 0x20;
    d.latest.ChannelStatus[2] = 2;
    d.handled.ChannelStatus[3] = 0x20;
    EXPECT_EQ(Describe(d.Run()), Describe({Log(1, 1, 0, 1, 0), Sound(AlarmSoundKind::kMotion, 0)}))
        << "capture failures and the end of motion are left out";
}

}  // namespace
