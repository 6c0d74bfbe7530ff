/*
 * Plays a DVR's recordings with two main threads. The container's thread takes calls, runs the
 * control window and fires events; a worker thread drives the camera handlers, merges decoded
 * pictures by time and fills the PCM queue. Calls reach the worker as posted messages, and its
 * answers come back as notices stamped with a run number. Frames go from handler to decode lane to
 * decoded_, where NextFrame takes them when due. lock_ guards the queues and the audio clock.
 * Connect must come first and leads to the paused state, from which Play or Seek starts buffering.
 */
#include "tovik/playback/RemotePlaybackStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <future>
#include <new>

#include "dorvex/codec/video_decoder.h"
#include "platform/EventLoopWait.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/http/CRemoteLinkW.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/playback/AudioBlockDecoder.h"
#include "tovik/playback/CDataHandler.h"
#include "tovik/playback/CDataHandler2.h"
#include "tovik/remote/RemoteSupport.h"

using tovik::AUDIO_RECORD;
using tovik::VIDEO_RECORD;
using tovik::GiveOut;

namespace {

constexpr int kSecondGenerationApi = 640;
constexpr int kPcmRate = 8000;

bool ValidPlaybackCamera(long camera) { return camera >= 0 && camera < TOVIK_MAX_CHANNEL; }

RMPB_STATE StateOfNotice(LPARAM value) {
    // SetWorkerState sends its state number as it is, so these cases must keep step with the
    // WorkerState values; a number outside 1 to 5 shows as the initial state.
    switch (value) {
    case 1: return RMPB_STATE_RUNNING;
    case 2: return RMPB_STATE_PAUSE;
    case 3: return RMPB_STATE_FAILED;
    case 4: return RMPB_STATE_AV_RUNNING;
    case 5: return RMPB_STATE_BUFFERING;
    default: return RMPB_STATE_INIT;
    }
}

// A frame's time as a seek record (seconds since 1970 broken down as UTC).
SEEK_TIME SeekOfTime(std::int64_t timeMs) {
    // tm counts months from 0 and years from 1900, while the seek record counts months from 1 and
    // years from 2000: a tm_mon of 0 gives 1 and a tm_year of 123 gives 23. The part below a
    // second is dropped.
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm t{};
    gmtime_r(&seconds, &t);
    SEEK_TIME s;
    s.Second = t.tm_sec;
    s.Minute = t.tm_min;
    s.Hour = t.tm_hour;
    s.Day = t.tm_mday;
    s.Month = t.tm_mon + 1;
    s.Year = t.tm_year + 1900 - 2000;
    return s;
}

}  // namespace

// What the worker posts with a notice: which run of it sent it, and what
// the notice carries.
struct RemotePlaybackStream::Notice {
    std::uint64_t generation = 0;
    int camera = -1;
    TIMEMAP_LIST list;
    DVR_PRODUCT_INFO product;
    std::optional<tovik::CalendarDay> defaultDay;
};

// Hands the sound output's calls to the stream, naming which output calls.
class RemotePlaybackStream::SoundClient final : public IDSoundCB {
public:
    SoundClient(RemotePlaybackStream* stream, tovik::PlaybackSound* sound) : stream_(stream), sound_(sound) {}
    virtual ~SoundClient() = default;
    void OnFillChunk() override { stream_->FillChunks(sound_); }
    void OnPlayEnd() override { stream_->SoundEnded(sound_); }

private:
    RemotePlaybackStream* stream_;
    tovik::PlaybackSound* sound_;
};

struct RemotePlaybackStream::SoundSlot {
    std::unique_ptr<SoundClient> client;
    std::unique_ptr<tovik::PlaybackSound> sound;
    ~SoundSlot() { sound.reset(); }  // its notification thread first, then the client it calls
};

RemotePlaybackStream::RemotePlaybackStream(platform::Clock& clock, tovik::PlaybackStreamOptions options)
    : clock_(clock), options_(std::move(options)) {
    events_ = &AddConnectionPoint(DIID__IRemotePlaybackStreamEvents);
    for (auto& type : deinterlace_) type.store(CAMERA_DEINTERLACE_DISABLE, std::memory_order_relaxed);
}

RemotePlaybackStream::~RemotePlaybackStream() = default;

HRESULT RemotePlaybackStream::FinalConstruct() {
    try {
        window_ = std::make_unique<platform::HiddenWindow>(
            [this](platform::Message& msg) { return OnWindowMessage(msg); }, clock_);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The worker posts its notices by this handle and does not touch window_ itself.
    windowHandle_ = window_->handle();
    return S_OK;
}

// Takes things down in order of use: the worker goes first, as its lanes decode from the handlers,
// then the handlers, the capture and the sound output. The queues are emptied once nothing fills
// them, and the window goes when no worker is left to post to it.
void RemotePlaybackStream::FinalRelease() {
    if (window_) {
        window_->KillTimer(kPacingTimer);
        window_->KillTimer(kRefreshTimer);
        window_->KillTimer(kDeadlineTimer);
    }
    // Nothing may run the container's events from here on.
    StopWorker(false);
    HaltHandlers();
    DestroyHandlers();
    // With no fetch thread left, a capture still open is finished.
    capture_.Stop();
    TakeSound().reset();
    {
        std::lock_guard<std::mutex> lock(lock_);
        decoded_.clear();
        pcm_.clear();
        chunker_.Reset();
    }
    window_.reset();
    events_->Clear();
}

template <typename Call>
void RemotePlaybackStream::Fire(Call&& call) {
    events_->Fire<_IRemotePlaybackStreamEvents>(call);
}

bool RemotePlaybackStream::InPlayStates() const {
    return state_ == RMPB_STATE_RUNNING || state_ == RMPB_STATE_PAUSE || state_ == RMPB_STATE_BUFFERING ||
           state_ == RMPB_STATE_AV_RUNNING;
}

std::int64_t RemotePlaybackStream::Ticks() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch()).count();
}

// --- members ---

HRESULT RemotePlaybackStream::Connect(const std::string& HostName, int Port, const std::string& UserName,
                                      const std::string& Password) {
    platform::ComPtr<IUnknown> hold(static_cast<IRemotePlaybackStream*>(this));
    if (stopWaiting_) return E_FAIL;
    if (Port < 0 || Port > 65535) return E_INVALIDARG;
    // The old worker must be joined before StartWorker assigns a new thread, as assigning over a
    // joinable std::thread ends the program. Stop only halts the handlers, so they are destroyed
    // after it, when no worker or lane can still read them.
    Stop();
    if (stopWaiting_) return E_FAIL;
    DestroyHandlers();
    connection_.host = HostName;
    connection_.port = static_cast<unsigned short>(Port);
    connection_.user = UserName;
    connection_.password = Password;
    SetState(RMPB_STATE_CONNECTING);
    StartWorker();
    return S_OK;
}

