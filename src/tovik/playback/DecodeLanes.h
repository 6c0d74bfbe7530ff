#pragma once

// The playback stream's cameras decoded side by side. Each enabled camera
// has a lane that holds its next few decoded pictures in time order; a pool
// of threads, as many as the machine has cores and never more than there
// are lanes, decodes into the lanes. A lane is decoded by one thread at a
// time, with its handler's decoder, so each camera's frames go through its
// decoder in order; which thread that is may change from frame to frame.
// The thread that decodes a frame also draws it, with the lane's own
// painter, so the stream only hands out finished pictures. The stream's
// worker merges the lanes' heads into its time-ordered queue.
//
// Threads: the stream's worker attaches, detaches, holds and reads the
// lanes; the pool's threads decode. Only the thread that decodes a lane
// pops (or skips) its handler's records, so a record it has peeked stays
// valid while it decodes. Lock order: the stream's lock, then the lanes'
// lock, then a handler's lock; a pool thread takes a handler's lock with
// no other lock held.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>

#include "tovik/playback/CameraFrame.h"
#include "tovik/playback/CRecordFetcher.h"
#include "tovik/playback/FramePainter.h"
#include "tovik/typelib/PlaybackTypes.h"

struct iop_mask_t;

namespace tovik {

// One frame decoded for the stream: the decoded frame (null when the frame
// gave none), the picture drawn from it (null when none could be drawn) and
// what the stream needs of the record it came from.
struct DecodedFrame {
    CameraFramePtr frame;
    QImage picture;
    std::int64_t timeMs = 0;
    std::uint8_t audioPresent = 0;
};

// Decodes one record of a camera with its handler's decoder, the record's
// mask painted in; no frame when nothing decodes. `mask` is scratch space
// of the calling thread.
DecodedFrame DecodeVideoRecord(CRecordFetcher& handler, const VIDEO_RECORD& record, int camera, iop_mask_t* mask);

class DecodeLanes {
public:
    // What a lane says to the worker's merge.
    enum class Look {
        Ready,    // a decoded frame waits at the head
        Waiting,  // none yet, but its handler is fetching or a frame is being decoded
        Ended,    // nothing left: its handler has stopped and holds nothing
    };

    // `threads` 0: as many as the machine has cores. `decoded` is called on
    // a pool thread, with no lock held, after each frame put into a lane.
    // `evenFieldOnly` says, on a pool thread, whether a camera's pictures
    // are drawn from their even field alone; it must read settings other
    // threads change race-free. `heldPast` is how many pictures the stream
    // holds past the lanes (its queue).
    explicit DecodeLanes(std::function<void()> decoded, std::function<bool(int camera)> evenFieldOnly = {},
                         unsigned threads = 0, std::size_t heldPast = 0);
    ~DecodeLanes();
    DecodeLanes(const DecodeLanes&) = delete;
    DecodeLanes& operator=(const DecodeLanes&) = delete;

    // A lane for the camera's handler, empty.
    void Attach(int camera, CRecordFetcher* handler);
    // Removes the lane once no thread decodes it; the handler may then go.
    void Detach(int camera);

    // While a hold lives no lane is decoded; it waits until the decodes
    // running when it began have ended. A seek holds the lanes, seeks the
    // handlers and empties the lanes.
    class Hold {
    public:
        explicit Hold(DecodeLanes& lanes);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // Drops every decoded frame of every lane.
        void Clear();

    private:
        DecodeLanes& lanes_;
    };

    // In the audio-paced states a lane first drops what its handler holds
    // that is late against the audio clock (CPlaybackStreamReceiver::SkipVideoTo).
    void SetSkipping(bool skipping, std::int64_t clockMs);
    // Handlers may hold new records: lanes that found none look again.
    void Kick();

    // The lane's state, and with Ready the time of its head.
    Look Peek(int camera, std::int64_t* headMs);
    // Takes the lane's head (after Peek said Ready).
    DecodedFrame Pop(int camera);

    // Frames a lane decodes ahead: enough that the merge rarely waits for
    // the camera it just took from, few enough to bound the pictures held.
    static std::size_t Depth(std::size_t lanes) { return lanes <= 16 ? 3 : 2; }

private:
    struct Lane {
        explicit Lane(std::shared_ptr<FramePainterPool> pool) : painter(std::move(pool)) {}
        CRecordFetcher* handler = nullptr;
        std::deque<DecodedFrame> frames;
        bool busy = false;  // a pool thread decodes it
        bool dry = false;   // its handler had nothing at the last look
        std::int64_t lastMs = INT64_MIN;
        iop_mask_t* mask = nullptr;
        FramePainter painter;  // used only by the thread that decodes the lane
    };

    void Run();
    // Under mutex_: the lane a free thread decodes next, -1 for none: of
    // those with room and something to do, the one furthest behind in time.
    int PickLocked() const;
    void StartThreadsLocked();
    std::size_t LaneCountLocked() const;
    // Lets the pixel pool keep as many buffers as there can be pictures.
    void SizePixelsLocked();

    const std::function<void()> decoded_;
    const std::function<bool(int)> evenFieldOnly_;
    const unsigned maxThreads_;
    const std::size_t heldPast_;
    // The lanes' painters share their pixels: a lane drawing fast takes
    // what another's pictures left.
    const std::shared_ptr<FramePainterPool> pixels_;
    std::mutex mutex_;
    std::condition_variable work_;   // pool threads wait for something to decode
    std::condition_variable idle_;   // holds and detaches wait for busy lanes
    std::array<std::unique_ptr<Lane>, TOVIK_MAX_CHANNEL> lanes_;
    std::vector<std::thread> threads_;
    int holds_ = 0;
    bool skipping_ = false;
    std::int64_t clockMs_ = 0;
    bool stopping_ = false;
};

}  // namespace tovik
