#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "qenodvr-client/libqenodvr/LiveViewPolicy.h"
#include "qenodvr-client/libqenodvr/PositionTable.h"
#include "tovik/typelib/TovikTypeLib.h"

class CDvrDevice;

namespace qenodvr {

// A camera as the live tables name it: DVR index x 1000 + camera index + 1;
// 0 is no camera.
constexpr int32_t CameraCode(int dvr, int camera) { return dvr * 1000 + camera + 1; }
constexpr int CodeDvr(int32_t code) { return code / 1000; }
constexpr int CodeCamera(int32_t code) { return code % 1000 - 1; }
// True when the code names a camera (its camera part is above 0); -1 and 0
// name none.
constexpr bool HoldsCamera(int32_t code) { return code % 1000 > 0; }

// Window counts of the split types; 0 for any type outside 0..12 (and for 8).
int SplitWindowCount(int type);

// The split type that stores the arrangement without switching (at close).
inline constexpr int kStoreSplitOnly = 99;

// Window states of the video grid.
inline constexpr long kWindowStop = 100;
inline constexpr long kWindowWait = 101;
inline constexpr long kWindowPlay = 102;

// What a grid's window (the main window or a monitor window) does around the
// tables: its device tree, its channel rows and its status refresh. Every
// hook runs on the GUI thread inside the grid's operation; the defaults do
// nothing.
class LiveGridHost {
public:
    virtual ~LiveGridHost() = default;
    // The camera's tree node shows it placed.
    virtual void CameraShown(int /*dvr*/, int /*camera*/) {}
    // The camera left its window: its node shows it not placed, unless the
    // DVR refused to play it.
    virtual void CameraHidden(int /*dvr*/, int /*camera*/) {}
    // Every camera node shows "not placed".
    virtual void ResetCameraIcons() {}
    // The channel row of a window changed; `select` makes it current.
    virtual void ChannelRowChanged(int /*window*/, bool /*select*/) {}
    // The DVR's status is to be applied again (the window shows a new camera).
    virtual void PostDeviceStatus(int /*dvr*/) {}
    // The windows show every DVR's next status as new (the cameras in them
    // changed); what the DVRs reported before stays reported.
    virtual void ShowStatusAnew() {}
    // The layout about to be left is kept as the "[Last]" view.
    virtual void SaveLastView() {}
};

// The placement of cameras in one video grid: which camera each window
// shows, which window shows each camera, the window arrangement of every
// split layout, the windows held back while one window is enlarged or hidden
// by a smaller layout, and the answer to a device's question whether and how
// large a camera is wanted. The main window and every monitor window keep
// one each, over their own grid and the shared devices.
//
// Indexes: DVR index (the device's slot) and camera index 0..63, view
// channel (a window of the grid) 0..63, screen position (a place of the
// current layout) 0..63. A DVR's camera count is its stream's, cut to 64,
// before it bounds anything.
//
// GUI thread only. The grid and the devices are not owned; the device list
// may change between calls, never during one.
class CLiveGrid {
public:
    using Table = std::array<int32_t, TOVIK_MAX_CHANNEL>;

    CLiveGrid();

    // The grid (null: tables only), the devices in DVR order, the host.
    void Attach(IMPCView2* grid, const std::vector<CDvrDevice*>* devices, LiveGridHost* host);
    // The kind of window the grid serves (the main window's unless set).
    void SetPolicy(const LiveViewPolicy& policy) { policy_ = &policy; }
    const LiveViewPolicy& Policy() const { return *policy_; }
    // NETWORK_SAVING_MODE of every DVR slot: 1 stops the cameras a smaller
    // layout or an enlarged window hides.
    void SetNetworkSaving(int dvr, int32_t mode);
    int32_t NetworkSaving(int dvr) const;
    // The border colour of placed cameras (the motion colour setting).
    void SetMotionColour(uint32_t colour) { motionColour_ = colour; }
    // CAMERA_DEINTERLACE_TYPE applied whenever the camera is placed. Under
    // DeinterlaceKey::kCameraNumber one switch serves the camera of that
    // index on every DVR.
    void SetDeinterlace(int dvr, int camera, int32_t type);
    int32_t Deinterlace(int dvr, int camera) const;
    // The operator's switch for the camera a window holds (its CameraCode):
    // kept for later placements and put on the camera's stream at once. A
    // code that holds no camera changes nothing.
    void SwitchDeinterlace(int32_t code, int32_t type);

