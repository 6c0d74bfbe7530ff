#include "tovik/live/stream/RemoteMonitorStream.h"

#include <algorithm>
#include <new>
#include <thread>

#include "platform/EventLoopWait.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/http/DvrQuery.h"
#include "tovik/live/CCrmRequest.h"
#include "tovik/live/LiveLog.h"
#include "tovik/live/LiveMessages.h"
#include "tovik/live/stream/AnalyticsRecords.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"

using tovik::GiveOut;

namespace {

constexpr long kMaxVideoQuality = 2;
constexpr long kQualityModulus = 1000;
constexpr long kMinPollingSeconds = 10;
constexpr long kMaxPollingSeconds = 7200;
constexpr long kPostProcessLevels = 11;
constexpr int kRunRunning = 0;
constexpr int kRunFailed = 1;
constexpr int kRunEnded = 2;
// Rounds without any message after which a stop stops waiting for the
// session's last messages; they are all posted before the wait starts, so
// this only ends a wait on a thread that cannot deliver them.
constexpr int kIdleRoundsBeforeGivingUp = 1000;

bool ValidCamera(long camera) { return camera >= 0 && camera < TOVIK_MAX_CHANNEL; }

}  // namespace

RemoteMonitorStream::RemoteMonitorStream(platform::Clock& clock, tovik::RemoteMonitorStreamTimings timings)
    : clock_(clock), timings_(timings) {
    events_ = &AddConnectionPoint(DIID__IRemoteMonitorStreamEvents);
    postProcessLevel_.fill(8);
    lineCrossing_.fill(tovik::EmptyAnalyticsRecord<LINE_CROSSING_INFO>());
    missingObjects_.fill(tovik::EmptyAnalyticsRecord<MISSING_OBJECT_INFO>());
    unattendedObjects_.fill(tovik::EmptyAnalyticsRecord<UNATTENDED_OBJECT_INFO>());
    flowCounting_.fill(tovik::EmptyAnalyticsRecord<FLOW_COUNTING_INFO>());
    commandLink_.SetWatchdogTime(timings_.commandWatchdog);
    commandLink_.SetDeadline(tovik::CommandDeadline(timings_.commandWatchdog));
    commandLink_.SetMaxReplyBytes(1u << 20);
}

RemoteMonitorStream::~RemoteMonitorStream() = default;

HRESULT RemoteMonitorStream::FinalConstruct() {
    try {
        window_ = std::make_unique<platform::HiddenWindow>(
            [this](platform::Message& msg) { return OnWindowMessage(msg); }, clock_);
        session_ = std::make_unique<tovik::CLiveSession>(window_->handle(), clock_, timings_.session);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    session_->SetCommandHandler([this](platform::Message& msg) { RunCommand(msg); });
    return S_OK;
}

void RemoteMonitorStream::FinalRelease() {
    // A command waiting on the device must not hold up the end.
    commandLink_.Abort();
    if (session_) {
        session_->StopSession();
        session_.reset();
    }
    window_.reset();
    events_->Clear();
}

// --- session control ---

HRESULT RemoteMonitorStream::Play() {
    // A sink may release the object from inside the events the stop runs.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteMonitorStream*>(this));
    if (stopWaiting_) {
        // Called from an event run while a stop waits for the session
        // thread: the play follows once that stop is over.
        playQueued_ = true;
        return S_OK;
    }
    // A sink may play from inside the events the stop delivers; the session
    // it starts is the one this call was to start, and it stays, whether it
    // still runs or has already ended by itself.
    const std::uint64_t started = sessionsStarted_;
    if (session_->RunResult() == kRunRunning) StopAndWait(false);
    if (sessionsStarted_ != started) return S_OK;
    playQueued_ = false;
    // A session that failed is still winding down by itself.
    if (session_->StreamState() != STREAM_STATE_STOP) return S_OK;
    if (session_->StartSession(SessionSettings())) {
        ++sessionsStarted_;
        session_->SetRunResult(kRunRunning);
        window_->KillTimer(kRestartTimer);
    } else {
        session_->SetRunResult(kRunFailed);
    }
    return S_OK;
}

HRESULT RemoteMonitorStream::Stop() {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteMonitorStream*>(this));
    const std::uint64_t started = sessionsStarted_;
    StopAndWait(true);
    if (sessionsStarted_ == started) session_->SetRunResult(kRunEnded);
    return S_OK;
}

