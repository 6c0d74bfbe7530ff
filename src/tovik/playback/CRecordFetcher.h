#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Message.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/playback/CPlaybackStreamReceiver.h"

class CRemoteLinkW;

namespace tovik {

// A received video frame as a capture takes it: a copy, so that it is
// written after the handler's lock is let go.
struct CapturedFrame {
    std::vector<std::uint8_t> payload;
    bool mpeg4 = false;  // MPEG-4 Part 2, whatever the generation calls it
    bool key = false;
    std::int32_t width = 0;  // 0 when the reply did not tell
    std::int32_t height = 0;
    std::int64_t timeMs = 0;  // the DVR's clock
    // Milliseconds east of UTC of the DVR's clock: generation 1 takes the
    // host's zone, generation 2 the reply's zone field.
    std::int64_t zoneMs = 0;
    std::uint16_t camera = 0;
    std::string cameraName;
    std::int32_t nameCorner = 0;
    std::int32_t timeStampCorner = 0;
};

// Where received frames go while the stream captures a time range. Called
// on the fetch threads with no handler or stream lock held.
class IPlaybackCapture {
public:
    // Read under the handler's lock: only an atomic flag.
    virtual bool CaptureActive() const = 0;
    // Whether the capture wants the camera's model before it can take the
    // frame; the handler then asks the device and hands it over.
    virtual bool NeedsCameraModel(const CapturedFrame& frame) const = 0;
    virtual void SetCameraModel(int camera, const std::string& model) = 0;
    virtual void CaptureFrame(const CapturedFrame& frame) = 0;

protected:
    ~IPlaybackCapture() = default;
};

// What a handler takes from its stream.
struct FetchContext {
    DVR_CONNECT_INFO connection;
    platform::Clock* clock = &platform::SystemClock();
    IPlaybackCapture* capture = nullptr;
    // Limits of each request; a stop aborts a request at once whatever they are.
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{120000};
};

// What the two generations of camera handlers share: the lock, the video
// queue with its budget, the next request, the handler state, the video
// decoder, and the fetch thread with its kept connection.
//
// The fetch thread sends the next request whenever it is woken and the
// generation's WantsRequest allows, and reads the reply under the lock.
// After a reply that made a record it asks again at once; after anything
// else (a reply it cannot use, a refusal, the end of the recordings, a
// failed request) it waits 200 ms, doubling up to 1 s, before it repeats,
// unless a pop or a seek wakes it earlier. Stopping aborts the running
// request and joins the thread.
//
// Threads: Seek and destruction belong to the playback stream's worker,
// the decoder and the pops to the one decoding thread that holds the
// camera's lane at a time (DecodeLanes); the queue operations take the
// lock.
class CRecordFetcher : public CPlaybackStreamReceiver {
public:
    static constexpr UINT kWakeMessage = WM_APP;
    static constexpr UINT_PTR kRetryTimer = 1;
    static constexpr unsigned kFirstRetryMs = 200;
    static constexpr unsigned kLastRetryMs = 1000;

    explicit CRecordFetcher(FetchContext context);
    ~CRecordFetcher() override;
    CRecordFetcher(const CRecordFetcher&) = delete;
    CRecordFetcher& operator=(const CRecordFetcher&) = delete;

    int SelectDecoder(int codec) override;
    video_decoder_t* VideoDecoder() override { return decoder_; }
    VIDEO_RECORD* PeekVideo() override;
    int PopVideo() override;
    int GetState() override;
    // Stops fetching (the running request is aborted); the next Seek starts
    // again.
    void Halt() { StopFetching(); }

    // For tests and benchmarks.
    RECORD_BUDGET Budget() const;
    std::string NextRequest() const;
    std::size_t QueuedVideo() const;
    // The fetch thread waits for a wake-up or its retry pause.
    bool Waiting() const;

protected:
    // The decoder id (VIDEO_CODEC_ID_*) a record's codec needs; 0 for none.
    virtual int DecoderFor(int codec) const = 0;
    // Under the lock: whether the thread may send the next request now.
    virtual bool WantsRequest() const = 0;
    // Under the lock: one reply with HTTP 200 read completely. True when it
    // made a record (the next request goes out at once).
    virtual bool TakeReply(std::string_view body) = 0;
    // Under the lock: releases every queued record.
    virtual void ReleaseQueued();

    // Stops fetching, empties the queues, then fetches from `request` on a
    // new thread in the running state.
    void StartFetching(int camera, std::string request);
    // Aborts the running request and joins the thread.
    void StopFetching();

    // Under the lock.
    void PopVideoLocked();
    void WakeIfWaiting();
    // Under the lock, before the frame is queued: copies it for the capture
    // as the capture rule says (from a key frame on while the capture is
    // active). The fetch thread hands the copies over once the lock is let
    // go.
    void Capture(const VIDEO_RECORD& frame, std::int64_t zoneMs);
    void Queue(VideoRecordPtr record) { video_.push_back(std::move(record)); }

    mutable std::mutex mutex_;
    std::deque<VideoRecordPtr> video_;
    RECORD_BUDGET budget_;
    std::string request_;
    int camera_ = -1;
    int state_ = RECEIVER_RUNNING;
    const FetchContext context_;

private:
    void FetchLoop(std::shared_ptr<CRemoteLinkW> link, std::promise<platform::ThreadId>& started);
    // Under the lock: an answered or failed request; true when it was used.
    bool Answer(bool completed, int httpStatus, std::string_view body);
    // Without the lock: hands the frames copied for the capture over,
    // asking the device for a camera's model first when the capture wants
    // it.
    void DeliverCaptured(CRemoteLinkW& link);

    video_decoder_t* decoder_ = nullptr;
    bool captureStarted_ = false;
    std::vector<CapturedFrame> captured_;  // under the lock until handed over
    // The thread waits for a wake-up (retry pause or full budget).
    bool waiting_ = false;

    std::thread thread_;
    platform::ThreadId threadId_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex linkMutex_;
    std::shared_ptr<CRemoteLinkW> link_;
};

}  // namespace tovik