    // --- the two primitives ---

    // Places the camera into window w with its name on the picture. Nothing
    // happens when the device is unknown or (placeOnlyWhenReady) not ready,
    // the camera is beyond its camera count or already shown, or w is no
    // window.
    void AssignCameraToWindow(int dvr, int camera, const std::string& name, int window);
    // The same with the name the policy gives the camera: `callerText` or
    // the device's camera name.
    void AssignCamera(int dvr, int camera, int window, const std::string& callerText = {});
    // 0 when a camera was taken out of its window, 1 when there was nothing
    // to do.
    int RemoveCameraFromWindow(int dvr, int camera);

    // Every window empty (also those waiting for their DVR), every tree node
    // "not placed", every DVR's next status shown anew.
    void ClearAllWindows();

    // --- layouts ---

    // Switches to the split type keeping each type's arrangement; false
    // when the type is the current one (the grid's mode is sent again). Type
    // 99 only stores the current arrangement. Types outside 0..12 and 99
    // change nothing.
    bool SetSplitMode(int type);
    int SplitMode() const { return m_SplitMode; }
    // Windows a layout of `type` hides give their cameras up when their DVR
    // saves bandwidth; windows it shows get theirs back.
    void ReleaseDisplacedCameras(int type);
    // The devices re-evaluate the cameras of windows 0..count-1 (and, by the
    // policy, each camera's window is written again).
    void RequestWindowCameras(int count);
    // Puts a layout's arrangement on the grid.
    void ApplyArrangement(int type);
    // The position table with the current layout's arrangement, as on the
    // grid, stored in it (what pos.cfg gets at close).
    PositionTable CurrentPositions() const;

    // --- the enlarged window ---

    // Entering: every window's camera is kept aside and the cameras of
    // bandwidth-saving DVRs other than the enlarged one are stopped; the
    // enlarged camera is recorded and asked for at full size. Leaving: the
    // kept cameras return to the windows of the current layout. Callers
    // handle the panels around the grid.
    void EnterExclusive(int channel);
    void LeaveExclusive();
    bool Exclusive() const { return m_ExclusiveMode == 1; }

    // --- devices ---

    // Whether this grid shows the camera, and how large it wants it. False
    // (resolution untouched) when no window of the current layout shows it.
    bool HandleChannelQuery(int dvr, int camera, bool* shown, CAMERA_RESOLUTION* resolution);
    // The device stopped: its windows turn to STOP and empty; the restore
    // table keeps them for its reconnection.
    void DeviceStopped(int dvr);
    // The device connected (again), or told more of itself: its cameras
    // return to the windows the restore table remembers that do not show
    // them yet; a window remembering a camera the DVR does not have stops.
    void RestoreDeviceWindows(int dvr);
    // The device connected again, as the policy says: its windows are
    // restored, or `reapplyView` puts the window's view back.
    void DeviceConnected(int dvr, const std::function<void()>& reapplyView);
    // A picture of the camera arrived: its window gets it (turned to PLAY
    // first when the policy says so), and `also` sees it before it goes
    // back to the stream. False when no window shows the camera.
    bool RelayImage(int dvr, int camera, const std::function<void(const DEVICE_IMAGE& picture)>& also = {});
    // The window of a camera, -1 when it is not shown.
    int WindowOf(int dvr, int camera) const;
    // The grid's part of a device's status: windows of cameras that came
    // back or were enabled play again, and every shown window takes the
    // camera's state and motion mark. `motionMarks` has one entry per camera.
    void ShowDeviceStatus(int dvr, const DEVICE_STATUS& latest, const DEVICE_STATUS& handled, int cameraCount,
                          const std::array<int32_t, TOVIK_MAX_CHANNEL>& motionMarks);
    // A detection the stream reported for a camera (`kind`: 0 line
    // crossing, 1 missing object, 2 unattended object, 3 flow counting):
    // its window draws the stream's figures; nothing when not shown.
    void ShowAnalytics(int dvr, int camera, int kind);

