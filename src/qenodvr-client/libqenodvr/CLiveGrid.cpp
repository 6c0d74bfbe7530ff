/*
 * Decides which camera of which DVR each live window shows, and keeps its tables in step.
 * m_WindowCamera maps a window to a camera code; m_CameraWindow maps back, storing the window plus
 * one so that 0 means not shown. m_WindowCameraRestore remembers a window's camera across a
 * disconnect, m_SavedWindowCamera across a split change or an enlargement. AssignCameraToWindow
 * and RemoveCameraFromWindow change the tables first and then have the device ask again what to
 * stream, a question HandleChannelQuery answers from them. Windows are not screen positions: the
 * grid holds that mapping, and PosCH reads it.
 */
#include "qenodvr-client/libqenodvr/CLiveGrid.h"

#include <algorithm>

#include "qenodvr-client/libqenodvr/CDvrDevice.h"

namespace qenodvr {

namespace {

bool IsIndex(int v) { return v >= 0 && v < TOVIK_MAX_CHANNEL; }

// The post-processing level of an enlarged camera's decoder.
constexpr long kEnlargedPostProcessLevel = 10;

}  // namespace

// Gives 0 for a type out of range and also for type 8, so loops bounded by the count simply do
// nothing then. Types 0 and 9 both have one window.
int SplitWindowCount(int type) {
    static constexpr int kCounts[kSplitTypes] = {1, 4, 6, 8, 9, 10, 13, 16, 0, 1, 25, 36, 64};
    return type >= 0 && type < kSplitTypes ? kCounts[type] : 0;
}

// The row has as many entries as there are channels, so distinct values in range already make it a
// full permutation. A row of zeros fails at its second entry, where channel 0 has been seen.
bool IsArrangement(const std::array<int32_t, TOVIK_MAX_CHANNEL>& row) {
    std::array<bool, TOVIK_MAX_CHANNEL> seen{};
    for (int32_t ch : row) {
        if (!IsIndex(ch) || seen[ch]) return false;
        seen[ch] = true;
    }
    return true;
}

CLiveGrid::CLiveGrid() {
    // In this table -1 means nothing is kept aside, while the other window tables use 0 for empty.
    m_SavedWindowCamera.fill(-1);
}

// The device list is kept by pointer and read anew at each lookup, so it must outlive its use
// here. A null host is replaced by the default one, which is why host_ is called without a check
// elsewhere; a null grid or device list is tested for at each use.
void CLiveGrid::Attach(IMPCView2* grid, const std::vector<CDvrDevice*>* devices, LiveGridHost* host) {
    grid_ = grid;
    devices_ = devices;
    host_ = host ? host : &defaultHost_;
}

// Mode 1 makes a DVR's cameras leave windows beyond a smaller split; while one camera is enlarged,
// any mode but 0 makes them leave. An index out of range is ignored here and reads as 0.
void CLiveGrid::SetNetworkSaving(int dvr, int32_t mode) {
    if (dvr >= 0 && dvr < MAX_SERVERS) networkSaving_[dvr] = mode;
}

int32_t CLiveGrid::NetworkSaving(int dvr) const { return dvr >= 0 && dvr < MAX_SERVERS ? networkSaving_[dvr] : 0; }

// Under kCameraNumber all DVRs share row 0, so a type set for camera 3 of one DVR holds for camera
// 3 of the others. The index is not checked here: callers must have checked dvr.
CLiveGrid::Table& CLiveGrid::DeinterlaceRow(int dvr) {
    return policy_->deinterlace == DeinterlaceKey::kCameraNumber ? deinterlace_[0] : deinterlace_[dvr];
}

void CLiveGrid::SetDeinterlace(int dvr, int camera, int32_t type) {
    if (dvr >= 0 && dvr < MAX_SERVERS && IsIndex(camera)) DeinterlaceRow(dvr)[camera] = type;
}

int32_t CLiveGrid::Deinterlace(int dvr, int camera) const {
    if (dvr < 0 || dvr >= MAX_SERVERS || !IsIndex(camera)) return 0;
    return policy_->deinterlace == DeinterlaceKey::kCameraNumber ? deinterlace_[0][camera] : deinterlace_[dvr][camera];
}

// The type is stored as well as sent, because AssignCameraToWindow sends the stored one again
// whenever the camera is placed.
void CLiveGrid::SwitchDeinterlace(int32_t code, int32_t type) {
    if (!HoldsCamera(code)) return;
    const int dvr = CodeDvr(code);
    const int camera = CodeCamera(code);
    SetDeinterlace(dvr, camera, type);
    CDvrDevice* device = Device(dvr);
    if (device && device->stream) {
        device->stream->put_CameraDeinterlace(camera, static_cast<CAMERA_DEINTERLACE_TYPE>(type));
    }
}

CDvrDevice* CLiveGrid::Device(int dvr) const {
    if (!devices_ || dvr < 0 || static_cast<std::size_t>(dvr) >= devices_->size()) return nullptr;
    return (*devices_)[dvr];
}

int CLiveGrid::CameraCount(int dvr) const {
    const CDvrDevice* device = Device(dvr);
    return device ? device->DeviceCameraCount() : 0;
}

// A missing device, a device not yet started and a failed query all count as stopped, so callers
// need to test only the state.
STREAM_STATE CLiveGrid::StreamStateOf(int dvr) const {
    const CDvrDevice* device = Device(dvr);
    STREAM_STATE state = STREAM_STATE_STOP;
    if (!device || !device->stream || FAILED(device->stream->get_StreamState(&state))) return STREAM_STATE_STOP;
    return state;
}

// Without a grid each position holds the window of the same number. A failed lookup gives -1,
// which callers must reject before using it as an index.
int CLiveGrid::PosCH(int position) const {
    if (!grid_) return position;
    long ch = -1;
    return SUCCEEDED(grid_->get_PosCH(position, &ch)) ? static_cast<int>(ch) : -1;
}

std::string CLiveGrid::CameraAlias(int dvr, int camera) const {
    const CDvrDevice* device = Device(dvr);
    return device ? device->GetCameraAlias(camera) : std::string();
}

std::string CLiveGrid::OnScreenName(int dvr, int camera, const std::string& callerText) const {
    return policy_->onScreenName == OnScreenName::kDeviceCamera ? CameraAlias(dvr, camera) : callerText;
}

// Undoes the offset of the table: a stored 3 is window 2, and a stored 0 becomes -1, meaning not
// shown.
int CLiveGrid::WindowOf(int dvr, int camera) const {
    if (dvr < 0 || dvr >= MAX_SERVERS || !IsIndex(camera)) return -1;
    return m_CameraWindow[dvr][camera] - 1;
}

// Places a camera only in an empty window and only if it is shown nowhere else; otherwise it
// returns without a word. Callers that must know the outcome compare m_WindowCamera afterwards, as
// RestoreDeviceWindows and ApplyView do. To move a camera, remove it first.
void CLiveGrid::AssignCameraToWindow(int dvr, int camera, const std::string& name, int window) {
    CDvrDevice* device = Device(dvr);
    if (!device || dvr >= MAX_SERVERS) return;
    // Under this policy a camera of an unconnected DVR is refused; ApplyView then leaves its
    // window waiting through AwaitDevice.
    if (policy_->placeOnlyWhenReady && StreamStateOf(dvr) != STREAM_STATE_READY) return;
    if (camera < 0 || camera >= CameraCount(dvr)) return;
    if (m_CameraWindow[dvr][camera] != 0) return;
    if (!IsIndex(window)) return;
    // A window shows one camera: its own leaves first, through its caller.
    if (HoldsCamera(m_WindowCamera[window])) return;

    // All three tables must be written before UpdateMonitorChannel, since the answer to the
    // device's question is read from them. Camera 5 placed in window 2 stores its code at window 2
    // and the number 3 at camera 5.
    m_WindowCamera[window] = m_WindowCameraRestore[window] = CameraCode(dvr, camera);
    m_CameraWindow[dvr][camera] = window + 1;
    device->UpdateMonitorChannel(camera);
    if (device->stream) {
        device->stream->put_CameraDeinterlace(camera, static_cast<CAMERA_DEINTERLACE_TYPE>(Deinterlace(dvr, camera)));
    }
    if (grid_) {
        grid_->SetCHStatus(window, kWindowWait);
        grid_->ChannelOsdSet(window, name, CHANNEL_OSD_ALL, static_cast<long>(motionColour_));
        grid_->PosSelectCH(window);
        if (device->stream) {
            // Figures the stream cannot give are not drawn.
            LINE_CROSSING_INFO line{};
            if (SUCCEEDED(device->stream->CameraLineCrossingInfoGet(camera, &line))) grid_->SetLineCrossing(window, line);
            MISSING_OBJECT_INFO missing{};
            if (SUCCEEDED(device->stream->CameraMissingObjInfoGet(camera, &missing))) grid_->SetMissingObj(window, missing);
            UNATTENDED_OBJECT_INFO unattended{};
            if (SUCCEEDED(device->stream->CameraUnattendedObjInfoGet(camera, &unattended))) {
                grid_->SetUnattendedObj(window, unattended);
            }
            FLOW_COUNTING_INFO flow{};
            if (SUCCEEDED(device->stream->CameraFlowCountingInfoGet(camera, &flow))) grid_->SetFlowCounting(window, flow);
        }
    }
    host_->CameraShown(dvr, camera);
    host_->ChannelRowChanged(window, false);
    host_->PostDeviceStatus(dvr);
}

void CLiveGrid::AssignCamera(int dvr, int camera, int window, const std::string& callerText) {
    AssignCameraToWindow(dvr, camera, OnScreenName(dvr, camera, callerText), window);
}

// Returns 0 when the camera left a window and 1 when there was nothing to remove. A camera number
// beyond what the device now reports also gives 1 and leaves the tables as they are, which is why
// ClearAllWindows wipes them itself afterwards.
int CLiveGrid::RemoveCameraFromWindow(int dvr, int camera) {
    if (dvr < 0 || dvr >= MAX_SERVERS) return 1;
    if (camera < 0 || camera >= CameraCount(dvr) || m_CameraWindow[dvr][camera] == 0) return 1;
    const int window = m_CameraWindow[dvr][camera] - 1;
    if (grid_) grid_->SetCHStatus(window, kWindowStop);
    // The host hears of the row while the tables still name the camera, and of the hidden camera
    // only after they are cleared.
    host_->ChannelRowChanged(window, false);
    // Clearing the restore entry as well keeps a reconnect from bringing back a camera that was
    // removed on purpose; DeviceStopped leaves that entry alone for the opposite reason.
    m_WindowCamera[window] = m_WindowCameraRestore[window] = 0;
    m_CameraWindow[dvr][camera] = 0;
    // Asked after the tables are cleared, so the device finds this grid no longer showing the
    // camera.
    if (CDvrDevice* device = Device(dvr)) device->UpdateMonitorChannel(camera);
    host_->CameraHidden(dvr, camera);
    return 0;
}

void CLiveGrid::ClearAllWindows() {
    for (int p = 0; p < kPositions; ++p) {
        const int window = PosCH(p);
        if (!IsIndex(window)) continue;
        const int32_t code = m_WindowCamera[window];
        if (HoldsCamera(code)) RemoveCameraFromWindow(CodeDvr(code), CodeCamera(code));
        m_SavedWindowCamera[window] = -1;
    }
    host_->ResetCameraIcons();
    // A camera its device can no longer name (a rebuilt device has no
    // stream yet) still leaves its window, and a window waiting for its DVR
    // waits no more: every window is emptied.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        if ((m_WindowCamera[w] != 0 || HoldsCamera(m_WindowCameraRestore[w])) && grid_) grid_->SetCHStatus(w, kWindowStop);
    }
    for (Table& row : m_CameraWindow) row.fill(0);
    m_WindowCamera.fill(0);
    m_WindowCameraRestore.fill(0);
    host_->ShowStatusAnew();
}

