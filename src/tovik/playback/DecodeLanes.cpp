#include "tovik/playback/DecodeLanes.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "dorvex/codec/video_decoder.h"
#include "dorvex/image-op/iop_mask.h"

namespace tovik {

DecodedFrame DecodeVideoRecord(CRecordFetcher& h, const VIDEO_RECORD& record, int camera, iop_mask_t* mask) {
    DecodedFrame out;
    out.timeMs = record.TimeMs();
    out.audioPresent = record.audioPresent;
    h.SelectDecoder(record.codec);
    iop_yuv420_t* picture = nullptr;
    if (video_decoder_t* decoder = h.VideoDecoder()) {
        video_decoder_io_t io{record.data.get(), static_cast<int>(record.length), nullptr};
        if (video_decoder_decode(decoder, &io) == VIDEO_DECODER_OK) picture = io.image;
    }
    if (!picture) return out;
    if (mask && std::any_of(std::begin(record.mask), std::end(record.mask), [](std::uint8_t b) { return b != 0; })) {
        iop_mask_rep_set(mask, record.mask);
        const int area = picture->width * picture->height;
        iop_mask_solid_fill(mask, picture->data, picture->data + area, picture->data + area * 5 / 4, picture->width,
                            picture->height);
    }
    out.frame.reset(cm_camera_frame_create());
    if (!out.frame) {
        iop_yuv420_destroy(picture);
        return out;
    }
    cm_camera_frame_t& f = *out.frame;
    f.camera = camera;
    f.image = picture;
    f.time_ms = record.TimeMs();
    f.timestamp_corner = record.timeStampCorner;
    f.name_corner = record.nameCorner;
    std::memcpy(f.camera_name, record.cameraName, sizeof f.camera_name);
    f.camera_name[sizeof f.camera_name - 1] = '\0';
    f.status = (record.noSignal ? FRAME_STATUS_NO_SIGNAL : 0) | (record.motion ? FRAME_STATUS_MOTION : 0) |
               (record.masking ? FRAME_STATUS_MASKING : 0) | (record.sceneChange ? FRAME_STATUS_SCENE_CHANGE : 0);
    return out;
}

DecodeLanes::DecodeLanes(std::function<void()> decoded, std::function<bool(int)> evenFieldOnly, unsigned threads,
                         std::size_t heldPast)
    : decoded_(std::move(decoded)),
      evenFieldOnly_(std::move(evenFieldOnly)),
      maxThreads_(threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
      heldPast_(heldPast),
      pixels_(MakeFramePainterPool(0)) {}

DecodeLanes::~DecodeLanes() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (auto& lane : lanes_) {
        if (lane) iop_mask_destroy(&lane->mask);
    }
}

void DecodeLanes::Attach(int camera, CRecordFetcher* handler) {
    Detach(camera);
    auto lane = std::make_unique<Lane>(pixels_);
    lane->handler = handler;
    lane->mask = iop_mask_create();
    std::lock_guard<std::mutex> lock(mutex_);
    lanes_[static_cast<std::size_t>(camera)] = std::move(lane);
    SizePixelsLocked();
    StartThreadsLocked();
    work_.notify_one();
}

void DecodeLanes::Detach(int camera) {
    std::unique_ptr<Lane> gone;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto& slot = lanes_[static_cast<std::size_t>(camera)];
        idle_.wait(lock, [&] { return !slot || !slot->busy; });
        gone = std::move(slot);
        if (gone) SizePixelsLocked();
    }
    if (gone) iop_mask_destroy(&gone->mask);
}

DecodeLanes::Hold::Hold(DecodeLanes& lanes) : lanes_(lanes) {
    std::unique_lock<std::mutex> lock(lanes_.mutex_);
    ++lanes_.holds_;
    lanes_.idle_.wait(lock, [&] {
        return std::none_of(lanes_.lanes_.begin(), lanes_.lanes_.end(), [](const auto& l) { return l && l->busy; });
    });
}

DecodeLanes::Hold::~Hold() {
    {
        std::lock_guard<std::mutex> lock(lanes_.mutex_);
        --lanes_.holds_;
    }
    lanes_.work_.notify_all();
}

void DecodeLanes::Hold::Clear() {
    std::lock_guard<std::mutex> lock(lanes_.mutex_);
    for (auto& lane : lanes_.lanes_) {
        if (!lane) continue;
        lane->frames.clear();
        lane->lastMs = INT64_MIN;
        lane->dry = false;
    }
}

