#include "qenodvr-client/libqenodvr/CDvrDevice.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "tovik/http/CRemoteLinkW.h"
#include "tovik/http/DvrParsers.h"

Q_LOGGING_CATEGORY(lcDevice, "velmora.device")

namespace qenodvr {

HRESULT CreateRemoteMonitorStream(IRemoteMonitorStream** stream) {
    return platform::CoCreateInstance(CLSID_RemoteMonitorStream, nullptr, IRemoteMonitorStream::kIid,
                                      reinterpret_cast<void**>(stream));
}

bool QueryOutputCount(const DVR_CONNECT_INFO& dvr, CRemoteLinkW& link, const std::atomic<bool>& cancelled,
                      long& count) {
    if (!link.Connect(dvr) || cancelled) return false;
    if (!link.Get(std::string(), "/qaxil/info/productinfo.php") || link.HttpStatus() != 200) return false;
    DVR_PRODUCT_INFO product;
    if (!ParseProductInfo(link.ResponseBody(), product)) return false;
    count = product.doCount;
    return true;
}

}  // namespace qenodvr

namespace {

// The window message that carries the output count to the GUI thread:
// wParam the read's number, lParam the count, payload none; a read that
// failed posts kOutputCountUnknown.
constexpr UINT kOutputCountMessage = WM_USER + 1;
constexpr UINT kOutputCountUnknown = WM_USER + 2;

// The post-processing level every camera's decoder gets at each start.
constexpr long kPostProcessLevel = 5;

// The stream errors after which the device stops itself.
bool StopsTheDevice(int32_t code) {
    switch (code) {
        case RMMSG_E_HELLO_COMMAND:
        case RMMSG_E_DATALINK_CONNECTION:
        case RMMSG_E_RESERVED:
        case RMMSG_E_DATALINK_UNEXPECTED_CLOSE:
        case RMMSG_E_VERSION_MISMATCH:
        case RMMSG_E_DATALINK_SERVER_DISABLE:
        case RMMSG_E_DATALINK_RESOURCE_LIMIT:
        case RMMSG_E_JPEG_MODE:
            return true;
        default:
            return false;
    }
}

int32_t BoundedChannelCount(long count) { return static_cast<int32_t>(std::clamp<long>(count, 0, TOVIK_MAX_CHANNEL)); }

}  // namespace

// Counts the device's own calls on the stack: relays, and the calls that may
// run a nested event loop.
class CDvrDevice::RelayScope {
public:
    explicit RelayScope(CDvrDevice* device) : device_(device) { ++device_->relayDepth_; }
    ~RelayScope() {
        if (--device_->relayDepth_ == 0 && device_->deletePending_ && !device_->deleteQueued_) {
            // The stream that fired may still be running its own code below
            // this relay; the device (and with it the stream's last
            // reference) goes once the event loop is back.
            CDvrDevice* device = device_;
            device->deleteQueued_ = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [device] {
                    device->deleteQueued_ = false;
                    DeleteDvrDevice(device);
                },
                Qt::QueuedConnection);
        }
    }
    RelayScope(const RelayScope&) = delete;
    RelayScope& operator=(const RelayScope&) = delete;

    // False once the owner has let the device go: its events reach nobody.
    bool Live() const { return !device_->deletePending_; }

private:
    CDvrDevice* device_;
};

// Receives the stream's events on the GUI thread and hands them to the
// device's relays. The device detaches it before it goes.
class CDvrDevice::StreamSink final : public platform::ComObject<StreamSink, _IRemoteMonitorStreamEvents> {
public:
    explicit StreamSink(CDvrDevice* device) : device_(device) {}
    void Detach() { device_ = nullptr; }

