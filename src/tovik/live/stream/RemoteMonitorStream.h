#pragma once

// The live stream object (ProgID "Tovik.RemoteMonitorStream"): the COM
// object through which a container receives the live pictures, device
// status, event texts and analytics of one DVR, and moves its PTZ cameras
// and triggers its outputs.
//
// A container creates it, sets its properties, calls ConnectTo and Play,
// chooses cameras with SetMonitorCH and, on every OnReceivedImage, borrows
// the camera's picture with DeviceImageGet and gives it back with
// DeviceImageRelease. Each Play runs one session of a tovik::CLiveSession.
//
// Threads: the object belongs to the thread that creates it (the
// container's GUI thread, or any thread with a Qt event loop or a
// platform::ThreadMessageQueue). Every member is called there and every
// event fires there, from the object's hidden window; the session thread
// and the data link's read thread only post to that window. Play and Stop
// wait until the old session has ended, running the thread's events
// meanwhile (platform::WaitRunningEvents), so timers and other objects go
// on; the old session's own notices are held back until its thread has
// ended and then reach the sinks before Play or Stop returns. Inside that
// wait a second Stop returns at once and a Play is remembered and runs once
// the stop is over. A stop waits at most for the session's closing requests
// (CCrmRequest::kClosingRequestLimit). PTZ and
// output commands run on the session thread over the object's own
// CRemoteLink. CameraPTZStatus, CameraMaxPresetPoint, CameraAutoPanIsSupp,
// DOCount and EthernetMac ask the DVR on the caller's thread and block it
// for one exchange.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/http/CRemoteLink.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/live/CLiveSession.h"
#include "tovik/live/stream/StreamCommands.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/IRemoteMonitorStream.h"
#include "tovik/typelib/LiveTypes.h"
#include "tovik/typelib/StreamTypes.h"
#include "tovik/typelib/ViewTypes.h"

namespace tovik {

// Waits of a stream object. The defaults are the production values; tests
// shorten them.
struct RemoteMonitorStreamTimings {
    LiveSessionTimings session;
    // Bounds a PTZ or output command from its start to the reply's headers.
    std::chrono::milliseconds commandWatchdog{5000};
};

}  // namespace tovik