HRESULT RemoteMonitorStream::RequestStop() {
    // A stop is coming: a restart due meanwhile would only be stopped again.
    window_->KillTimer(kRestartTimer);
    if (stopWaiting_ || session_->RunResult() != kRunRunning) return S_OK;
    // The session's notices from now on wait for that stop, as they do
    // during its wait, and reach the sinks before it returns.
    stopAsked_ = true;
    for (int camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) session_->Store().SetCameraWanted(camera, false);
    session_->SetStopping(true);
    commandLink_.Abort();
    session_->RequestStop();
    return S_OK;
}

void RemoteMonitorStream::StopAndWait(bool clearWanted) {
    if (clearWanted) {
        for (int camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) session_->Store().SetCameraWanted(camera, false);
    }
    const std::uint64_t started = sessionsStarted_;
    {
        // A stop asked for from inside the events of this wait leaves the
        // session to the stop that runs.
        platform::ReentryGuard guard(stopWaiting_);
        if (!guard.Entered()) return;
        session_->SetStopping(true);
        commandLink_.Abort();
        session_->RequestStop();
        platform::WaitRunningEvents([this] { return session_->SessionEnded(); });
        session_->FinishStop();
        commandLink_.ResetAbort();
        stopAsked_ = false;
    }

    // The session's notices that came during the wait go out first, in
    // order; everything else it posted is waiting for this thread, so a
    // marker posted now arrives after all of it. Markers are numbered, since
    // an event inside this loop may stop the stream again.
    std::vector<platform::Message> held = std::move(heldNotices_);
    heldNotices_.clear();
    for (platform::Message& msg : held) OnStreamMessage(msg.wParam, msg.lParam, msg);
    const WPARAM marker = ++flushPosted_;
    window_->Post(kFlushMessage, marker, 0);
    int idleRounds = 0;
    while (flushSeen_ < marker && idleRounds < kIdleRoundsBeforeGivingUp) {
        if (platform::RunPendingEvents()) {
            idleRounds = 0;
        } else {
            ++idleRounds;
            std::this_thread::yield();
        }
    }
    // A session that a sink started from inside the events above is not the
    // one this stop ended: its run result and its data flow's reassembly
    // are its own.
    if (sessionsStarted_ == started) {
        // A session that ended without a word counts as ended by the stop.
        if (session_->RunResult() == kRunRunning) session_->SetRunResult(kRunEnded);
        session_->ResetReassembly();
        if (playQueued_) {
            playQueued_ = false;
            Play();
        }
    }
    playQueued_ = false;
}

tovik::LiveSessionSettings RemoteMonitorStream::SessionSettings() const {
    tovik::LiveSessionSettings s;
    s.hostPort = hostPort_;
    s.user = user_;
    s.password = password_;
    s.videoQuality = static_cast<int>(videoQuality_);
    s.videoStreamMode = videoStreamMode_;
    s.networkBandwidth = networkBandwidth_;
    s.dvrPollingDuration = static_cast<int>(dvrPollingDuration_);
    // Any value is kept; the device is asked in English for one it would
    // not know.
    s.logLanguage = (logLanguage_ >= MULTI_LANGUAGE_ENG && logLanguage_ <= MULTI_LANGUAGE_SPN)
                        ? static_cast<MULTI_LANGUAGE>(logLanguage_)
                        : MULTI_LANGUAGE_ENG;
    return s;
}