    HRESULT OnError(long errorCode, long Param) override {
        if (device_) device_->OnStreamError(errorCode, Param);
        return S_OK;
    }
    HRESULT OnStatusInfo(long StatusCode, long Param) override {
        if (device_) device_->OnStreamStatusInfo(StatusCode, Param);
        return S_OK;
    }
    HRESULT OnReceivedStream(long, long, const unsigned char*, long) override { return S_OK; }
    HRESULT OnReceivedImage(long Camera) override {
        if (device_) device_->OnStreamReceivedImage(Camera);
        return S_OK;
    }
    HRESULT OnDeviceStatusChanged() override {
        if (device_) device_->OnStreamDeviceStatusChanged();
        return S_OK;
    }
    HRESULT OnReceivedEventLog(long EventSourceType, long LogType, const std::string& EventContent) override {
        if (device_) device_->OnStreamEventLog(EventSourceType, LogType, EventContent);
        return S_OK;
    }
    HRESULT OnCameraStateChanged(long, long) override { return S_OK; }
    HRESULT OnSetupStatusChanged() override { return S_OK; }
    HRESULT OnPTZStatusInfo(long, long, long) override { return S_OK; }
    HRESULT OnCameraLineCrossing(long Camera) override {
        if (device_) device_->OnStreamLineCrossing(Camera);
        return S_OK;
    }
    HRESULT OnCameraMissingObject(long Camera) override {
        if (device_) device_->OnStreamMissingObject(Camera);
        return S_OK;
    }
    HRESULT OnCameraUnattendedObject(long Camera) override {
        if (device_) device_->OnStreamUnattendedObject(Camera);
        return S_OK;
    }
    HRESULT OnCameraFlowCounting(long Camera) override {
        if (device_) device_->OnStreamFlowCounting(Camera);
        return S_OK;
    }
    HRESULT OnDOStatusInfo(long StatusCode, long Command, long Do) override {
        if (device_) device_->OnStreamDOStatusInfo(StatusCode, Command, Do);
        return S_OK;
    }

private:
    CDvrDevice* device_;
};

// One read of the output count; its worker reports to the device's window.
struct CDvrDevice::OutputCountRead {
    DVR_CONNECT_INFO dvr;
    CRemoteLinkW link;
    std::atomic<bool> cancelled{false};
    std::thread worker;
};

CDvrDevice::CDvrDevice(const DEVICEINFO& info, qenodvr::StreamFactory streams, qenodvr::OutputCountQuery outputs)
    : name(info.name),
      host(info.host),
      port(info.port),
      user(info.user),
      password(info.password),
      streamMode(info.streamMode),
      bandwidth(info.bandwidth),
      quality(info.quality),
      retryTimes(info.retryTimes),
      pollingDuration(info.pollingDuration),
      uuid(info.uuid),
      cameras(info.cameras),
      doCount(info.doCount),
      streams_(streams ? std::move(streams) : qenodvr::StreamFactory(&qenodvr::CreateRemoteMonitorStream)),
      outputs_(outputs ? std::move(outputs) : qenodvr::OutputCountQuery(&qenodvr::QueryOutputCount)) {}

CDvrDevice::~CDvrDevice() {
    EndOutputCountRead();
    window_.reset();
    if (sink_) {
        sink_->Detach();
        if (stream) platform::UnadviseSink(stream.get(), DIID__IRemoteMonitorStreamEvents, sinkCookie_);
    }
    // Releasing a running stream ends its connection.
    stream.reset();
}

void DeleteDvrDevice(CDvrDevice* device) {
    if (!device) return;
    if (device->relayDepth_ > 0) {
        device->deletePending_ = true;
        return;
    }
    delete device;
}

void CDvrDevice::Start() {
    RelayScope scope(this);
    if (!scope.Live()) return;
    if (!stream) {
        platform::ComPtr<IRemoteMonitorStream> created;
        HRESULT hr = streams_(created.put());
        if (FAILED(hr) || !created) {
            qCWarning(lcDevice, "DVR %d: the live stream object cannot be created (0x%08X)", index,
                      static_cast<unsigned>(hr));
            return;
        }
        sink_ = platform::MakeComObject<StreamSink>(this);
        if (!sink_ || FAILED(platform::AdviseSink(created.get(), DIID__IRemoteMonitorStreamEvents, sink_.get(),
                                                  &sinkCookie_))) {
            qCWarning(lcDevice, "DVR %d: the live stream's events cannot be received", index);
        }
        created->put_EnableDecoder(1);
        created->put_AutoRetry(1);
        stream = std::move(created);
    }

    STREAM_STATE state = STREAM_STATE_STOP;
    HRESULT hr = stream->get_StreamState(&state);
    if (FAILED(hr)) {
        qCWarning(lcDevice, "DVR %d: the stream's state cannot be read (0x%08X)", index, static_cast<unsigned>(hr));
        return;
    }
    if (state != STREAM_STATE_STOP) return;

    // A value the stream refuses leaves its previous one in force.
    stream->put_RetryTimes(retryTimes);
    stream->put_VideoStreamMode(static_cast<MONITOR_STREAM_MODE>(streamMode));
    stream->put_NetworkBandwidth(static_cast<BandwidthEnumeration>(bandwidth));
    stream->put_VideoQuality(quality);
    stream->put_DvrPollingDuration(pollingDuration);
    for (long camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) stream->SetPostProcessLevel(camera, kPostProcessLevel);
    stream->ConnectTo(host, std::to_string(port), user, password);

    StartOutputCountRead();
    stream->Play();
    startedHandlers.Raise(this);
}

