/*
 * Builds a device URL for each command, sends it over link_ with the stored login, keeps the
 * outcome in lastCommandStatus_ and announces it with OnStatusInfo. Plain commands go through
 * Send; CameraPTZStatus makes its own call because JudgePtzStatus has to read the reply into the
 * PTZ fields. ConnectTo only stores the address and login, so it comes first. S_OK means that the
 * command was attempted, and its outcome is in the status.
 */
#include "tovik/remote/RemoteControl.h"

#include <tinyxml.h>

#include <cstddef>

#include "platform/http/PercentEncode.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"

namespace {

constexpr std::size_t kMaxReplyBytes = 1u << 20;

}  // namespace

RemoteControl::RemoteControl() {
    events_ = &AddConnectionPoint(DIID__IRemoteControlEvents);
    tovik::SetCommandTimes(link_, tovik::kCommandRequestSeconds);
    link_.SetMaxReplyBytes(kMaxReplyBytes);
}

RemoteControl::~RemoteControl() = default;

HRESULT RemoteControl::get_hwnd(long* pHwnd) { return tovik::GiveOut(pHwnd, window_.Hwnd()); }

HRESULT RemoteControl::ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                                 const std::string& Password) {
    host_ = Host;
    port_ = Port;
    user_ = UserName;
    password_ = Password;
    return S_OK;
}

// A speed out of range is refused before anything is sent, so no event fires and
// lastCommandStatus_ keeps its earlier value.
HRESULT RemoteControl::Move(long command, long Camera, long Speed) {
    // Only the four moves have a speed range; focus, zoom and auto-pan pass
    // theirs on as given.
    if (command <= tovik::kCommandDown && (Speed < tovik::kMinCommandSpeed || Speed > tovik::kMaxCommandSpeed))
        return E_INVALIDARG;
    return Send(tovik::PtzCommandPath(Camera, command, Speed), command, Camera);
}

HRESULT RemoteControl::CameraPreset(long Camera, long Point) {
    // Refused until a PTZ status reply has told how many presets there are.
    if (Point < 1 || Point > maxPresetPoint_) return E_INVALIDARG;
    return Send(tovik::PtzCommandPath(Camera, kCommandPreset, Point), kCommandPreset, Camera);
}

// Reports 1 only if the reply named this very camera and a usable enable value. For camera 3,
// enable 1 with channel 3 gives 1, while channel 2 or no reply at all gives 0.
HRESULT RemoteControl::CameraPTZStatus(long Camera, long* pEnabled) {
    if (!pEnabled) return E_POINTER;
    // Reset first, so values from an earlier reply cannot pass for this one's. maxPresetPoint_ is
    // left alone, and CameraPreset goes on with the last limit read.
    ptzEnabled_ = -1;
    ptzChannel_ = -1;
    autoPanIsSupp_ = -1;
    // The PTZ fields are read right after this call, so the callback must have run by the time it
    // returns.
    lastCommandStatus_ = tovik::SendDeviceCommand(
        link_, host_, tovik::LinkPort(port_), tovik::PtzStatusPath(Camera), user_, password_,
        [this](CRemoteLink*, int httpStatus, const char* body, bool* accept) {
            return JudgePtzStatus(httpStatus, body, accept);
        });
    *pEnabled = (ptzChannel_ == Camera && ptzEnabled_ != -1 && ptzEnabled_ != 0) ? 1 : 0;
    Fire(lastCommandStatus_, kCommandPtzStatus, Camera);
    return S_OK;
}

HRESULT RemoteControl::CameraRecording(const std::string& EventType, long Camera, long Frate, long Recording_Sec) {
    const std::string path = "/qaxil/device/camera?event-type=" + platform::PercentEncode(EventType) +
                             "&control=recording&camera=" + std::to_string(Camera) + "&frate=" + std::to_string(Frate) +
                             "&recording-sec=" + std::to_string(Recording_Sec);
    // The limit applies to the finished path, where a percent-encoded byte of EventType takes
    // three characters. A path that is too long is refused without an event.
    if (path.size() > kShortPathLimit) return E_INVALIDARG;
    return Send(path, kCommandDevice, Camera);
}