void CLiveGrid::StoreArrangement() { StoreArrangementInto(m_PositionTable, false); }

// Writes the grid's present positions into the row of the current split type. With withType the
// table also records that type as the chosen one.
void CLiveGrid::StoreArrangementInto(PositionTable& table, bool withType) const {
    if (m_SplitMode < 0 || m_SplitMode >= kSplitTypes) return;
    if (withType) table.SetSplitType(m_SplitMode, m_SplitMode);
    // The grid may already carry another type's arrangement, as after ApplyView and before
    // SetSplitMode. Storing it now would overwrite the current type's row with positions that
    // belong to the other.
    if (shownArrangement_ >= 0 && shownArrangement_ != m_SplitMode) return;
    for (int p = 0; p < kPositions; ++p) {
        const int ch = PosCH(p);
        if (ch >= 0) table.SetArrangement(m_SplitMode, p, ch);
    }
}

// Works on a copy, so asking for the current positions does not change the stored table.
PositionTable CLiveGrid::CurrentPositions() const {
    PositionTable table = m_PositionTable;
    StoreArrangementInto(table, true);
    return table;
}

void CLiveGrid::ApplyArrangement(int type) {
    if (!grid_ || type < 0 || type >= kSplitTypes) return;
    for (int p = 0; p < kPositions; ++p) grid_->SetPosCH(p, m_PositionTable.Arrangement(type, p));
    shownArrangement_ = type;
}