void CDvrDevice::EndOutputCountRead() {
    if (!outputRead_) return;
    // The link's abort ends a request or a lookup within milliseconds.
    outputRead_->cancelled = true;
    outputRead_->link.Abort();
    if (outputRead_->worker.joinable()) outputRead_->worker.join();
    outputRead_.reset();
}

void CDvrDevice::StartOutputCountRead() {
    if (!window_) {
        window_ = std::make_unique<platform::HiddenWindow>([this](platform::Message& msg) -> LRESULT {
            if (msg.message == kOutputCountMessage || msg.message == kOutputCountUnknown)
                OnOutputCount(msg.wParam, msg.message == kOutputCountMessage, static_cast<long>(msg.lParam));
            return 0;
        });
    }
    // A read still under way from an earlier start is let go; its answer
    // would be older than this one's.
    EndOutputCountRead();
    auto read = std::make_unique<OutputCountRead>();
    read->dvr.host = host;
    read->dvr.port = static_cast<unsigned short>(port);
    read->dvr.user = user;
    read->dvr.password = password;
    const std::uint64_t number = ++outputReads_;
    const platform::WindowHandle window = window_->handle();
    OutputCountRead* r = read.get();
    try {
        read->worker = std::thread([r, number, window, query = outputs_] {
            long count = 0;
            const bool known = query(r->dvr, r->link, r->cancelled, count);
            if (!r->cancelled)
                platform::HiddenWindow::Post(window, known ? kOutputCountMessage : kOutputCountUnknown, number,
                                             static_cast<LPARAM>(count));
        });
    } catch (const std::system_error&) {
        qCWarning(lcDevice, "DVR %d: the output count cannot be read (no thread)", index);
        doCount = 0;
        return;
    }
    outputRead_ = std::move(read);
    outputKnown_ = false;
}

void CDvrDevice::OnOutputCount(std::uint64_t read, bool known, long count) {
    if (read != outputReads_) return;
    if (outputRead_ && outputRead_->worker.joinable()) outputRead_->worker.join();
    outputRead_.reset();
    outputKnown_ = true;
    if (!known) qCInfo(lcDevice, "DVR %d: the output count cannot be read", index);
    // A DVR that cannot tell has no outputs for the windows.
    doCount = known ? BoundedChannelCount(count) : 0;
}

void CDvrDevice::StopWithReason(uint32_t reason) {
    RelayScope scope(this);
    if (!stream || !scope.Live()) return;
    stoppedHandlers.Raise(this, reason);
    // Runs the event loop until the connection has ended.
    stream->Stop();
    lastDeviceStatus = DEVICE_STATUS{};
}

void StopDvrDevices(const std::vector<CDvrDevice*>& devices, const std::function<void(CDvrDevice*)>& stopped) {
    // Every device stays until the last wait is over, whatever the handlers
    // or the events run by the waits do with it.
    std::vector<std::unique_ptr<CDvrDevice::RelayScope>> held;
    for (CDvrDevice* device : devices) held.push_back(std::make_unique<CDvrDevice::RelayScope>(device));
    std::vector<bool> stopping(devices.size(), false);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        CDvrDevice* device = devices[i];
        if (!device->stream || !held[i]->Live()) continue;
        stopping[i] = true;
        device->stoppedHandlers.Raise(device, 0);
        platform::ComPtr<IStreamStopRequest> request;
        if (device->stream && SUCCEEDED(device->stream.As(&request))) request->RequestStop();
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        CDvrDevice* device = devices[i];
        if (stopping[i] && device->stream) {
            // Runs the event loop until the connection has ended.
            device->stream->Stop();
            device->lastDeviceStatus = DEVICE_STATUS{};
        }
        if (stopped) stopped(device);
    }
}

bool CDvrDevice::UpdateMonitorChannel(int32_t channel) {
    bool shownByAny = false;
    int32_t resolution = CAMERA_RESOLUTION_OVGA;
    channelQueryHandlers.ForEach([&](const qenodvr::ChannelQueryHandler& handler) {
        bool shown = false;
        CAMERA_RESOLUTION wanted = CAMERA_RESOLUTION_OVGA;
        handler(this, channel, &shown, &wanted);
        if (shown) shownByAny = true;
        // The largest size asked for, whether or not that window shows it.
        if (static_cast<int32_t>(wanted) > resolution) resolution = wanted;
    });
    if (stream) stream->SetMonitorCH(channel, shownByAny ? 1 : 0, static_cast<CAMERA_RESOLUTION>(resolution));
    ApplyPictureSize(channel);
    return true;
}

