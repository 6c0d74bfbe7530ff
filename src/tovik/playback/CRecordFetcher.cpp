/*
 * Keeps one background thread asking a recorder for the next piece of a recording and queues the
 * video it gets for a consumer that peeks and pops. StartFetching sets the first request and
 * starts the thread; FetchLoop sends it, Answer sorts the result and hands usable bodies to the
 * derived class's TakeReply. The queue, budget, request and state are shared under mutex_, which
 * is never held during a network request. Frames wanted by a capture are copied under that lock
 * and delivered after it is released.
 */
#include "tovik/playback/CRecordFetcher.h"

#include <algorithm>
#include <cstring>
#include <future>

#include "dorvex/codec/video_decoder.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/http/CRemoteLinkW.h"
#include "tovik/http/DvrQuery.h"
#include "tovik/playback/CrpReply.h"

namespace tovik {

namespace {

constexpr std::size_t kMaxConfigReply = 8u << 20;

}  // namespace

CRecordFetcher::CRecordFetcher(FetchContext context) : context_(std::move(context)) {}

CRecordFetcher::~CRecordFetcher() {
    // The derived handlers stop the thread before their parts go; this only
    // frees what is left.
    StopFetching();
    // PopVideoLocked expects the caller to hold the lock. Its wake-up does nothing here, because
    // StopFetching has left threadId_ at 0.
    std::lock_guard<std::mutex> lock(mutex_);
    while (!video_.empty()) PopVideoLocked();
    video_decoder_destroy(&decoder_);
}

// Returns 0 with a decoder ready for `codec`, -1 without one. The decoder is kept while the wanted
// id stays the same, so successive frames of one stream share it. A codec that maps to no decoder
// still drops the current one.
int CRecordFetcher::SelectDecoder(int codec) {
    const int wanted = DecoderFor(codec);
    if (decoder_ && video_decoder_codecid_get(decoder_) != wanted) video_decoder_destroy(&decoder_);
    if (!decoder_) {
        switch (wanted) {
        case VIDEO_CODEC_ID_MPEG4:
            // libavcodec, as the live pictures: xvidcore with its deblocking
            // and deringing costs about four times as much a frame, and one
            // worker decodes every camera.
            decoder_ = video_decoder_ffmpeg_mpeg4_create();
            break;
        case VIDEO_CODEC_ID_MJPEG: decoder_ = video_decoder_jpeg_create(); break;
        case VIDEO_CODEC_ID_H264: decoder_ = video_decoder_h264_create(); break;
        default: break;
        }
    }
    return decoder_ ? 0 : -1;
}

// The record stays owned by the queue: the pointer is good only until the next pop or until
// StartFetching empties the queue.
VIDEO_RECORD* CRecordFetcher::PeekVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    return video_.empty() ? nullptr : video_.front().get();
}

int CRecordFetcher::PopVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (video_.empty()) return -1;
    PopVideoLocked();
    return 0;
}

// The record is released against budget_ before the wake-up, so the fetch thread's next
// WantsRequest check sees the budget after the release.
void CRecordFetcher::PopVideoLocked() {
    ReleaseVideoRecord(std::move(video_.front()), budget_);
    video_.pop_front();
    WakeIfWaiting();
}

void CRecordFetcher::WakeIfWaiting() {
    // Clearing waiting_ makes several pops in a row post a single wake-up. A threadId_ of 0 means
    // there is no thread to post to.
    if (!waiting_ || threadId_ == 0) return;
    waiting_ = false;
    platform::ThreadMessageQueue::Post(threadId_, kWakeMessage, 0, 0);
}

int CRecordFetcher::GetState() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

RECORD_BUDGET CRecordFetcher::Budget() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return budget_;
}

std::string CRecordFetcher::NextRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
}

bool CRecordFetcher::Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

std::size_t CRecordFetcher::QueuedVideo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return video_.size();
}

