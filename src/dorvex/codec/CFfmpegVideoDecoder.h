#pragma once

// libavcodec's decoding mapped onto the one-call decode of dorvex's decoder
// interfaces. Internal to dorvex.

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVBufferRef;
struct SwsContext;

namespace dorvex {

class CFfmpegVideoDecoder {
public:
    enum class Result { Picture, NoPicture, Error };

    // Opens libavcodec's decoder for the codec (an AVCodecID) with default
    // settings; IsOpen() tells whether that worked.
    explicit CFfmpegVideoDecoder(int avCodecId);
    ~CFfmpegVideoDecoder();
    CFfmpegVideoDecoder(const CFfmpegVideoDecoder&) = delete;
    CFfmpegVideoDecoder& operator=(const CFfmpegVideoDecoder&) = delete;

    bool IsOpen() const { return ctx_ != nullptr; }

    // Hands one compressed frame to the decoder and takes the newest picture
    // it completes. The input is copied into a padded buffer first, so the
    // caller's bytes need no padding. Empty input is an error rather than
    // libavcodec's end of stream, which would end the decoder for good.
    Result Decode(const uint8_t* data, int size);

    // The last picture taken (valid until the next Decode).
    int PictureWidth() const;
    int PictureHeight() const;
    bool PictureIsKeyFrame() const { return keyFrame_; }
    bool PictureIsFullRange() const;
    int ContextWidth() const;
    int ContextHeight() const;

    // Writes the last picture as planar 4:2:0 of its own size: Y rows of
    // width bytes, U and V rows of width/2, height/2 rows each. 4:2:0 is
    // copied, full-range 4:2:2 takes the even chroma rows, other formats are
    // converted. False when there is no picture or it cannot be converted.
    bool CopyPicture(uint8_t* y, uint8_t* u, uint8_t* v, int yStride, int cStride);

    // Compressed frames libavcodec took, in the whole process (the live
    // benchmarks check that each received frame is decoded once).
    static uint64_t FramesDecoded();

private:
    bool FillPacket(const uint8_t* data, int size);
    bool TakeFrames();

    AVCodecContext* ctx_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* incoming_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVBufferRef* input_ = nullptr;
    SwsContext* sws_ = nullptr;
    std::vector<uint8_t> swsScratch_;  // the planes libswscale writes before they are copied out
    bool hasPicture_ = false;
    bool keyFrame_ = true;  // a fresh picture object counts as a key frame
};

// Sets libavcodec's log level to panic messages only, once per process.
void QuietAvLog();

}  // namespace dorvex
