#pragma once

// The live stream object's interfaces: IRemoteMonitorStream, through which a
// container receives the live pictures and status of one DVR, and
// _IRemoteMonitorStreamEvents, which its sinks implement. Texts are UTF-8;
// members are listed in their slot order.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>

class QImage;

// Declared here, defined in LiveTypes.h, StreamTypes.h and ViewTypes.h: the
// type library's headers include each other in any order.
struct DEVICE_IMAGE;
struct DEVICE_STATUS;
struct STREAM_STATUS;
struct LINE_CROSSING_INFO;
struct MISSING_OBJECT_INFO;
struct UNATTENDED_OBJECT_INFO;
struct FLOW_COUNTING_INFO;
enum STREAM_STATE : int32_t;
enum CAMERA_STREAM_STATE : int32_t;
enum MONITOR_STREAM_MODE : int32_t;
enum BandwidthEnumeration : int32_t;
enum CAMERA_RESOLUTION : int32_t;
enum CAMERA_DEINTERLACE_TYPE : int32_t;

struct IRemoteMonitorStream : IUnknown {
    static constexpr IID kIid = IID_IRemoteMonitorStream;

    // Ends the running session (its last events reach the sinks before the
    // call returns) and forgets which cameras are wanted.
    virtual HRESULT Stop() = 0;
    // Ends a running session, then starts a new one with the current
    // properties; the outcome arrives as OnStatusInfo and OnError.
    virtual HRESULT Play() = 0;
    virtual HRESULT SetMonitorCH(long ch, long active, CAMERA_RESOLUTION Resolution) = 0;
    // "host:port" as ConnectTo made it; it cannot be set.
    virtual HRESULT get_Host(std::string* pVal) = 0;
    virtual HRESULT put_Host(const std::string& newVal) = 0;
    virtual HRESULT get_VideoQuality(long* pVal) = 0;
    virtual HRESULT put_VideoQuality(long newVal) = 0;
    virtual HRESULT get_VideoStreamMode(MONITOR_STREAM_MODE* pVal) = 0;
    virtual HRESULT put_VideoStreamMode(MONITOR_STREAM_MODE newVal) = 0;
    virtual HRESULT get_NetworkBandwidth(BandwidthEnumeration* pVal) = 0;
    virtual HRESULT put_NetworkBandwidth(BandwidthEnumeration newVal) = 0;
    // Port as decimal text. Stores the address and credentials for the next
    // Play; nothing is sent.
    virtual HRESULT ConnectTo(const std::string& Host, const std::string& Port, const std::string& UserName,
                              const std::string& Password) = 0;
    // The DVR's raw time of the newest video frame, seconds since 1970.
    virtual HRESULT get_ServerTime(unsigned long* pVal) = 0;
    virtual HRESULT put_ServerTime(unsigned long newVal) = 0;
    virtual HRESULT get_EnableDecoder(long* pVal) = 0;
    virtual HRESULT put_EnableDecoder(long newVal) = 0;
    virtual HRESULT SetPostProcessLevel(long Camera, long level) = 0;
    virtual HRESULT get_AutoRetry(long* pVal) = 0;
    virtual HRESULT put_AutoRetry(long newVal) = 0;
    // Milliseconds before a restart.
    virtual HRESULT get_RetryInterval(long* pVal) = 0;
    virtual HRESULT put_RetryInterval(long newVal) = 0;
    virtual HRESULT get_RetryTimes(long* pVal) = 0;
    virtual HRESULT put_RetryTimes(long newVal) = 0;
    // A MULTI_LANGUAGE value.
    virtual HRESULT get_LogLanguage(long* pVal) = 0;
    virtual HRESULT put_LogLanguage(long newVal) = 0;
    // Lends the camera's current picture; hand the same record back to
    // DeviceImageRelease.
    virtual HRESULT DeviceImageGet(long Cam, DEVICE_IMAGE* DeviceImage) = 0;
    virtual HRESULT DeviceImageRelease(DEVICE_IMAGE* DeviceImage) = 0;
    virtual HRESULT DeviceStatusGet(DEVICE_STATUS* DeviceStatus) = 0;
    virtual HRESULT StreamStatusGet(STREAM_STATUS* StreamStatus) = 0;
    virtual HRESULT get_CameraCount(long* pVal) = 0;
    virtual HRESULT get_StreamState(STREAM_STATE* pVal) = 0;
    virtual HRESULT get_Product(std::string* pVal) = 0;
    virtual HRESULT get_ProductVersion(std::string* pVal) = 0;
    virtual HRESULT get_QaxilVersion(unsigned long* pVal) = 0;
    // Asks the DVR on the caller's thread.
    virtual HRESULT get_EthernetMac(std::string* pVal) = 0;
    virtual HRESULT VB6StreamStatusGet(long* bandwidth, long* FPS) = 0;
    // phDC receives the picture, which stays valid after the call.
    virtual HRESULT VB6DeviceImageGet(long Cam, long* pImgHeight, long* pImgWidth, QImage* phDC, long* pEventFlags,
                                      long* pRecordStatus) = 0;
    virtual HRESULT CameraStreamStateGet(long Camera, CAMERA_STREAM_STATE* StreamState) = 0;
    virtual HRESULT CameraLineCrossingInfoGet(long Camera, LINE_CROSSING_INFO* pInfo) = 0;
    virtual HRESULT CameraMissingObjInfoGet(long Camera, MISSING_OBJECT_INFO* pInfo) = 0;
    virtual HRESULT CameraUnattendedObjInfoGet(long Camera, UNATTENDED_OBJECT_INFO* pInfo) = 0;
    virtual HRESULT CameraFlowCountingInfoGet(long Camera, FLOW_COUNTING_INFO* pInfo) = 0;
    virtual HRESULT put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) = 0;
    // Seconds of silence before the data flow is kept alive.
    virtual HRESULT get_DvrPollingDuration(long* pVal) = 0;
    virtual HRESULT put_DvrPollingDuration(long newVal) = 0;

    // PTZ and digital outputs. The queries answer on the caller's thread;
    // the commands are carried out by the session and answered by
    // OnPTZStatusInfo and OnDOStatusInfo.
    virtual HRESULT CameraPTZStatus(long Camera, long* pEnabled) = 0;
    virtual HRESULT CameraLeft(long Camera, long Speed) = 0;
    virtual HRESULT CameraRight(long Camera, long Speed) = 0;
    virtual HRESULT CameraUp(long Camera, long Speed) = 0;
    virtual HRESULT CameraDown(long Camera, long Speed) = 0;
    virtual HRESULT CameraFocusNear(long Camera, long Speed) = 0;
    virtual HRESULT CameraFocusFar(long Camera, long Speed) = 0;
    virtual HRESULT CameraAutoFocus(long Camera, long Speed) = 0;
    virtual HRESULT CameraZoomIn(long Camera, long Speed) = 0;
    virtual HRESULT CameraZoomOut(long Camera, long Speed) = 0;
    virtual HRESULT CameraAutoPanStart(long Camera, long Speed) = 0;
    virtual HRESULT CameraAutoPanStop(long Camera, long Speed) = 0;
    virtual HRESULT CameraPreset(long Camera, long Point) = 0;
    virtual HRESULT CameraMaxPresetPoint(long Camera, long* pMaxPresetPoint) = 0;
    virtual HRESULT CameraAutoPanIsSupp(long Camera, long* pCameraAutoPanIsSupp) = 0;
    virtual HRESULT DOInfo(long Do, long Duration_Sec) = 0;
    virtual HRESULT DOWarn(long Do, long Duration_Sec) = 0;
    virtual HRESULT DOError(long Do, long Duration_Sec) = 0;
    // Asks the DVR on the caller's thread; unwritten when it cannot tell.
    virtual HRESULT get_DOCount(long* pVal) = 0;
};