HRESULT RemoteMonitorStream::SetMonitorCH(long ch, long active, CAMERA_RESOLUTION Resolution) {
    if (!ValidCamera(ch)) return E_FAIL;
    const int camera = static_cast<int>(ch);
    switch (session_->WantCamera(camera, active != 0, Resolution)) {
    case tovik::CLiveSession::CameraChange::kNone: return S_OK;
    case tovik::CLiveSession::CameraChange::kStop:
        return session_->PostToSession(tovik::LIVE_SESSION_STOP_CAMERA, camera, 0) ? S_OK : E_FAIL;
    case tovik::CLiveSession::CameraChange::kRestart:
        return session_->PostToSession(tovik::LIVE_SESSION_RESTART_CAMERA, camera, Resolution) ? S_OK : E_FAIL;
    }
    return E_FAIL;
}

// --- the window ---

template <typename Call>
void RemoteMonitorStream::Fire(Call&& call) {
    events_->Fire<_IRemoteMonitorStreamEvents>(call);
}

LRESULT RemoteMonitorStream::OnWindowMessage(platform::Message& msg) {
    // A sink may release the object from inside an event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteMonitorStream*>(this));
    switch (msg.message) {
    case WM_TIMER:
        if (msg.wParam == kRestartTimer) {
            window_->KillTimer(kRestartTimer);
            Play();
        }
        break;
    case kStreamMessage:
        if (stopWaiting_ || stopAsked_) {
            heldNotices_.push_back(std::move(msg));
            break;
        }
        OnStreamMessage(msg.wParam, msg.lParam, msg);
        break;
    case kPtzResultMessage:
    case kDoResultMessage:
        OnCommandResult(msg.message, msg);
        break;
    case kFlushMessage:
        flushSeen_ = std::max(flushSeen_, msg.wParam);
        break;
    default:
        break;
    }
    return 0;
}

void RemoteMonitorStream::OnStreamMessage(WPARAM code, LPARAM param, platform::Message& msg) {
    if (code == tovik::LIVE_NOTICE_EVENT_TEXT) session_->EventTextTaken();
    if (session_->Stopping()) {
        session_->SetRunResult(kRunEnded);
        return;
    }
    switch (code) {
    case tovik::LIVE_NOTICE_STATUS_CHANGED:
        Fire([](_IRemoteMonitorStreamEvents* sink) { return sink->OnDeviceStatusChanged(); });
        break;
    case tovik::LIVE_NOTICE_EVENT_TEXT:
        if (const EVENT_LOG_TEXT* text = platform::PayloadAs<EVENT_LOG_TEXT>(msg)) {
            Fire([text](_IRemoteMonitorStreamEvents* sink) {
                return sink->OnReceivedEventLog(text->source, text->type, text->content);
            });
        }
        break;
    case tovik::LIVE_NOTICE_NEW_IMAGE:
        if (ValidCamera(param) && session_->CameraStreamState(static_cast<int>(param)) == CAMERA_STREAM_STATE_RUNNING)
            Fire([param](_IRemoteMonitorStreamEvents* sink) { return sink->OnReceivedImage(static_cast<long>(param)); });
        break;
    case tovik::LIVE_NOTICE_SETUP_CHANGED:
        Fire([](_IRemoteMonitorStreamEvents* sink) { return sink->OnSetupStatusChanged(); });
        break;
    case tovik::LIVE_NOTICE_LINE_CROSSING:
    case tovik::LIVE_NOTICE_MISSING_OBJECT:
    case tovik::LIVE_NOTICE_UNATTENDED_OBJECT:
    case tovik::LIVE_NOTICE_FLOW_COUNTING:
        OnAnalytics(code, msg);
        break;
    case RMMSG_I_DATALINK_CLOSED: {
        // A sink may answer the notice with a Play; the session it starts
        // is running, not ended.
        const std::uint64_t started = sessionsStarted_;
        FireStatusInfo(RMMSG_I_DATALINK_CLOSED, 0);
        if (sessionsStarted_ == started) session_->SetRunResult(kRunEnded);
        break;
    }
    case RMMSG_I_DATALINK_SUCCEEDED:
        FireStatusInfo(static_cast<long>(code), 0);
        break;
    case RMMSG_I_HELLO_START:
    case RMMSG_I_HELLO_SUCCEEDED:
    case RMMSG_I_DATALINK_START:
        FireStatusInfo(static_cast<long>(code), 0);
        break;
    case RMMSG_E_HELLO_COMMAND:
    case RMMSG_E_DATALINK_CONNECTION:
    case RMMSG_E_DATALINK_UNEXPECTED_CLOSE:
    case RMMSG_E_VERSION_MISMATCH:
    case RMMSG_E_CHANNEL_PLAY:
    case RMMSG_E_DATALINK_SERVER_DISABLE:
    case RMMSG_E_DATALINK_RESOURCE_LIMIT:
    case RMMSG_E_JPEG_MODE:
        OnSessionError(code, param);
        break;
    default:
        break;
    }
}