void CDvrDevice::ApplyPictureSize(int32_t camera) {
    // The largest size any window shows the camera at; one that shows it at
    // the frame's own size wins. Nobody showing it leaves the size as it is.
    bool own = false;
    int32_t width = 0;
    int32_t height = 0;
    pictureSizeHandlers.ForEach([&](const qenodvr::PictureSizeHandler& handler) {
        int32_t w = 0;
        int32_t h = 0;
        handler(this, camera, &w, &h);
        if (w < 0 || h < 0) {
            own = true;
        } else if (w > 0 && h > 0) {
            width = std::max(width, w);
            height = std::max(height, h);
        }
    });
    if (!stream || (!own && width == 0)) return;
    platform::ComPtr<IStreamPictureSize> sizes;
    if (FAILED(stream.As(&sizes))) return;
    sizes->SetCameraPictureSize(camera, own ? 0 : width, own ? 0 : height);
}

void CDvrDevice::SendDOInfo(int32_t doNumber, int32_t durationSeconds) {
    if (stream) stream->DOInfo(doNumber, durationSeconds);
}

int32_t CDvrDevice::DeviceCameraCount() const {
    if (!stream) return 0;
    long count = 0;
    if (FAILED(stream->get_CameraCount(&count))) return 0;
    return BoundedChannelCount(count);
}

std::string CDvrDevice::GetCameraAlias(int32_t camera) const {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL || static_cast<std::size_t>(camera) >= cameras.size()) return {};
    return cameras[camera].alias;
}

int32_t CDvrDevice::GetCameraMotion(int32_t camera) const {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL || static_cast<std::size_t>(camera) >= cameras.size()) return 0;
    return cameras[camera].motion;
}

void CDvrDevice::SetCameraMotion(int32_t camera, int32_t value) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL || static_cast<std::size_t>(camera) >= cameras.size()) return;
    cameras[camera].motion = value;
}

void CDvrDevice::OnStreamStatusInfo(int32_t code, int32_t param) {
    RelayScope scope(this);
    if (scope.Live()) statusInfoHandlers.Raise(this, code, param);
}

void CDvrDevice::OnStreamError(int32_t code, int32_t param) {
    RelayScope scope(this);
    if (!scope.Live()) return;
    errorHandlers.Raise(this, code, param);
    if (StopsTheDevice(code)) StopWithReason(static_cast<uint32_t>(code));
}

void CDvrDevice::OnStreamDeviceStatusChanged() {
    RelayScope scope(this);
    if (!scope.Live() || !stream) return;
    DEVICE_STATUS current{};
    stream->DeviceStatusGet(&current);
    // The handlers may stop the device, which clears the last status.
    const DEVICE_STATUS previous = lastDeviceStatus;
    deviceStatusHandlers.Raise(this, previous, current);
    lastDeviceStatus = current;
}

void CDvrDevice::OnStreamReceivedImage(int32_t camera) {
    RelayScope scope(this);
    if (scope.Live()) receivedImageHandlers.Raise(this, camera);
}

void CDvrDevice::OnStreamEventLog(int32_t source, int32_t type, const std::string& text) {
    RelayScope scope(this);
    if (!scope.Live()) return;
    // Values the DVR should not send are passed on as the plainest kind.
    const auto sourceType = source >= HX_NONE && source <= HX_POS ? static_cast<EVENT_SOURCE_TYPE>(source) : HX_NONE;
    const auto logType =
        type >= EVENT_INFO && type <= EVENTERROR_TIMESTAMP ? static_cast<EVENT_TYPE>(type) : EVENT_INFO;
    eventLogHandlers.Raise(this, 0, sourceType, logType, text);
}

void CDvrDevice::OnStreamLineCrossing(int32_t camera) {
    RelayScope scope(this);
    if (scope.Live()) lineCrossingHandlers.Raise(this, camera);
}

void CDvrDevice::OnStreamMissingObject(int32_t camera) {
    RelayScope scope(this);
    if (scope.Live()) missingObjectHandlers.Raise(this, camera);
}

void CDvrDevice::OnStreamUnattendedObject(int32_t camera) {
    RelayScope scope(this);
    if (scope.Live()) unattendedObjectHandlers.Raise(this, camera);
}

void CDvrDevice::OnStreamFlowCounting(int32_t camera) {
    RelayScope scope(this);
    if (scope.Live()) flowCountingHandlers.Raise(this, camera);
}

void CDvrDevice::OnStreamDOStatusInfo(int32_t status, int32_t command, int32_t doNumber) {
    RelayScope scope(this);
    if (scope.Live()) doStatusHandlers.Raise(this, status, command, doNumber);
}