// The stream does not run yet when this returns: the worker goes to buffering first and then to
// running, and state_ follows as its notices arrive. A deadline of 0 lets the first picture go out
// without a wait, and an audio clock of 0 holds pictures back in the audio-led state until a PCM
// block has set it.
HRESULT RemotePlaybackStream::Play() {
    if (stopWaiting_ || state_ != RMPB_STATE_PAUSE) return E_FAIL;
    speed_ = 1.0;
    deadline_ = 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        audioClock_ = 0;
    }
    PostToWorker(kWorkerPlay);
    return S_OK;
}

HRESULT RemotePlaybackStream::Stop() {
    platform::ComPtr<IUnknown> hold(static_cast<IRemotePlaybackStream*>(this));
    speed_ = 1.0;
    {
        // A stop asked for from the events this one runs while it waits
        // leaves the work to it.
        platform::ReentryGuard guard(stopWaiting_);
        if (!guard.Entered()) return S_OK;
        window_->KillTimer(kPacingTimer);
        window_->KillTimer(kDeadlineTimer);
        // Waiting here runs window events, so sinks can call back into the stream. Meanwhile
        // stopWaiting_ makes Connect, Play, Pause and Seek fail, and OnNotice drops what the old
        // worker still sends.
        StopWorker(true);
        HaltHandlers();
        WithSound([](tovik::PlaybackSound& sound) { sound.Stop(); });
        std::lock_guard<std::mutex> lock(lock_);
        decoded_.clear();
        pcm_.clear();
        chunker_.Reset();
        audioClock_ = 0;
    }
    deadline_ = 0;
    // Done after the block above has ended, so neither lock_ nor the guard is held while sinks
    // run.
    SetState(RMPB_STATE_INIT);
    timeMap_.clear();
    return S_OK;
}

HRESULT RemotePlaybackStream::Pause() {
    if (stopWaiting_) return E_FAIL;
    if (state_ != RMPB_STATE_RUNNING && state_ != RMPB_STATE_BUFFERING && state_ != RMPB_STATE_AV_RUNNING) return E_FAIL;
    speed_ = 1.0;
    PostToWorker(kWorkerPause);
    return S_OK;
}

HRESULT RemotePlaybackStream::Seek(DATE Day, _DST_TYPE DstType) {
    if (stopWaiting_) return E_FAIL;
    if (state_ != RMPB_STATE_RUNNING && state_ != RMPB_STATE_PAUSE && state_ != RMPB_STATE_BUFFERING &&
        state_ != RMPB_STATE_AV_RUNNING)
        return E_FAIL;
    auto parts = platform::DateToParts(Day);
    if (!parts) return E_INVALIDARG;
    currentDay_ = tovik::CalendarDay{parts->year, parts->month, parts->day};
    SEEK_TIME record;
    record.Second = parts->second;
    record.Minute = parts->minute;
    record.Hour = parts->hour;
    record.Day = parts->day;
    record.Month = parts->month;
    record.Year = parts->year - 2000;
    record.DstIn = DstType == DST_TYPE_IN ? 1 : 0;
    speed_ = 1.0;
    deadline_ = 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        audioClock_ = 0;
    }
    // The two messages are handled in this order, so the old pictures and sound are gone before
    // buffering counts what is queued. Because StartBuffering also accepts the paused state, a
    // seek sets a paused stream playing.
    PostToWorker(kWorkerSeek, 0, 0, platform::MakePayload<SEEK_TIME>(record));
    PostToWorker(kWorkerStartBuffering);
    return S_OK;
}

// Unlimited is a divisor of 1000: a 40 ms gap becomes 0.04 and is cut to 0, so the next picture is
// due at once. Unknown codes play at normal speed.
double RemotePlaybackStream::SpeedFactor(RMPB_PLAY_SPEED code) {
    switch (code) {
    case RMPB_PLAY_SPEED_RATE_0_100: return 0.1;
    case RMPB_PLAY_SPEED_RATE_0_200: return 0.2;
    case RMPB_PLAY_SPEED_RATE_0_500: return 0.5;
    case RMPB_PLAY_SPEED_RATE_1_500: return 1.5;
    case RMPB_PLAY_SPEED_RATE_2_000: return 2.0;
    case RMPB_PLAY_SPEED_RATE_4_000: return 4.0;
    case RMPB_PLAY_SPEED_RATE_8_000: return 8.0;
    case RMPB_PLAY_SPEED_RATE_UNLIMTED: return 1000.0;
    default: return 1.0;
    }
}

RMPB_PLAY_SPEED RemotePlaybackStream::SpeedCode(double factor) {
    // Works on tenths cut to a whole number, so 1.5 gives 15 and 1000.0 gives 10000. A new speed
    // needs a case here as well as in SpeedFactor, or it reads back as normal speed.
    switch (static_cast<long long>(factor * 10)) {
    case 1: return RMPB_PLAY_SPEED_RATE_0_100;
    case 2: return RMPB_PLAY_SPEED_RATE_0_200;
    case 5: return RMPB_PLAY_SPEED_RATE_0_500;
    case 15: return RMPB_PLAY_SPEED_RATE_1_500;
    case 20: return RMPB_PLAY_SPEED_RATE_2_000;
    case 40: return RMPB_PLAY_SPEED_RATE_4_000;
    case 80: return RMPB_PLAY_SPEED_RATE_8_000;
    case 10000: return RMPB_PLAY_SPEED_RATE_UNLIMTED;
    default: return RMPB_PLAY_SPEED_RATE_1_000;
    }
}

HRESULT RemotePlaybackStream::get_PlaySpeed(RMPB_PLAY_SPEED* pVal) { return GiveOut(pVal, SpeedCode(speed_)); }

HRESULT RemotePlaybackStream::put_PlaySpeed(RMPB_PLAY_SPEED newVal) {
    speed_ = SpeedFactor(newVal);
    return S_OK;
}

HRESULT RemotePlaybackStream::get_State(RMPB_STATE* pVal) { return GiveOut(pVal, state_); }