// The pictures of a camera at the size a container shows them: the stream
// scales each decoded frame to it on its own thread, so the container's
// thread only copies what it shows. Not in the type library; a stream
// without it delivers every picture at its own size.
inline constexpr IID IID_IStreamPictureSize = platform::MakeGuid("{BD948496-4E4F-4DE0-A738-E6444A1A564E}");

struct IStreamPictureSize : IUnknown {
    static constexpr IID kIid = IID_IStreamPictureSize;

    // 0 x 0: the frame's own size. Fails for a camera outside 0..63 or a
    // side outside 16..2560 x 16..1920.
    virtual HRESULT SetCameraPictureSize(long Camera, long Width, long Height) = 0;
};

// Ending a stream's session without waiting for it: a container that stops
// many streams asks each to end first and then stops each, so the sessions'
// closing requests run side by side and the stops take about as long as the
// slowest one instead of all of them in turn. Not in the type library; a
// stream without it is stopped with Stop alone.
inline constexpr IID IID_IStreamStopRequest = platform::MakeGuid("{2D7D3D98-F02B-416E-85DE-CEBE56402867}");

struct IStreamStopRequest : IUnknown {
    static constexpr IID kIid = IID_IStreamStopRequest;

    // Asks the running session to end and returns at once: its requests are
    // aborted, its closing requests go out, what it still reports is
    // dropped as during a Stop, and a restart waiting for its time is called
    // off. Stop must follow; it waits for the end. Without a running session
    // nothing happens.
    virtual HRESULT RequestStop() = 0;
};

struct _IRemoteMonitorStreamEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemoteMonitorStreamEvents;

    virtual HRESULT OnError(long errorCode, long Param) = 0;
    virtual HRESULT OnStatusInfo(long StatusCode, long Param) = 0;
    // Never fired.
    virtual HRESULT OnReceivedStream(long Camera, long flags, const unsigned char* data, long size) = 0;
    virtual HRESULT OnReceivedImage(long Camera) = 0;
    virtual HRESULT OnDeviceStatusChanged() = 0;
    // An EVENT_SOURCE_TYPE, an EVENT_TYPE and the text.
    virtual HRESULT OnReceivedEventLog(long EventSourceType, long LogType, const std::string& EventContent) = 0;
    // Never fired.
    virtual HRESULT OnCameraStateChanged(long Camera, long CameraState) = 0;
    virtual HRESULT OnSetupStatusChanged() = 0;
    virtual HRESULT OnPTZStatusInfo(long StatusCode, long Command, long Camera) = 0;
    virtual HRESULT OnCameraLineCrossing(long Camera) = 0;
    virtual HRESULT OnCameraMissingObject(long Camera) = 0;
    virtual HRESULT OnCameraUnattendedObject(long Camera) = 0;
    virtual HRESULT OnCameraFlowCounting(long Camera) = 0;
    virtual HRESULT OnDOStatusInfo(long StatusCode, long Command, long Do) = 0;
};
