#pragma once

#include <cstddef>
#include <cstdint>

#include "tovik/playback/PlaybackRecords.h"
#include "tovik/typelib/PlaybackTypes.h"

extern "C" {
typedef struct video_decoder_t video_decoder_t;
}

namespace tovik {

// Handler states (GetState); the values are those of ORRIN_STATUS.
enum ReceiverState : int {
    RECEIVER_FAILED = 0,  // the device refused or the request failed
    RECEIVER_END = 2,     // no further recording
    RECEIVER_RUNNING = 3,
};

// One camera's fetcher of recorded frames, as the playback stream drives it:
// Seek starts fetching into the handler's queues, the stream's decoding
// peeks, decodes and pops. Everything but Seek and destruction may run while
// the fetch thread fills the queues; the queue operations take the handler's
// lock. Only one thread at a time pops video (the one decoding the camera),
// so a record it has peeked stays valid until it pops it.
class CPlaybackStreamReceiver {
public:
    virtual ~CPlaybackStreamReceiver() = default;

    // Drops every queued record and (re)starts fetching at `start`.
    virtual int Seek(int camera, const SEEK_TIME& start) = 0;
    // Makes sure the video decoder fits the codec of the next frame.
    virtual int SelectDecoder(int codec) = 0;
    // The decoder SelectDecoder left, or null when the codec has none.
    virtual video_decoder_t* VideoDecoder() = 0;
    // Decodes one compressed audio record into 16-bit PCM; the number of
    // bytes written, at most `capacity` (0 for an unknown codec).
    virtual std::size_t DecodeAudio(const AUDIO_RECORD& record, std::uint8_t* output, std::size_t capacity) = 0;
    // The oldest queued record, or null; it stays queued.
    virtual VIDEO_RECORD* PeekVideo() = 0;
    virtual int PopVideo() = 0;
    virtual AUDIO_RECORD* PeekAudio() = 0;
    virtual int PopAudio() = 0;
    // Drops video that is late against the audio clock.
    virtual void SkipVideoTo(std::int64_t clockMs) = 0;
    // Drops audio older than the first queued video frame.
    virtual void SkipAudioToVideo() = 0;
    virtual int GetState() = 0;
};

}  // namespace tovik