HRESULT RemotePlaybackStream::DateList(std::vector<DATE>* pvar) {
    if (!pvar) return E_POINTER;
    *pvar = tovik::DateListOf(timeMap_);
    return S_OK;
}

HRESULT RemotePlaybackStream::get_DateCurrent(DATE* pVal) {
    if (!pVal) return E_POINTER;
    if (!InPlayStates()) return E_FAIL;
    auto date = tovik::DateOf(currentDay_);
    if (!date) return E_FAIL;
    *pVal = *date;
    return S_OK;
}

HRESULT RemotePlaybackStream::get_CameraCount(long* pVal) {
    if (!pVal) return E_POINTER;
    if (!InPlayStates()) return E_FAIL;
    *pVal = product_.channelCount;
    return S_OK;
}

HRESULT RemotePlaybackStream::get_CameraState(long Camera, RMPB_CAMERA_STATE* pVal) {
    if (!pVal) return E_POINTER;
    if (!InPlayStates() || Camera < 0 || Camera >= product_.channelCount) return E_FAIL;
    // The only camera state the stream tells.
    *pVal = RMPB_CAMERA_STATE_DISABLED;
    return S_OK;
}

HRESULT RemotePlaybackStream::CameraConfig(long Camera, long Enabled) {
    if (stopWaiting_ || !InPlayStates() || !ValidPlaybackCamera(Camera)) return E_FAIL;
    speed_ = 1.0;
    PostToWorker(kWorkerCamera, static_cast<WPARAM>(Camera), Enabled != 0 ? 1 : 0);
    return S_OK;
}

HRESULT RemotePlaybackStream::VB6NextFrame(long* Cam, long* pImgHeight, long* pImgWidth, QImage* phDC) {
    DEVICE_IMAGE image;
    // With nothing due the call still succeeds and the picture is null, so height and width come
    // out as 0. Cam must not be null, as NextFrame refuses it; the other three may be.
    const HRESULT hr = NextFrame(Cam, &image);
    if (FAILED(hr)) return hr;
    // The picture stands for the device context, and its size for the
    // bitmap's dimension read through it.
    if (pImgHeight) *pImgHeight = image.Image.height();
    if (pImgWidth) *pImgWidth = image.Image.width();
    if (phDC) *phDC = image.Image;
    return hr;
}

HRESULT RemotePlaybackStream::RecordHourList(long Camera, DATE Day, std::vector<long>* pHourList,
                                             std::vector<long>* pDaylight) {
    switch (tovik::HourListOf(timeMap_, Camera, Day, pHourList, pDaylight)) {
    case tovik::HourListOutcome::BadCamera: return E_FAIL;
    case tovik::HourListOutcome::NeedsHours:
        // The container hears of them through the next OnStatusUpdate.
        PostToWorker(kWorkerHourQuery, 0, static_cast<LPARAM>(std::floor(Day)));
        return S_OK;
    default: return S_OK;
    }
}

