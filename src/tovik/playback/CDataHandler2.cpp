/*
 * Receives video and audio replies of the second-generation protocol and keeps them in two queues
 * for the playback stream. TakeReply() copies and parses a body, passes it to TakeVideo() or
 * TakeAudio(), and builds the next read from the reply's cursor and the daylight word set in
 * Seek(). On the consuming side, SkipVideoTo() and SkipAudioToVideo() discard records that are too
 * late before the stream peeks, decodes and pops. The public queue methods take mutex_ themselves,
 * while ReleaseQueued(), TakeVideo() and TakeAudio() touch the queues without locking.
 */
#include "tovik/playback/CDataHandler2.h"

#include <algorithm>
#include <cstring>

#include "dorvex/codec/video_decoder.h"
#include "tovik/playback/Crp2Reply.h"

namespace tovik {

namespace {

// Times outside years 1970..9999 are a device's error; keeping them inside
// lets the stream subtract them without overflow.
constexpr std::int64_t kLatestTimeMs = 253402300799999;

}  // namespace

CDataHandler2::CDataHandler2(FetchContext context)
    : CRecordFetcher(std::move(context)), reply_(new std::uint8_t[kReplyBufferSize]) {}

// Stops the fetch before the queues are emptied, so nothing is added afterwards. ReleaseQueued()
// has to be called here: from the base destructor the virtual call would no longer reach this
// class's version, and the audio queue would be missed.
CDataHandler2::~CDataHandler2() {
    StopFetching();
    std::lock_guard<std::mutex> lock(mutex_);
    ReleaseQueued();
}

int CDataHandler2::Seek(int camera, const SEEK_TIME& start) {
    {
        // The inner block gives mutex_ back before StopFetching() and StartFetching(), so neither
        // is entered with the lock held.
        std::lock_guard<std::mutex> lock(mutex_);
        synchronised_ = true;
    }
    StopFetching();
    // TakeReply() reads this word for its follow-up requests, so it changes between stopping the
    // old fetch and starting the new one.
    readDaylight_ = Crp2ReadDaylight(start);
    StartFetching(camera, Crp2SeekRequest(camera, start));
    return 0;
}

int CDataHandler2::DecoderFor(int codec) const {
    switch (codec) {
    case CRP2_CODEC_JPEG: return VIDEO_CODEC_ID_MJPEG;
    case CRP2_CODEC_MPEG4:
    case CRP2_CODEC_MPEG4_ALT: return VIDEO_CODEC_ID_MPEG4;
    case CRP2_CODEC_H264: return VIDEO_CODEC_ID_H264;
    default: return 0;
    }
}

// One short queue is enough to go on: with audio empty, video may grow past kFetchPauseBytes until
// the budget refuses a record.
bool CDataHandler2::WantsRequest() const {
    return budget_.video < kFetchPauseBytes || budget_.audio < kFetchPauseBytes;
}

// Takes no lock; the destructor calls it with mutex_ held. Audio records leave through
// ReleaseAudioRecord() rather than a plain clear(), so that budget_ is passed along with them.
void CDataHandler2::ReleaseQueued() {
    CRecordFetcher::ReleaseQueued();
    while (!audio_.empty()) {
        ReleaseAudioRecord(std::move(audio_.front()), budget_);
        audio_.pop_front();
    }
}

bool CDataHandler2::TakeReply(std::string_view body) {
    // The reply is read from the handler's own buffer; the link's is reused
    // by the next request.
    if (body.size() > kReplyBufferSize) return false;
    std::memcpy(reply_.get(), body.data(), body.size());
    const Crp2Reply reply = ParseCrp2Reply(reply_.get(), body.size());
    switch (reply.kind) {
    case Crp2Kind::End:
        // request_ is left alone here, and WantsRequest() does not look at state_, so the same
        // read can be asked again after the end.
        state_ = RECEIVER_END;
        return false;
    case Crp2Kind::Video:
    case Crp2Kind::VideoMasked:
        if (!TakeVideo(reply)) return false;
        break;
    case Crp2Kind::Audio:
        if (!TakeAudio(reply)) return false;
        break;
    case Crp2Kind::Unusable:
        return false;
    }
    // When a record is refused the method has already returned, so the cursor does not move past
    // data that was not kept.
    request_ = Crp2ReadRequest(reply.cursor, readDaylight_);
    return true;
}

bool CDataHandler2::TakeVideo(const Crp2Reply& reply) {
    VideoRecordPtr record = NewVideoRecord(reply.payloadLength, budget_);
    if (!record) return false;
    std::memcpy(record->data.get(), reply.payload, reply.payloadLength);
    record->camera = static_cast<std::uint16_t>(camera_);
    record->width = reply.width;
    record->height = reply.height;
    record->nameCorner = reply.nameCorner;
    record->timeStampCorner = reply.timeStampCorner;
    std::memcpy(record->cameraName, reply.cameraName.data(), std::min(reply.cameraName.size(), std::size_t(63)));
    record->codec = reply.codec;
    // Clamping before the split keeps the remainder from going negative: -1 becomes 0 s 0 ms,
    // while 61250 becomes 61 s 250 ms.
    const std::int64_t time = std::clamp<std::int64_t>(reply.timeMs, 0, kLatestTimeMs);
    record->seconds = time / 1000;
    record->milliseconds = time % 1000;
    record->audioPresent = reply.audioPresent;
    const Crp2Flags flags = FlagsOfStatus(reply.status);
    record->noSignal = flags.noSignal;
    record->motion = flags.motion;
    record->masking = flags.masking;
    record->sceneChange = flags.sceneChange;
    record->key = Crp2KeyFrame(reply.codec, reply.payload, reply.payloadLength);
    if (reply.mask) std::memcpy(record->mask, reply.mask, kCrp2MaskSize);
    Capture(*record, std::int64_t(reply.zoneOffsetSeconds) * 1000);
    Queue(std::move(record));
    return true;
}

bool CDataHandler2::TakeAudio(const Crp2Reply& reply) {
    AudioRecordPtr record = NewAudioRecord(reply.payloadLength, budget_);
    if (!record) return false;
    std::memcpy(record->data.get(), reply.payload, reply.payloadLength);
    record->codec = reply.codec;
    record->camera = camera_;
    record->carried1 = reply.carried1;
    record->carried2 = reply.carried2;
    const std::int64_t time = std::clamp<std::int64_t>(reply.timeMs, 0, kLatestTimeMs);
    record->seconds = time / 1000;
    record->milliseconds = time % 1000;
    audio_.push_back(std::move(record));
    return true;
}

std::size_t CDataHandler2::DecodeAudio(const AUDIO_RECORD& record, std::uint8_t* output, std::size_t capacity) {
    // Cast directly, a negative length would become a huge size; as 0 it makes Decode() return 0.
    return audioDecoder_.Decode(record.codec, record.data.get(), static_cast<std::size_t>(std::max(record.length, 0)),
                                output, capacity);
}

// The pointer is used after the lock is gone. The queue holds records by pointer, so later
// arrivals do not move this one; it ends when the record is popped, skipped or released.
AUDIO_RECORD* CDataHandler2::PeekAudio() {
    std::lock_guard<std::mutex> lock(mutex_);
    return audio_.empty() ? nullptr : audio_.front().get();
}

int CDataHandler2::PopAudio() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (audio_.empty()) return -1;
    ReleaseAudioRecord(std::move(audio_.front()), budget_);
    audio_.pop_front();
    // The pop may bring audio below the pause mark, so a waiting fetch gets the chance to ask
    // again.
    WakeIfWaiting();
    return 0;
}

