#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComBase.h"
#include "platform/HiddenWindow.h"
#include "qenodvr-client/libqenodvr/HandlerList.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/typelib/TovikTypeLib.h"

struct IRemoteMonitorStream;

// One camera of a device as the profile configures it.
struct CAM_CONFIG {
    std::string alias;   // the camera's ALIAS_NAME
    int32_t motion = 0;  // the station's motion switch: 1 on, 0 off

    bool operator==(const CAM_CONFIG&) const = default;
};

// What a device is built from; the builder fills it from the DVR's slot and
// velmora's settings and keeps it. Texts are UTF-8.
struct DEVICEINFO {
    std::string name;
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;
    int32_t streamMode = 0;       // MONITOR_STREAM_MODE
    int32_t bandwidth = 0;        // BandwidthEnumeration 0..12
    int32_t quality = 0;          // 0..2
    int32_t retryTimes = 0;       // reconnections after a failed hello, -1 without limit
    int32_t pollingDuration = 0;  // seconds, 10..7200
    std::string uuid;
    std::vector<CAM_CONFIG> cameras;  // one per configured camera, at most 64
    int32_t doCount = 0;              // left 0; Start fills it
};

class CDvrDevice;
class CRemoteLinkW;

namespace qenodvr {

// Makes the device's live stream object; tests hand in their own. The
// default creates tovik's RemoteMonitorStream by class identifier.
using StreamFactory = std::function<HRESULT(IRemoteMonitorStream** stream)>;
HRESULT CreateRemoteMonitorStream(IRemoteMonitorStream** stream);

// Reads the DVR's digital-output count ("do" of the product information's
// "//supervision/dvr/dido") on a worker thread, through `link`; false when
// the DVR cannot tell. A device that goes sets `cancelled`, then aborts the
// link, and waits for the query: it must look at `cancelled` after
// connecting the link (a connect clears an abort). Tests hand in their own.
using OutputCountQuery = std::function<bool(const DVR_CONNECT_INFO& dvr, CRemoteLinkW& link,
                                            const std::atomic<bool>& cancelled, long& count)>;
bool QueryOutputCount(const DVR_CONNECT_INFO& dvr, CRemoteLinkW& link, const std::atomic<bool>& cancelled,
                      long& count);

// The handlers of the thirteen lists: the device first, then the event's
// arguments.
using StatusInfoHandler = BoundHandler<void(CDvrDevice*, int32_t code, int32_t param)>;
using ErrorHandler = BoundHandler<void(CDvrDevice*, int32_t code, int32_t param)>;
using DeviceStatusChangedHandler =
    BoundHandler<void(CDvrDevice*, const DEVICE_STATUS& previous, const DEVICE_STATUS& current)>;
using ReceivedImageHandler = BoundHandler<bool(CDvrDevice*, int32_t camera)>;
using ChannelQueryHandler =
    BoundHandler<bool(CDvrDevice*, int32_t channel, bool* shown, CAMERA_RESOLUTION* resolution)>;
using StartedHandler = BoundHandler<void(CDvrDevice*)>;
using StoppedHandler = BoundHandler<void(CDvrDevice*, uint32_t reason)>;
using EventLogHandler =
    BoundHandler<void(CDvrDevice*, int32_t value, EVENT_SOURCE_TYPE source, EVENT_TYPE type, const std::string& text)>;
using CameraHandler = BoundHandler<void(CDvrDevice*, int32_t camera)>;
using DOStatusHandler = BoundHandler<void(CDvrDevice*, int32_t status, int32_t command, int32_t doNumber)>;
// Beside the thirteen: the size a window shows a camera at, asked with the
// channel queries; 0 x 0 when it shows none of it, -1 x -1 for the frame's
// own size.
using PictureSizeHandler = BoundHandler<void(CDvrDevice*, int32_t camera, int32_t* width, int32_t* height)>;

template <class H>
struct ListOf;
template <class R, class... A>
struct ListOf<BoundHandler<R(A...)>> {
    using type = HandlerList<R(A...)>;
};
template <class H>
using ListFor = typename ListOf<H>::type;

}  // namespace qenodvr

