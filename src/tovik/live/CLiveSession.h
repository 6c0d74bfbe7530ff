#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Message.h"
#include "tovik/http/CRemoteLinkW.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/live/CDataLink.h"
#include "tovik/live/CPacketAssembler.h"
#include "tovik/live/LiveMessages.h"
#include "tovik/live/store/CImageStore.h"
#include "tovik/typelib/LiveTypes.h"

class CCrmRequest;

namespace tovik {

// What a session needs of the stream's properties, taken when it starts.
struct LiveSessionSettings {
    std::string hostPort;  // "host:port"
    std::string user;      // UTF-8
    std::string password;  // UTF-8
    int videoQuality = 1;
    int videoStreamMode = STREAM_MODE_BANDWIDTH;
    int networkBandwidth = B_768K;
    int dvrPollingDuration = 10;  // seconds
    MULTI_LANGUAGE logLanguage = MULTI_LANGUAGE_ENG;
};

// Waits and attempt counts of a session. The defaults are the production
// values; tests shorten them.
struct LiveSessionTimings {
    std::chrono::milliseconds helloRetryDelay{1000};
    int helloAttempts = 4;
    std::chrono::milliseconds dataLinkRetryDelay{2000};
    int dataLinkAttempts = 4;
    std::chrono::milliseconds cameraRestartDelay{500};
    DataLinkTimings dataLink;
};

// The newest client version devices may ask for: a hello whose
// "CRM-Hello-ClientMinVersion" is above it is refused.
inline constexpr int kLiveClientVersion = 257;
// Event texts waiting for the container above which new ones are dropped.
inline constexpr int kMaxWaitingEventTexts = 1000;
// Event notices and event texts of the data flow waiting for the session
// thread (each notice costs one query to the device) above which new ones
// are dropped, so a device that floods them cannot grow the queue.
inline constexpr int kMaxQueuedEventBlocks = 256;

// The bit rate of a NetworkBandwidth index (768000 for an index outside
// 0..12).
int BandwidthBitRate(int index);
// The "Resolution" text of a CAMERA_RESOLUTION; empty for other values.
const char* ResolutionText(int resolution);

// The live conversation of one stream object with its DVR: the session
// thread (hello, product information of old devices, the data link, and the
// configuration, play and drop of each camera), the packet routine of the
// data flow, and the image store its video and status go to.
//
// One object per stream object, alive as long as it; each Play runs one
// session thread. Everything the session has to tell reaches the stream's
// window as WM_USER (LiveMessages.h); the stream talks to the session by
// thread messages (PostToSession) and StopSession.
//
// Threads:
// - The container's thread: StartSession, StopSession, WaitSessionEnd,
//   PostToSession and the getters and setters of the shared values.
// - The session thread: everything in CLiveSession.cpp's message handlers;
//   it owns the control client, the data link and the link's window.
// - The data link's read thread: OnDataLinkData (reassembly, the image
//   store, and the messages to the session and to the stream's window).
class CLiveSession {
public:
    // Runs a PTZ or digital-output command (LIVE_SESSION_PTZ_COMMAND,
    // LIVE_SESSION_DO_COMMAND) on the session thread.
    using CommandHandler = std::function<void(platform::Message& msg)>;

    CLiveSession(platform::WindowHandle streamWindow, platform::Clock& clock = platform::SystemClock(),
                 LiveSessionTimings timings = {});
    // Stops a running session first.
    ~CLiveSession();
    CLiveSession(const CLiveSession&) = delete;
    CLiveSession& operator=(const CLiveSession&) = delete;

    CImageStore& Store() { return store_; }
    // What the container has to ask of the session after WantCamera.
    enum class CameraChange { kNone, kRestart, kStop };
    // Marks the camera wanted (at `resolution`) or not, for the container.
    // Until the data flow is ready nothing is to be asked: the session plays
    // every wanted camera at the first resolution when it becomes ready.
    // Once it is, a camera newly wanted, or wanted at another resolution
    // than it plays at, is to be restarted, and one no longer wanted
    // stopped. The session's turn to ready and this decision exclude each
    // other, so a camera is never played by both, nor restarted at the
    // resolution it is already played at.
    CameraChange WantCamera(int camera, bool wanted, int resolution);
    // Set before the first session starts.
    void SetCommandHandler(CommandHandler handler) { commandHandler_ = std::move(handler); }

    // --- container's thread ---

    // Starts a session thread and waits until it takes messages. False when
    // a session thread still runs (its stream state is not STOP) or no
    // thread can be started.
    bool StartSession(const LiveSessionSettings& settings);
    // Ends the session: the request blocked now returns, the session closes
    // its data flow in order, and the call waits for the thread to end.
    // Same as RequestStop, a wait until SessionEnded, then FinishStop.
    void StopSession();
    // The stop in three steps, for a caller that keeps its own events
    // running while the session ends. RequestStop returns at once: every
    // request of the session is aborted and later ones are refused, apart
    // from the closing requests, which run under
    // CCrmRequest::kClosingRequestLimit; the session thread then ends by
    // itself. FinishStop joins the ended thread and clears the stopping
    // flag. A second RequestStop for the same session does nothing: the
    // session closes its data flow once.
    void RequestStop();
    bool SessionEnded() const { return !threadRunning_.load(); }
    void FinishStop();
    // Waits for a session thread that is ending by itself.
    void WaitSessionEnd();
    // The running session thread; 0 when there is none.
    platform::ThreadId SessionThreadId() const { return threadId_.load(); }
    bool PostToSession(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<platform::MessagePayload> payload = {});

