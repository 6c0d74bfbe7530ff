#include "tovik/remote/RemoteControl.h"

#include <tinyxml.h>

#include "platform/http/PercentEncode.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/remote/RemoteLog.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"

namespace {

// The command words of PTZ commands 1 to 11.
const char* const kMoveWords[] = {"left",      "right",   "up",       "down",          "focus-near",  "focus-far",
                                  "auto-focus", "zoom-in", "zoom-out", "autopan-start", "autopan-stop"};

constexpr int kWatchdogSeconds = 5;

std::string PtzPath(long camera, const char* word, long arg) {
    return "/qaxil/misc/ptz?channel=" + std::to_string(camera) + "&command=" + word + "&arg0=" + std::to_string(arg);
}

// Device result codes that mean the DVR refused the command; they are passed
// on as the status.
bool IsRefusal(int result) { return result == 1 || result == 3 || result == 4 || result == 7; }

}  // namespace

RemoteControl::RemoteControl() {
    events_ = &AddConnectionPoint(DIID__IRemoteControlEvents);
    link_.SetWatchdogSeconds(kWatchdogSeconds);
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

HRESULT RemoteControl::Move(long command, long Camera, long Speed) {
    // Only the four moves have a speed range; focus, zoom and auto-pan pass
    // theirs on as given.
    if (command <= 4 && (Speed < 1 || Speed > 10)) return E_INVALIDARG;
    return Send(PtzPath(Camera, kMoveWords[command - 1], Speed), Reply::Command, command, Camera);
}

HRESULT RemoteControl::CameraPreset(long Camera, long Point) {
    // Refused until a PTZ status reply has told how many presets there are.
    if (Point < 1 || Point > maxPresetPoint_) return E_INVALIDARG;
    return Send(PtzPath(Camera, "preset", Point), Reply::Command, kCommandPreset, Camera);
}

HRESULT RemoteControl::CameraPTZStatus(long Camera, long* pEnabled) {
    if (!pEnabled) return E_POINTER;
    ptzEnabled_ = -1;
    ptzChannel_ = -1;
    autoPanIsSupp_ = -1;
    Send("/qaxil/misc/ptz?channel=" + std::to_string(Camera) + "&command=status&arg0=", Reply::PtzStatus, -1, Camera);
    *pEnabled = (ptzChannel_ == Camera && ptzEnabled_ != -1 && ptzEnabled_ != 0) ? 1 : 0;
    Fire(lastCommandStatus_, kCommandPtzStatus, Camera);
    return S_OK;
}

HRESULT RemoteControl::CameraRecording(const std::string& EventType, long Camera, long Frate, long Recording_Sec) {
    const std::string path = "/qaxil/device/camera?event-type=" + platform::PercentEncode(EventType) +
                             "&control=recording&camera=" + std::to_string(Camera) + "&frate=" + std::to_string(Frate) +
                             "&recording-sec=" + std::to_string(Recording_Sec);
    if (path.size() > kShortPathLimit) return E_INVALIDARG;
    return Send(path, Reply::Command, kCommandDevice, Camera);
}

HRESULT RemoteControl::DOTrigger(const std::string& EventType, long Do, long Duration_Sec) {
    const std::string path = "/qaxil/device/do?event-type=" + platform::PercentEncode(EventType) +
                             "&control=trigger&do=" + std::to_string(Do) + "&duration-sec=" + std::to_string(Duration_Sec);
    if (path.size() > kLongPathLimit) return E_INVALIDARG;
    return Send(path, Reply::Command, kCommandDevice, Do);
}

HRESULT RemoteControl::CameraColorAdjust(long Camera, long Contrast, long Brightness, long Hue, long Saturation) {
    const std::string path = "/qaxil/device/camera?event-type=info&control=color-adjust&camera=" + std::to_string(Camera) +
                             "&contrast=" + std::to_string(Contrast) + "&brightness=" + std::to_string(Brightness) +
                             "&hue=" + std::to_string(Hue) + "&saturation=" + std::to_string(Saturation);
    return Send(path, Reply::Command, kCommandDevice, Camera);
}

HRESULT RemoteControl::Send(const std::string& path, Reply reply, long command, long camera) {
    lastCommandStatus_ = RMINFO_UNKNOWN_ERROR;
    judgedStatus_ = RMINFO_UNKNOWN_ERROR;
    link_.SetReplyCallback(
        [this, reply](CRemoteLink* link, void*, int httpStatus, const char* body, std::size_t, bool* accept) {
            if (reply == Reply::PtzStatus) {
                JudgePtzStatus(httpStatus, body, accept);
            } else {
                JudgeCommand(link, httpStatus, accept);
            }
        },
        this);
    long status = RMINFO_NETWORK_ERROR;
    if (link_.Get(host_, tovik::LinkPort(port_), path, user_, password_, "")) {
        status = RMINFO_UPDATE_OK;
    } else if (link_.LinkStatus() == LINK_E_REFUSED) {
        status = judgedStatus_;
    }
    link_.SetReplyCallback(nullptr, nullptr);
    qCDebug(lcTovikRemote) << "control" << path.c_str() << "status" << status;
    lastCommandStatus_ = status;
    // The PTZ status fires once pEnabled is known.
    if (command >= 0) Fire(status, command, camera);
    return S_OK;
}

void RemoteControl::JudgeCommand(CRemoteLink* link, int httpStatus, bool* accept) {
    if (httpStatus == 401) {
        judgedStatus_ = RMINFO_AUTH_ERROR;
        return;
    }
    if (httpStatus != 200) {
        judgedStatus_ = RMINFO_INFO_ERROR;
        return;
    }
    int result = 0;
    if (!link->QueryResultCode(&result)) {
        judgedStatus_ = RMINFO_UNKNOWN_ERROR;
        return;
    }
    if (IsRefusal(result)) {
        judgedStatus_ = result;
        return;
    }
    judgedStatus_ = RMINFO_UPDATE_OK;
    *accept = true;
}

void RemoteControl::JudgePtzStatus(int httpStatus, const char* body, bool* accept) {
    if (httpStatus == 401) {
        judgedStatus_ = RMINFO_AUTH_ERROR;
        return;
    }
    judgedStatus_ = RMINFO_INFO_ERROR;
    if (httpStatus != 200) return;
    TiXmlDocument document;
    if (!XmlParse(&document, body)) return;
    // Each value is kept as soon as it is read, so a reply that lacks a later
    // attribute still leaves the earlier ones.
    const char* enable = XmlGetAttribute("ptz\\status", &document, "enable");
    if (!enable) return;
    ptzEnabled_ = ReadDecimal(enable);
    const char* channel = XmlGetAttribute("ptz\\status", &document, "channel");
    if (!channel) return;
    ptzChannel_ = ReadDecimal(channel);
    const char* preset = XmlGetAttribute("ptz\\capabilities", &document, "preset");
    if (!preset) preset = XmlGetAttribute("ptz\\capabilities", &document, "max_preset");
    if (!preset) return;
    maxPresetPoint_ = ReadDecimal(preset);
    const char* autopan = XmlGetAttribute("ptz\\capabilities", &document, "autopan");
    if (!autopan) return;
    autoPanIsSupp_ = ReadDecimal(autopan);
    judgedStatus_ = RMINFO_UPDATE_OK;
    *accept = true;
}

void RemoteControl::Fire(long status, long command, long camera) {
    // A sink may release the object from inside the event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteControl*>(this));
    events_->Fire<_IRemoteControlEvents>(
        [&](_IRemoteControlEvents* sink) { return sink->OnStatusInfo(status, command, camera); });
}

HRESULT RemoteControl::get_LastCommandStatus(long* pStatus) { return tovik::GiveOut(pStatus, lastCommandStatus_); }
HRESULT RemoteControl::get_MaxPresetPoint(long* pCount) { return tovik::GiveOut(pCount, maxPresetPoint_); }
HRESULT RemoteControl::get_CameraAutoPanIsSupp(long* pValue) { return tovik::GiveOut(pValue, autoPanIsSupp_); }
HRESULT RemoteControl::get_RequestTimeout(long* pSeconds) { return tovik::GetRequestTimeout(link_, pSeconds); }
HRESULT RemoteControl::put_RequestTimeout(long Seconds) { return tovik::PutRequestTimeout(link_, Seconds); }

namespace tovik {

HRESULT CreateRemoteControl(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteControl>(outer, iid, ppv);
}

}  // namespace tovik