// Returns true when the split changed or, for kStoreSplitOnly, when the arrangement was stored. An
// unknown type or the present one gives false, though the present one is still sent to the grid
// again.
bool CLiveGrid::SetSplitMode(int type) {
    if (type != kStoreSplitOnly && (type < 0 || type >= kSplitTypes)) return false;
    if (type == m_SplitMode) {
        if (grid_) grid_->ChangeScreenMode(type);
        return false;
    }
    // The old positions must be read before ApplyArrangement replaces them in the grid.
    // SaveLastView likewise runs while the grid and m_SplitMode still describe the old split.
    StoreArrangementInto(m_PositionTable, true);
    if (type == kStoreSplitOnly) return true;
    host_->SaveLastView();
    if (grid_) grid_->ChangeScreenMode(type);
    ApplyArrangement(type);
    ReleaseDisplacedCameras(type);
    m_SplitMode = type;
    return true;
}

// Going from 16 windows to 4, cameras in windows 4 to 15 leave if their DVR's saving mode is 1,
// but their codes stay in m_SavedWindowCamera. Going back to 16 finds those codes below the new
// count and places the cameras again.
void CLiveGrid::ReleaseDisplacedCameras(int type) {
    const int count = SplitWindowCount(type);
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = m_WindowCamera[w];
        if (!HoldsCamera(code)) continue;
        m_SavedWindowCamera[w] = code;
        if (w >= count && NetworkSaving(CodeDvr(code)) == 1) RemoveCameraFromWindow(CodeDvr(code), CodeCamera(code));
    }
    for (int w = 0; w < count; ++w) {
        const int32_t code = m_SavedWindowCamera[w];
        if (!HoldsCamera(code)) continue;
        // For a camera that never left its window this does nothing, as it is already placed. The
        // saved entry is used up either way.
        AssignCameraToWindow(CodeDvr(code), CodeCamera(code), CameraAlias(CodeDvr(code), CodeCamera(code)), w);
        m_SavedWindowCamera[w] = -1;
    }
}

