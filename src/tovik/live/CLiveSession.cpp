/*
 * Runs a live session with one device as a chain of messages on a thread of its own: greet the
 * device, ask for its version if needed, open the data link, then play the wanted cameras. The
 * container's thread starts and stops it and waits on locks and joins; the link's read thread
 * feeds chunks to the assembler, whose packets go to the store, to this thread's queue or to the
 * stream window. Each ending passes through LIVE_SESSION_CLOSE to LIVE_SESSION_QUIT, after which
 * EndSession reports the error, if one is left.
 */
#include "tovik/live/CLiveSession.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/HiddenWindow.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/http/DvrQuery.h"
#include "tovik/live/CCrmRequest.h"
#include "tovik/live/EventText.h"
#include "tovik/live/LiveLog.h"

namespace tovik {

namespace {

// Devices up to API 1.00 name their API version only in the product
// information; devices from 7.30 on take a camera's resolution.
constexpr int kLastApiWithoutHelloVersion = 100;
// A device at 729 is configured without a resolution, one at 730 with it.
constexpr int kLastApiWithoutResolution = 729;

bool ValidCamera(int camera) { return camera >= 0 && camera < TOVIK_MAX_CHANNEL; }

}  // namespace

// The table has 13 entries: index 0 gives 56000 and 12 gives 15000000, while -1 or 13 falls back
// to the B_768K entry.
int BandwidthBitRate(int index) {
    static constexpr int kRates[] = {56000,  128000,  256000,  384000,  512000,   768000,  1000000,
                                     1500000, 2000000, 4000000, 8000000, 10000000, 15000000};
    if (index < 0 || index >= static_cast<int>(std::size(kRates))) return kRates[B_768K];
    return kRates[index];
}

// An unknown value gives an empty text, which PlayCamera still passes on as a resolution; leaving
// the resolution out depends on the API version alone.
const char* ResolutionText(int resolution) {
    switch (resolution) {
    case CAMERA_RESOLUTION_OVGA: return "OVGA";
    case CAMERA_RESOLUTION_QVGA: return "QVGA";
    case CAMERA_RESOLUTION_2SIF: return "2SIF/2CIF";
    case CAMERA_RESOLUTION_D1: return "D1/VGA";
    case CAMERA_RESOLUTION_XGA: return "XGA";
    default: return "";
    }
}

CLiveSession::CLiveSession(platform::WindowHandle streamWindow, platform::Clock& clock, LiveSessionTimings timings)
    : streamWindow_(streamWindow),
      clock_(clock),
      timings_(timings),
      store_([this](uint32_t notice, int param) { PostToWindow(notice, param); }, clock),
      assembler_([this](uint8_t type, const uint8_t* payload, uint32_t length) { OnPacket(type, payload, length); }) {
    for (auto& state : cameraStates_) state = CAMERA_STREAM_STATE_STOP;
}

// The thread uses this object's members, so it has to be joined before they are destroyed.
CLiveSession::~CLiveSession() {
    StopSession();
    WaitSessionEnd();
}

// --- container's thread ---

CLiveSession::CameraChange CLiveSession::WantCamera(int camera, bool wanted, int resolution) {
    // Taken also where the session turns READY. Either that step sees the new wish and starts the
    // camera, or this call sees READY and returns a change for the caller to carry out; without
    // the shared lock a camera could be missed or started twice.
    std::lock_guard<std::mutex> lock(wantedMutex_);
    const bool was = store_.CameraWanted(camera);
    if (wanted != was) store_.SetCameraWanted(camera, wanted);
    if (StreamState() != STREAM_STATE_READY || (!wanted && !was)) return CameraChange::kNone;
    if (!wanted) return CameraChange::kStop;
    // Holds the resolution last asked for, which is OVGA for each camera when the flow becomes
    // ready. A playing camera asked for at OVGA again needs nothing; asked for at D1 it is
    // restarted. One that was not wanted before is restarted even at the same resolution.
    int& playing = playResolution_[static_cast<std::size_t>(camera)];
    if (was && playing == resolution) return CameraChange::kNone;
    playing = resolution;
    return CameraChange::kRestart;
}

bool CLiveSession::StartSession(const LiveSessionSettings& settings) {
    // A session that ended by itself leaves a finished or finishing thread behind. It is joined
    // here before the member is reused, since assigning to a joinable std::thread terminates the
    // program.
    if (thread_.joinable()) {
        if (StreamState() != STREAM_STATE_STOP) return false;
        thread_.join();
    }
    settings_ = settings;
    stopRequested_ = false;
    {
        std::lock_guard<std::mutex> lock(readyMutex_);
        ready_ = false;
    }
    threadRunning_ = true;
    try {
        thread_ = std::thread(&CLiveSession::SessionThreadProc, this);
    } catch (const std::system_error&) {
        threadRunning_ = false;
        return false;
    }
    std::unique_lock<std::mutex> lock(readyMutex_);
    // Waits until the session thread has its queue id and its request client, so that a stop asked
    // for right after this call has a client to close and a queue to post to.
    readyCv_.wait(lock, [this] { return ready_; });
    return true;
}

void CLiveSession::StopSession() {
    RequestStop();
    if (thread_.joinable()) thread_.join();
    FinishStop();
}

// Asks for the end without joining the thread. The stopping flag goes first, so that whatever is
// woken or aborted next already finds it set. The exchange on stopRequested_ lets the close and
// the stop event go out once per session, however often this is called.
void CLiveSession::RequestStop() {
    SetStopping(true);
    {
        std::lock_guard<std::mutex> lock(textLinkMutex_);
        if (textLink_) textLink_->Abort();
    }
    if (thread_.joinable() && !stopRequested_.exchange(true)) {
        if (auto crm = Crm()) crm->Close();
        platform::ThreadMessageQueue::Post(threadId_.load(), LIVE_SESSION_DATALINK_EVENT, DATALINK_EVENT_STOP_REQUESTED, 0);
    }
}

// Clears the stopping flag only after the join; cleared earlier, the session thread could miss the
// stop and carry on with a retry. The client is freed too, so the next session makes a new one.
void CLiveSession::FinishStop() {
    if (thread_.joinable()) thread_.join();
    stopRequested_ = false;
    FreeCrm();
    SetStopping(false);
}

void CLiveSession::WaitSessionEnd() {
    if (thread_.joinable()) thread_.join();
}

// Gives false when no session thread is registered or the queue does not take the message. The
// payload is handed over in either case, so a caller cannot use it again.
bool CLiveSession::PostToSession(UINT message, WPARAM wParam, LPARAM lParam,
                                 std::unique_ptr<platform::MessagePayload> payload) {
    const platform::ThreadId thread = threadId_.load();
    return thread != 0 && platform::ThreadMessageQueue::Post(thread, message, wParam, lParam, std::move(payload));
}

void CLiveSession::SetStopping(bool stopping) {
    {
        // The flag is atomic, but it is changed under the mutex so that Pause cannot check it,
        // miss the change and then sleep through the notification.
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = stopping;
    }
    stopCv_.notify_all();
    store_.SetStopping(stopping);
}

CAMERA_STREAM_STATE CLiveSession::CameraStreamState(int camera) const {
    return ValidCamera(camera) ? static_cast<CAMERA_STREAM_STATE>(cameraStates_[camera].load()) : CAMERA_STREAM_STATE_STOP;
}

// --- session thread ---

void CLiveSession::SessionThreadProc() {
    SessionThread();
    // Cleared after SessionThread has returned, by which time the error has been posted and the
    // queue is gone.
    threadRunning_ = false;
}

void CLiveSession::SessionThread() {
    auto signalReady = [this] {
        {
            std::lock_guard<std::mutex> lock(readyMutex_);
            ready_ = true;
        }
        readyCv_.notify_all();
    };
    if (StreamState() != STREAM_STATE_STOP) {
        signalReady();
        return;
    }
    assembler_.Reset();
    for (auto& state : cameraStates_) state = CAMERA_STREAM_STATE_STOP;

    auto& queue = platform::ThreadMessageQueue::ForCurrentThread(clock_);
    threadId_ = queue.threadId();
    streamState_ = STREAM_STATE_CONNECTING;
    helloFailures_ = 0;
    dataLinkFailures_ = 0;
    // Blocks of an earlier session went with its queue.
    queuedBlocks_ = 0;
    queuedHighWater_ = 0;
    droppedBlocks_ = 0;
    error_.reset();
    token_.clear();
    {
        // Made before Play returns, so that a stop asked for right after it
        // finds the client to close.
        std::lock_guard<std::mutex> lock(crmMutex_);
        if (!crm_ || crm_->Closed())
            crm_ = std::make_shared<CCrmRequest>(settings_.hostPort, settings_.user, settings_.password);
    }
    // The queue id and the client are set by now, and StartSession is released on the strength of
    // that.
    signalReady();

    PostToWindow(RMMSG_I_HELLO_START, 0);
    PostToSelf(LIVE_SESSION_HELLO);

    platform::Message msg;
    while (queue.Get(msg)) {
        // Messages with a window include those of the data link's hidden window. Without this
        // dispatch its timers would not run, and neither its acceptance nor its end would reach
        // the session.
        if (msg.window) {
            platform::ThreadMessageQueue::Dispatch(msg);
            continue;
        }
        if (!HandleThreadMessage(msg)) break;
    }
    // The link is destroyed in here, while this thread still has its queue, because the link's
    // window was created on this thread. The id is zeroed last, and from then on PostToSession
    // refuses messages.
    EndSession();
    platform::ThreadMessageQueue::DestroyCurrent();
    threadId_ = 0;
}

bool CLiveSession::HandleThreadMessage(platform::Message& msg) {
    // Camera messages count only while the flow is ready and no stop is pending; others are
    // dropped. The value is taken once per message, which is why the restart below asks Stopping
    // again after its pause.
    const bool ready = StreamState() == STREAM_STATE_READY && !Stopping();
    switch (msg.message) {
    case LIVE_SESSION_CLOSE:
        OnClose();
        break;
    case LIVE_SESSION_HELLO:
        OnHello();
        break;
    case LIVE_SESSION_PRODUCT_INFO:
        OnProductInfo();
        break;
    case LIVE_SESSION_OPEN_DATALINK:
        OnOpenDataLink();
        break;
    case LIVE_SESSION_DATALINK_EVENT:
        OnDataLinkEvent(msg.wParam);
        break;
    case LIVE_SESSION_PLAY_CAMERA:
        if (ready && link_) PlayCamera(link_->DataflowHandler(), static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
        break;
    case LIVE_SESSION_STOP_CAMERA:
        if (ready) StopCamera(static_cast<int>(msg.wParam));
        break;
    case LIVE_SESSION_RESTART_CAMERA:
        if (ready && link_) {
            const int camera = static_cast<int>(msg.wParam);
            StopCamera(camera);
            Pause(timings_.cameraRestartDelay);
            // A stop that came meanwhile cut the drop short; the device is
            // asked nothing more, so the stop never waits for it.
            if (link_ && !Stopping()) PlayCamera(link_->DataflowHandler(), camera, static_cast<int>(msg.lParam));
        }
        break;
    case LIVE_SESSION_QUIT:
        return false;
    case LIVE_SESSION_EVENT_NOTICE:
        // Gives back the place taken in QueueEventBlock whether or not a text comes of it;
        // otherwise the queue limit would fill up for good.
        --queuedBlocks_;
        QueryEventText(msg);
        break;
    case LIVE_SESSION_EVENT_TEXT:
        --queuedBlocks_;
        ParseEventTextBlock(msg);
        break;
    case LIVE_SESSION_PTZ_COMMAND:
    case LIVE_SESSION_DO_COMMAND:
        if (commandHandler_) commandHandler_(msg);
        break;
    default:
        break;
    }
    return true;
}

// One attempt per message. With helloAttempts at 3, failures one and two post the error with 1 and
// 2, pause and queue another attempt; the third calls Fail, and the window then gets the same
// error with -1. runResult_ becomes 0 when the device is accepted, 1 on failure and 2 when a stop
// ended the attempts.
void CLiveSession::OnHello() {
    if (StreamState() != STREAM_STATE_CONNECTING) return;
    // A stop that came during the pause before this attempt ends the
    // session instead of greeting the device again.
    if (Stopping()) {
        runResult_ = 2;
        PostToSelf(LIVE_SESSION_CLOSE);
        return;
    }
    auto crm = Crm();
    CRM_HELLO_RESULT hello;
    if (crm && crm->Hello(hello)) {
        if (hello.clientMinVersion == 0 || hello.clientMinVersion > kLiveClientVersion) {
            // Version 0 tells nothing usable either; the container hears of
            // it like of a version this client is too old for.
            qCInfo(lcTovikLive) << "device asks for client version" << hello.clientMinVersion << "; this is"
                                << kLiveClientVersion;
            Fail(RMMSG_E_VERSION_MISMATCH);
            return;
        }
        runResult_ = 0;
        token_ = hello.token;
        store_.StatusBlock().SetSessionInfo(hello.product, hello.productVersion, hello.apiVersion, hello.channelCount);
        // Version 101 goes straight on to the data link. Version 100 is first asked for its
        // product information, and success is announced only after that.
        if (hello.apiVersion > kLastApiWithoutHelloVersion) {
            PostToWindow(RMMSG_I_HELLO_SUCCEEDED, 0);
            PostToSelf(LIVE_SESSION_OPEN_DATALINK);
        } else {
            PostToSelf(LIVE_SESSION_PRODUCT_INFO);
        }
        return;
    }

    ++helloFailures_;
    if (helloFailures_ >= timings_.helloAttempts) {
        Fail(RMMSG_E_HELLO_COMMAND);
        return;
    }
    if (Stopping()) {
        runResult_ = 2;
        PostToSelf(LIVE_SESSION_CLOSE);
        return;
    }
    runResult_ = 1;
    PostToWindow(RMMSG_E_HELLO_COMMAND, helloFailures_);
    Pause(timings_.helloRetryDelay);
    PostToSelf(LIVE_SESSION_HELLO);
}

// Replaces the API version from the greeting and keeps the other session details as they are.
// PlayCamera later decides by this number. A failure here is final and is not tried again.
void CLiveSession::OnProductInfo() {
    if (StreamState() != STREAM_STATE_CONNECTING) return;
    auto crm = Crm();
    int apiVersion = 0;
    if (!crm || !crm->QueryApiVersion(apiVersion)) {
        Fail(RMMSG_E_HELLO_COMMAND);
        return;
    }
    STREAM_STATUS_BLOCK& block = store_.StatusBlock();
    block.SetSessionInfo(block.Product(), block.ProductVersion(), apiVersion, block.CameraCount());
    PostToWindow(RMMSG_I_HELLO_SUCCEEDED, 0);
    PostToSelf(LIVE_SESSION_OPEN_DATALINK);
}

void CLiveSession::OnOpenDataLink() {
    if (StreamState() != STREAM_STATE_CONNECTING) return;
    PostToWindow(RMMSG_I_DATALINK_START, 0);
    link_.reset();
    // Must follow the reset of the old link, whose destructor joins the read thread that feeds the
    // assembler. Half a packet left from that flow would make the new flow's first bytes be read
    // at the wrong place.
    assembler_.Reset();
    link_ = std::make_unique<CDataLink>([this](const uint8_t* data, std::size_t size) { return OnDataLinkData(data, size); },
                                        threadId_.load(), LIVE_SESSION_DATALINK_EVENT, token_, settings_.videoQuality,
                                        BandwidthBitRate(settings_.networkBandwidth), settings_.dvrPollingDuration,
                                        settings_.videoStreamMode, clock_, timings_.dataLink);
    link_->SetLanguage(settings_.logLanguage);
    link_->SetGiveUp([this] { return Stopping(); });
    // A link whose Open failed reports nothing itself, so its end is posted here and goes through
    // the same counting and retrying as a lost connection.
    if (!link_->Open(settings_.hostPort, settings_.user, settings_.password))
        PostToSelf(LIVE_SESSION_DATALINK_EVENT, DATALINK_EVENT_ENDED);
}

void CLiveSession::OnDataLinkEvent(WPARAM event) {
    switch (event) {
    case DATALINK_EVENT_READY: {
        if (StreamState() != STREAM_STATE_CONNECTING || !link_) return;
        std::array<bool, TOVIK_MAX_CHANNEL> wanted{};
        {
            // The state change and the copy of the wishes form one step against WantCamera. The
            // play messages are posted after the lock is released and work from the copy.
            std::lock_guard<std::mutex> lock(wantedMutex_);
            streamState_ = STREAM_STATE_READY;
            for (int camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) {
                wanted[static_cast<std::size_t>(camera)] = store_.CameraWanted(camera);
                playResolution_[static_cast<std::size_t>(camera)] = CAMERA_RESOLUTION_OVGA;
            }
        }
        PostToWindow(RMMSG_I_DATALINK_SUCCEEDED, 0);
        retryCount_ = 0;
        // Every wanted camera starts at the first resolution; the stream
        // restarts a camera with another one when the container asks for it.
        for (int camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) {
            if (wanted[static_cast<std::size_t>(camera)]) {
                PostToSelf(LIVE_SESSION_PLAY_CAMERA, camera, CAMERA_RESOLUTION_OVGA);
            }
        }
        break;
    }
    case DATALINK_EVENT_STOP_REQUESTED:
        if (link_) {
            const int32_t handler = link_->DataflowHandler();
            // -1 means the device has assigned no data flow, so there is none to close there.
            if (handler != -1) {
                if (auto crm = Crm()) crm->CloseDataflow(handler);
            }
            link_->CloseAndWait();
            // The link's end event cannot be handled before this method returns, so
            // OnDataLinkEnded finds CLOSING and treats the end as asked for rather than
            // unexpected.
            streamState_ = STREAM_STATE_CLOSING;
        } else {
            // A session ended on request reports no error.
            error_.reset();
            PostToSelf(LIVE_SESSION_CLOSE);
        }
        break;
    case DATALINK_EVENT_ENDED:
        OnDataLinkEnded();
        break;
    default:
        break;
    }
}

void CLiveSession::OnDataLinkEnded() {
    // Read before the link is destroyed, as the reason is lost with it.
    const int reason = link_ ? link_->RefusalReason() : DATALINK_REFUSAL_NONE;
    if (link_) {
        link_->Close();
        link_.reset();
    }
    switch (StreamState()) {
    case STREAM_STATE_CLOSING:
        PostToWindow(RMMSG_I_DATALINK_CLOSED, 0);
        error_.reset();
        PostToSelf(LIVE_SESSION_CLOSE);
        FreeCrm();
        return;
    case STREAM_STATE_CONNECTING:
        // These three refusals end the session at once with an error of their own. Other ends
        // while connecting are counted: with dataLinkAttempts at 3, the first two are posted with
        // 1 and 2 and tried again, and the third ends the session.
        switch (reason) {
        case DATALINK_REFUSAL_CODE_100: Fail(RMMSG_E_DATALINK_RESOURCE_LIMIT); return;
        case DATALINK_REFUSAL_CODE_200: Fail(RMMSG_E_DATALINK_SERVER_DISABLE); return;
        case DATALINK_REFUSAL_CODE_1007: Fail(RMMSG_E_JPEG_MODE); return;
        default: break;
        }
        ++dataLinkFailures_;
        if (dataLinkFailures_ >= timings_.dataLinkAttempts) {
            Fail(RMMSG_E_DATALINK_CONNECTION);
            return;
        }
        PostToWindow(RMMSG_E_DATALINK_CONNECTION, dataLinkFailures_);
        Pause(timings_.dataLinkRetryDelay);
        // The pause returns early on a stop, so the flag is asked before another link is opened.
        if (Stopping()) {
            runResult_ = 2;
            PostToSelf(LIVE_SESSION_CLOSE);
        } else {
            PostToSelf(LIVE_SESSION_OPEN_DATALINK);
        }
        return;
    default:
        // A flow that was already READY ends here when nobody asked for it. The error is only
        // stored now; EndSession posts it once the session is down.
        error_ = RMMSG_E_DATALINK_UNEXPECTED_CLOSE;
        PostToSelf(LIVE_SESSION_CLOSE);
        return;
    }
}

// Can run twice. With a link, the first pass closes it and leaves the rest to the link's end
// event, which posts this message again; the second pass finds no link and quits the loop.
void CLiveSession::OnClose() {
    if (StreamState() > STREAM_STATE_STOP && link_) {
        const int32_t handler = link_->DataflowHandler();
        if (handler != -1) {
            if (auto crm = Crm()) crm->CloseDataflow(handler);
        }
        link_->CloseAndWait();
        streamState_ = STREAM_STATE_CLOSING;
        return;
    }
    FreeCrm();
    link_.reset();
    PostToSelf(LIVE_SESSION_QUIT);
}

// Moves a camera from STOP over CONNECTING to RUNNING with two requests: Config gives the camera's
// handler, and Play starts it. A camera in another state is left alone, so a repeated play message
// does nothing. Each way out before the end puts the state back to STOP, so the camera can be
// tried again.
void CLiveSession::PlayCamera(int32_t dataflowHandler, int camera, int resolution) {
    if (!ValidCamera(camera) || CameraStreamState(camera) != CAMERA_STREAM_STATE_STOP) return;
    SetCameraState(camera, CAMERA_STREAM_STATE_CONNECTING);
    std::optional<std::string> resolutionText;
    if (store_.StatusBlock().ApiVersion() > kLastApiWithoutResolution) resolutionText = ResolutionText(resolution);

    // A request cut short by a stop is no failure of the camera.
    auto fail = [&] {
        SetCameraState(camera, CAMERA_STREAM_STATE_STOP);
        if (!Stopping()) PostToWindow(RMMSG_E_CHANNEL_PLAY, camera);
    };
    auto crm = Crm();
    CRM_CONFIG_RESULT config;
    // The device has to answer, with code 0 and the codec "MPG4"; another codec is logged and
    // counts as a failed play.
    if (!crm || !crm->Config(dataflowHandler, camera, resolutionText, config) || config.code != 0 || config.codec != "MPG4") {
        if (crm && config.code == 0 && !config.codec.empty())
            qCInfo(lcTovikLive) << "camera" << camera << "sends" << config.codec.c_str() << "instead of MPEG-4";
        return fail();
    }
    store_.SetCameraHandler(camera, config.cameraHandler);
    // A stop may have come during the Config request; Play is then not sent, and the window is
    // told of no failure.
    if (Stopping()) {
        SetCameraState(camera, CAMERA_STREAM_STATE_STOP);
        return;
    }
    if (!crm->Play(config.cameraHandler)) return fail();
    SetCameraState(camera, CAMERA_STREAM_STATE_RUNNING);
}

void CLiveSession::StopCamera(int camera) {
    if (!ValidCamera(camera) || CameraStreamState(camera) == CAMERA_STREAM_STATE_STOP) return;
    const int32_t handler = store_.CameraHandler(camera);
    // Only a running camera with a known handler is ended at the device. The local state becomes
    // STOP in any case, whatever comes of that request, so the camera can be played again.
    if (CameraStreamState(camera) == CAMERA_STREAM_STATE_RUNNING && handler != -1) {
        SetCameraState(camera, CAMERA_STREAM_STATE_CLOSING);
        if (auto crm = Crm()) crm->Destroy(handler);
    }
    SetCameraState(camera, CAMERA_STREAM_STATE_STOP);
}

// Fetches the text over a connection of its own, so the session thread handles no other message
// until it is done. A notice is skipped when too many texts are waiting already or a stop is
// pending.
void CLiveSession::QueryEventText(platform::Message& msg) {
    const LiveBlock* block = platform::PayloadAs<LiveBlock>(msg);
    if (!block || waitingTexts_.load() > kMaxWaitingEventTexts || Stopping()) return;
    DVR_CONNECT_INFO info;
    if (!ConnectInfoFor(settings_.hostPort, settings_.user, settings_.password, info)) return;
    CRemoteLinkW link;
    if (!link.Connect(info)) return;
    {
        // A stop that came before this point has been seen here; one that
        // comes after finds the link and aborts it.
        std::lock_guard<std::mutex> lock(textLinkMutex_);
        if (Stopping()) return;
        textLink_ = &link;
    }
    EVENT_LOG_TEXT text;
    const bool read = DvrQueryLogMessage(link, block->bytes.data(), text, settings_.logLanguage);
    {
        // The pointer refers to a local object. It is cleared under the lock before that object
        // goes, so RequestStop cannot abort a link that no longer exists.
        std::lock_guard<std::mutex> lock(textLinkMutex_);
        textLink_ = nullptr;
    }
    if (!read) return;
    ++waitingTexts_;
    PostToWindow(LIVE_NOTICE_EVENT_TEXT, 0, platform::MakePayload<EVENT_LOG_TEXT>(std::move(text)));
}

void CLiveSession::ParseEventTextBlock(platform::Message& msg) {
    const LiveBlock* block = platform::PayloadAs<LiveBlock>(msg);
    if (!block || waitingTexts_.load() > kMaxWaitingEventTexts) return;
    EVENT_LOG_TEXT text;
    // The view is bounded by the stored length, so the text needs no terminating zero.
    if (!ParseEventText(std::string_view(reinterpret_cast<const char*>(block->bytes.data()), block->length), text)) {
        qCDebug(lcTovikLive) << "event text dropped: not a log element";
        return;
    }
    ++waitingTexts_;
    PostToWindow(LIVE_NOTICE_EVENT_TEXT, 0, platform::MakePayload<EVENT_LOG_TEXT>(std::move(text)));
}

void CLiveSession::EndSession() {
    for (auto& state : cameraStates_) state = CAMERA_STREAM_STATE_STOP;
    FreeCrm();
    link_.reset();
    const std::optional<RMMSG> error = error_;
    // Set before the error is posted: a container that reacts to the message by starting again
    // would be refused by StartSession in another state.
    streamState_ = STREAM_STATE_STOP;
    if (error) {
        // These two codes are also posted for single failed attempts, with the attempt's number.
        // The -1 tells the final failure from those.
        const bool gaveUp = *error == RMMSG_E_HELLO_COMMAND || *error == RMMSG_E_DATALINK_CONNECTION;
        PostToWindow(*error, gaveUp ? -1 : 0);
    }
}

// --- read thread ---

bool CLiveSession::OnDataLinkData(const uint8_t* data, std::size_t size) {
    // While stopping, chunks are taken and thrown away. The true keeps the reading alive until the
    // link itself is closed.
    if (Stopping() && threadId_.load() != 0) return true;
    if (assembler_.Feed(data, size) == CPacketAssembler::Result::Oversized) {
        qCWarning(lcTovikLive) << "data flow announced a packet above" << kLivePacketMaxPayload << "bytes; closing it";
        return false;
    }
    return true;
}

// Runs on the read thread, so nothing here waits for the device: packets are stored, or copied and
// posted. Copies are needed because the payload belongs to the assembler's caller only for the
// length of this call.
void CLiveSession::OnPacket(uint8_t type, const uint8_t* payload, uint32_t length) {
    switch (type) {
    case LIVE_PACKET_VIDEO:
        store_.OnVideoPacket(payload, length);
        break;
    case LIVE_PACKET_STATUS16:
    case LIVE_PACKET_STATUS32:
    case LIVE_PACKET_STATUS64:
        store_.OnStatusPacket(type, payload, length);
        break;
    case LIVE_PACKET_EVENT_NOTICE:
    case LIVE_PACKET_EVENT_TEXT:
        QueueEventBlock(type, payload, length);
        break;
    case LIVE_PACKET_SETUP_CHANGED:
        PostToWindow(LIVE_NOTICE_SETUP_CHANGED, 0);
        break;
    case LIVE_PACKET_LINE_CROSSING:
        PostAnalytics(LIVE_NOTICE_LINE_CROSSING, type, payload, length, kLineCrossingBytes);
        break;
    case LIVE_PACKET_MISSING_OBJECT:
        PostAnalytics(LIVE_NOTICE_MISSING_OBJECT, type, payload, length, kObjectAreasBytes);
        break;
    case LIVE_PACKET_UNATTENDED_OBJECT:
        PostAnalytics(LIVE_NOTICE_UNATTENDED_OBJECT, type, payload, length, kObjectAreasBytes);
        break;
    case LIVE_PACKET_FLOW_COUNTING:
        PostAnalytics(LIVE_NOTICE_FLOW_COUNTING, type, payload, length, kFlowCountingBytes);
        break;
    default:
        // A packet kind this client does not know is passed over; its
        // length still tells where the next packet starts.
        qCDebug(lcTovikLive) << "skipped a data-flow packet of type" << type << "and" << length << "bytes";
        break;
    }
}

void CLiveSession::QueueEventBlock(uint8_t type, const uint8_t* payload, uint32_t length) {
    if (Stopping()) return;
    const bool notice = type == LIVE_PACKET_EVENT_NOTICE;
    // A notice needs a full record, since just that many bytes are copied below. A text may have
    // another length and is cut at the block's size.
    if (notice && length < kEventRecordSize) return;
    if (queuedBlocks_.load() >= kMaxQueuedEventBlocks) {
        // Logs only the first drop of a run; the next block that finds room ends the run. The
        // number of dropped blocks goes on counting meanwhile.
        if (!droppingBlocks_) {
            qCWarning(lcTovikLive) << "event notices come faster than the session takes them; dropping new ones while"
                                   << kMaxQueuedEventBlocks << "wait";
        }
        droppingBlocks_ = true;
        ++droppedBlocks_;
        return;
    }
    droppingBlocks_ = false;
    auto block = std::make_unique<platform::Payload<LiveBlock>>();
    block->value.length = notice ? kEventRecordSize : std::min<std::size_t>(length, LiveBlock::kSize);
    std::memcpy(block->value.bytes.data(), payload, block->value.length);
    // Counted before posting, because the session thread may take the block and count it down at
    // once. A failed post takes the count back.
    const int queued = ++queuedBlocks_;
    if (!PostToSession(notice ? LIVE_SESSION_EVENT_NOTICE : LIVE_SESSION_EVENT_TEXT, 0, 0, std::move(block))) {
        --queuedBlocks_;
        return;
    }
    int high = queuedHighWater_.load();
    // Raises the mark only if this count is higher. When the exchange fails, high is loaded anew:
    // with 5 stored and 7 queued it becomes 7, unless a value of 7 or more has been stored by
    // then.
    while (queued > high && !queuedHighWater_.compare_exchange_weak(high, queued)) {
    }
}

// Rebuilds a packet from its type, its length and the first needed bytes of payload. A shorter
// payload is ignored, and bytes beyond those needed are left out.
void CLiveSession::PostAnalytics(WPARAM notice, uint8_t type, const uint8_t* payload, uint32_t length, uint32_t needed) {
    if (length < needed) return;
    auto copy = std::make_unique<platform::Payload<LiveAnalyticsPacket>>();
    std::vector<uint8_t>& bytes = copy->value.bytes;
    bytes.resize(kLivePacketHeaderBytes + needed);
    bytes[0] = type;
    // Written low byte first and with the packet's own length, not the trimmed one: 300 is stored
    // as 2C 01 00 00.
    qToLittleEndian<quint32>(length, bytes.data() + 1);
    std::memcpy(bytes.data() + kLivePacketHeaderBytes, payload, needed);
    PostToWindow(notice, 0, std::move(copy));
}

// --- helpers ---

void CLiveSession::PostToWindow(WPARAM code, LPARAM param, std::unique_ptr<platform::MessagePayload> payload) {
    platform::HiddenWindow::Post(streamWindow_, WM_USER, code, param, std::move(payload));
}

void CLiveSession::PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) {
    platform::ThreadMessageQueue::Post(threadId_.load(), message, wParam, lParam);
}

// Only records the error and starts the ending. The window hears of it from EndSession, when the
// state is STOP again.
void CLiveSession::Fail(RMMSG error) {
    error_ = error;
    runResult_ = 1;
    streamState_ = STREAM_STATE_FAILED;
    PostToSelf(LIVE_SESSION_CLOSE);
}

// On a real clock a stop ends the wait early, so callers ask Stopping afterwards. A manual clock
// sleeps through its own SleepFor instead and does not watch for the stop.
void CLiveSession::Pause(std::chrono::milliseconds time) {
    if (clock_.IsManual()) {
        clock_.SleepFor(time);
        return;
    }
    std::unique_lock<std::mutex> lock(stopMutex_);
    stopCv_.wait_for(lock, time, [this] { return stopping_.load(); });
}

// Hands out a shared copy, so a request under way keeps its client even if FreeCrm drops the
// member. The lock covers only the copying, which lets RequestStop reach and close the client
// while a request still blocks.
std::shared_ptr<CCrmRequest> CLiveSession::Crm() const {
    std::lock_guard<std::mutex> lock(crmMutex_);
    return crm_;
}

void CLiveSession::FreeCrm() {
    std::lock_guard<std::mutex> lock(crmMutex_);
    crm_.reset();
}

void CLiveSession::SetCameraState(int camera, CAMERA_STREAM_STATE state) {
    if (ValidCamera(camera)) cameraStates_[camera] = state;
}

}  // namespace tovik
