#pragma once

// The playback stream object (ProgID "Tovik.RemotePlaybackStream"): plays
// back the recordings of up to 64 cameras of one DVR.
//
// A container connects it, enables cameras (CameraConfig), seeks, and takes
// one decoded picture with NextFrame whenever OnFrameReady says one is due.
// One handler per enabled camera fetches its frames (CDataHandler below API
// 6.40, CDataHandler2 from it); the cameras are decoded side by side on a
// pool of threads sized to the cores (DecodeLanes), and the worker merges
// them into one time-ordered queue; the thread that decodes a frame also
// draws its picture, so NextFrame hands out finished pictures. The hand-out
// is paced by the frames' own times and the speed factor, or, while the audio camera's sound plays,
// by the sound's clock. The object also keeps the DVR's recording time map
// (TimeMap.h).
//
// Threads: the object belongs to the thread that creates it (a thread with
// a Qt event loop or a platform::ThreadMessageQueue). Every member is called
// there, and every event fires there from the control window, except
// OnPlayTimeInfo (inside NextFrame) and the OnStateChanged of Connect and
// Stop (inside them). The worker thread loads the time map, creates,
// seeks and destroys the handlers and merges the decoded frames; the
// decoding pool's threads decode; each handler has its fetch thread; the
// sound output has its notification thread. Workers post to the control
// window and never call the container. Connect and Stop wait for
// the worker with the caller's events running (platform::EventLoopWait.h);
// a stop aborts the worker's and the fetch threads' requests first, so they
// return promptly however the DVR behaves.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>

#include <QImage>

#include "dorvex/sound/IDSoundCB.h"
#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/module/TovikObject.h"
#include "tovik/playback/CRecordFetcher.h"
#include "tovik/playback/CameraFrame.h"
#include "tovik/playback/DecodeLanes.h"
#include "tovik/playback/PcmChunker.h"
#include "tovik/playback/PlaybackSound.h"
#include "tovik/playback/TimeMap.h"
#include "tovik/playback/Vq5Capture.h"
#include "tovik/typelib/PlaybackTypes.h"
#include "tovik/typelib/StreamTypes.h"

class CRemoteLinkW;

namespace tovik {

// What tests and benchmarks set differently from production.
struct PlaybackStreamOptions {
    // The sound output SoundDeviceInit makes; null: the system's.
    PlaybackSoundFactory soundFactory;
    // Limits of each frame request of the handlers.
    std::chrono::milliseconds fetchReceiveTimeout{120000};
};

}  // namespace tovik

