#pragma once

// The remote-control object (ProgID "Tovik.RemoteControl"): single PTZ,
// focus, zoom, auto-pan and preset commands for a camera, the query of a
// camera's PTZ state, a recording trigger, a pulse on a digital output and a
// colour adjustment, each one blocking GET to the DVR.
//
// Threads: every member runs on the container's thread and blocks it for
// the whole exchange (the reply's headers are bounded by the request
// watchdog, 5 s unless set). A command's outcome is kept as
// LastCommandStatus and fired as OnStatusInfo on the same thread before the
// method returns; the HRESULT only reports argument errors.

#include <string>

#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "tovik/http/CRemoteLink.h"
#include "tovik/http/DeviceCommand.h"
#include "tovik/module/TovikObject.h"
#include "tovik/remote/ControlWidget.h"
#include "tovik/typelib/RemoteTypes.h"

class RemoteControl final
    : public tovik::TovikObject<RemoteControl, IRemoteControl, IQtWidget, platform::ConnectionPointContainerImpl> {
public:
    // The Command argument of OnStatusInfo: 0 the PTZ status, 1 to 12 the
    // PTZ commands in interface order (CameraLeft .. CameraPreset), 13 the
    // recording, output and colour commands.
    static constexpr long kCommandPtzStatus = 0;
    static constexpr long kCommandPreset = tovik::kCommandPreset;
    static constexpr long kCommandDevice = 13;

    RemoteControl();
    ~RemoteControl() override;

    // IQtWidget
    QWidget* widget() override { return window_.Widget(); }

    // IRemoteControl
    HRESULT get_hwnd(long* pHwnd) override;
    HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT CameraPTZStatus(long Camera, long* pEnabled) override;
    HRESULT CameraLeft(long Camera, long Speed) override { return Move(tovik::kCommandLeft, Camera, Speed); }
    HRESULT CameraRight(long Camera, long Speed) override { return Move(tovik::kCommandRight, Camera, Speed); }
    HRESULT CameraUp(long Camera, long Speed) override { return Move(tovik::kCommandUp, Camera, Speed); }
    HRESULT CameraDown(long Camera, long Speed) override { return Move(tovik::kCommandDown, Camera, Speed); }
    HRESULT CameraFocusNear(long Camera, long Speed) override { return Move(tovik::kCommandFocusNear, Camera, Speed); }
    HRESULT CameraFocusFar(long Camera, long Speed) override { return Move(tovik::kCommandFocusFar, Camera, Speed); }
    HRESULT CameraAutoFocus(long Camera, long Speed) override { return Move(tovik::kCommandAutoFocus, Camera, Speed); }
    HRESULT CameraZoomIn(long Camera, long Speed) override { return Move(tovik::kCommandZoomIn, Camera, Speed); }
    HRESULT CameraZoomOut(long Camera, long Speed) override { return Move(tovik::kCommandZoomOut, Camera, Speed); }
    HRESULT CameraAutoPanStart(long Camera, long Speed) override {
        return Move(tovik::kCommandAutoPanStart, Camera, Speed);
    }
    HRESULT CameraAutoPanStop(long Camera, long Speed) override {
        return Move(tovik::kCommandAutoPanStop, Camera, Speed);
    }
    HRESULT CameraPreset(long Camera, long Point) override;
    HRESULT get_LastCommandStatus(long* pStatus) override;
    HRESULT CameraRecording(const std::string& EventType, long Camera, long Frate, long Recording_Sec) override;
    HRESULT DOTrigger(const std::string& EventType, long Do, long Duration_Sec) override;
    HRESULT CameraColorAdjust(long Camera, long Contrast, long Brightness, long Hue, long Saturation) override;
    HRESULT get_MaxPresetPoint(long* pCount) override;
    HRESULT get_CameraAutoPanIsSupp(long* pValue) override;
    HRESULT get_RequestTimeout(long* pSeconds) override;
    HRESULT put_RequestTimeout(long Seconds) override;

    // From any thread: ends the exchange under way and refuses every later
    // one at once, for the object's owner that is letting it go.
    void AbortRequests() { link_.Abort(); }

    // The longest request paths: PTZ, status and recording commands, and
    // output and colour commands. A longer path is refused before sending.
    static constexpr std::size_t kShortPathLimit = 255;
    static constexpr std::size_t kLongPathLimit = 511;

private:
    // A PTZ command (1 to 11) with its speed; the four moves need 1 to 10.
    HRESULT Move(long command, long Camera, long Speed);
    // Sends a command and reports its outcome; always S_OK.
    HRESULT Send(const std::string& path, long command, long camera);
    // Reads a PTZ status reply into the PTZ fields; the reply's status.
    long JudgePtzStatus(int httpStatus, const char* body, bool* accept);
    void Fire(long status, long command, long camera);

    std::string host_;
    long port_ = 0;
    std::string user_;
    std::string password_;

    long lastCommandStatus_ = RMINFO_INIT;
    long ptzEnabled_ = -1;
    long ptzChannel_ = -1;
    long maxPresetPoint_ = 0;
    long autoPanIsSupp_ = -1;

    CRemoteLink link_;
    tovik::ControlWidget window_;
    platform::ConnectionPoint* events_;
};