HRESULT RemoteControl::DOTrigger(const std::string& EventType, long Do, long Duration_Sec) {
    const std::string path = "/qaxil/device/do?event-type=" + platform::PercentEncode(EventType) +
                             "&control=trigger&do=" + std::to_string(Do) + "&duration-sec=" + std::to_string(Duration_Sec);
    if (path.size() > kLongPathLimit) return E_INVALIDARG;
    // The Do number takes the camera's place, so the sink receives it as the third value of
    // OnStatusInfo.
    return Send(path, kCommandDevice, Do);
}

// The path is made of fixed text and numbers alone, so it needs neither encoding nor the length
// test of the two methods above.
HRESULT RemoteControl::CameraColorAdjust(long Camera, long Contrast, long Brightness, long Hue, long Saturation) {
    const std::string path = "/qaxil/device/camera?event-type=info&control=color-adjust&camera=" + std::to_string(Camera) +
                             "&contrast=" + std::to_string(Contrast) + "&brightness=" + std::to_string(Brightness) +
                             "&hue=" + std::to_string(Hue) + "&saturation=" + std::to_string(Saturation);
    return Send(path, kCommandDevice, Camera);
}

HRESULT RemoteControl::Send(const std::string& path, long command, long camera) {
    // Stored before the event, so a sink that asks for get_LastCommandStatus from inside it sees
    // this command's result.
    lastCommandStatus_ = tovik::SendDeviceCommand(link_, host_, tovik::LinkPort(port_), path, user_, password_);
    Fire(lastCommandStatus_, command, camera);
    return S_OK;
}

long RemoteControl::JudgePtzStatus(int httpStatus, const char* body, bool* accept) {
    // Kept apart from the other statuses, so the container can tell a refused login from a failed
    // request.
    if (httpStatus == 401) return RMINFO_AUTH_ERROR;
    if (httpStatus != 200) return RMINFO_INFO_ERROR;
    TiXmlDocument document;
    if (!XmlParse(&document, body)) return RMINFO_INFO_ERROR;
    // Each value is kept as soon as it is read, so a reply that lacks a later
    // attribute still leaves the earlier ones.
    const char* enable = XmlGetAttribute("ptz\\status", &document, "enable");
    if (!enable) return RMINFO_INFO_ERROR;
    ptzEnabled_ = ReadDecimal(enable);
    const char* channel = XmlGetAttribute("ptz\\status", &document, "channel");
    if (!channel) return RMINFO_INFO_ERROR;
    ptzChannel_ = ReadDecimal(channel);
    const char* preset = XmlGetAttribute("ptz\\capabilities", &document, "preset");
    // The limit is taken from max_preset only when preset is absent; if both are present, preset
    // wins.
    if (!preset) preset = XmlGetAttribute("ptz\\capabilities", &document, "max_preset");
    if (!preset) return RMINFO_INFO_ERROR;
    maxPresetPoint_ = ReadDecimal(preset);
    const char* autopan = XmlGetAttribute("ptz\\capabilities", &document, "autopan");
    if (!autopan) return RMINFO_INFO_ERROR;
    // The reply is accepted only after this last value has been read. The earlier returns leave
    // accept as the caller set it.
    autoPanIsSupp_ = ReadDecimal(autopan);
    *accept = true;
    return RMINFO_UPDATE_OK;
}

void RemoteControl::Fire(long status, long command, long camera) {
    // A sink may release the object from inside the event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteControl*>(this));
    events_->Fire<_IRemoteControlEvents>(
        [&](_IRemoteControlEvents* sink) { return sink->OnStatusInfo(status, command, camera); });
}

// This getter and the next two hand out stored values and send nothing. autoPanIsSupp_ goes back
// to -1 when a status query starts and stays there if the reply lacks autopan.
HRESULT RemoteControl::get_LastCommandStatus(long* pStatus) { return tovik::GiveOut(pStatus, lastCommandStatus_); }
HRESULT RemoteControl::get_MaxPresetPoint(long* pCount) { return tovik::GiveOut(pCount, maxPresetPoint_); }
HRESULT RemoteControl::get_CameraAutoPanIsSupp(long* pValue) { return tovik::GiveOut(pValue, autoPanIsSupp_); }
HRESULT RemoteControl::get_RequestTimeout(long* pSeconds) { return tovik::GetRequestTimeout(link_, pSeconds); }
HRESULT RemoteControl::put_RequestTimeout(long Seconds) { return tovik::PutCommandRequestTimeout(link_, Seconds); }

namespace tovik {

HRESULT CreateRemoteControl(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteControl>(outer, iid, ppv);
}

}  // namespace tovik