void DecodeLanes::SetSkipping(bool skipping, std::int64_t clockMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    skipping_ = skipping;
    clockMs_ = clockMs;
}

void DecodeLanes::Kick() {
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& lane : lanes_) {
            if (lane && lane->dry) {
                lane->dry = false;
                any = true;
            }
        }
    }
    if (any) work_.notify_all();
}

DecodeLanes::Look DecodeLanes::Peek(int camera, std::int64_t* headMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    Lane* lane = lanes_[static_cast<std::size_t>(camera)].get();
    if (!lane) return Look::Ended;
    if (!lane->frames.empty()) {
        if (headMs) *headMs = lane->frames.front().timeMs;
        return Look::Ready;
    }
    // Asked under the lanes' lock, so a frame cannot pass from the handler
    // into the lane between the two looks.
    if (lane->busy || lane->handler->PeekVideo() || lane->handler->GetState() == RECEIVER_RUNNING) return Look::Waiting;
    return Look::Ended;
}

DecodedFrame DecodeLanes::Pop(int camera) {
    DecodedFrame out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Lane* lane = lanes_[static_cast<std::size_t>(camera)].get();
        if (!lane || lane->frames.empty()) return out;
        out = std::move(lane->frames.front());
        lane->frames.pop_front();
    }
    work_.notify_one();  // the lane has room again
    return out;
}

std::size_t DecodeLanes::LaneCountLocked() const {
    return static_cast<std::size_t>(std::count_if(lanes_.begin(), lanes_.end(), [](const auto& l) { return l != nullptr; }));
}

void DecodeLanes::SizePixelsLocked() {
    // The pictures alive at once (the stream's queue, each lane's frames, a
    // picture each camera's view shows, one a thread draws) rise and fall
    // by dozens as the container takes bursts of them or a seek lets them
    // go. A pool smaller than that frees buffers a moment before the lanes
    // want new ones, and a new buffer costs hundreds of page faults, more
    // than drawing the picture. Buffers come into being only when the pool
    // has none, so keeping this many never holds more memory than the
    // pictures already alive at the busiest moment did.
    const std::size_t lanes = LaneCountLocked();
    KeepInFramePainterPool(*pixels_, heldPast_ + lanes * (Depth(lanes) + 1) + std::min<std::size_t>(maxThreads_, lanes));
}

void DecodeLanes::StartThreadsLocked() {
    const std::size_t wanted = std::min<std::size_t>(maxThreads_, LaneCountLocked());
    while (threads_.size() < wanted) {
        threads_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "tovik-decode");
            Run();
        });
    }
}

int DecodeLanes::PickLocked() const {
    if (holds_ > 0) return -1;
    const std::size_t depth = Depth(LaneCountLocked());
    int best = -1;
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
        const Lane* lane = lanes_[static_cast<std::size_t>(c)].get();
        if (!lane || lane->busy || lane->dry || lane->frames.size() >= depth) continue;
        if (best < 0 || lane->lastMs < lanes_[static_cast<std::size_t>(best)]->lastMs) best = c;
    }
    return best;
}

void DecodeLanes::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        const int camera = PickLocked();
        if (camera < 0) {
            // A dry lane waits for the worker's next pass to kick it: the
            // pass runs at every tick of the stream's clock while playing.
            work_.wait(lock);
            continue;
        }
        Lane& lane = *lanes_[static_cast<std::size_t>(camera)];
        lane.busy = true;
        const bool skipping = skipping_;
        const std::int64_t clockMs = clockMs_;
        lock.unlock();

        CRecordFetcher& h = *lane.handler;
        if (skipping) h.SkipVideoTo(clockMs);
        std::optional<DecodedFrame> decoded;
        if (VIDEO_RECORD* record = h.PeekVideo()) {
            decoded = DecodeVideoRecord(h, *record, camera, lane.mask);
            h.PopVideo();
        }
        // Drawn after the pop, so the handler may fetch again meanwhile.
        if (decoded && decoded->frame) {
            decoded->picture = lane.painter.Paint(*decoded->frame, evenFieldOnly_ && evenFieldOnly_(camera));
        }

        lock.lock();
        lane.busy = false;
        if (decoded) {
            lane.lastMs = decoded->timeMs;
            lane.frames.push_back(std::move(*decoded));
        } else {
            lane.dry = true;
        }
        idle_.notify_all();
        if (decoded && decoded_) {
            lock.unlock();
            decoded_();
            lock.lock();
        }
    }
}

}  // namespace tovik