class RemoteMonitorStream final
    : public tovik::TovikObject<RemoteMonitorStream, IRemoteMonitorStream, IStreamPictureSize, IStreamStopRequest,
                                platform::ConnectionPointContainerImpl> {
public:
    // The window messages of the object's hidden window.
    static constexpr UINT kStreamMessage = WM_USER;           // wParam code, lParam parameter
    static constexpr UINT kPtzResultMessage = WM_USER + 1;    // payload tovik::StreamCommandResult
    static constexpr UINT kDoResultMessage = WM_USER + 2;     // payload tovik::StreamCommandResult
    static constexpr UINT kFlushMessage = WM_USER + 3;        // wParam: the number of a stop's marker
    static constexpr UINT_PTR kRestartTimer = 100;

    static constexpr long kDefaultRetryInterval = 2000;
    static constexpr long kMinRetryInterval = 1000;
    static constexpr long kMaxRetryInterval = 86'400'000;

    // Waits come from the clock: the restart timer, and through the session
    // its pauses, the data link's limits and the frame statistics.
    explicit RemoteMonitorStream(platform::Clock& clock = platform::SystemClock(),
                                 tovik::RemoteMonitorStreamTimings timings = {});
    ~RemoteMonitorStream() override;

    // Makes the hidden window on the creating thread, then the session and
    // its image store (with the 64 decoders).
    HRESULT FinalConstruct() override;
    // Ends a running session and releases every picture still held.
    void FinalRelease() override;

    // IRemoteMonitorStream
    HRESULT Stop() override;
    HRESULT Play() override;
    HRESULT SetMonitorCH(long ch, long active, CAMERA_RESOLUTION Resolution) override;
    HRESULT get_Host(std::string* pVal) override;
    HRESULT put_Host(const std::string& newVal) override;
    HRESULT get_VideoQuality(long* pVal) override;
    HRESULT put_VideoQuality(long newVal) override;
    HRESULT get_VideoStreamMode(MONITOR_STREAM_MODE* pVal) override;
    HRESULT put_VideoStreamMode(MONITOR_STREAM_MODE newVal) override;
    HRESULT get_NetworkBandwidth(BandwidthEnumeration* pVal) override;
    HRESULT put_NetworkBandwidth(BandwidthEnumeration newVal) override;
    HRESULT ConnectTo(const std::string& Host, const std::string& Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT get_ServerTime(unsigned long* pVal) override;
    HRESULT put_ServerTime(unsigned long newVal) override;
    HRESULT get_EnableDecoder(long* pVal) override;
    HRESULT put_EnableDecoder(long newVal) override;
    HRESULT SetPostProcessLevel(long Camera, long level) override;
    HRESULT get_AutoRetry(long* pVal) override;
    HRESULT put_AutoRetry(long newVal) override;
    HRESULT get_RetryInterval(long* pVal) override;
    HRESULT put_RetryInterval(long newVal) override;
    HRESULT get_RetryTimes(long* pVal) override;
    HRESULT put_RetryTimes(long newVal) override;
    HRESULT get_LogLanguage(long* pVal) override;
    HRESULT put_LogLanguage(long newVal) override;
    HRESULT DeviceImageGet(long Cam, DEVICE_IMAGE* DeviceImage) override;
    HRESULT DeviceImageRelease(DEVICE_IMAGE* DeviceImage) override;
    HRESULT DeviceStatusGet(DEVICE_STATUS* DeviceStatus) override;
    HRESULT StreamStatusGet(STREAM_STATUS* StreamStatus) override;
    HRESULT get_CameraCount(long* pVal) override;
    HRESULT get_StreamState(STREAM_STATE* pVal) override;
    HRESULT get_Product(std::string* pVal) override;
    HRESULT get_ProductVersion(std::string* pVal) override;
    HRESULT get_QaxilVersion(unsigned long* pVal) override;
    HRESULT get_EthernetMac(std::string* pVal) override;
    HRESULT VB6StreamStatusGet(long* bandwidth, long* FPS) override;
    HRESULT VB6DeviceImageGet(long Cam, long* pImgHeight, long* pImgWidth, QImage* phDC, long* pEventFlags,
                              long* pRecordStatus) override;
    HRESULT CameraStreamStateGet(long Camera, CAMERA_STREAM_STATE* StreamState) override;
    HRESULT CameraLineCrossingInfoGet(long Camera, LINE_CROSSING_INFO* pInfo) override;
    HRESULT CameraMissingObjInfoGet(long Camera, MISSING_OBJECT_INFO* pInfo) override;
    HRESULT CameraUnattendedObjInfoGet(long Camera, UNATTENDED_OBJECT_INFO* pInfo) override;
    HRESULT CameraFlowCountingInfoGet(long Camera, FLOW_COUNTING_INFO* pInfo) override;
    HRESULT put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) override;
    // IStreamPictureSize
    HRESULT SetCameraPictureSize(long Camera, long Width, long Height) override;

    // IStreamStopRequest
    HRESULT RequestStop() override;
    HRESULT get_DvrPollingDuration(long* pVal) override;
    HRESULT put_DvrPollingDuration(long newVal) override;
    HRESULT CameraPTZStatus(long Camera, long* pEnabled) override;
    HRESULT CameraLeft(long Camera, long Speed) override { return QueueMove(tovik::kCommandLeft, Camera, Speed); }
    HRESULT CameraRight(long Camera, long Speed) override { return QueueMove(tovik::kCommandRight, Camera, Speed); }
    HRESULT CameraUp(long Camera, long Speed) override { return QueueMove(tovik::kCommandUp, Camera, Speed); }
    HRESULT CameraDown(long Camera, long Speed) override { return QueueMove(tovik::kCommandDown, Camera, Speed); }
    HRESULT CameraFocusNear(long Camera, long Speed) override { return QueueMove(tovik::kCommandFocusNear, Camera, Speed); }
    HRESULT CameraFocusFar(long Camera, long Speed) override { return QueueMove(tovik::kCommandFocusFar, Camera, Speed); }
    HRESULT CameraAutoFocus(long Camera, long Speed) override { return QueueMove(tovik::kCommandAutoFocus, Camera, Speed); }
    HRESULT CameraZoomIn(long Camera, long Speed) override { return QueueMove(tovik::kCommandZoomIn, Camera, Speed); }
    HRESULT CameraZoomOut(long Camera, long Speed) override { return QueueMove(tovik::kCommandZoomOut, Camera, Speed); }
    HRESULT CameraAutoPanStart(long Camera, long Speed) override {
        return QueueMove(tovik::kCommandAutoPanStart, Camera, Speed);
    }
    HRESULT CameraAutoPanStop(long Camera, long Speed) override {
        return QueueMove(tovik::kCommandAutoPanStop, Camera, Speed);
    }
    HRESULT CameraPreset(long Camera, long Point) override;
    HRESULT CameraMaxPresetPoint(long Camera, long* pMaxPresetPoint) override;
    HRESULT CameraAutoPanIsSupp(long Camera, long* pCameraAutoPanIsSupp) override;
    HRESULT DOInfo(long Do, long Duration_Sec) override { return QueueOutput(tovik::kCommandDoInfo, Do, Duration_Sec); }
    HRESULT DOWarn(long Do, long Duration_Sec) override { return QueueOutput(tovik::kCommandDoWarn, Do, Duration_Sec); }
    HRESULT DOError(long Do, long Duration_Sec) override { return QueueOutput(tovik::kCommandDoError, Do, Duration_Sec); }
    HRESULT get_DOCount(long* pVal) override;

    // The session behind the object; for tests and benchmarks.
    tovik::CLiveSession* Session() { return session_.get(); }

private:
    LRESULT OnWindowMessage(platform::Message& msg);
    void OnStreamMessage(WPARAM code, LPARAM param, platform::Message& msg);
    void OnCommandResult(UINT message, platform::Message& msg);
    void OnAnalytics(WPARAM code, platform::Message& msg);
    void OnSessionError(WPARAM code, LPARAM param);
    void ArmRestart();

    // Ends the running session, runs its messages until they are all
    // delivered, and leaves the stopping flag clear. A Play asked for while
    // the session thread was ending runs at the end.
    void StopAndWait(bool clearWanted);
    // A RequestStop came and its Stop has not yet: the session's notices
    // are held for it.
    bool stopAsked_ = false;
    tovik::LiveSessionSettings SessionSettings() const;

    HRESULT QueueMove(long code, long Camera, long Speed);
    HRESULT QueueOutput(long code, long Do, long Duration_Sec);
    HRESULT QueueCommand(UINT message, long code, long target, long argument);
    // Runs a queued command on the session thread.
    void RunCommand(platform::Message& msg);
    // The address and credentials for the queries; false when the host
    // text holds no usable port.
    bool ConnectInfo(DVR_CONNECT_INFO& info) const;
    bool QueryPtz(long Camera, PTZ_STATUS_INFO& ptz) const;

    void FireStatusInfo(long code, long param);
    void FireError(long code, long param);
    template <typename Call>
    void Fire(Call&& call);

    platform::Clock& clock_;
    const tovik::RemoteMonitorStreamTimings timings_;

    // Properties.
    std::string host_;
    std::string port_;
    std::string hostPort_;
    std::string user_;      // UTF-8
    std::string password_;  // UTF-8
    long videoQuality_ = 1;
    MONITOR_STREAM_MODE videoStreamMode_ = STREAM_MODE_BANDWIDTH;
    BandwidthEnumeration networkBandwidth_ = B_768K;
    long dvrPollingDuration_ = 10;
    long enableDecoder_ = 1;
    long autoRetry_ = 0;
    long retryInterval_ = kDefaultRetryInterval;
    long retryTimes_ = 10;
    long logLanguage_ = MULTI_LANGUAGE_ENG;
    std::array<long, TOVIK_MAX_CHANNEL> postProcessLevel_;
    long maxPresetPoint_ = 0;

    // The last analytics record of each camera (Camera -1 until one came).
    std::array<LINE_CROSSING_INFO, TOVIK_MAX_CHANNEL> lineCrossing_{};
    std::array<MISSING_OBJECT_INFO, TOVIK_MAX_CHANNEL> missingObjects_{};
    std::array<UNATTENDED_OBJECT_INFO, TOVIK_MAX_CHANNEL> unattendedObjects_{};
    std::array<FLOW_COUNTING_INFO, TOVIK_MAX_CHANNEL> flowCounting_{};

    // While a stop waits for the session thread: the session's notices
    // that arrive meanwhile, delivered once the thread has ended, and a Play
    // asked for meanwhile.
    bool stopWaiting_ = false;
    std::vector<platform::Message> heldNotices_;
    bool playQueued_ = false;
    WPARAM flushPosted_ = 0;
    WPARAM flushSeen_ = 0;
    // Sessions Play has started; tells a Play or a stop whether a sink
    // started one from inside the events they delivered.
    std::uint64_t sessionsStarted_ = 0;

    // Used by the session thread only, apart from Abort on a stop.
    CRemoteLink commandLink_;
    std::unique_ptr<platform::HiddenWindow> window_;
    std::unique_ptr<tovik::CLiveSession> session_;
    platform::ConnectionPoint* events_;
};