class RemotePlaybackStream final
    : public tovik::TovikObject<RemotePlaybackStream, IRemotePlaybackStream, platform::ConnectionPointContainerImpl>,
      private tovik::IPlaybackCapture {
public:
    // Thread messages of the worker.
    enum WorkerMessage : UINT {
        kWorkerSeek = 0x80C9,          // payload SEEK_TIME
        kWorkerCamera = 0x80CA,        // wParam camera, lParam enabled
        kWorkerLoad = 0x80CB,
        kWorkerPlay = 0x80CC,
        kWorkerPause = 0x80CD,
        kWorkerDecode = 0x80CE,
        kWorkerStartBuffering = 0x80CF,
        kWorkerBufferCheck = 0x80D0,
        kWorkerAudioCamera = 0x80D1,   // wParam camera
        kWorkerHourQuery = 0x80D2,     // lParam the whole day number of a DATE
        kWorkerRefresh = 0x80D3,       // the ten-minute reload of the time map
    };
    // The control window's messages.
    static constexpr UINT kNoticeMessage = 0x8067;  // wParam 0 state, 1 pacing, 2 time map, 3 camera
    static constexpr UINT kArmTimersMessage = 0x8068;
    static constexpr UINT_PTR kPacingTimer = 1000;
    static constexpr UINT_PTR kRefreshTimer = 1001;
    static constexpr UINT_PTR kDeadlineTimer = 1002;
    static constexpr unsigned kRefreshMs = 600000;

    // The worker's own states, posted to the control window as notices.
    enum WorkerState : int {
        kConnecting = 0,
        kRunning = 1,
        kPaused = 2,
        kFailed = 3,
        kAvRunning = 4,
        kBuffering = 5,
    };

    static constexpr std::size_t kDecodedCap = 40;  // entries queued before decoding waits
    static constexpr std::size_t kBufferedToRun = 39;
    static constexpr std::size_t kPcmCap = 40;
    static constexpr std::size_t kPcmToPlay = tovik::PcmChunker::kBlocksToFill;
    static constexpr std::int64_t kLateLimitMs = 300;
    static constexpr std::uint32_t kLongestGapMs = 10000;
    static constexpr std::uint32_t kMarkerGapMs = 500;
    // A picture taken this late still paces the next from its own deadline,
    // so the tick's granularity does not add up as drift.
    static constexpr std::int64_t kCatchUpMs = 50;

    explicit RemotePlaybackStream(platform::Clock& clock = platform::SystemClock(),
                                  tovik::PlaybackStreamOptions options = {});
    ~RemotePlaybackStream() override;

    HRESULT FinalConstruct() override;
    void FinalRelease() override;

    // IRemotePlaybackStream
    HRESULT Connect(const std::string& HostName, int Port, const std::string& UserName,
                    const std::string& Password) override;
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Seek(DATE Day, _DST_TYPE DstType) override;
    HRESULT NextFrame(long* Camera, DEVICE_IMAGE* DeviceImage) override;
    HRESULT get_PlaySpeed(RMPB_PLAY_SPEED* pVal) override;
    HRESULT put_PlaySpeed(RMPB_PLAY_SPEED newVal) override;
    HRESULT get_State(RMPB_STATE* pVal) override;
    HRESULT DateList(std::vector<DATE>* pvar) override;
    HRESULT get_DateCurrent(DATE* pVal) override;
    HRESULT get_CameraCount(long* pVal) override;
    HRESULT get_CameraState(long Camera, RMPB_CAMERA_STATE* pVal) override;
    HRESULT CameraConfig(long Camera, long Enabled) override;
    HRESULT VB6NextFrame(long* Cam, long* pImgHeight, long* pImgWidth, QImage* phDC) override;
    HRESULT RecordHourList(long Camera, DATE Day, std::vector<long>* pHourList, std::vector<long>* pDaylight) override;
    HRESULT RecordMinutes(long Camera, DATE Day, long TimeIndex, std::string* pMinutes) override;
    HRESULT SoundDeviceInit(std::intptr_t hwnd) override;
    HRESULT AudioConfig(long Camera) override;
    HRESULT CameraPermission(std::vector<long>* pPermissionList) override;
    HRESULT StartDownloadVq5(const std::string& Vq5SavePath, double StratTime, int EndMinute) override;
    HRESULT StopDownloadVq5() override;
    HRESULT put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) override;
    HRESULT AbortDownloadVq5() override;
    HRESULT get_DownloadVq5Result(VQ5_CAPTURE_RESULT* pResult, std::string* pFile) override;

    // The speed factor of a code, and the code a factor reads back as.
    static double SpeedFactor(RMPB_PLAY_SPEED code);
    static RMPB_PLAY_SPEED SpeedCode(double factor);

    // For tests and benchmarks.
    std::int64_t Deadline() const { return deadline_; }
    std::int64_t AudioClock();
    std::size_t QueuedEntries();
    std::size_t QueuedPcmBlocks();
    std::int64_t Ticks() const;
    const TIMEMAP_LIST& TimeMap() const { return timeMap_; }
    SEEK_TIME LastSeek();
    // The handler of a camera (null without one); only while the worker
    // does not change it.
    tovik::CRecordFetcher* Handler(int camera);

