#pragma once

#include <cstdint>
#include <string>

#include "dorvex/media/DataPacket.h"
#include "dorvex/vq5/CAudioCodec.h"

// Why mediafile_create_from_filename gave nothing.
enum MEDIAFILE_ERRNO {
    MEDIAFILE_OK = 0,
    MEDIAFILE_UNSUPPORTED = 1,  // the name has no supported extension
    MEDIAFILE_OPEN_FAILED = 2,  // the file cannot be opened as that kind
};

// A recording on disk as a sequence of decoded units: pictures (planar YUV
// 4:2:0) and blocks of 16-bit PCM, each a DATA_PACKET the caller gives back
// to the allocator. Failures are null packets or -1, with a debug text. One
// thread at a time.
class CMediaFile {
public:
    enum : int { kHasVideo = 1, kHasAudio = 2 };
    enum : int { kStateClosed = 0, kStateVq5 = 1, kStateMpeg4 = 2 };

    explicit CMediaFile(CDataPacketAllocator* allocator) : allocator_(allocator) {}
    virtual ~CMediaFile() = default;
    CMediaFile(const CMediaFile&) = delete;
    CMediaFile& operator=(const CMediaFile&) = delete;

    virtual bool Open(const char* path) = 0;
    virtual DATA_PACKET* ReadPacket(const void* deblock, const void* dering) = 0;
    virtual DATA_PACKET* ReadPacket() = 0;
    virtual int GetBeginTime(int* seconds, int* microseconds) = 0;
    virtual int GetEndTime(int* seconds, int* microseconds) = 0;
    virtual int GetCurrentTime(int* seconds, int* microseconds) = 0;
    virtual int SeekTime(int seconds, int microseconds) = 0;
    virtual int SeekKeyFrame(int direction) = 0;
    virtual bool IsEOF() = 0;
    virtual bool HasIndex() = 0;
    virtual int GetLastError() = 0;
    virtual const char* GetCameraInfoText() = 0;
    virtual const char* GetNetworkMac() = 0;
    virtual const char* GetCameraModel() = 0;
    virtual const char* GetCameraName() = 0;
    virtual int GetCameraNameCorner() = 0;
    virtual int GetCameraNameColor(int* red, int* green, int* blue) = 0;
    virtual int GetTimeStampCorner() = 0;
    virtual uint64_t GetMinuteBitmap() = 0;
    virtual uint64_t GetPacketCount() = 0;
    virtual int GetResolutionClass() = 0;
    virtual int GetDaylightStatus() = 0;

    int media_flags() const { return mediaFlags_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int extra_data_size() const { return extraSize_; }
    const uint8_t* extra_data() const { return extra_; }
    const std::string& sample_format() const { return sampleFormat_; }
    const VQ5_WAVE_FORMAT& wave_format() const { return waveFormat_; }
    int state() const { return state_; }

protected:
    // Seconds and microseconds of a time in ms since 1970.
    static void SplitTime(uint64_t ms, int* seconds, int* microseconds) {
        if (seconds) *seconds = int(ms / 1000);
        if (microseconds) *microseconds = int(ms % 1000) * 1000;
    }

    int mediaFlags_ = 0;
    int width_ = 0;
    int height_ = 0;
    int extraSize_ = 0;
    const uint8_t* extra_ = nullptr;  // the codec descriptor's
    std::string sampleFormat_;
    VQ5_WAVE_FORMAT waveFormat_;
    int state_ = kStateClosed;
    CDataPacketAllocator* allocator_;
};

// By the path's extension (case ignored): "cmp" and "mp4" a raw MPEG-4
// stream, "vq5" and "vq5-" a VQ5 recording. Null with the reason in *error
// (when given) otherwise or when the file does not open.
CMediaFile* mediafile_create_from_filename(CDataPacketAllocator* allocator, const char* path, MEDIAFILE_ERRNO* error);