HRESULT RemotePlaybackStream::RecordMinutes(long Camera, DATE Day, long TimeIndex, std::string* pMinutes) {
    try {
        return tovik::MinutesOf(timeMap_, Camera, Day, TimeIndex, pMinutes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RemotePlaybackStream::CameraPermission(std::vector<long>* pPermissionList) {
    if (!pPermissionList) return E_POINTER;
    *pPermissionList = tovik::PermissionOf(timeMap_);
    return S_OK;
}

// Swaps in a new output. The old one is destroyed first, with no lock held; the new one is set up
// privately and published only at the end, so a callback that comes early does not match
// fillingSound_ and returns. A missing or failing output still gives S_OK, and hasSound_ stays
// false so that buffering does not wait for audio.
HRESULT RemotePlaybackStream::SoundDeviceInit(std::intptr_t) {
    TakeSound().reset();

    auto slot = std::make_unique<SoundSlot>();
    slot->sound = options_.soundFactory ? options_.soundFactory() : tovik::MakeSystemPlaybackSound();
    if (!slot->sound) return S_OK;
    slot->client = std::make_unique<SoundClient>(this, slot->sound.get());
    slot->sound->RegisterCB(slot->client.get());
    if (slot->sound->Init(kPcmRate, 1) != S_OK) return S_OK;  // playback stays silent
    // soundMutex_ is taken before lock_ here and in TakeSound; taking them the other way round
    // could deadlock.
    std::lock_guard<std::mutex> sound(soundMutex_);
    std::lock_guard<std::mutex> lock(lock_);
    chunker_.SetChunkSize(slot->sound->ChunkSize());
    fillingSound_ = slot->sound.get();
    sound_ = std::move(slot);
    hasSound_ = true;
    return S_OK;
}

HRESULT RemotePlaybackStream::AudioConfig(long Camera) {
    if (stopWaiting_ || !InPlayStates() || Camera < -1 || Camera >= TOVIK_MAX_CHANNEL) return E_FAIL;
    PostToWorker(kWorkerAudioCamera, static_cast<WPARAM>(Camera));
    return S_OK;
}

HRESULT RemotePlaybackStream::StartDownloadVq5(const std::string& Vq5SavePath, double StratTime, int EndMinute) {
    capture_.Start(Vq5SavePath, StratTime, EndMinute);
    return S_OK;
}

HRESULT RemotePlaybackStream::StopDownloadVq5() {
    const VQ5_CAPTURE_RESULT result = capture_.Stop();
    return result == VQ5_CAPTURE_SAVED || result == VQ5_CAPTURE_SAVED_UNSIGNED ? S_OK : S_FALSE;
}

HRESULT RemotePlaybackStream::AbortDownloadVq5() {
    capture_.Abort();
    return S_OK;
}

HRESULT RemotePlaybackStream::get_DownloadVq5Result(VQ5_CAPTURE_RESULT* pResult, std::string* pFile) {
    if (!pResult) return E_POINTER;
    *pResult = capture_.Result(pFile);
    return S_OK;
}

HRESULT RemotePlaybackStream::put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) {
    if (!ValidPlaybackCamera(Camera)) return E_FAIL;
    // Pictures already drawn ahead keep the way they were drawn.
    deinterlace_[static_cast<std::size_t>(Camera)].store(newVal, std::memory_order_relaxed);
    return S_OK;
}

// --- NextFrame ---

void RemotePlaybackStream::ClearImage(long* Camera, DEVICE_IMAGE* image) {
    *Camera = TOVIK_MAX_CHANNEL;
    image->Source = nullptr;
    image->Width = 0;
    image->Height = 0;
    image->Image = QImage();
    image->TimeStampSeconds = 0;
    image->TimeStampMilliseconds = 0;
}

// Returns S_OK whether or not a picture is due. The caller tells by the camera number: ClearImage
// sets it to TOVIK_MAX_CHANNEL, one past the highest valid camera, and only HandOut replaces it.
HRESULT RemotePlaybackStream::NextFrame(long* Camera, DEVICE_IMAGE* DeviceImage) {
    if (!Camera || !DeviceImage) return E_INVALIDARG;
    ClearImage(Camera, DeviceImage);
    if (state_ != RMPB_STATE_RUNNING && state_ != RMPB_STATE_AV_RUNNING) return S_OK;
    tovik::DecodedFrame due = TakeDueFrame(Ticks());
    if (due.frame) HandOut(due, Camera, DeviceImage);
    return S_OK;
}

// Takes the entry that is due off the queue and sets the deadline of the one after it. In the
// running state the deadline alone lets a frame out; in the audio-led state the frame must also
// match the sound's clock.
tovik::DecodedFrame RemotePlaybackStream::TakeDueFrame(std::int64_t now) {
    tovik::DecodedFrame due;
    std::size_t left = 0;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // One entry alone is not given out, because a frame's time on screen is the distance to
        // the one after it.
        if (decoded_.size() <= 1 || deadline_ >= now) return due;
        if (state_ == RMPB_STATE_RUNNING) {
            due = std::move(decoded_.front());
            decoded_.pop_front();
            // A marker takes no time on screen, so the window is told to ask again and the frame
            // behind it can follow at once.
            if (!due.frame) window_->Post(kNoticeMessage, 1, 0);
        } else {
            if (audioClock_ == 0) return due;
            while (!decoded_.empty()) {
                tovik::DecodedFrame entry = std::move(decoded_.front());
                decoded_.pop_front();
                if (!entry.frame) continue;
                // Frame gaps are taken in 32 bits, as the device's clock
                // arithmetic has it.
                const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(audioClock_) -
                                                         static_cast<std::uint32_t>(entry.frame->time_ms));
                // With the audio clock at 7500, a frame of 7490 gives 10 and is shown if 10 is
                // below kLateLimitMs. A frame of 7600 gives -100 and goes back to the front to
                // wait. One that is late by the limit or more is dropped, and the loop looks at
                // the next.
                if (d >= 0 && d < kLateLimitMs) {
                    due = std::move(entry);
                    break;
                }
                if (d < 0) {
                    decoded_.push_front(std::move(entry));
                    break;
                }
            }
        }
        const cm_camera_frame_t* frame = due.frame.get();
        if (frame && !decoded_.empty()) {
            std::uint32_t gap = kMarkerGapMs;
            if (decoded_.front().frame) {
                // A next frame 20 ms earlier wraps to 4294967276 and is then cut to kLongestGapMs,
                // so a step back in time does not yield a negative wait.
                gap = static_cast<std::uint32_t>(decoded_.front().frame->time_ms) -
                      static_cast<std::uint32_t>(frame->time_ms);
                gap = std::min(gap, kLongestGapMs);
            }
            // Paced from the deadline just met while the container keeps up,
            // so waiting for the tick does not pile up as drift.
            const std::int64_t base = deadline_ != 0 && now - deadline_ < kCatchUpMs ? deadline_ : now;
            // With the deadline at 1000, now at 1010 and a 40 ms gap at double speed, the next
            // deadline is 1020 if a lag of 10 is under kCatchUpMs, else 1030.
            deadline_ = base + static_cast<std::int64_t>(gap / speed_);
            // Cameras recorded at the same moment, or a stream catching up,
            // have the next picture due at once: it is announced now, not
            // at the next tick, which would allow one picture a tick.
            if (deadline_ < now && decoded_.size() > 1) window_->Post(kNoticeMessage, 1, 0);
        }
        left = decoded_.size();
    }
    // Taking entries may have made room, so the worker is asked for another pass; VideoPass stops
    // adding above this same cap.
    if (left <= kDecodedCap) PostDecode();
    if (due.frame) ArmDeadline();
    return due;
}

// The extra millisecond is needed because a picture is due only when deadline_ is strictly below
// the clock; a timer at the deadline itself could find nothing due.
void RemotePlaybackStream::ArmDeadline() {
    // OnFrameReady at the deadline itself rather than at the next tick.
    window_->SetTimerOnce(kDeadlineTimer, platform::Clock::TimePoint(std::chrono::milliseconds(deadline_ + 1)));
}

void RemotePlaybackStream::HandOut(tovik::DecodedFrame& due, long* Camera, DEVICE_IMAGE* image) {
    // A frame that could not be drawn kept its place in the pacing and
    // shows nothing.
    if (due.picture.isNull()) return;
    const std::int64_t timeMs = due.frame->time_ms;
    *Camera = due.frame->camera;
    image->Image = std::move(due.picture);
    image->TimeStampMilliseconds = static_cast<double>(timeMs);
    image->TimeStampSeconds = static_cast<double>(timeMs) / 1000.0;
    const DATE playTime = static_cast<DATE>(timeMs);
    Fire([playTime](_IRemotePlaybackStreamEvents* sink) { return sink->OnPlayTimeInfo(playTime); });
}

// --- the control window ---

LRESULT RemotePlaybackStream::OnWindowMessage(platform::Message& msg) {
    // A sink may release the object from inside an event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemotePlaybackStream*>(this));
    switch (msg.message) {
    case WM_TIMER:
        OnTimer(msg.wParam);
        break;
    case kNoticeMessage:
        OnNotice(msg);
        break;
    case kArmTimersMessage:
        // Timers are armed only for the run that asked; a message left over from a stopped worker
        // must not start them again.
        if (const Notice* n = platform::PayloadAs<Notice>(msg); n && n->generation == generation_ && !stopWaiting_) {
            window_->SetTimer(kPacingTimer, 1);
            window_->SetTimer(kRefreshTimer, kRefreshMs);
        }
        break;
    default:
        break;
    }
    return 0;
}