    // --- the operator ---

    // A camera dropped on window w: w's camera leaves, the camera leaves any
    // other window, then it is placed in w under the policy's name.
    void DropCamera(int dvr, int camera, const std::string& callerText, int window);
    // "Add all": walks the positions in order, keeps every window's camera
    // aside and fills each empty window with the next of `cameras` (in
    // order); each one taken is reported before it is placed. Returns how
    // many were taken.
    int AddAll(int dvr, const std::vector<int>& cameras, const std::function<void(int camera)>& taken);
    // The grid as it was when a tour began: the arrangement back on the
    // grid, every window emptied, then each window's saved camera back.
    void PutBackLayout(const std::array<int32_t, kPositions>& positions, const Table& codes);
    // "Disable": the window's camera leaves and is never put back.
    void DisableWindow(int window);

    // --- saved views ---

    // The windows, arrangements and layout of the view; `dvrOfHost` names
    // the DVR slot of a host text (-1: none). A window whose DVR is not
    // connected yet waits for it ("Waiting ..." while it connects) and is
    // kept in the restore table, so the DVR's connection places the camera.
    // The caller switches to the view's layout afterwards.
    void ApplyView(const POS_SET_DATA& view, const std::function<int(const std::string&)>& dvrOfHost);
    // The grid as a view: layout, cameras (hosts by `hostOfDvr`), also those
    // of windows waiting for their DVR, and every arrangement, the current
    // one as shown. `codes`: the cameras to record in place of the windows'
    // own (a tour's or event-to-zoom's layout).
    void CaptureView(POS_SET_DATA& view, const std::function<std::string(int dvr)>& hostOfDvr,
                     const Table* codes = nullptr);

    // The camera's alias as its device knows it; empty for an unknown one.
    std::string CameraAlias(int dvr, int camera) const;
    // The name the policy puts on the camera's picture.
    std::string OnScreenName(int dvr, int camera, const std::string& callerText) const;
    CDvrDevice* Device(int dvr) const;
    // The stream's camera count cut to 0..64; 0 without a stream.
    int CameraCount(int dvr) const;
    // The stream's state; STOP without a device or stream.
    STREAM_STATE StreamStateOf(int dvr) const;
    // The grid's channel at a position, -1 when it cannot tell.
    int PosCH(int position) const;

    // The tables, named as the windows' code knows them.
    std::array<Table, MAX_SERVERS> m_CameraWindow{};
    Table m_WindowCamera{};
    Table m_WindowCameraRestore{};
    Table m_SavedWindowCamera{};
    int m_SplitMode = 12;
    int m_ExclusiveMode = 0;
    int m_ExclusiveDvr = -1;
    int m_ExclusiveCamera = -1;
    PositionTable m_PositionTable;

private:
    // The window waits for the camera of a DVR that is not connected yet.
    void AwaitDevice(int dvr, int camera, int window);
    void StoreArrangement();
    void StoreArrangementInto(PositionTable& table, bool withType) const;
    Table& DeinterlaceRow(int dvr);

    IMPCView2* grid_ = nullptr;
    const std::vector<CDvrDevice*>* devices_ = nullptr;
    LiveGridHost defaultHost_;
    LiveGridHost* host_ = &defaultHost_;
    const LiveViewPolicy* policy_ = &kMainWindowPolicy;
    uint32_t motionColour_ = 0;
    // The split type whose arrangement the grid shows; a view being applied
    // puts its own there before the layout switches.
    int shownArrangement_ = -1;
    std::array<int32_t, MAX_SERVERS> networkSaving_{};
    std::array<Table, MAX_SERVERS> deinterlace_{};
};

// Whether a row of a view's arrangements can be put on a grid: a
// permutation of 0..63. Rows of older files hold zeros.
bool IsArrangement(const std::array<int32_t, TOVIK_MAX_CHANNEL>& row);

}  // namespace qenodvr
