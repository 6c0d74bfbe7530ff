#pragma once

// Converts a whole recording (any media file mediafile_create_from_filename
// opens: VQ5, or a raw MPEG-4 stream) into an AVI file: every picture drawn
// with its time stamp and camera name by a CVideoFrameSink and stored as
// MJPEG at the sink's bitmap size, every block of sound as PCM.
//
// A picture that does not decode is left out and the conversion goes on
// while the recording has packets left; a recording that cannot be read
// further ends it with kPacketNotWritten. The AVI file takes its name when
// it is finished (CStreamToAvi), so until then a file of that name stays as
// it was. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

class CDataPacketAllocator;
class CMediaFile;
class CStreamToAvi;
class CVideoFrameSink;
struct DATA_PACKET;

class CVq5ToAvi {
public:
    enum ConvertResult {
        kConverted = 0,
        kCancelled = 1,          // by the progress handler
        kSourceNotOpened = 2,    // no AVI file is made then
        kStreamsNotCreated = 4,  // also when the AVI file cannot be created
        kSinkNotSetUp = 7,
        kPacketNotWritten = 9,   // or the recording could not be read on
        kOutputIsSource = 10,    // the output is the recording (links followed); nothing is written
    };

    // Called before each packet with the packets written so far, the
    // recording's packet count (0 when it does not know), the bytes stored
    // and a flag the handler sets to stop.
    using ProgressHandler = void (*)(CVq5ToAvi* converter, void* user, int written, int total, int64_t bytes,
                                     bool& cancel);

    explicit CVq5ToAvi(void* owner = nullptr);
    ~CVq5ToAvi();
    CVq5ToAvi(const CVq5ToAvi&) = delete;
    CVq5ToAvi& operator=(const CVq5ToAvi&) = delete;

    void SetProgressHandler(ProgressHandler handler, void* user);
    ProgressHandler GetProgressHandler() const { return handler_; }

    ConvertResult Convert(const char* source, const std::string& aviPath);

private:
    bool OpenVQ5(const char* source);
    bool InitFrameSink();
    bool CreateStreams();
    bool CreateVideoStream();
    bool CreateAudioStream();
    bool WritePacket(DATA_PACKET* packet);
    bool WriteVideoPacket(DATA_PACKET* packet);
    bool WriteAudioPacket(DATA_PACKET* packet);

    void* owner_;
    std::unique_ptr<CMediaFile> file_;
    std::unique_ptr<CDataPacketAllocator> allocator_;
    int64_t bytesWritten_ = 0;
    ProgressHandler handler_ = nullptr;
    void* user_ = nullptr;
    std::unique_ptr<CStreamToAvi> avi_;
    std::unique_ptr<CVideoFrameSink> sink_;
};