// The deadline timer only announces a due picture, while the pacing and refresh ticks also drive
// the worker. The state is read a second time because the sink of OnFrameReady may have changed
// it. A pacing tick in any other state ends its own timer, which StartBuffering has armed again
// later.
void RemotePlaybackStream::OnTimer(UINT_PTR id) {
    if (state_ == RMPB_STATE_RUNNING || state_ == RMPB_STATE_AV_RUNNING) {
        if (deadline_ < Ticks()) Fire([](_IRemotePlaybackStreamEvents* sink) { return sink->OnFrameReady(); });
    }
    if (id == kDeadlineTimer) return;
    if (state_ == RMPB_STATE_RUNNING || state_ == RMPB_STATE_AV_RUNNING || state_ == RMPB_STATE_BUFFERING) {
        PostDecode();
        if (id == kRefreshTimer) PostToWorker(kWorkerRefresh);
    } else if (id == kPacingTimer) {
        window_->KillTimer(kPacingTimer);
    }
}

void RemotePlaybackStream::OnNotice(platform::Message& msg) {
    // The notices of a worker that a stop is ending, or has ended, are not
    // the stream's any more.
    const Notice* notice = platform::PayloadAs<Notice>(msg);
    if (stopWaiting_) return;
    // Code 1 may come without a payload, as TakeDueFrame posts it bare. It is only a hint, and its
    // conditions are checked again below; the other codes are taken only from the current run.
    if (msg.wParam != 1 && (!notice || notice->generation != generation_)) return;
    switch (msg.wParam) {
    case 0: {
        const RMPB_STATE next = StateOfNotice(msg.lParam);
        // The worker can pause by itself at the end of the recordings, so the pacing is cleared
        // here as well as in Play.
        if (next == RMPB_STATE_PAUSE) {
            deadline_ = 0;
            std::lock_guard<std::mutex> lock(lock_);
            audioClock_ = 0;
        }
        SetState(next);
        break;
    }
    case 1:
        if ((state_ == RMPB_STATE_RUNNING || state_ == RMPB_STATE_AV_RUNNING) && deadline_ < Ticks())
            Fire([](_IRemotePlaybackStreamEvents* sink) { return sink->OnFrameReady(); });
        break;
    case 2: {
        Notice* n = platform::PayloadAs<Notice>(msg);
        product_ = n->product;
        // Only the first load carries a default day, so a refresh or an hour query does not move
        // the current day.
        if (n->defaultDay) currentDay_ = *n->defaultDay;
        if (tovik::MergeTimeMap(timeMap_, std::move(n->list))) {
            Fire([](_IRemotePlaybackStreamEvents* sink) { return sink->OnStatusUpdate(RMPB_STATUS_DATELIST); });
        }
        break;
    }
    case 3: {
        if (!ValidPlaybackCamera(notice->camera)) break;
        int state;
        {
            // The handler may be gone by now, as the worker can switch the camera off in the
            // meantime. Its state is copied under the mutex, and the event is fired after the
            // mutex is released.
            std::lock_guard<std::mutex> handlers(handlersMutex_);
            tovik::CRecordFetcher* h = handlers_[static_cast<std::size_t>(notice->camera)].get();
            if (!h) break;
            state = h->GetState();
        }
        const long camera = notice->camera;
        Fire([camera, state](_IRemotePlaybackStreamEvents* sink) {
            return sink->OnErrorInfo(camera, static_cast<ORRIN_STATUS>(state));
        });
        break;
    }
    default:
        break;
    }
}

void RemotePlaybackStream::SetState(RMPB_STATE state) {
    if (state == state_) return;
    const RMPB_STATE old = state_;
    // Stored before the event, so a sink that asks for the state gets the new one.
    state_ = state;
    Fire([old, state](_IRemotePlaybackStreamEvents* sink) { return sink->OnStateChanged(old, state); });
}

// --- the worker ---

void RemotePlaybackStream::StartWorker() {
    // The number goes up before the thread starts and again after it is joined, so the worker can
    // read it without a lock while it runs.
    ++generation_;
    workerStop_ = false;
    workerEnded_ = false;
    workerState_ = kConnecting;
    std::promise<platform::ThreadId> started;
    std::future<platform::ThreadId> id = started.get_future();
    worker_ = std::thread([this, connection = connection_, started = std::move(started)]() mutable {
        WorkerMain(connection, started);
    });
    // Blocks until WorkerMain has its message queue and lanes; from here on PostToWorker has
    // somewhere to post.
    workerId_ = id.get();
}

// Ends the worker from whatever it is doing: the flag stops the loop, the abort is for a request
// on the query link, and the quit message wakes a wait for messages. With runEvents the calling
// thread keeps serving events until the worker is done, then joins it. A worker that failed on its
// own is still joinable and is collected here too.
void RemotePlaybackStream::StopWorker(bool runEvents) {
    if (!worker_.joinable()) return;
    workerStop_ = true;
    {
        std::lock_guard<std::mutex> lock(queryMutex_);
        if (queryLink_) queryLink_->Abort();
    }
    platform::ThreadMessageQueue::Post(workerId_, WM_QUIT, 0, 0);
    if (runEvents) platform::WaitRunningEvents([this] { return workerEnded_.load(); });
    worker_.join();
    workerId_ = 0;
    // What the ended worker posted and this thread has not run yet is stale.
    ++generation_;
}

bool RemotePlaybackStream::PostToWorker(UINT message, WPARAM wParam, LPARAM lParam,
                                        std::unique_ptr<platform::MessagePayload> payload) {
    const platform::ThreadId worker = workerId_;
    return worker != 0 && platform::ThreadMessageQueue::Post(worker, message, wParam, lParam, std::move(payload));
}

void RemotePlaybackStream::PostDecode() {
    // The flag keeps at most one decode message queued, however many timers, lanes and NextFrame
    // calls ask. It is cleared when that message is handled, or here when the post fails.
    if (!decodePending_.exchange(true) && !PostToWorker(kWorkerDecode)) decodePending_ = false;
}

void RemotePlaybackStream::PostNotice(WPARAM code, LPARAM value, std::unique_ptr<Notice> notice) {
    if (!notice) notice = std::make_unique<Notice>();
    notice->generation = generation_;
    platform::HiddenWindow::Post(windowHandle_, kNoticeMessage, code, value,
                                 std::make_unique<platform::Payload<Notice>>(std::move(*notice)));
}

// The worker acts on workerState_ at once; the stream's state_ changes only when the window
// handles the notice, so the two can differ for a while.
void RemotePlaybackStream::SetWorkerState(WorkerState state) {
    if (state == workerState_) return;
    workerState_ = state;
    PostNotice(0, state);
}