// Unlike PopVideoLocked this wakes nobody: StartFetching calls it while no fetch thread runs.
void CRecordFetcher::ReleaseQueued() {
    while (!video_.empty()) {
        ReleaseVideoRecord(std::move(video_.front()), budget_);
        video_.pop_front();
    }
}

void CRecordFetcher::Capture(const VIDEO_RECORD& frame, std::int64_t zoneMs) {
    IPlaybackCapture* capture = context_.capture;
    if (!capture || !capture->CaptureActive()) {
        captureStarted_ = false;
        return;
    }
    // Frames before the first key frame are skipped: of predicted, predicted, key, predicted, the
    // last two are copied. An inactive capture resets the flag, so the next one waits for a key
    // frame again.
    if (frame.key) captureStarted_ = true;
    if (!captureStarted_) return;
    CapturedFrame copy;
    copy.payload.assign(frame.data.get(), frame.data.get() + frame.length);
    copy.mpeg4 = DecoderFor(frame.codec) == VIDEO_CODEC_ID_MPEG4;
    copy.key = frame.key != 0;
    copy.width = frame.width;
    copy.height = frame.height;
    copy.timeMs = frame.TimeMs();
    copy.zoneMs = zoneMs;
    copy.camera = frame.camera;
    // strnlen bounds the read at the field's size, in case the name fills it without a terminating
    // zero.
    copy.cameraName.assign(frame.cameraName, strnlen(frame.cameraName, sizeof frame.cameraName));
    copy.nameCorner = frame.nameCorner;
    copy.timeStampCorner = frame.timeStampCorner;
    captured_.push_back(std::move(copy));
}

void CRecordFetcher::DeliverCaptured(CRemoteLinkW& link) {
    std::vector<CapturedFrame> frames;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties the shared list in one step, so the slow capture calls below run
        // without the lock.
        frames.swap(captured_);
    }
    // Not checked for null: Capture adds frames only when a capture is set, and context_ is const.
    IPlaybackCapture* capture = context_.capture;
    for (const CapturedFrame& frame : frames) {
        // A stop drops the frames not yet handed over, so that the join is not held up by them.
        if (stopping_) return;
        if (capture->NeedsCameraModel(frame)) {
            // The configuration is larger than any frame reply.
            link.SetMaxReplyBytes(kMaxConfigReply);
            // The query goes over the fetch thread's own link. That is possible because Answer has
            // finished with the previous reply and the frames here are copies.
            capture->SetCameraModel(frame.camera, DvrQueryCameraModel(link, frame.camera));
            link.SetMaxReplyBytes(kMaxFrameReply);
        }
        capture->CaptureFrame(frame);
    }
}

void CRecordFetcher::StartFetching(int camera, std::string request) {
    // The old thread must be joined first: assigning to a std::thread that is still joinable ends
    // the program.
    StopFetching();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ReleaseQueued();
        captured_.clear();
        state_ = RECEIVER_RUNNING;
        camera_ = camera;
        request_ = std::move(request);
        waiting_ = false;
    }
    auto link = std::make_shared<CRemoteLinkW>();
    platform::HttpTimeouts timeouts;
    timeouts.connect = context_.connectTimeout;
    timeouts.send = context_.receiveTimeout;
    timeouts.receive = context_.receiveTimeout;
    link->SetTimeouts(timeouts);
    // A longer reply is of no use: it fails as a body that could not be read.
    link->SetMaxReplyBytes(kMaxFrameReply);
    {
        // The link has its own mutex, so a stop can abort a request without waiting for mutex_.
        std::lock_guard<std::mutex> lock(linkMutex_);
        link_ = link;
    }
    std::promise<platform::ThreadId> started;
    std::future<platform::ThreadId> id = started.get_future();
    thread_ = std::thread([this, link, started = std::move(started)]() mutable { FetchLoop(link, started); });
    // Blocks until the new thread has created its message queue, so that later posts have a queue
    // to arrive in.
    const platform::ThreadId thread = id.get();
    std::lock_guard<std::mutex> lock(mutex_);
    threadId_ = thread;
}