// One configured DVR of the open profile and its live stream. It applies the
// DVR's settings to the stream, starts and stops it, and passes every event
// of the stream to the windows through thirteen handler lists; the main
// window's handlers come first, then those of the monitor windows in the
// order they subscribed.
//
// GUI thread only: the stream fires its events on the thread that created
// it, and Start, Stop and UpdateMonitorChannel are called from window
// handlers. Stop runs a nested event loop until the stream's connection has
// ended, so timers and other devices' events may run inside it. Start never
// waits for the DVR: the output count is read on a worker and taken when it
// arrives (GetDOCount keeps the previous count until then).
//
// A device is deleted through DeleteDvrDevice, never while one of its relays
// is running: a delete asked for from inside a handler takes effect when the
// outermost relay of that device returns.
class CDvrDevice {
public:
    explicit CDvrDevice(const DEVICEINFO& info, qenodvr::StreamFactory streams = {},
                        qenodvr::OutputCountQuery outputs = {});
    ~CDvrDevice();
    CDvrDevice(const CDvrDevice&) = delete;
    CDvrDevice& operator=(const CDvrDevice&) = delete;

    void Start();
    void Stop() { StopWithReason(0); }
    void StopWithReason(uint32_t reason);
    // Asks every window whether and how large it shows the camera, and has
    // the stream play it (or not) and scale it to the largest size shown.
    bool UpdateMonitorChannel(int32_t channel);
    void SendDOInfo(int32_t doNumber, int32_t durationSeconds);
    int32_t GetDOCount() const { return doCount; }
    // True while the output count of the last Start is still being read.
    bool ReadingDOCount() const { return !outputKnown_; }
    int32_t DeviceCameraCount() const;
    std::string GetCameraAlias(int32_t camera) const;
    int32_t GetCameraMotion(int32_t camera) const;
    void SetCameraMotion(int32_t camera, int32_t value);

    void AddStatusInfoHandler(const qenodvr::StatusInfoHandler& h) { statusInfoHandlers.Add(h); }
    void RemoveStatusInfoHandler(const qenodvr::StatusInfoHandler& h) { statusInfoHandlers.Remove(h); }
    void AddErrorHandler(const qenodvr::ErrorHandler& h) { errorHandlers.Add(h); }
    void RemoveErrorHandler(const qenodvr::ErrorHandler& h) { errorHandlers.Remove(h); }
    void AddDeviceStatusChangedHandler(const qenodvr::DeviceStatusChangedHandler& h) { deviceStatusHandlers.Add(h); }
    void RemoveDeviceStatusChangedHandler(const qenodvr::DeviceStatusChangedHandler& h) {
        deviceStatusHandlers.Remove(h);
    }
    void AddReceivedImageHandler(const qenodvr::ReceivedImageHandler& h) { receivedImageHandlers.Add(h); }
    void RemoveReceivedImageHandler(const qenodvr::ReceivedImageHandler& h) { receivedImageHandlers.Remove(h); }
    void AddChannelQueryHandler(const qenodvr::ChannelQueryHandler& h) { channelQueryHandlers.Add(h); }
    void RemoveChannelQueryHandler(const qenodvr::ChannelQueryHandler& h) { channelQueryHandlers.Remove(h); }
    void AddStartedHandler(const qenodvr::StartedHandler& h) { startedHandlers.Add(h); }
    void RemoveStartedHandler(const qenodvr::StartedHandler& h) { startedHandlers.Remove(h); }
    void AddStoppedHandler(const qenodvr::StoppedHandler& h) { stoppedHandlers.Add(h); }
    void RemoveStoppedHandler(const qenodvr::StoppedHandler& h) { stoppedHandlers.Remove(h); }
    void AddEventLogHandler(const qenodvr::EventLogHandler& h) { eventLogHandlers.Add(h); }
    void AddLineCrossingHandler(const qenodvr::CameraHandler& h) { lineCrossingHandlers.Add(h); }
    void RemoveLineCrossingHandler(const qenodvr::CameraHandler& h) { lineCrossingHandlers.Remove(h); }
    void AddMissingObjectHandler(const qenodvr::CameraHandler& h) { missingObjectHandlers.Add(h); }
    void RemoveMissingObjectHandler(const qenodvr::CameraHandler& h) { missingObjectHandlers.Remove(h); }
    void AddUnattendedObjectHandler(const qenodvr::CameraHandler& h) { unattendedObjectHandlers.Add(h); }
    void RemoveUnattendedObjectHandler(const qenodvr::CameraHandler& h) { unattendedObjectHandlers.Remove(h); }
    void AddFlowCountingHandler(const qenodvr::CameraHandler& h) { flowCountingHandlers.Add(h); }
    void RemoveFlowCountingHandler(const qenodvr::CameraHandler& h) { flowCountingHandlers.Remove(h); }
    void AddDOStatusInfoHandler(const qenodvr::DOStatusHandler& h) { doStatusHandlers.Add(h); }
    void RemoveDOStatusInfoHandler(const qenodvr::DOStatusHandler& h) { doStatusHandlers.Remove(h); }
    void AddPictureSizeHandler(const qenodvr::PictureSizeHandler& h) { pictureSizeHandlers.Add(h); }
    void RemovePictureSizeHandler(const qenodvr::PictureSizeHandler& h) { pictureSizeHandlers.Remove(h); }

