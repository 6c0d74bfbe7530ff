#pragma once

#include "dorvex/vq5/CByteIOContext.h"
#include "dorvex/vq5/CVQ5WriteStream.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5Guids.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ds_context;

namespace dorvex {
struct Vq5Keys;

// Milliseconds since 1970 UTC.
using Vq5Clock = std::function<std::uint64_t()>;
std::uint64_t Vq5SystemTimeMs();
}  // namespace dorvex

// What PushFrame did with a frame.
enum VQ5_PUSH_RESULT {
    VQ5_PUSH_WRITTEN = 0,
    // Not written, the file is unchanged: no header yet, a bad stream number,
    // size or time, or a time before the previous frame's.
    VQ5_PUSH_REJECTED = 1,
    // The file cannot take more frames: its packet positions (32-bit) or
    // packet times would overflow. Finish it with WriteClose.
    VQ5_PUSH_FULL = 2,
};

// Records coded video frames into a VQ5 file as they arrive, signs the header
// and runs of packets, and keeps the file readable while it grows by
// rewriting a current index and the header at least every 2000 ms of media
// time. One thread at a time. Any write the file system refuses throws
// std::runtime_error("Write failed (...)") out of the call that wrote. A
// PushFrame that throws leaves its frame out of the file and every frame
// before it in (whole packets not yet taken by the file stay held for
// writing); a refused header update after a written frame is kept for
// later. From the first refusal on, PushFrame throws that error and writes
// nothing; WriteClose then writes what was held, cuts the file after the
// last whole packet and finishes it, or, while the file still refuses data,
// throws and leaves it unfinished, readable as far as its last header
// update.
class CVQ5WriteFile {
public:
    // Creates or truncates the file; throws std::runtime_error("Open \"...\"
    // failed (...)") when it cannot. The clock gives the default start time.
    explicit CVQ5WriteFile(const char* path, dorvex::Vq5Clock clock = dorvex::Vq5SystemTimeMs);
    // Closes the file without flushing: call WriteClose first to finish it.
    virtual ~CVQ5WriteFile();
    CVQ5WriteFile(const CVQ5WriteFile&) = delete;
    CVQ5WriteFile& operator=(const CVQ5WriteFile&) = delete;

    // Adds a video stream. The writer owns the descriptor from this call on,
    // also when the call fails. False after WriteHeader.
    bool video_stream_open(int number, CVideoCodec* codec);
    // Adds a scrambled-video stream (mode 0 none, 1 XOR, 2 AES-128-OFB) with
    // its 150-byte privacy mask (zero when null); owns the descriptor as above.
    bool scrambled_video_stream_open(int number, CVideoCodec* codec, int mode, const std::uint8_t* mask);

    // The settings that sign and scramble; without them the installation's
    // are used (created on first use). Call before SetDS and stream opens.
    void SetKeys(std::shared_ptr<const dorvex::Vq5Keys> keys);
    // Signing type 17 every `interval` ms (1000 to 3600000); only before
    // WriteHeader.
    bool SetDS(int type, int interval);

    void SetTimeZoneOffset(int seconds) { m_timeZoneOffset = seconds; }
    void SetNetworkMac(const char* text);
    void SetCameraModel(const char* text);
    void SetCameraName(const char* text);
    void SetCameraNameColor(unsigned red, unsigned green, unsigned blue);
    void SetFileProperties_2(unsigned resolutionClass, unsigned daylightStatus);

    void WriteHeader();
    // Appends one packet; `time` is ms since 1970 UTC and never before the
    // previous frame's.
    VQ5_PUSH_RESULT PushFrame(std::uint64_t time, int stream, bool keyFrame, std::uint8_t flags,
                              const std::uint8_t* data, int size);
    // Signs the open run, writes the final indexes and the finished header.
    void WriteClose();

    bool IsFull() const { return m_full; }
    // Packets may start at positions (from the data start) up to this value.
    void SetPositionLimit(std::uint32_t limit) { m_positionLimit = limit; }