private:
    struct Notice;
    struct SoundSlot;
    class SoundClient;

    LRESULT OnWindowMessage(platform::Message& msg);
    void OnNotice(platform::Message& msg);
    void OnTimer(UINT_PTR id);
    void SetState(RMPB_STATE state);
    void ArmDeadline();

    // The worker.
    void StartWorker();
    // Asks the worker to end (aborting its request) and joins it; with
    // `runEvents` the caller's events run meanwhile.
    void StopWorker(bool runEvents);
    void WorkerMain(DVR_CONNECT_INFO connection, std::promise<platform::ThreadId>& started);
    void OnWorkerMessage(platform::Message& msg);
    bool PostToWorker(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                      std::unique_ptr<platform::MessagePayload> payload = {});
    void PostDecode();
    void PostNotice(WPARAM code, LPARAM value, std::unique_ptr<Notice> notice = {});
    void SetWorkerState(WorkerState state);
    void WorkerLoad();
    void WorkerQuery(std::int64_t dayNumber, bool refresh);
    void SeekAll(const SEEK_TIME& record);
    void ConfigureCamera(int camera, bool enabled);
    void StartBuffering();
    void BufferCheck();
    bool VideoPass();
    bool AudioPass();
    void SelectAudioCamera(int camera);
    void DestroyHandlers();
    void HaltHandlers();

    // Sound.
    std::unique_ptr<SoundSlot> TakeSound();
    void FillChunks(tovik::PlaybackSound* sound);
    void SoundEnded(tovik::PlaybackSound* sound);
    template <class Call>
    void WithSound(Call&& call);

    // NextFrame's parts.
    tovik::DecodedFrame TakeDueFrame(std::int64_t now);
    void HandOut(tovik::DecodedFrame& due, long* Camera, DEVICE_IMAGE* image);
    static void ClearImage(long* Camera, DEVICE_IMAGE* image);

    // IPlaybackCapture: the capture of a time range into a VQ5 file.
    bool CaptureActive() const override { return capture_.Active(); }
    bool NeedsCameraModel(const tovik::CapturedFrame& frame) const override { return capture_.NeedsCameraModel(frame); }
    void SetCameraModel(int camera, const std::string& model) override { capture_.SetCameraModel(camera, model); }
    void CaptureFrame(const tovik::CapturedFrame& frame) override { capture_.Take(frame); }

    template <typename Call>
    void Fire(Call&& call);
    bool InPlayStates() const;

    platform::Clock& clock_;
    const tovik::PlaybackStreamOptions options_;

    // Control window thread.
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::WindowHandle windowHandle_ = 0;
    platform::ConnectionPoint* events_ = nullptr;
    RMPB_STATE state_ = RMPB_STATE_INIT;
    DVR_CONNECT_INFO connection_;
    tovik::CalendarDay currentDay_;
    DVR_PRODUCT_INFO product_;
    TIMEMAP_LIST timeMap_;
    std::int64_t deadline_ = 0;
    double speed_ = 1.0;
    // Set here, read by the decoding threads as they draw.
    std::array<std::atomic<CAMERA_DEINTERLACE_TYPE>, TOVIK_MAX_CHANNEL> deinterlace_{};
    bool stopWaiting_ = false;
    // Notices of another worker run than the current are dropped.
    std::atomic<std::uint64_t> generation_{0};

    // Worker thread.
    std::thread worker_;
    std::atomic<platform::ThreadId> workerId_{0};
    std::atomic<bool> workerStop_{false};
    std::atomic<bool> workerEnded_{true};
    WorkerState workerState_ = kConnecting;
    DVR_PRODUCT_INFO workerProduct_;
    DVR_CONNECT_INFO workerConnection_;
    SEEK_TIME lastSeek_;
    std::mutex queryMutex_;
    std::shared_ptr<CRemoteLinkW> queryLink_;
    std::atomic<bool> decodePending_{false};
    bool recordingsEnded_ = false;
    // The cameras' decoding, from the worker's start to its end.
    std::unique_ptr<tovik::DecodeLanes> lanes_;
    // Changed by the worker (and by Connect and release once it has ended)
    // under handlersMutex_; read by the control window under it too.
    std::mutex handlersMutex_;
    std::array<std::unique_ptr<tovik::CRecordFetcher>, TOVIK_MAX_CHANNEL> handlers_;

    // Under lock_: the two queues and the audio state they share.
    std::mutex lock_;
    std::deque<tovik::DecodedFrame> decoded_;  // entries without a frame are seek markers
    std::deque<tovik::AudioRecordPtr> pcm_;
    int audioCamera_ = -1;
    std::int64_t audioClock_ = 0;
    std::array<std::uint8_t, TOVIK_MAX_CHANNEL> audioPresent_{};
    tovik::PcmChunker chunker_;
    tovik::PlaybackSound* fillingSound_ = nullptr;

    // The sound output; its calls from the worker and the container hold
    // soundMutex_ (never inside lock_).
    std::mutex soundMutex_;
    std::unique_ptr<SoundSlot> sound_;
    std::atomic<bool> hasSound_{false};

    // The capture (StartDownloadVq5).
    tovik::Vq5Capture capture_;
};