    // True while one of the device's relays runs.
    bool InRelay() const { return relayDepth_ > 0; }

    int32_t index = -1;
    std::string name;
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;
    int32_t streamMode = 0;
    int32_t bandwidth = 0;
    int32_t quality = 0;
    int32_t retryTimes = 0;
    int32_t pollingDuration = 0;
    std::string uuid;
    std::vector<CAM_CONFIG> cameras;
    int32_t doCount = 0;
    // Null until the first Start; kept across Stop and Start.
    platform::ComPtr<IRemoteMonitorStream> stream;

    qenodvr::ListFor<qenodvr::StatusInfoHandler> statusInfoHandlers;
    qenodvr::ListFor<qenodvr::ErrorHandler> errorHandlers;
    qenodvr::ListFor<qenodvr::DeviceStatusChangedHandler> deviceStatusHandlers;
    qenodvr::ListFor<qenodvr::ReceivedImageHandler> receivedImageHandlers;
    qenodvr::ListFor<qenodvr::ChannelQueryHandler> channelQueryHandlers;
    qenodvr::ListFor<qenodvr::StartedHandler> startedHandlers;
    qenodvr::ListFor<qenodvr::StoppedHandler> stoppedHandlers;
    qenodvr::ListFor<qenodvr::EventLogHandler> eventLogHandlers;
    qenodvr::ListFor<qenodvr::CameraHandler> lineCrossingHandlers;
    qenodvr::ListFor<qenodvr::CameraHandler> missingObjectHandlers;
    qenodvr::ListFor<qenodvr::CameraHandler> unattendedObjectHandlers;
    qenodvr::ListFor<qenodvr::CameraHandler> flowCountingHandlers;
    qenodvr::ListFor<qenodvr::DOStatusHandler> doStatusHandlers;
    qenodvr::ListFor<qenodvr::PictureSizeHandler> pictureSizeHandlers;

    DEVICE_STATUS lastDeviceStatus{};

private:
    friend void DeleteDvrDevice(CDvrDevice* device);
    friend void StopDvrDevices(const std::vector<CDvrDevice*>& devices,
                               const std::function<void(CDvrDevice*)>& stopped);
    class StreamSink;
    class RelayScope;

    void OnStreamStatusInfo(int32_t code, int32_t param);
    void OnStreamError(int32_t code, int32_t param);
    void OnStreamDeviceStatusChanged();
    void OnStreamReceivedImage(int32_t camera);
    void OnStreamEventLog(int32_t source, int32_t type, const std::string& text);
    void OnStreamLineCrossing(int32_t camera);
    void OnStreamMissingObject(int32_t camera);
    void OnStreamUnattendedObject(int32_t camera);
    void OnStreamFlowCounting(int32_t camera);
    void OnStreamDOStatusInfo(int32_t status, int32_t command, int32_t doNumber);
    void ApplyPictureSize(int32_t camera);

    struct OutputCountRead;
    void StartOutputCountRead();
    // Ends the read under way, if any, and waits for its worker.
    void EndOutputCountRead();
    void OnOutputCount(std::uint64_t read, bool known, long count);

    qenodvr::StreamFactory streams_;
    qenodvr::OutputCountQuery outputs_;
    // Receives the worker's answer on the GUI thread; made at the first Start.
    std::unique_ptr<platform::HiddenWindow> window_;
    std::unique_ptr<OutputCountRead> outputRead_;
    bool outputKnown_ = true;
    std::uint64_t outputReads_ = 0;
    platform::ComPtr<StreamSink> sink_;
    DWORD sinkCookie_ = 0;
    int relayDepth_ = 0;
    bool deletePending_ = false;
    bool deleteQueued_ = false;
};

// Deletes the device, or, while one of its relays runs, marks it so that the
// outermost relay deletes it as it returns. Null does nothing.
void DeleteDvrDevice(CDvrDevice* device);

// Stops the devices side by side: each one's stopped handlers run and its
// stream is asked to end at once, then each stream is waited for in turn.
// The sessions close at the same time, so a device that does not answer its
// closing requests costs the whole one closing limit, whatever the number of
// such devices. `stopped` hears of each device, in order, once its stream
// has ended (also of one that had nothing to stop). A device let go
// meanwhile goes only after the call. GUI thread only; runs nested event
// loops as Stop does.
void StopDvrDevices(const std::vector<CDvrDevice*>& devices,
                    const std::function<void(CDvrDevice*)>& stopped = {});