void RemoteMonitorStream::OnSessionError(WPARAM code, LPARAM param) {
    switch (code) {
    case RMMSG_E_HELLO_COMMAND: {
        if (param >= 0) {
            FireStatusInfo(RMMSG_I_HELLO_ERROR_RETRY, static_cast<long>(param));
            return;
        }
        if (param != -1) return;
        session_->SetRunResult(kRunFailed);
        if (autoRetry_ != 0) session_->SetRetryCount(session_->RetryCount() + 1);
        const int count = session_->RetryCount();
        if (autoRetry_ != 0 && (retryTimes_ == -1 || retryTimes_ >= count)) {
            FireError(RMMSG_E_HELLO_COMMAND, count);
            ArmRestart();
        } else {
            FireError(RMMSG_E_HELLO_COMMAND, 0);
        }
        return;
    }
    case RMMSG_E_DATALINK_CONNECTION:
        session_->SetRunResult(kRunFailed);
        if (param != -1) {
            FireStatusInfo(RMMSG_I_DATALINK_ERROR_RETRY, static_cast<long>(param));
        } else {
            FireError(RMMSG_E_DATALINK_CONNECTION, 0);
        }
        return;
    case RMMSG_E_VERSION_MISMATCH:
        session_->SetRunResult(kRunFailed);
        FireError(RMMSG_E_VERSION_MISMATCH, 0);
        return;
    case RMMSG_E_CHANNEL_PLAY:
        if (ValidCamera(param)) session_->Store().SetCameraWanted(static_cast<int>(param), true);
        FireError(RMMSG_E_CHANNEL_PLAY, static_cast<long>(param));
        return;
    default:
        // 0x8003 and 0x8006..0x8008: the device or the flow went away; the
        // stream always comes back.
        session_->SetRunResult(kRunFailed);
        FireError(static_cast<long>(code), 0);
        ArmRestart();
        return;
    }
}

void RemoteMonitorStream::ArmRestart() {
    if (window_) window_->SetTimer(kRestartTimer, static_cast<unsigned>(retryInterval_));
}

void RemoteMonitorStream::OnAnalytics(WPARAM code, platform::Message& msg) {
    const tovik::LiveAnalyticsPacket* packet = platform::PayloadAs<tovik::LiveAnalyticsPacket>(msg);
    if (!packet) return;
    const uint8_t* bytes = packet->bytes.data();
    const std::size_t size = packet->bytes.size();
    switch (code) {
    case tovik::LIVE_NOTICE_LINE_CROSSING: {
        LINE_CROSSING_INFO r;
        if (!tovik::ReadLineCrossing(bytes, size, r)) return;
        lineCrossing_[r.Camera] = r;
        Fire([&r](_IRemoteMonitorStreamEvents* sink) { return sink->OnCameraLineCrossing(r.Camera); });
        return;
    }
    case tovik::LIVE_NOTICE_MISSING_OBJECT: {
        MISSING_OBJECT_INFO r;
        if (!tovik::ReadMissingObjects(bytes, size, r)) return;
        missingObjects_[r.Camera] = r;
        Fire([&r](_IRemoteMonitorStreamEvents* sink) { return sink->OnCameraMissingObject(r.Camera); });
        return;
    }
    case tovik::LIVE_NOTICE_UNATTENDED_OBJECT: {
        UNATTENDED_OBJECT_INFO r;
        if (!tovik::ReadUnattendedObjects(bytes, size, r)) return;
        unattendedObjects_[r.Camera] = r;
        Fire([&r](_IRemoteMonitorStreamEvents* sink) { return sink->OnCameraUnattendedObject(r.Camera); });
        return;
    }
    case tovik::LIVE_NOTICE_FLOW_COUNTING: {
        FLOW_COUNTING_INFO r;
        if (!tovik::ReadFlowCounting(bytes, size, r)) return;
        flowCounting_[r.Camera] = r;
        Fire([&r](_IRemoteMonitorStreamEvents* sink) { return sink->OnCameraFlowCounting(r.Camera); });
        return;
    }
    default:
        return;
    }
}