// Body of one worker run. The load message is queued before the thread's id is given out, so it
// comes ahead of commands from outside. The link and the lanes exist by then too, because a stop
// may abort the link right after. workerEnded_ is set last, as StopWorker may be waiting for it.
void RemotePlaybackStream::WorkerMain(DVR_CONNECT_INFO connection, std::promise<platform::ThreadId>& started) {
    platform::ThreadMessageQueue& queue = platform::ThreadMessageQueue::ForCurrentThread(clock_);
    queue.Post(platform::Message{0, kWorkerLoad, 0, 0, nullptr});
    workerConnection_ = std::move(connection);
    {
        auto link = std::make_shared<CRemoteLinkW>();
        std::lock_guard<std::mutex> lock(queryMutex_);
        queryLink_ = link;
    }
    lanes_ = std::make_unique<tovik::DecodeLanes>([this] { PostDecode(); }, [this](int camera) {
        return deinterlace_[static_cast<std::size_t>(camera)].load(std::memory_order_relaxed) == CAMERA_DEINTERLACE_EVEN_ONLY;
    }, 0, kDecodedCap + 1);
    started.set_value(queue.threadId());
    // Connecting clears an abort; a stop asked meanwhile is seen below.
    queryLink_->Connect(workerConnection_);
    platform::Message msg;
    while (!workerStop_ && workerState_ != kFailed && queue.Get(msg)) OnWorkerMessage(msg);
    // Its threads end before any handler can go.
    lanes_.reset();
    {
        // StopWorker may be calling Abort on the link; the mutex keeps the link from going away
        // during that call.
        std::lock_guard<std::mutex> lock(queryMutex_);
        queryLink_.reset();
    }
    platform::ThreadMessageQueue::DestroyCurrent();
    workerEnded_ = true;
}

void RemotePlaybackStream::OnWorkerMessage(platform::Message& msg) {
    // Paused counts as playing here, since a loaded stream takes seeks and camera changes while
    // paused. Messages that do not fit the state are dropped, not kept for later.
    const bool playing = workerState_ == kRunning || workerState_ == kPaused || workerState_ == kAvRunning ||
                         workerState_ == kBuffering;
    switch (msg.message) {
    case kWorkerLoad:
        if (workerState_ == kConnecting) WorkerLoad();
        break;
    case kWorkerSeek:
        if (const SEEK_TIME* record = platform::PayloadAs<SEEK_TIME>(msg); record && playing) SeekAll(*record);
        break;
    case kWorkerCamera:
        if (playing && ValidPlaybackCamera(static_cast<long>(msg.wParam))) ConfigureCamera(static_cast<int>(msg.wParam), msg.lParam != 0);
        break;
    case kWorkerPlay:
        if (workerState_ == kPaused) PostToWorker(kWorkerStartBuffering);
        break;
    case kWorkerPause:
        if (workerState_ == kRunning || workerState_ == kAvRunning || workerState_ == kBuffering) {
            SetWorkerState(kPaused);
            WithSound([](tovik::PlaybackSound& sound) { sound.Pause(); });
        }
        break;
    case kWorkerDecode:
        // Cleared before the pass, so a request made while it runs queues another one instead of
        // being lost.
        decodePending_ = false;
        if (workerState_ == kRunning || workerState_ == kAvRunning || workerState_ == kBuffering) {
            bool progress = VideoPass();
            // Audio gets a turn only when the video pass took nothing. A pass that did something
            // asks for the next by message, so that commands can get in between.
            if (!progress) progress = AudioPass();
            // Buffering checks after every pass rather than spinning on
            // messages of its own.
            if (workerState_ == kBuffering) BufferCheck();
            if (progress) PostDecode();
        }
        break;
    case kWorkerStartBuffering:
        StartBuffering();
        break;
    case kWorkerBufferCheck:
        if (workerState_ == kBuffering) BufferCheck();
        break;
    case kWorkerAudioCamera:
        // AudioConfig's -1 went out as an unsigned WPARAM; the cast through long brings it back as
        // -1.
        if (playing) SelectAudioCamera(static_cast<int>(static_cast<long>(msg.wParam)));
        break;
    case kWorkerHourQuery:
        if (playing) WorkerQuery(msg.lParam, false);
        break;
    case kWorkerRefresh:
        if (playing) WorkerQuery(0, true);
        break;
    default:
        break;
    }
}

void RemotePlaybackStream::WorkerLoad() {
    auto notice = std::make_unique<Notice>();
    tovik::CalendarDay defaultDay;
    if (!tovik::LoadTimeMap(*queryLink_, notice->product, notice->list, defaultDay, tovik::LocalToday())) {
        // A load broken off by StopWorker is not reported as a failure.
        if (!workerStop_) SetWorkerState(kFailed);
        return;
    }
    workerProduct_ = notice->product;
    capture_.SetNetworkMac(workerProduct_.macAddress);
    // Midnight of the default day is where cameras start if nothing has been sought or queued yet.
    lastSeek_.Second = lastSeek_.Minute = lastSeek_.Hour = 0;
    lastSeek_.Day = defaultDay.day;
    lastSeek_.Month = defaultDay.month;
    lastSeek_.Year = defaultDay.year - 2000;
    notice->defaultDay = defaultDay;
    // Posted ahead of the paused state, so the container can read days and camera count as soon as
    // it sees the pause.
    PostNotice(2, 0, std::move(notice));
    SetWorkerState(kPaused);
}

void RemotePlaybackStream::WorkerQuery(std::int64_t dayNumber, bool refresh) {
    auto notice = std::make_unique<Notice>();
    bool ok;
    if (refresh) {
        tovik::CalendarDay unused;
        ok = tovik::LoadTimeMap(*queryLink_, notice->product, notice->list, unused, tovik::LocalToday());
    } else {
        auto day = tovik::DayOf(static_cast<DATE>(dayNumber));
        ok = day && tovik::QueryDayHours(*queryLink_, notice->product, notice->list, *day);
    }
    // A failed query changes nothing and tells nothing.
    if (!ok || workerStop_) return;
    workerProduct_ = notice->product;
    PostNotice(2, 0, std::move(notice));
}