// Has the devices ask again about cameras already in the first windows, without moving any. Needed
// when the size a window wants has changed but its camera has not.
void CLiveGrid::RequestWindowCameras(int count) {
    count = std::clamp(count, 0, static_cast<int>(TOVIK_MAX_CHANNEL));
    for (int w = 0; w < count; ++w) {
        const int32_t code = m_WindowCamera[w];
        if (!HoldsCamera(code)) continue;
        const int dvr = CodeDvr(code);
        const int camera = CodeCamera(code);
        if (policy_->requestRewritesCameraWindow && dvr < MAX_SERVERS && IsIndex(camera)) {
            m_CameraWindow[dvr][camera] = w + 1;
        }
        if (CDvrDevice* device = Device(dvr)) device->UpdateMonitorChannel(camera);
    }
}

// Enlarges one window. The mode is set before anything else, so each question a device asks from
// here on gets the XGA answer, even if the channel is invalid or its window is empty.
void CLiveGrid::EnterExclusive(int channel) {
    m_ExclusiveMode = 1;
    if (!IsIndex(channel)) return;
    // Every window's camera is kept aside; those of saving DVRs stop for
    // the time the enlarged one needs the bandwidth.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = m_WindowCamera[w];
        if (!HoldsCamera(code)) continue;
        m_SavedWindowCamera[w] = code;
        if (w != channel && NetworkSaving(CodeDvr(code)) != 0) {
            RemoveCameraFromWindow(CodeDvr(code), CodeCamera(code));
        }
    }
    const int32_t code = m_WindowCamera[channel];
    if (!HoldsCamera(code)) return;
    const int dvr = CodeDvr(code);
    const int camera = CodeCamera(code);
    CDvrDevice* device = Device(dvr);
    if (device && device->stream) device->stream->SetPostProcessLevel(camera, kEnlargedPostProcessLevel);
    m_ExclusiveDvr = dvr;
    m_ExclusiveCamera = camera;
    if (grid_) {
        grid_->SetStretchImage(channel, 1);
        grid_->SetIntelligentInvalid(1);
        grid_->SetStretchImageRate(channel, 100);
    }
    // The camera was streaming at its small size; asking again with the mode set raises it to the
    // enlarged resolution.
    if (device) device->UpdateMonitorChannel(camera);
}