bool CDataHandler2::QueueReceivedVideo(std::int64_t timeMs, bool key, std::uint32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    VideoRecordPtr record = NewVideoRecord(length, budget_);
    if (!record) return false;
    record->seconds = timeMs / 1000;
    record->milliseconds = timeMs % 1000;
    record->key = key;
    // Without the lower bound a camera_ of -1 would be stored as 65535.
    record->camera = static_cast<std::uint16_t>(std::max(camera_, 0));
    Queue(std::move(record));
    return true;
}

bool CDataHandler2::QueueReceivedAudio(std::int64_t timeMs, std::int32_t codec, std::uint32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    AudioRecordPtr record = NewAudioRecord(length, budget_);
    if (!record) return false;
    record->seconds = timeMs / 1000;
    record->milliseconds = timeMs % 1000;
    record->codec = codec;
    record->camera = std::max(camera_, 0);
    audio_.push_back(std::move(record));
    return true;
}

std::size_t CDataHandler2::QueuedAudio() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return audio_.size();
}

// Works from the oldest frame until one may be shown. With the clock at 10000 and frames at 9600,
// 9800 and a key frame at 9900, the first is 400 ms late and dropped; the second is only 200 ms
// late but goes too, as synchronised_ is now false; the key frame stays and sets it again.
void CDataHandler2::SkipVideoTo(std::int64_t clockMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!video_.empty()) {
        const VIDEO_RECORD& oldest = *video_.front();
        const std::int64_t t = oldest.TimeMs();
        // A frame at the clock or up to 299 ms behind it is due; one ahead
        // of it waits.
        if (synchronised_ && clockMs - t >= 0 && clockMs - t <= 299) break;
        if (synchronised_ && t > clockMs) break;
        // A key frame ends the skipping however late it is, since decoding can restart from it.
        if (oldest.key) {
            synchronised_ = true;
            break;
        }
        PopVideoLocked();
        // Frames between key frames build on earlier ones, so after a drop they are unusable until
        // the next key frame. The flag outlives the call: if the queue runs empty, the next call
        // goes on dropping.
        synchronised_ = false;
    }
}

void CDataHandler2::SkipAudioToVideo() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a video frame there is no time to compare with, so the audio stays queued.
    if (video_.empty()) return;
    const std::int64_t v = video_.front()->TimeMs();
    while (!audio_.empty()) {
        const std::int64_t a = audio_.front()->TimeMs();
        // With video at 5000, audio at 4600 is 400 ms behind and dropped, while audio at 4800 is
        // 200 ms behind and ends the loop.
        if (v - a > 0 && v - a < 300) break;
        if (v < a) break;
        ReleaseAudioRecord(std::move(audio_.front()), budget_);
        audio_.pop_front();
        WakeIfWaiting();
    }
}

}  // namespace tovik