// Moves every enabled camera to the same moment and forgets what was decoded for the old one:
// first in the handlers, then in the lanes, then in the stream's own queues.
void RemotePlaybackStream::SeekAll(const SEEK_TIME& record) {
    // No camera is decoded while its handler drops what it holds.
    tovik::DecodeLanes::Hold hold(*lanes_);
    for (int camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) {
        if (handlers_[static_cast<std::size_t>(camera)]) handlers_[static_cast<std::size_t>(camera)]->Seek(camera, record);
    }
    hold.Clear();
    lastSeek_ = record;
    // Were this left set, BufferCheck would let the stream run before enough new frames had come.
    recordingsEnded_ = false;
    std::lock_guard<std::mutex> lock(lock_);
    decoded_.clear();
    pcm_.clear();
    chunker_.Reset();
    // The empty entry marks the restart. With it the first new frame brings the size to 2, which
    // makes VideoPass send a notice, and TakeDueFrame then removes the marker without delay.
    decoded_.emplace_back();
}

void RemotePlaybackStream::ConfigureCamera(int camera, bool enabled) {
    auto& slot = handlers_[static_cast<std::size_t>(camera)];
    if (enabled == (slot != nullptr)) return;
    if (!enabled) {
        // The lane must let go of the handler before the handler is destroyed. gone outlives the
        // locked block, so the wait for the fetch thread does not hold up a thread that needs
        // handlersMutex_.
        lanes_->Detach(camera);
        std::unique_ptr<tovik::CRecordFetcher> gone;
        {
            std::lock_guard<std::mutex> handlers(handlersMutex_);
            gone = std::move(slot);
        }
        return;  // its fetch thread ends with it
    }
    tovik::FetchContext context;
    context.connection = workerConnection_;
    context.clock = &clock_;
    context.capture = this;
    context.receiveTimeout = options_.fetchReceiveTimeout;
    std::unique_ptr<tovik::CRecordFetcher> handler;
    if (workerProduct_.apiVersion >= kSecondGenerationApi) {
        handler = std::make_unique<tovik::CDataHandler2>(context);
    } else {
        handler = std::make_unique<tovik::CDataHandler>(context);
    }
    {
        // The mutex is for readers on other threads, such as OnNotice. While the worker runs it
        // alone changes the slots, so elsewhere it reads them without the mutex.
        std::lock_guard<std::mutex> handlers(handlersMutex_);
        slot = std::move(handler);
    }
    lanes_->Attach(camera, slot.get());
    // The new camera joins at the moment on screen, and every camera
    // starts again from there.
    SEEK_TIME from = lastSeek_;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Markers carry no time and are passed over; with no frame queued the last seek stands.
        for (const tovik::DecodedFrame& entry : decoded_) {
            if (entry.frame) {
                from = SeekOfTime(entry.frame->time_ms);
                break;
            }
        }
    }
    SeekAll(from);
}

void RemotePlaybackStream::StartBuffering() {
    // A stream that is already buffering keeps its state and its sound; it only gets its timers
    // and its check again.
    const bool starts = workerState_ == kRunning || workerState_ == kPaused || workerState_ == kAvRunning;
    if (starts) SetWorkerState(kBuffering);
    // Armed after the state's notice: the window takes them in that order.
    // Armed first, a pacing tick could come while the window still shows
    // the pause and stop the timer for good, and with it the passes that
    // kick the lanes: the stream would buffer forever.
    if (!workerStop_) {
        auto notice = std::make_unique<Notice>();
        notice->generation = generation_;
        platform::HiddenWindow::Post(windowHandle_, kArmTimersMessage, 0, 0,
                                     std::make_unique<platform::Payload<Notice>>(std::move(*notice)));
    }
    if (starts) WithSound([](tovik::PlaybackSound& sound) { sound.Stop(); });
    if (workerState_ == kBuffering) PostToWorker(kWorkerBufferCheck);
}

// Ends buffering when enough is queued. Without usable audio the pictures lead and the stream
// runs; with it, kPcmToPlay blocks must be ready too, and then the sound starts and sets the pace.
// The values are copied under lock_ and acted on after its release, because WithSound takes
// soundMutex_, which comes before lock_.
void RemotePlaybackStream::BufferCheck() {
    std::size_t queued, blocks;
    bool audio;
    {
        std::lock_guard<std::mutex> lock(lock_);
        queued = decoded_.size();
        blocks = pcm_.size();
        audio = hasSound_ && audioCamera_ >= 0 && audioPresent_[static_cast<std::size_t>(audioCamera_)] != 0 &&
                handlers_[static_cast<std::size_t>(audioCamera_)] != nullptr;
    }
    if (queued <= kBufferedToRun && !recordingsEnded_) return;
    if (!audio) {
        SetWorkerState(kRunning);
    } else if (blocks >= kPcmToPlay) {
        SetWorkerState(kAvRunning);
        WithSound([](tovik::PlaybackSound& sound) { sound.Play(0, 1, 0, -1, 0); });
    }
}

// Moves at most one frame from the lanes to decoded_, the earliest over the enabled cameras. Lanes
// are peeked at first, and the pass gives up while even one camera is still waiting, since its
// next frame could be earlier than the rest. True means that another pass is worth making at once.
bool RemotePlaybackStream::VideoPass() {
    // The handlers may hold frames fetched since the last pass.
    lanes_->Kick();
    int candidate = -1;
    std::int64_t earliest = 0;
    bool waiting = false;
    std::lock_guard<std::mutex> lock(lock_);
    const bool skipping = workerState_ == kBuffering || workerState_ == kAvRunning;
    lanes_->SetSkipping(skipping, audioClock_);
    for (int camera = 0; camera < TOVIK_MAX_CHANNEL; ++camera) {
        if (!handlers_[static_cast<std::size_t>(camera)]) continue;
        std::int64_t head = 0;
        switch (lanes_->Peek(camera, &head)) {
        case tovik::DecodeLanes::Look::Ready:
            // Equal times: the lower camera stays the candidate.
            if (candidate < 0 || head < earliest) {
                // Heads of 1000, 960 and 960 on cameras 0, 2 and 5 choose camera 2.
                candidate = camera;
                earliest = head;
            }
            break;
        case tovik::DecodeLanes::Look::Waiting:
            waiting = true;
            break;
        case tovik::DecodeLanes::Look::Ended: {
            auto notice = std::make_unique<Notice>();
            notice->camera = camera;
            PostNotice(3, 0, std::move(notice));
            break;
        }
        }
    }
    // The queue stays in time order: wait for a camera still fetching or
    // decoding.
    if (waiting || decoded_.size() > kDecodedCap) return false;
    if (candidate < 0) {
        // Nothing left to fetch anywhere: what is queued plays out (a
        // buffering stream runs with less than it waits for), then
        // playback pauses itself.
        recordingsEnded_ = true;
        // TakeDueFrame needs two entries to give one out, so with one left playback is over.
        if (decoded_.size() <= 1) PostToWorker(kWorkerPause);
        return false;
    }
    recordingsEnded_ = false;
    tovik::DecodedFrame taken = lanes_->Pop(candidate);
    const std::size_t c = static_cast<std::size_t>(candidate);
    // Sound appeared or vanished on the audio camera: buffering again lets BufferCheck choose anew
    // between the picture-led and audio-led states.
    if (candidate == audioCamera_ && hasSound_ && taken.audioPresent != audioPresent_[c]) PostToWorker(kWorkerStartBuffering);
    audioPresent_[c] = taken.audioPresent;
    // A frame that gave no picture leaves nothing to show.
    if (taken.frame) {
        decoded_.push_back(std::move(taken));
        // A container that found too little to take hears at once that a
        // picture may be due, not at the next tick.
        if (decoded_.size() == 2) PostNotice(1, 0);
    }
    return true;
}