void CLiveGrid::LeaveExclusive() {
    // Must be cleared before RequestWindowCameras, or the devices would be told XGA for the small
    // windows again.
    m_ExclusiveMode = 0;
    const int count = SplitWindowCount(m_SplitMode);
    RequestWindowCameras(count);
    if (m_ExclusiveDvr >= 0 && m_ExclusiveCamera >= 0) {
        const int window = WindowOf(m_ExclusiveDvr, m_ExclusiveCamera);
        if (grid_ && window >= 0) grid_->SetStretchImage(window, 0);
    }
    m_ExclusiveDvr = m_ExclusiveCamera = -1;
    // Brings back the cameras EnterExclusive removed. Only windows of the current split are
    // refilled; codes kept for higher windows wait until a larger split reaches them.
    for (int w = 0; w < count; ++w) {
        const int32_t code = m_SavedWindowCamera[w];
        if (!HoldsCamera(code)) continue;
        AssignCameraToWindow(CodeDvr(code), CodeCamera(code), CameraAlias(CodeDvr(code), CodeCamera(code)), w);
        m_SavedWindowCamera[w] = -1;
    }
}

// Sets shown as soon as the arguments are valid, but returns false if no window of the current
// split holds the camera. In a split of 4, a camera in window 9 is thus reported shown, with its
// resolution left untouched.
bool CLiveGrid::HandleChannelQuery(int dvr, int camera, bool* shown, CAMERA_RESOLUTION* resolution) {
    if (dvr < 0 || dvr >= MAX_SERVERS || !IsIndex(camera) || !shown || !resolution) return false;
    *shown = m_CameraWindow[dvr][camera] > 0;
    if (m_ExclusiveMode == 1) {
        *resolution = CAMERA_RESOLUTION_XGA;
        return true;
    }
    const int count = SplitWindowCount(m_SplitMode);
    const int32_t code = CameraCode(dvr, camera);
    int channel = -1;
    for (int i = 0; i < count; ++i) {
        if (m_WindowCamera[i] == code) {
            channel = i;
            break;
        }
    }
    if (channel < 0) return false;
    // The grid gives resolutions by position, so the window is turned back into one: if position 5
    // holds window 2, a camera in window 2 takes the resolution of position 5.
    int position = -1;
    for (int j = 0; j < count; ++j) {
        if (PosCH(j) == channel) position = j;
    }
    if (position >= 0 && grid_) grid_->GetChannelResolution(position, resolution);
    return true;
}

// Empties the DVR's windows but keeps m_WindowCameraRestore, from which RestoreDeviceWindows
// refills them after a reconnect. The device is not asked to update its channels here.
void CLiveGrid::DeviceStopped(int dvr) {
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
        const int window = m_CameraWindow[dvr][c] - 1;
        if (window < 0) continue;
        if (grid_) grid_->SetCHStatus(window, kWindowStop);
        host_->ChannelRowChanged(window, true);
        m_WindowCamera[window] = 0;
        m_CameraWindow[dvr][c] = 0;
    }
}