    // --- values shared with the stream object ---

    STREAM_STATE StreamState() const { return static_cast<STREAM_STATE>(streamState_.load()); }
    // 0 running, 1 failed, 2 ended by request (2 before the first session).
    int RunResult() const { return runResult_.load(); }
    void SetRunResult(int result) { runResult_ = result; }
    bool Stopping() const { return stopping_.load(); }
    void SetStopping(bool stopping);
    CAMERA_STREAM_STATE CameraStreamState(int camera) const;
    // The stream's restart counter; the session clears it whenever a data
    // flow becomes ready.
    int RetryCount() const { return retryCount_.load(); }
    void SetRetryCount(int count) { retryCount_ = count; }
    // Event texts posted to the window and not yet taken by the container;
    // the window's handler calls EventTextTaken for each.
    int EventTextsWaiting() const { return waitingTexts_.load(); }
    void EventTextTaken() { --waitingTexts_; }
    // Forgets a packet begun before; only while no data flow is read.
    void ResetReassembly() { assembler_.Reset(); }
    // Event notices and texts queued for the session thread now, the most
    // there were during this session, and how many were dropped because the
    // queue was full.
    int QueuedEventBlocks() const { return queuedBlocks_.load(); }
    int QueuedEventBlocksHighWater() const { return queuedHighWater_.load(); }
    int DroppedEventBlocks() const { return droppedBlocks_.load(); }

    // --- data link's read thread ---

    // The data routine of the link: reassembles packets and acts on them.
    // False when the flow broke its framing (a length above the limit),
    // which ends the link.
    bool OnDataLinkData(const uint8_t* data, std::size_t size);

private:
    void SessionThreadProc();
    void SessionThread();
    bool HandleThreadMessage(platform::Message& msg);
    void OnHello();
    void OnProductInfo();
    void OnOpenDataLink();
    void OnDataLinkEvent(WPARAM event);
    void OnDataLinkEnded();
    void OnClose();
    void PlayCamera(int32_t dataflowHandler, int camera, int resolution);
    void StopCamera(int camera);
    void QueryEventText(platform::Message& msg);
    void ParseEventTextBlock(platform::Message& msg);
    void EndSession();

    void OnPacket(uint8_t type, const uint8_t* payload, uint32_t length);
    void QueueEventBlock(uint8_t type, const uint8_t* payload, uint32_t length);
    void PostAnalytics(WPARAM notice, uint8_t type, const uint8_t* payload, uint32_t length, uint32_t needed);

    void PostToWindow(WPARAM code, LPARAM param, std::unique_ptr<platform::MessagePayload> payload = {});
    void PostToSelf(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Fail(RMMSG error);
    // Sleeps on the session's clock; a stop ends a real wait early.
    void Pause(std::chrono::milliseconds time);
    std::shared_ptr<CCrmRequest> Crm() const;
    void FreeCrm();
    void SetCameraState(int camera, CAMERA_STREAM_STATE state);

    const platform::WindowHandle streamWindow_;
    platform::Clock& clock_;
    const LiveSessionTimings timings_;
    CommandHandler commandHandler_;
    CImageStore store_;
    CPacketAssembler assembler_;

    LiveSessionSettings settings_;
    std::thread thread_;
    std::atomic<bool> threadRunning_{false};
    std::atomic<platform::ThreadId> threadId_{0};
    std::mutex readyMutex_;
    std::condition_variable readyCv_;
    bool ready_ = false;

    std::atomic<int> streamState_{STREAM_STATE_STOP};
    // Held while the flow becomes ready and its wanted cameras are read, and
    // while the container marks a camera wanted and reads the state.
    std::mutex wantedMutex_;
    // Under wantedMutex_: the resolution each wanted camera is played at.
    std::array<int, TOVIK_MAX_CHANNEL> playResolution_{};
    std::atomic<int> runResult_{2};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> stopRequested_{false};
    std::array<std::atomic<int>, TOVIK_MAX_CHANNEL> cameraStates_{};
    std::atomic<int> retryCount_{0};
    std::atomic<int> waitingTexts_{0};
    std::atomic<int> queuedBlocks_{0};
    std::atomic<int> queuedHighWater_{0};
    std::atomic<int> droppedBlocks_{0};
    // Read thread: a run of dropped blocks is under way (logged once).
    bool droppingBlocks_ = false;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    // The event-text query under way on the session thread, if any: a stop
    // aborts it rather than wait out the device's reply.
    std::mutex textLinkMutex_;
    CRemoteLinkW* textLink_ = nullptr;

    // Session thread only, apart from Crm() which the stop uses to end a
    // blocked request.
    mutable std::mutex crmMutex_;
    std::shared_ptr<CCrmRequest> crm_;
    std::unique_ptr<CDataLink> link_;
    std::string token_;
    int helloFailures_ = 0;
    int dataLinkFailures_ = 0;
    std::optional<RMMSG> error_;
};

}  // namespace tovik
