/*
 * Converts a recording into an AVI file, packet by packet. Convert opens the source, creates the
 * streams its flags report, sets up the sink, then loops: pictures are drawn by the sink into a
 * bitmap and pushed to the writer, sound goes to it directly. Packets belong to the allocator and
 * return to it after use, so the allocator has to outlive the media file. The progress handler
 * runs inside the loop and can stop it.
 */
#include "dorvex/avi/CVq5ToAvi.h"

#include "dorvex/avi/CStreamToAvi.h"
#include "dorvex/media/CMediaFile.h"
#include "dorvex/sink/CVideoFrameSink.h"
#include "platform/OutputFile.h"

#include <climits>

CVq5ToAvi::CVq5ToAvi(void* owner) : owner_(owner), sink_(std::make_unique<CVideoFrameSink>()) {}

CVq5ToAvi::~CVq5ToAvi() {
    // The file hands its packets back to the allocator: it goes first.
    file_.reset();
}

void CVq5ToAvi::SetProgressHandler(ProgressHandler handler, void* user) {
    handler_ = handler;
    user_ = user;
}

// The old file goes before its allocator is replaced, since it still hands packets back to it. A
// null source is refused here, so Convert can use the pointer afterwards.
bool CVq5ToAvi::OpenVQ5(const char* source) {
    file_.reset();
    allocator_ = std::make_unique<CDataPacketAllocator>();
    if (!source) return false;
    MEDIAFILE_ERRNO error = MEDIAFILE_OK;
    file_.reset(mediafile_create_from_filename(allocator_.get(), source, &error));
    return file_ != nullptr;
}

bool CVq5ToAvi::InitFrameSink() {
    if (!file_ || !sink_) return false;
    sink_->SetDimension(file_->width(), file_->height());
    sink_->SetCameraName(file_->GetCameraName(), file_->GetCameraNameCorner());
    sink_->SetTimeStamp(file_->GetTimeStampCorner(), file_->GetDaylightStatus(), true);
    return true;
}

// The AVI pictures are the sink's bitmaps: a field of an interlaced camera
// (640, 704 or 720 by 240 or 288) is shown at frame height.
bool CVq5ToAvi::CreateVideoStream() {
    // The dimension has to be set before the bitmap size is read, because the sink derives one
    // from the other.
    if (!sink_->SetDimension(file_->width(), file_->height())) return false;
    return avi_->CreateVideoStream(file_->width(), file_->height(), sink_->bitmap_width(), sink_->bitmap_height(),
                                   true);
}

bool CVq5ToAvi::CreateAudioStream() {
    const VQ5_WAVE_FORMAT& w = file_->wave_format();
    return avi_->CreateAudioStream(w.formatTag, w.channels, w.samplesPerSec, w.avgBytesPerSec, w.blockAlign,
                                   w.bitsPerSample);
}

bool CVq5ToAvi::CreateStreams() {
    if ((file_->media_flags() & CMediaFile::kHasVideo) && !CreateVideoStream()) return false;
    if ((file_->media_flags() & CMediaFile::kHasAudio) && !CreateAudioStream()) return false;
    return true;
}

bool CVq5ToAvi::WriteVideoPacket(DATA_PACKET* packet) {
    if (!sink_->SetFrame(packet)) return false;
    long written = 0;
    const int size = sink_->bitmap_width() * sink_->bitmap_height() * 3;
    // time_delta is passed on as a point on a clock, not as an interval: PushVideo subtracts the
    // previous value itself.
    if (!avi_->PushVideo(sink_->GetBitmapData(), size, packet->time_delta, packet->key_frame != 0, &written)) {
        return false;
    }
    bytesWritten_ += written;
    return true;
}

bool CVq5ToAvi::WriteAudioPacket(DATA_PACKET* packet) {
    long written = 0;
    if (!avi_->PushAudio(packet->data, int(packet->size), &written)) return false;
    bytesWritten_ += written;
    return true;
}

// A packet of another type counts as a failure and ends the conversion with kPacketNotWritten.
bool CVq5ToAvi::WritePacket(DATA_PACKET* packet) {
    switch (packet->media_type) {
        case DATA_PACKET::kPicture:
            return WriteVideoPacket(packet);
        case DATA_PACKET::kAudio:
            return WriteAudioPacket(packet);
        default:
            return false;
    }
}

CVq5ToAvi::ConvertResult CVq5ToAvi::Convert(const char* source, const std::string& aviPath) {
    if (!OpenVQ5(source)) return kSourceNotOpened;
    // The recording is read while the AVI file is written, and the finished
    // file takes the output's name: over the recording, it would be lost.
    if (platform::IsSameFile(source, aviPath)) {
        file_.reset();
        return kOutputIsSource;
    }
    avi_ = std::make_unique<CStreamToAvi>();
    avi_->Init(owner_, aviPath);
    ConvertResult result = kConverted;
    if (!CreateStreams()) {
        result = kStreamsNotCreated;
    } else if (!InitFrameSink()) {
        result = kSinkNotSetUp;
    } else {
        int written = 0;
        int read = 0;
        bytesWritten_ = 0;
        const uint64_t count = file_->GetPacketCount();
        const int total = count > uint64_t(INT_MAX) ? INT_MAX : int(count);
        // Errors are judged against this value, so one already set before the loop does not end
        // the conversion.
        const int errorBefore = file_->GetLastError();
        const bool vq5 = file_->state() == CMediaFile::kStateVq5;
        for (;;) {
            bool cancel = false;
            // Called before each read, first with zero written, so a handler can cancel before
            // anything is stored.
            if (handler_) handler_(this, user_, written, total, bytesWritten_, cancel);
            if (cancel) {
                result = kCancelled;
                break;
            }
            DATA_PACKET* packet = file_->ReadPacket();
            // Counts attempts, including those that gave no packet, while written counts stored
            // packets.
            ++read;
            if (!packet) {
                // A damaged recording ends the conversion as a failure; a
                // picture that did not decode is only left out.
                if (vq5 && file_->GetLastError() != errorBefore) {
                    result = kPacketNotWritten;
                    break;
                }
                // The count bounds the retries: with 100 packets, a picture missing at read 40 is
                // skipped, but at read 100 the loop ends.
                if (vq5 && read < total && !file_->IsEOF()) continue;
                break;
            }
            const bool ok = WritePacket(packet);
            // Returned before the result is looked at, so a failed write gives its packet back
            // too.
            allocator_->put(packet);
            if (!ok) {
                result = kPacketNotWritten;
                break;
            }
            ++written;
        }
    }
    // Destroying the writer finishes the file. The result is not passed to it, so a cancelled
    // conversion can still leave an AVI with the packets stored so far.
    avi_.reset();
    return result;
}