void CLiveGrid::RestoreDeviceWindows(int dvr) {
    // Placing and removing rewrite the table: work from what it held.
    const Table remembered = m_WindowCameraRestore;
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = remembered[w];
        if (!HoldsCamera(code) || CodeDvr(code) != dvr || !IsIndex(CodeCamera(code))) continue;
        if (m_WindowCamera[w] == code) continue;  // back already
        const int camera = CodeCamera(code);
        // The camera may meanwhile sit in another window, and AssignCameraToWindow refuses one
        // that is shown anywhere. If it is shown nowhere, this changes nothing and the restore
        // entry survives.
        RemoveCameraFromWindow(dvr, camera);
        AssignCameraToWindow(dvr, camera, CameraAlias(dvr, camera), w);
        // A view may name a camera beyond what the DVR turned out to have:
        // its window stops waiting for it once the DVR has told its count.
        const int count = CameraCount(dvr);
        // With 8 cameras reported, a window waiting for camera index 9 is given up. A count of 0
        // is not taken as an answer, so the window goes on waiting.
        if (m_WindowCamera[w] != code && m_WindowCameraRestore[w] == code && StreamStateOf(dvr) == STREAM_STATE_READY &&
            count > 0 && camera >= count) {
            m_WindowCameraRestore[w] = 0;
            if (grid_) grid_->SetCHStatus(w, kWindowStop);
        }
    }
}

// With any other reconnect policy the caller's function places the cameras; if it is empty,
// nothing is placed.
void CLiveGrid::DeviceConnected(int dvr, const std::function<void()>& reapplyView) {
    if (policy_->reconnect == Reconnect::kRestoreWindows) {
        RestoreDeviceWindows(dvr);
    } else if (reapplyView) {
        reapplyView();
    }
}

// The result tells whether the camera has a window here, not whether a picture was drawn: a
// missing grid or a failed fetch still gives true.
bool CLiveGrid::RelayImage(int dvr, int camera, const std::function<void(const DEVICE_IMAGE& picture)>& also) {
    const int window = WindowOf(dvr, camera);
    if (window < 0) return false;
    CDvrDevice* device = Device(dvr);
    if (!device || !device->stream || !grid_) return true;
    DEVICE_IMAGE picture;
    if (FAILED(device->stream->DeviceImageGet(camera, &picture))) return true;
    if (policy_->playBeforeImage) grid_->SetCHStatus(window, kWindowPlay);
    grid_->SetImage(window, &picture);
    if (also) also(picture);
    // Each fetched picture is handed back to the stream, and only after the grid and the extra
    // receiver have had it. The receiver must therefore finish with the picture before it returns.
    device->stream->DeviceImageRelease(&picture);
    return true;
}

// Kinds 0, 1 and 2 are line crossing, missing object and unattended object; any other value is
// taken as flow counting. If the stream cannot give the figures, the grid keeps what it had.
void CLiveGrid::ShowAnalytics(int dvr, int camera, int kind) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL || !grid_) return;
    const int window = WindowOf(dvr, camera);
    CDvrDevice* owner = Device(dvr);
    if (window < 0 || !owner || !owner->stream) return;
    IRemoteMonitorStream* stream = owner->stream.get();
    switch (kind) {
        case 0: {
            LINE_CROSSING_INFO info{};
            if (SUCCEEDED(stream->CameraLineCrossingInfoGet(camera, &info))) grid_->SetLineCrossing(window, info);
            break;
        }
        case 1: {
            MISSING_OBJECT_INFO info{};
            if (SUCCEEDED(stream->CameraMissingObjInfoGet(camera, &info))) grid_->SetMissingObj(window, info);
            break;
        }
        case 2: {
            UNATTENDED_OBJECT_INFO info{};
            if (SUCCEEDED(stream->CameraUnattendedObjInfoGet(camera, &info))) grid_->SetUnattendedObj(window, info);
            break;
        }
        default: {
            FLOW_COUNTING_INFO info{};
            if (SUCCEEDED(stream->CameraFlowCountingInfoGet(camera, &info))) grid_->SetFlowCounting(window, info);
            break;
        }
    }
}

