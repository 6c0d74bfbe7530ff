#pragma once

#include <map>
#include <memory>

#include "dorvex/media/CMediaFile.h"
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVq5Packet.h"

struct iop_mask_t;
struct jpegdec_t;
struct m4vdec_t;
struct vdec_ffmpeg_t;
struct g711_state_t;
struct g72x_state_t;

// A VQ5 recording decoded with the codec of each stream; the privacy mask of
// a scrambled stream is painted into its pictures.
class CVQ5VideoFile final : public CMediaFile {
public:
    explicit CVQ5VideoFile(CDataPacketAllocator* allocator);
    ~CVQ5VideoFile() override;

    bool Open(const char* path) override;
    DATA_PACKET* ReadPacket(const void* deblock, const void* dering) override;
    DATA_PACKET* ReadPacket() override { return ReadPacket(nullptr, nullptr); }
    int GetBeginTime(int* seconds, int* microseconds) override;
    int GetEndTime(int* seconds, int* microseconds) override;
    int GetCurrentTime(int* seconds, int* microseconds) override;
    // The next ReadPacket yields the first picture at or after the time,
    // decoded from the key frame before it. -1 when the video stream has no
    // simple index (or one of interval 0), the time lies before the first
    // packet or past the index, or no picture comes.
    int SeekTime(int seconds, int microseconds) override;
    // -2 this key frame, -1 the one before, 0 or 1 the next one, from the
    // next packet's position; a finished file uses its key-frame index, an
    // unfinished one its simple index. -1, with nothing moved, when there is
    // no such key frame.
    int SeekKeyFrame(int direction) override;
    bool IsEOF() override;
    bool HasIndex() override { return reader_ && reader_->HasIndex(); }
    int GetLastError() override { return reader_ ? reader_->GetLastError() : -1; }
    const char* GetCameraInfoText() override;
    const char* GetNetworkMac() override;
    const char* GetCameraModel() override;
    const char* GetCameraName() override;
    int GetCameraNameCorner() override;
    int GetCameraNameColor(int* red, int* green, int* blue) override;
    int GetTimeStampCorner() override;
    uint64_t GetMinuteBitmap() override;
    uint64_t GetPacketCount() override;
    int GetResolutionClass() override;
    int GetDaylightStatus() override;

private:
    bool NextPacket();
    bool OpenVideo(CVQ5ReadStream* stream);
    bool OpenAudio(CVQ5ReadStream* stream);
    bool DecodePicture(DATA_PACKET* packet, const void* deblock, const void* dering);
    DATA_PACKET* DecodeAudio();
    CVQ5ReadStream* VideoStream() const;
    void DestroyDecoders();

    std::unique_ptr<CVQ5ReadFile> reader_;
    CVq5Packet packet_;
    std::map<int, int> kinds_;  // stream number to 0 audio, 1 video
    int videoStream_ = -1;
    int audioStream_ = -1;
    int videoCodec_ = 0;
    int audioCodec_ = 0;
    jpegdec_t* jpeg_ = nullptr;
    m4vdec_t* xvid_ = nullptr;
    vdec_ffmpeg_t* ffmpeg_ = nullptr;
    bool ffmpegIsH264_ = false;
    g711_state_t* g711_ = nullptr;
    g72x_state_t* g72x_ = nullptr;
    iop_mask_t* mask_ = nullptr;
    uint64_t lastTime_ = 0;
    bool readAny_ = false;
};