void RemoteMonitorStream::OnCommandResult(UINT message, platform::Message& msg) {
    const tovik::StreamCommandResult* result = platform::PayloadAs<tovik::StreamCommandResult>(msg);
    if (!result) return;
    if (message == kPtzResultMessage) {
        Fire([result](_IRemoteMonitorStreamEvents* sink) {
            return sink->OnPTZStatusInfo(result->status, result->code, result->target);
        });
    } else {
        Fire([result](_IRemoteMonitorStreamEvents* sink) {
            return sink->OnDOStatusInfo(result->status, result->code, result->target);
        });
    }
}

void RemoteMonitorStream::FireStatusInfo(long code, long param) {
    Fire([code, param](_IRemoteMonitorStreamEvents* sink) { return sink->OnStatusInfo(code, param); });
}

void RemoteMonitorStream::FireError(long code, long param) {
    qCInfo(lcTovikLive, "stream of %s: error 0x%lx (%ld)", hostPort_.c_str(), code, param);
    Fire([code, param](_IRemoteMonitorStreamEvents* sink) { return sink->OnError(code, param); });
}

// --- properties ---

HRESULT RemoteMonitorStream::get_Host(std::string* pVal) { return GiveOut(pVal, hostPort_); }
HRESULT RemoteMonitorStream::put_Host(const std::string&) { return E_FAIL; }

