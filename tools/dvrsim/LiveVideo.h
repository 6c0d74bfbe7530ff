#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace dvrsim {

// The simulated cameras' live video: MPEG-4 video, encoded with
// libavcodec's "mpeg4" encoder from generated pictures.
//
// Each picture shows, in a black box at its top left, two rows of large
// digits drawn from a 5 x 7 dot font straight into the luma plane: the
// camera number counted from 1 (two digits) and a frame counter (four
// digits). A font dot is width/88 x height/60 pixels, so the marks keep
// their place when a picture is scaled or its lines doubled.
//
// Encoding every frame of 64 cameras as it is sent would cost more than two
// cores have, so each camera and size has a loop of kLoopFrames pictures
// whose counter runs 0000..0299, encoded once on first use (a key frame every
// kKeyInterval frames, fixed quantiser, one thread, bit-exact mode) and kept
// for the process. A play of a camera starts at frame 0000, a key frame, and
// the counter advances by one per frame sent, returning to 0000 after 0299.
// The same camera, size and frame number always give the same bytes.
class LiveVideo {
public:
    static constexpr int kLoopFrames = 300;
    static constexpr int kKeyInterval = 10;

    // Frame `index` (taken modulo kLoopFrames) of the camera's loop at that
    // size; null when the encoder is missing or refuses the size.
    static std::shared_ptr<const std::vector<uint8_t>> Frame(int camera, int width, int height, int index);
};

// Encodes one camera's pictures at one size in order, from frame 0, with the
// settings of the loops above. Frame uses one per loop; tests use their own
// to check that the bytes repeat.
class LiveVideoEncoder {
public:
    LiveVideoEncoder(int camera, int width, int height);
    ~LiveVideoEncoder();
    LiveVideoEncoder(const LiveVideoEncoder&) = delete;
    LiveVideoEncoder& operator=(const LiveVideoEncoder&) = delete;

    // The next frame; empty once the encoder failed.
    std::vector<uint8_t> Next();

private:
    bool Open();
    void Release();

    const int camera_, width_, height_;
    int index_ = 0;
    bool failed_ = false;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

// Draws a camera's picture into YUV 4:2:0 planes: a still pattern that
// differs by camera, and its marks.
void FillTestPicture(uint8_t* const planes[3], const int strides[3], int width, int height, int camera, int counter);

// A camera's still picture as a JPEG file: the same pattern and marks as
// its live video, with `counter` as the frame counter; empty when the
// encoder is missing or refuses the size.
std::vector<uint8_t> SnapshotJpeg(int camera, int width, int height, int counter);

// Draws the marks of a picture into a luma plane.
void DrawFrameMarks(uint8_t* luma, int width, int height, int stride, int camera, int counter);

// Reads the marks back from a picture's brightness (luma, or grey values of
// a decoded colour picture): false when any digit is not readable.
struct FrameMarks {
    int camera = 0;   // counted from 0
    int counter = 0;  // 0..9999
};
bool ReadFrameMarks(const uint8_t* luma, int width, int height, int stride, FrameMarks& out);

}  // namespace dvrsim
