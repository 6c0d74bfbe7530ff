#pragma once

// Writes an AVI file: one video stream of 24-bit frames at a nominal 30
// frames per second and optionally one PCM audio stream.
//
// Video is stored uncompressed (bottom-up BGR24 rows, each padded to four
// bytes, the header carrying the positive height) or, when the caller asks
// for compression, as MJPEG with every frame a key frame. A frame's place in
// the file follows its time: each frame moves the position by its time
// since the previous frame at 30 per second, and by at least 1.0005 frames,
// so every frame gets its own index and a gap in time leaves empty indexes
// (the frame before it lasts until the next). The file is written under a
// temporary name beside the path (platform::OutputFile) and takes the path
// once the writer is destroyed, if it is whole; one the disk refused is
// dropped and whatever held the path before stays.
//
// Use: Init, CreateVideoStream (and CreateAudioStream), any number of
// PushVideo and PushAudio, destroy. Streams can be added only before the
// first push. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform {
class OutputFile;
}

class CStreamToAvi {
public:
    CStreamToAvi();
    ~CStreamToAvi();
    CStreamToAvi(const CStreamToAvi&) = delete;
    CStreamToAvi& operator=(const CStreamToAvi&) = delete;

    // Starts the file for the path (under its temporary name). The owner
    // window is kept for the caller's sake; no dialog is shown. False for an
    // empty path or when the file cannot be created.
    bool Init(void* owner, const std::string& path);

    // Sizes must be positive; frames are always pushed at the target size.
    // With `compress` the stream is MJPEG, else uncompressed. False without
    // an open file, once frames were pushed, or for a second video stream.
    bool CreateVideoStream(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool compress);

    // A wave format; the samples are PCM as its tag and bits say.
    bool CreateAudioStream(uint16_t formatTag, uint16_t channels, uint32_t samplesPerSec, uint32_t avgBytesPerSec,
                           uint16_t blockAlign, uint16_t bitsPerSample);

    // One frame of target width x height pixels, 24-bit BGR, rows top-down
    // and packed. `size` must cover the whole frame. The buffer is left
    // upside down (the rows are reversed in place). `time` is milliseconds
    // on any clock that only moves forward. `written` receives the bytes
    // stored. False without a video stream, for a null buffer or counter, a
    // short size, or when the frame cannot be stored.
    bool PushVideo(unsigned char* frame, int size, int time, bool keyFrame, long* written);

    // size / block align sample frames at the audio position.
    bool PushAudio(unsigned char* data, int size, long* written);

    int TargetWidth() const { return targetWidth_; }
    int TargetHeight() const { return targetHeight_; }

private:
    bool StartWriting();
    bool WriteEmptyVideo(int64_t index);
    bool WritePacket(AVPacket* packet);
    bool EncodeMjpeg(const unsigned char* bottomUp, AVPacket* packet);
    void Close();

    void* owner_ = nullptr;
    std::string path_;
    std::unique_ptr<platform::OutputFile> output_;
    AVFormatContext* file_ = nullptr;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    float videoPosition_ = 0;  // in frames, as the indexes are counted
    int previousTime_ = 0;
    int64_t nextVideoIndex_ = 0;  // the first index not written yet
    int64_t audioPosition_ = 0;   // in sample frames
    int audioBlockAlign_ = 0;
    bool headerWritten_ = false;
    bool failed_ = false;  // the file cannot take more
    unsigned char* padded_ = nullptr;  // one frame with its rows padded to four bytes
    AVCodecContext* encoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    SwsContext* toYuv_ = nullptr;
    AVPacket* packet_ = nullptr;
};