HRESULT RemoteMonitorStream::get_VideoQuality(long* pVal) { return GiveOut(pVal, videoQuality_); }
HRESULT RemoteMonitorStream::put_VideoQuality(long newVal) {
    if (newVal < 0 || newVal % kQualityModulus > kMaxVideoQuality) return E_FAIL;
    videoQuality_ = newVal % kQualityModulus;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_VideoStreamMode(MONITOR_STREAM_MODE* pVal) { return GiveOut(pVal, videoStreamMode_); }
HRESULT RemoteMonitorStream::put_VideoStreamMode(MONITOR_STREAM_MODE newVal) {
    if (newVal != STREAM_MODE_BANDWIDTH && newVal != STREAM_MODE_FULLSPEED) return E_FAIL;
    videoStreamMode_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_NetworkBandwidth(BandwidthEnumeration* pVal) { return GiveOut(pVal, networkBandwidth_); }
HRESULT RemoteMonitorStream::put_NetworkBandwidth(BandwidthEnumeration newVal) {
    if (newVal < B_56K || newVal > B_15000K) return E_FAIL;
    networkBandwidth_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::ConnectTo(const std::string& Host, const std::string& Port, const std::string& UserName,
                                       const std::string& Password) {
    host_ = Host;
    port_ = Port;
    hostPort_ = Host + ":" + Port;
    user_ = UserName;
    password_ = Password;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_ServerTime(unsigned long* pVal) { return GiveOut(pVal, session_->Store().ServerTime()); }
HRESULT RemoteMonitorStream::put_ServerTime(unsigned long) { return S_OK; }

HRESULT RemoteMonitorStream::get_EnableDecoder(long* pVal) { return GiveOut(pVal, enableDecoder_); }
HRESULT RemoteMonitorStream::put_EnableDecoder(long newVal) {
    enableDecoder_ = newVal % 2;
    session_->Store().SetDecoderEnabled(enableDecoder_ != 0);
    return S_OK;
}

HRESULT RemoteMonitorStream::SetPostProcessLevel(long Camera, long level) {
    if (!ValidCamera(Camera)) return E_INVALIDARG;
    // Kept for the container; the decoders have no post-processing to set.
    postProcessLevel_[Camera] = level % kPostProcessLevels;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_AutoRetry(long* pVal) { return GiveOut(pVal, autoRetry_); }
HRESULT RemoteMonitorStream::put_AutoRetry(long newVal) {
    autoRetry_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_RetryInterval(long* pVal) { return GiveOut(pVal, retryInterval_); }
HRESULT RemoteMonitorStream::put_RetryInterval(long newVal) {
    if (newVal >= kMinRetryInterval && newVal <= kMaxRetryInterval) retryInterval_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_RetryTimes(long* pVal) { return GiveOut(pVal, retryTimes_); }
HRESULT RemoteMonitorStream::put_RetryTimes(long newVal) {
    retryTimes_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_LogLanguage(long* pVal) { return GiveOut(pVal, logLanguage_); }
HRESULT RemoteMonitorStream::put_LogLanguage(long newVal) {
    logLanguage_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_DvrPollingDuration(long* pVal) { return GiveOut(pVal, dvrPollingDuration_); }
HRESULT RemoteMonitorStream::put_DvrPollingDuration(long newVal) {
    if (newVal < kMinPollingSeconds || newVal > kMaxPollingSeconds) return E_FAIL;
    dvrPollingDuration_ = newVal;
    return S_OK;
}

HRESULT RemoteMonitorStream::put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) {
    if (!ValidCamera(Camera)) return E_FAIL;
    return session_->Store().SetCameraDeinterlace(static_cast<int>(Camera), newVal) ? S_OK : E_FAIL;
}

HRESULT RemoteMonitorStream::SetCameraPictureSize(long Camera, long Width, long Height) {
    if (!ValidCamera(Camera) || Width < 0 || Height < 0 || Width > 0xFFFF || Height > 0xFFFF) return E_FAIL;
    return session_->Store().SetCameraPictureSize(static_cast<int>(Camera), static_cast<int>(Width),
                                                  static_cast<int>(Height))
               ? S_OK
               : E_FAIL;
}

// --- pictures and status ---

HRESULT RemoteMonitorStream::DeviceImageGet(long Cam, DEVICE_IMAGE* DeviceImage) {
    if (!ValidCamera(Cam)) return E_INVALIDARG;
    switch (session_->Store().DeviceImageGet(static_cast<int>(Cam), DeviceImage)) {
    case tovik::ImageBorrow::Ok: return S_OK;
    case tovik::ImageBorrow::NoImage: return E_FAIL;
    case tovik::ImageBorrow::BadArgument: break;
    }
    return E_INVALIDARG;
}

HRESULT RemoteMonitorStream::DeviceImageRelease(DEVICE_IMAGE* DeviceImage) {
    return session_->Store().DeviceImageRelease(DeviceImage) ? S_OK : E_INVALIDARG;
}

HRESULT RemoteMonitorStream::DeviceStatusGet(DEVICE_STATUS* DeviceStatus) {
    if (!DeviceStatus) return E_POINTER;
    session_->Store().StatusBlock().CopyDeviceStatus(DeviceStatus);
    return S_OK;
}

HRESULT RemoteMonitorStream::StreamStatusGet(STREAM_STATUS* StreamStatus) {
    if (!StreamStatus) return E_POINTER;
    session_->Store().StatusBlock().CopyStreamStatus(StreamStatus);
    return S_OK;
}

HRESULT RemoteMonitorStream::VB6StreamStatusGet(long* bandwidth, long* FPS) {
    if (!bandwidth || !FPS) return E_POINTER;
    STREAM_STATUS status;
    session_->Store().StatusBlock().CopyStreamStatus(&status);
    *bandwidth = static_cast<long>(status.StreamBandwidth);
    *FPS = static_cast<long>(status.TotalFPS);
    return S_OK;
}

HRESULT RemoteMonitorStream::VB6DeviceImageGet(long Cam, long* pImgHeight, long* pImgWidth, QImage* phDC,
                                               long* pEventFlags, long* pRecordStatus) {
    DEVICE_IMAGE image;
    if (FAILED(DeviceImageGet(Cam, &image))) return S_OK;
    if (pImgHeight) *pImgHeight = image.Height;
    if (pImgWidth) *pImgWidth = image.Width;
    // The caller's copy shares the pixels, so they outlive the release.
    if (phDC) *phDC = image.Image;
    if (pEventFlags) *pEventFlags = image.EventFlags;
    if (pRecordStatus) *pRecordStatus = image.RecordStatus;
    DeviceImageRelease(&image);
    return S_OK;
}

HRESULT RemoteMonitorStream::get_CameraCount(long* pVal) {
    return GiveOut(pVal, session_->Store().StatusBlock().CameraCount());
}
HRESULT RemoteMonitorStream::get_StreamState(STREAM_STATE* pVal) { return GiveOut(pVal, session_->StreamState()); }
HRESULT RemoteMonitorStream::get_Product(std::string* pVal) { return GiveOut(pVal, session_->Store().StatusBlock().Product()); }
HRESULT RemoteMonitorStream::get_ProductVersion(std::string* pVal) {
    return GiveOut(pVal, session_->Store().StatusBlock().ProductVersion());
}
HRESULT RemoteMonitorStream::get_QaxilVersion(unsigned long* pVal) {
    return GiveOut(pVal, static_cast<unsigned long>(session_->Store().StatusBlock().ApiVersion()));
}

HRESULT RemoteMonitorStream::CameraStreamStateGet(long Camera, CAMERA_STREAM_STATE* StreamState) {
    if (!StreamState) return E_POINTER;
    if (!ValidCamera(Camera)) {
        *StreamState = CAMERA_STREAM_STATE_STOP;
        return E_FAIL;
    }
    *StreamState = session_->CameraStreamState(static_cast<int>(Camera));
    return S_OK;
}

HRESULT RemoteMonitorStream::CameraLineCrossingInfoGet(long Camera, LINE_CROSSING_INFO* pInfo) {
    if (!ValidCamera(Camera)) return E_FAIL;
    return GiveOut(pInfo, lineCrossing_[Camera]);
}
HRESULT RemoteMonitorStream::CameraMissingObjInfoGet(long Camera, MISSING_OBJECT_INFO* pInfo) {
    if (!ValidCamera(Camera)) return E_FAIL;
    return GiveOut(pInfo, missingObjects_[Camera]);
}
HRESULT RemoteMonitorStream::CameraUnattendedObjInfoGet(long Camera, UNATTENDED_OBJECT_INFO* pInfo) {
    if (!ValidCamera(Camera)) return E_FAIL;
    return GiveOut(pInfo, unattendedObjects_[Camera]);
}
HRESULT RemoteMonitorStream::CameraFlowCountingInfoGet(long Camera, FLOW_COUNTING_INFO* pInfo) {
    if (!ValidCamera(Camera)) return E_FAIL;
    return GiveOut(pInfo, flowCounting_[Camera]);
}

// --- queries on the caller's thread ---

bool RemoteMonitorStream::ConnectInfo(DVR_CONNECT_INFO& info) const {
    return tovik::ConnectInfoFor(hostPort_, user_, password_, info);
}

bool RemoteMonitorStream::QueryPtz(long Camera, PTZ_STATUS_INFO& ptz) const {
    DVR_CONNECT_INFO info;
    return ValidCamera(Camera) && ConnectInfo(info) && DvrQueryPtzStatus(info, static_cast<int>(Camera), ptz);
}

HRESULT RemoteMonitorStream::CameraPTZStatus(long Camera, long* pEnabled) {
    if (!pEnabled) return E_POINTER;
    PTZ_STATUS_INFO ptz;
    *pEnabled = QueryPtz(Camera, ptz) ? ptz.enable : 0;
    return S_OK;
}

HRESULT RemoteMonitorStream::CameraMaxPresetPoint(long Camera, long* pMaxPresetPoint) {
    if (!pMaxPresetPoint) return E_POINTER;
    PTZ_STATUS_INFO ptz;
    maxPresetPoint_ = QueryPtz(Camera, ptz) ? ptz.presetCount : 0;
    *pMaxPresetPoint = maxPresetPoint_;
    return S_OK;
}

HRESULT RemoteMonitorStream::CameraAutoPanIsSupp(long Camera, long* pCameraAutoPanIsSupp) {
    if (!pCameraAutoPanIsSupp) return E_POINTER;
    PTZ_STATUS_INFO ptz;
    *pCameraAutoPanIsSupp = QueryPtz(Camera, ptz) ? ptz.autopan : 0;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_DOCount(long* pVal) {
    if (!pVal) return E_POINTER;
    DVR_CONNECT_INFO info;
    DVR_PRODUCT_INFO product;
    if (ConnectInfo(info) && DvrQueryProductInfo(info, product)) *pVal = product.doCount;
    return S_OK;
}

HRESULT RemoteMonitorStream::get_EthernetMac(std::string* pVal) {
    if (!pVal) return E_POINTER;
    DVR_CONNECT_INFO info;
    DVR_PRODUCT_INFO product;
    if (ConnectInfo(info) && DvrQueryProductInfo(info, product))
        *pVal = product.macAddress.empty() ? "N/A" : product.macAddress;
    return S_OK;
}

// --- commands through the session ---

HRESULT RemoteMonitorStream::QueueMove(long code, long Camera, long Speed) {
    if (Speed < tovik::kMinCommandSpeed || Speed > tovik::kMaxCommandSpeed) return E_INVALIDARG;
    return QueueCommand(tovik::LIVE_SESSION_PTZ_COMMAND, code, Camera, Speed);
}

HRESULT RemoteMonitorStream::CameraPreset(long Camera, long Point) {
    // Refused until CameraMaxPresetPoint has told how many there are.
    if (Point <= 0 || Point > maxPresetPoint_) return E_INVALIDARG;
    return QueueCommand(tovik::LIVE_SESSION_PTZ_COMMAND, tovik::kCommandPreset, Camera, Point);
}

HRESULT RemoteMonitorStream::QueueOutput(long code, long Do, long Duration_Sec) {
    if (Duration_Sec < 0) return E_INVALIDARG;
    return QueueCommand(tovik::LIVE_SESSION_DO_COMMAND, code, Do, Duration_Sec);
}

HRESULT RemoteMonitorStream::QueueCommand(UINT message, long code, long target, long argument) {
    // Without a session nothing could carry the command out.
    if (session_->SessionThreadId() == 0) return E_FAIL;
    std::string host;
    uint16_t port = 80;
    const bool address = tovik::SplitHostPort(hostPort_, host, port);
    const UINT result = message == tovik::LIVE_SESSION_PTZ_COMMAND ? kPtzResultMessage : kDoResultMessage;
    // A command the session no longer takes reports itself as failed.
    session_->PostToSession(message, 0, 0,
                            platform::MakePayload<tovik::StreamCommand>(window_->handle(), result, code, target, argument,
                                                                        host, address ? int(port) : -1, user_,
                                                                        password_));
    return S_OK;
}

void RemoteMonitorStream::RunCommand(platform::Message& msg) {
    if (tovik::StreamCommand* command = platform::PayloadAs<tovik::StreamCommand>(msg))
        tovik::RunStreamCommand(commandLink_, *command);
}

namespace tovik {

HRESULT CreateRemoteMonitorStream(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteMonitorStream>(outer, iid, ppv);
}

}  // namespace tovik