// Must not run on the fetch thread, which cannot join itself, nor with mutex_ held, since the loop
// needs that lock to finish. Calling it again is harmless: without a joinable thread it returns at
// once.
void CRecordFetcher::StopFetching() {
    if (!thread_.joinable()) return;
    // Set before the abort, so that the loop finds it set when the aborted request returns.
    stopping_ = true;
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        if (link_) link_->Abort();
    }
    platform::ThreadId thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        thread = threadId_;
        threadId_ = 0;
        waiting_ = false;
    }
    // Ends a thread that is blocked in queue.Get, where the abort has no effect.
    platform::ThreadMessageQueue::Post(thread, WM_QUIT, 0, 0);
    thread_.join();
    {
        std::lock_guard<std::mutex> lock(linkMutex_);
        link_.reset();
    }
    // Reset only after the join; earlier, the old loop could miss the stop and carry on.
    stopping_ = false;
}

void CRecordFetcher::FetchLoop(std::shared_ptr<CRemoteLinkW> link, std::promise<platform::ThreadId>& started) {
    platform::ThreadMessageQueue& queue = platform::ThreadMessageQueue::ForCurrentThread(*context_.clock);
    // The thread wakes itself once, so the first request needs no outside trigger.
    queue.Post(platform::Message{0, kWakeMessage, 0, 0, nullptr});
    started.set_value(queue.threadId());

    // Connecting clears an abort; a stop asked meanwhile is seen below.
    link->Connect(context_.connection);
    // The last pause, 0 after a used reply. Repeated failures give 200, 400, 800, 1000, 1000 ms.
    unsigned retryMs = 0;
    platform::Message msg;
    while (!stopping_ && queue.Get(msg)) {
        if (msg.message == WM_TIMER && msg.wParam != kRetryTimer) continue;
        if (msg.message != WM_TIMER && msg.message != kWakeMessage) continue;
        // A wake-up cuts a retry pause short.
        queue.KillTimer(kRetryTimer);
        std::string request;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!WantsRequest()) {
                // No timer is set here, so the thread sleeps until a pop wakes it or a stop ends
                // it.
                waiting_ = true;
                continue;
            }
            waiting_ = false;
            request = request_;
        }
        const bool completed = link->Get(std::string(), request);
        // An aborted request must not reach Answer, which would record it as a failure.
        if (stopping_) break;
        bool used;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            used = Answer(completed, link->HttpStatus(), link->ResponseBody());
            if (used) retryMs = 0;
        }
        DeliverCaptured(*link);
        std::lock_guard<std::mutex> lock(mutex_);
        if (used) {
            // waiting_ stays false here, so a pop does not post a second wake-up.
            queue.Post(platform::Message{0, kWakeMessage, 0, 0, nullptr});
        } else {
            // Armed before the thread counts as waiting, so a pop that
            // wakes it finds the pause to cut short.
            retryMs = retryMs ? std::min(retryMs * 2, kLastRetryMs) : kFirstRetryMs;
            queue.SetTimer(kRetryTimer, retryMs);
            waiting_ = true;
        }
    }
    platform::ThreadMessageQueue::DestroyCurrent();
}

bool CRecordFetcher::Answer(bool completed, int httpStatus, std::string_view body) {
    // The body broke off: state_ and request_ stay untouched, and the loop repeats the request
    // after its pause.
    if (!completed && httpStatus == 200) return false;  // the same request again
    if (httpStatus != 200) {
        // Neither state is final. The loop keeps retrying, and a later 200 sets the state back to
        // running.
        state_ = httpStatus == 404 ? RECEIVER_END : RECEIVER_FAILED;
        return false;
    }
    state_ = RECEIVER_RUNNING;
    return TakeReply(body);
}

}  // namespace tovik