void CLiveGrid::ShowDeviceStatus(int dvr, const DEVICE_STATUS& latest, const DEVICE_STATUS& handled,
                                 int cameraCount, const std::array<int32_t, TOVIK_MAX_CHANNEL>& motionMarks) {
    if (dvr < 0 || dvr >= MAX_SERVERS || !grid_) return;
    cameraCount = std::clamp(cameraCount, 0, static_cast<int>(TOVIK_MAX_CHANNEL));
    for (int i = 0; i < cameraCount; ++i) {
        const int window = m_CameraWindow[dvr][i] - 1;
        if (window < 0) continue;
        const uint32_t now = latest.ChannelStatus[i];
        const uint32_t old = handled.ChannelStatus[i];
        const uint32_t signal = now & CHANNEL_SIGNAL_MASK;
        // A camera whose signal returned or failed, or that was enabled,
        // shows its state instead of waiting for pictures.
        const bool signalChanged = (signal == CHANNEL_SIGNAL_NORMAL || signal == CHANNEL_SIGNAL_NOSIGNAL) &&
                                   (old & CHANNEL_SIGNAL_MASK) != signal;
        const bool enabled = (now & CHANNEL_SIGNAL_ENABLEFLAG) && !(old & CHANNEL_SIGNAL_ENABLEFLAG);
        // A camera going from no signal to normal counts as changed, while one staying normal does
        // not, so repeated reports leave the window's state alone. The camera status and motion
        // mark below are sent in either case.
        if (policy_->statusSetsPlay && (signalChanged || enabled)) grid_->SetCHStatus(window, kWindowPlay);
        grid_->ChannelCameraSet(window, latest.CameraStatus[i], motionMarks[i]);
    }
}

// The window's present camera leaves first, then the dropped one leaves its old window, since
// AssignCameraToWindow refuses both an occupied window and a camera already shown. A camera
// dropped on its own window goes in the first step and is placed anew.
void CLiveGrid::DropCamera(int dvr, int camera, const std::string& callerText, int window) {
    if (!IsIndex(window)) return;
    const int32_t code = m_WindowCamera[window];
    if (HoldsCamera(code)) RemoveCameraFromWindow(CodeDvr(code), CodeCamera(code));
    if (WindowOf(dvr, camera) >= 0) RemoveCameraFromWindow(dvr, camera);
    AssignCamera(dvr, camera, window, callerText);
}

// Fills empty windows in the order of screen positions. With the first position occupied, cameras
// 4 and 7 go to the next two free ones and the result is 2. The result counts cameras taken from
// the list, including any that AssignCameraToWindow refuses.
int CLiveGrid::AddAll(int dvr, const std::vector<int>& cameras, const std::function<void(int camera)>& taken) {
    std::size_t next = 0;
    for (int p = 0; p < kPositions; ++p) {
        const int window = PosCH(p);
        if (!IsIndex(window)) continue;
        m_SavedWindowCamera[window] = m_WindowCamera[window];
        if (m_WindowCamera[window] > 0) continue;
        if (next >= cameras.size()) break;
        const int camera = cameras[next++];
        if (taken) taken(camera);
        RemoveCameraFromWindow(dvr, camera);
        AssignCameraToWindow(dvr, camera, CameraAlias(dvr, camera), window);
    }
    return static_cast<int>(next);
}

void CLiveGrid::PutBackLayout(const std::array<int32_t, kPositions>& positions, const Table& codes) {
    for (int p = 0; p < kPositions; ++p) {
        if (grid_) grid_->SetPosCH(p, positions[p]);
    }
    // All windows are emptied before any is filled. In a single pass, a camera still shown in a
    // later window would be refused at its new place.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = m_WindowCamera[w];
        if (HoldsCamera(code)) RemoveCameraFromWindow(CodeDvr(code), CodeCamera(code));
    }
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = codes[w];
        if (!HoldsCamera(code)) continue;
        const int dvr = CodeDvr(code);
        const int camera = CodeCamera(code);
        if (dvr >= 0 && camera >= 0) AssignCameraToWindow(dvr, camera, CameraAlias(dvr, camera), w);
    }
}