    // Set directly by the recording side.
    std::uint64_t start_time = 0;
    std::uint32_t camera_name_corner = 0;
    std::uint32_t time_stamp_corner = 0;

private:
    // What a packet changes before all of it is written.
    struct PacketMark {
        std::int64_t packetStart = 0;
        bool firstFrame = true;
        std::uint64_t firstFrameTime = 0;
        std::uint64_t lastFrameTime = 0;
        std::uint64_t duration = 0;
        std::uint64_t minuteBitmap = 0;
        std::uint64_t startTime = 0;
        std::int64_t countdown = 0;
        std::uint32_t prevPacketTime = 0;
        std::uint64_t unsignedPackets = 0;
        std::int64_t lastFlagsOffset = -1;
        bool digestKept = false;
    };
    PacketMark Mark(std::int64_t packetStart);
    // Sets the writer back to the mark after a refused write and stops it.
    void Restore(const PacketMark& mark);
    void WritePacket(std::uint64_t time, CVQ5WriteStream& stream, int streamId, bool keyFrame, std::uint8_t flags,
                     const std::uint8_t* data, int size, std::int64_t relative);
    CVQ5WriteStream* StreamById(int id) const;
    bool AddStream(std::unique_ptr<CVQ5WriteStream> stream);
    void WriteHeaderBlock();
    void WriteStreamProperties(const CVQ5WriteStream& stream);
    void PutGuid(const dorvex::Vq5Guid& id);
    void PatchSize(std::int64_t objectStart);
    void SignHeader();
    // One index object of this kind per video stream that holds a frame and
    // entries of it; returns how many were written.
    template <typename Index>
    int PutIndexObjects(const dorvex::Vq5Guid& id, const Index& (CVQ5WriteStream::*which)() const);
    void CurrentIndexUpdate();
    std::shared_ptr<const dorvex::Vq5Keys> Keys(std::string* error);

    std::vector<std::unique_ptr<CVQ5WriteStream>> m_streams;

    std::uint64_t m_fileSize = 0;
    std::uint64_t m_packetCount = 0;
    std::uint64_t m_duration = 0;
    std::uint32_t m_reserved = 0;
    std::uint32_t m_flags = 1;  // not finished
    std::uint32_t m_reserved2[3] = {0, 0, 0};

    int m_timeZoneOffset = 28800;
    char m_cameraInfo[256] = {};
    char m_networkMac[32] = {};
    char m_cameraModel[128] = {};
    char m_cameraName[256] = {};
    std::uint32_t m_nameColor[3] = {0, 0, 0};

    std::uint64_t m_minuteBitmap = 0;
    std::uint32_t m_resolutionClass = 0;
    std::uint32_t m_daylightStatus = 0;

    std::string m_path;
    int m_fd = -1;
    CByteIOContext m_io;
    std::unique_ptr<std::uint8_t[]> m_buffer;

    std::int64_t m_areaStart = 0;
    std::int64_t m_dataStart = 0;
    std::uint64_t m_totalBytes = 0;

    bool m_firstFrame = true;
    std::uint64_t m_firstFrameTime = 0;
    std::uint64_t m_lastFrameTime = 0;
    bool m_headerWritten = false;
    bool m_closed = false;
    bool m_full = false;
    bool m_indexFrozen = false;
    std::uint32_t m_positionLimit = 0xFFFFFFFEu;

    std::shared_ptr<const dorvex::Vq5Keys> m_keys;
    int m_dsType = 0;
    int m_dsInterval = 0;
    ds_context* m_signer = nullptr;
    std::int64_t m_countdown = 0;
    std::uint32_t m_prevPacketTime = 0;
    std::uint64_t m_unsignedPackets = 0;

    std::int64_t m_lastFlagsOffset = -1;
    std::uint64_t m_lastIndexUpdate = 0;

    // A write was refused: no more frames; WriteClose finishes the file
    // from the last whole packet when the file takes data again.
    bool m_failed = false;
    std::string m_failure;
    // The signer's digest from before the current packet.
    ds_context* m_signerMark = nullptr;
    bool m_tailUnsignable = false;
};
