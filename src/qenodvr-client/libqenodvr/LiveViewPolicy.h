#pragma once

// How one kind of live window (the main window, a monitor window of a
// further screen) differs from the other, as one record per kind. The code
// both kinds share (the placement tables, the image relay, the grid's input
// filter, the device tree) reads its rows instead of asking which window it
// serves; a window's own code reads the rows that shape its form.
namespace qenodvr {

// Where a window learns a DVR's names, address and camera count.
enum class DvrFacts {
    kProfileSlot,  // the profile's DVR slot (DVR_CONFIG)
    kDevice,       // the device's DEVICEINFO and its live stream
};

// Whose name a placed camera shows on its picture.
enum class OnScreenName {
    kCallerText,    // the caller's text (the tree node's)
    kDeviceCamera,  // the camera's name in the device's DEVICEINFO
};

// Which cameras a DVR node lists once its DVR connects.
enum class TreeFill {
    kSlotCameras,    // the slot's camera count and alias names
    kStreamCameras,  // the stream's camera count, names from DEVICEINFO
};

// What a de-interlace switch belongs to.
enum class DeinterlaceKey {
    kDvrAndCamera,  // one per camera of each DVR
    kCameraNumber,  // one per camera number, shared by every DVR
};

// How a DVR that connects again gets its cameras back.
enum class Reconnect {
    kRestoreWindows,  // each window of the restore table gets its camera back
    kReapplyView,     // the window's current view is applied again
};

// Which input of the video grid the window filters, and how.
enum class GridInputRules {
    kMainWindow,     // focus loss and the middle button alone swallowed
    kMonitorWindow,  // a right double click leaves full screen
};

// Where the window arrangements of the split layouts live.
enum class PositionStore {
    kPosCfgFile,  // read from pos.cfg when built, written at close
    kMemory,      // identity at creation, never read or written
};

struct LiveViewPolicy {
    const char* kind;
    DvrFacts dvrFacts;
    OnScreenName onScreenName;
    TreeFill treeFill;
    DeinterlaceKey deinterlace;
    Reconnect reconnect;
    GridInputRules gridInput;
    PositionStore positions;
    // The window turns to PLAY before each picture it is handed.
    bool playBeforeImage;
    // A status pass turns a window to PLAY when its camera's signal came
    // back or failed, or the camera was enabled.
    bool statusSetsPlay;
    // A camera is placed only while its DVR's stream is ready (otherwise the
    // drop checks that).
    bool placeOnlyWhenReady;
    // Asking the devices again for the windows of a layout also writes each
    // camera's window into the camera-to-window table.
    bool requestRewritesCameraWindow;
    // A click in the view leaves full screen whether or not its window shows
    // a camera (otherwise only a click on a camera does).
    bool anyClickLeavesFullScreen;
    // The tree image of a camera an event called up while every reserved
    // window was busy.
    int busyCallUpImage;
    // The form has a quick-select box, the view buttons (Save, Rename,
    // Delete) and an application-wide message hook.
    bool quickSelectBox;
    bool viewButtons;
    bool applicationHook;
};

inline constexpr LiveViewPolicy kMainWindowPolicy{
    .kind = "main window",
    .dvrFacts = DvrFacts::kProfileSlot,
    .onScreenName = OnScreenName::kCallerText,
    .treeFill = TreeFill::kSlotCameras,
    .deinterlace = DeinterlaceKey::kDvrAndCamera,
    .reconnect = Reconnect::kRestoreWindows,
    .gridInput = GridInputRules::kMainWindow,
    .positions = PositionStore::kPosCfgFile,
    .playBeforeImage = true,
    .statusSetsPlay = true,
    .placeOnlyWhenReady = true,
    .requestRewritesCameraWindow = false,
    .anyClickLeavesFullScreen = false,
    .busyCallUpImage = 20,
    .quickSelectBox = true,
    .viewButtons = true,
    .applicationHook = true,
};

inline constexpr LiveViewPolicy kMonitorWindowPolicy{
    .kind = "monitor window",
    .dvrFacts = DvrFacts::kDevice,
    .onScreenName = OnScreenName::kDeviceCamera,
    .treeFill = TreeFill::kStreamCameras,
    .deinterlace = DeinterlaceKey::kCameraNumber,
    .reconnect = Reconnect::kReapplyView,
    .gridInput = GridInputRules::kMonitorWindow,
    .positions = PositionStore::kMemory,
    .playBeforeImage = false,
    .statusSetsPlay = false,
    .placeOnlyWhenReady = false,
    .requestRewritesCameraWindow = true,
    .anyClickLeavesFullScreen = true,
    .busyCallUpImage = 12,
    .quickSelectBox = false,
    .viewButtons = false,
    .applicationHook = false,
};

}  // namespace qenodvr