void CLiveGrid::DisableWindow(int window) {
    if (!IsIndex(window)) return;
    const int32_t code = m_WindowCamera[window];
    if (HoldsCamera(code)) RemoveCameraFromWindow(CodeDvr(code), CodeCamera(code));
    if (grid_) grid_->PosSelectCH(window);
    // Without this, the next split change or the end of an enlargement could put a kept camera
    // back into the window.
    m_SavedWindowCamera[window] = -1;
}

// Windows are not emptied first, so one that already holds a camera keeps it. The split mode is
// not changed either; the view's arrangement is only sent to the grid.
void CLiveGrid::ApplyView(const POS_SET_DATA& view, const std::function<int(const std::string&)>& dvrOfHost) {
    for (int t = 0; t < kSplitTypes; ++t) {
        // A row that is no arrangement (older files hold zeros) would stack
        // every window onto one: it counts as the plain order.
        const bool usable = IsArrangement(view.DRAWER_SPLIT[t]);
        for (int p = 0; p < kPositions; ++p) m_PositionTable.SetArrangement(t, p, usable ? view.DRAWER_SPLIT[t][p] : p);
    }
    ApplyArrangement(view.SPLIT_MODE);
    for (int m = 0; m < cms::kViewWindows; ++m) {
        const POS_DATA& pos = view.POS[m];
        if (!IsIndex(pos.CAM)) continue;
        const int dvr = dvrOfHost ? dvrOfHost(pos.DVR) : -1;
        if (dvr < 0 || !Device(dvr)) continue;
        AssignCameraToWindow(dvr, pos.CAM, CameraAlias(dvr, pos.CAM), m);
        // Still empty means the placement was refused, perhaps because the DVR is not connected
        // yet.
        if (m_WindowCamera[m] == 0) AwaitDevice(dvr, pos.CAM, m);
    }
}

// Records the camera only in the restore table. The window still counts as empty, so another
// camera may take it and replace the entry; a window already waiting for a camera keeps that one.
void CLiveGrid::AwaitDevice(int dvr, int camera, int window) {
    // Only a DVR that is not connected yet can still turn out to have the
    // camera; one that is connected refused it.
    const STREAM_STATE state = StreamStateOf(dvr);
    if (state == STREAM_STATE_READY || HoldsCamera(m_WindowCameraRestore[window])) return;
    m_WindowCameraRestore[window] = CameraCode(dvr, camera);
    if (!grid_) return;
    grid_->SetCHStatus(window, state == STREAM_STATE_CONNECTING ? kWindowWait : kWindowStop);
    grid_->ChannelOsdSet(window, CameraAlias(dvr, camera), CHANNEL_OSD_ALL, static_cast<long>(motionColour_));
}

// Given codes replace the windows' own contents entirely, waiting cameras included. An empty
// window is written as camera -1, which ApplyView skips.
void CLiveGrid::CaptureView(POS_SET_DATA& view, const std::function<std::string(int dvr)>& hostOfDvr,
                            const Table* codes) {
    view.SPLIT_MODE = m_SplitMode;
    for (int i = 0; i < cms::kViewWindows; ++i) {
        // A window waiting for its DVR keeps its camera in the view: it is
        // what the window shows once the DVR connects.
        const int32_t shown = HoldsCamera(m_WindowCamera[i]) ? m_WindowCamera[i] : m_WindowCameraRestore[i];
        const int32_t code = codes ? (*codes)[i] : shown;
        if (HoldsCamera(code) && hostOfDvr) {
            view.POS[i] = {hostOfDvr(CodeDvr(code)), CodeCamera(code)};
        } else {
            view.POS[i] = {"", -1};
        }
    }
    // Brings the current type's row up to date from the grid before all rows are copied into the
    // view.
    StoreArrangement();
    for (int t = 0; t < kSplitTypes; ++t) {
        for (int p = 0; p < kPositions; ++p) view.DRAWER_SPLIT[t][p] = m_PositionTable.Arrangement(t, p);
    }
}

}  // namespace qenodvr