// Decodes one block of the audio camera into pcm_. No record while the handler still runs means
// wait; no record after that means the end. The record is only popped once it has been decoded in
// place.
bool RemotePlaybackStream::AudioPass() {
    std::lock_guard<std::mutex> lock(lock_);
    if (audioCamera_ < 0) return false;
    tovik::CRecordFetcher* h = handlers_[static_cast<std::size_t>(audioCamera_)].get();
    if (!h) return false;
    AUDIO_RECORD* record = h->PeekAudio();
    if (!record && h->GetState() == tovik::RECEIVER_RUNNING) return false;
    if (pcm_.size() > kPcmCap) return false;
    if (!record) {
        // The audio camera's sound has run out.
        PostToWorker(kWorkerPause);
        return false;
    }
    const long long size = tovik::PcmSizeFor(record->codec, record->length);
    if (size >= 0) {
        if (tovik::AudioRecordPtr block = tovik::NewUncountedAudioRecord(static_cast<std::uint32_t>(size))) {
            const std::size_t written = h->DecodeAudio(*record, block->data.get(), static_cast<std::size_t>(size));
            // Only the samples the decoder wrote are played.
            block->length = static_cast<std::int32_t>(written);
            block->codec = record->codec;
            block->camera = record->camera;
            block->carried1 = record->carried1;
            block->carried2 = record->carried2;
            block->seconds = record->seconds;
            block->milliseconds = record->milliseconds;
            pcm_.push_back(std::move(block));
        }
    }
    // A block of a codec the stream cannot play is dropped.
    h->PopAudio();
    return true;
}

void RemotePlaybackStream::SelectAudioCamera(int camera) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        audioCamera_ = camera;
        // For a new audio camera the queued pictures go too; with -1 they stay and only the sound
        // is dropped.
        if (camera >= 0) decoded_.clear();
        pcm_.clear();
        chunker_.Reset();
        if (camera >= 0) {
            if (tovik::CRecordFetcher* h = handlers_[static_cast<std::size_t>(camera)].get()) h->SkipAudioToVideo();
        }
    }
    PostToWorker(kWorkerStartBuffering);
}

void RemotePlaybackStream::HaltHandlers() {
    for (auto& h : handlers_) {
        if (h) h->Halt();
    }
}

void RemotePlaybackStream::DestroyHandlers() {
    // Emptied under the mutex but destroyed after it, when gone leaves scope, so no thread waits
    // for the mutex while handlers shut down. The worker must have ended, since its lanes were
    // given pointers to them.
    std::array<std::unique_ptr<tovik::CRecordFetcher>, TOVIK_MAX_CHANNEL> gone;
    {
        std::lock_guard<std::mutex> handlers(handlersMutex_);
        gone = std::move(handlers_);
    }
}

tovik::CRecordFetcher* RemotePlaybackStream::Handler(int camera) {
    if (!ValidPlaybackCamera(camera)) return nullptr;
    std::lock_guard<std::mutex> handlers(handlersMutex_);
    return handlers_[static_cast<std::size_t>(camera)].get();
}

std::int64_t RemotePlaybackStream::AudioClock() {
    std::lock_guard<std::mutex> lock(lock_);
    return audioClock_;
}

std::size_t RemotePlaybackStream::QueuedEntries() {
    std::lock_guard<std::mutex> lock(lock_);
    return decoded_.size();
}

std::size_t RemotePlaybackStream::QueuedPcmBlocks() {
    std::lock_guard<std::mutex> lock(lock_);
    return pcm_.size();
}

SEEK_TIME RemotePlaybackStream::LastSeek() { return lastSeek_; }

// --- sound ---

std::unique_ptr<RemotePlaybackStream::SoundSlot> RemotePlaybackStream::TakeSound() {
    // The caller destroys it outside both locks: its notification thread may
    // be waiting for the stream's lock.
    std::lock_guard<std::mutex> sound(soundMutex_);
    std::lock_guard<std::mutex> lock(lock_);
    // A callback already in FillChunks holds lock_ and finishes first; one that comes later sees
    // the null and returns before it reaches the queue.
    fillingSound_ = nullptr;
    hasSound_ = false;
    return std::move(sound_);
}

template <class Call>
void RemotePlaybackStream::WithSound(Call&& call) {
    // The call runs under soundMutex_ alone, which keeps the output from being replaced meanwhile.
    // The caller must not hold lock_, because the output's thread may need it in FillChunks.
    std::lock_guard<std::mutex> sound(soundMutex_);
    if (sound_ && sound_->sound) call(*sound_->sound);
}

void RemotePlaybackStream::FillChunks(tovik::PlaybackSound* sound) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!sound || sound != fillingSound_) return;
    const tovik::PcmChunker::Outcome out = chunker_.Fill(pcm_, *sound);
    // A chunk filled wholly from the rest of an earlier block brings no new time, and the old
    // clock stands.
    if (out.clockSet) audioClock_ = out.clock;
    // Too little left to play on: buffer again.
    if (out.rebuffer) PostToWorker(kWorkerStartBuffering);
}

// Goes straight to the output that called, not through WithSound, so it waits for none of the
// stream's locks.
void RemotePlaybackStream::SoundEnded(tovik::PlaybackSound* sound) {
    if (sound) sound->Stop();
}

// --- the class factory ---

namespace tovik {

HRESULT CreateRemotePlaybackStream(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemotePlaybackStream>(outer, iid, ppv);
}

}  // namespace tovik
