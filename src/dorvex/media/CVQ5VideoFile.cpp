/*
 * Plays a VQ5 recording: Open walks the reader's streams and sets up one video and one audio
 * decoder, and ReadPacket turns the next stored packet into an I420 picture or a block of PCM.
 * NextPacket loads the shared packet_ and checks it against its stream, after which the decode
 * methods work from packet_ alone. The kinds_ map, filled while opening, tells video ids (1) from
 * audio ids (0). Both seeks move the same reader that ReadPacket consumes, so reading position,
 * decoder state and lastTime_ have to be considered together when changing either.
 */
#include "dorvex/media/CVQ5VideoFile.h"

#include <algorithm>
#include <cstring>

#include "dorvex/codec/audio_decoder.h"
#include "dorvex/codec/jpeg_codec.h"
#include "dorvex/codec/m4vdec.h"
#include "dorvex/image-op/iop_mask.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5Log.h"

using dorvex::Vq5DebugText;

namespace {

enum VideoCodecId { kJpeg = 7, kMpeg4Xvid = 9, kMpeg4Ffmpeg = 10, kH264 = 36 };
enum AudioCodecId { kG723 = 24, kPcm = 25, kMulaw = 31, kAlaw = 32, kG726 = 34 };
// Bounds the picture buffer: 4096 x 4096 x 3 / 2 is 25165824 bytes, so the size products here fit
// in 32 bits.
constexpr int kMaxVq5Side = 4096;

// The length is tested first, so a payload shorter than the prefix is refused without reading past
// its end.
bool StartsWith(const uint8_t* p, uint32_t size, std::initializer_list<uint8_t> prefix) {
    return size >= prefix.size() && std::memcmp(p, prefix.begin(), prefix.size()) == 0;
}

}  // namespace

CVQ5VideoFile::CVQ5VideoFile(CDataPacketAllocator* allocator) : CMediaFile(allocator), mask_(iop_mask_create()) {}

CVQ5VideoFile::~CVQ5VideoFile() {
    DestroyDecoders();
    iop_mask_destroy(&mask_);
}

void CVQ5VideoFile::DestroyDecoders() {
    jpegdec_destroy(jpeg_);
    m4vdec_destroy(xvid_);
    if (ffmpegIsH264_) {
        h264dec_ffmpeg_destroy(ffmpeg_);
    } else {
        m4vdec_ffmpeg_destroy(ffmpeg_);
    }
    g711_encoder_destroy(g711_);
    // g72x_ holds either a G.723 or a G.726 decoder; both are released through this one call.
    g723_encoder_destroy(g72x_);
    jpeg_ = nullptr;
    xvid_ = nullptr;
    ffmpeg_ = nullptr;
    g711_ = nullptr;
    g72x_ = nullptr;
}

// One video or audio stream that cannot be set up fails the whole file, while a stream of another
// type is only logged and skipped. state_ changes last, so it reads kStateVq5 only after every
// stream was accepted.
bool CVQ5VideoFile::Open(const char* path) {
    reader_ = std::make_unique<CVQ5ReadFile>();
    if (!reader_->Open(path)) return false;
    std::vector<CVQ5ReadStream*> streams;
    reader_->GetStreams(streams);
    if (streams.empty()) return false;
    for (CVQ5ReadStream* s : streams) {
        if (s->IsVideo()) {
            if (!OpenVideo(s)) return false;
        } else if (s->GetType() == VQ5MEDIA_AUDIO) {
            if (!OpenAudio(s)) return false;
        } else {
            Vq5DebugText("WARNING: unknown type of streams !");
        }
    }
    state_ = kStateVq5;
    return true;
}

bool CVQ5VideoFile::OpenVideo(CVQ5ReadStream* s) {
    auto* codec = dynamic_cast<CVideoCodec*>(s->GetCodec());
    if (!codec) return false;
    if (s->GetType() == VQ5MEDIA_SCRAMBLED_VIDEO) {
        // The cast relies on the type test just above; mask_ gets its contents nowhere else, and
        // ReadPacket later paints it over the decoded picture.
        iop_mask_rep_set(mask_, static_cast<CVQ5ReadVideoV2Stream*>(s)->GetMask());
    }
    // Entered for every video stream, including those a later one replaces, so that NextPacket
    // still recognises their packets and ReadPacket can refuse them by id.
    kinds_[s->GetID()] = 1;
    const int width = codec->ImgWidth();
    // Bitmap headers use a negative height for top-down rows; only the magnitude matters here, so
    // -480 gives 480.
    const int height = codec->ImgHeight() < 0 ? -codec->ImgHeight() : codec->ImgHeight();
    // The size sizes every picture packet: a file's word is not taken for it
    // beyond what a decoder can produce.
    if (width <= 0 || height <= 0 || width > kMaxVq5Side || height > kMaxVq5Side) return false;
    // With several video streams the last one is used.
    jpegdec_destroy(jpeg_);
    m4vdec_destroy(xvid_);
    ffmpegIsH264_ ? h264dec_ffmpeg_destroy(ffmpeg_) : m4vdec_ffmpeg_destroy(ffmpeg_);
    jpeg_ = nullptr;
    xvid_ = nullptr;
    ffmpeg_ = nullptr;
    videoCodec_ = codec->GetID();
    width_ = width;
    height_ = height;
    extra_ = nullptr;
    extraSize_ = 0;
    switch (videoCodec_) {
        case kJpeg: jpeg_ = jpegdec_create(nullptr); break;
        case kMpeg4Xvid: xvid_ = m4vdec_create(nullptr); break;
        case kMpeg4Ffmpeg: ffmpeg_ = m4vdec_ffmpeg_create(); break;
        case kH264:
            ffmpeg_ = h264dec_ffmpeg_create();
            ffmpegIsH264_ = true;
            break;
        default: Vq5DebugText("unknown codec type of video !\n"); return false;
    }
    if (videoCodec_ == kMpeg4Xvid || videoCodec_ == kMpeg4Ffmpeg) {
        // Only the pointer is kept, so extra_ is valid no longer than the codec's own data.
        extra_ = codec->GetExtraData();
        extraSize_ = codec->GetExtraDataSize();
    }
    if (!jpeg_ && !xvid_ && !ffmpeg_) return false;
    mediaFlags_ |= kHasVideo;
    videoStream_ = s->GetID();
    return true;
}

// Describes the sound as the caller will receive it, not as it is stored. As with video, a later
// audio stream replaces the decoder and format of an earlier one, whose id stays in kinds_.
bool CVQ5VideoFile::OpenAudio(CVQ5ReadStream* s) {
    auto* codec = dynamic_cast<CAudioCodec*>(s->GetCodec());
    if (!codec) return false;
    kinds_[s->GetID()] = 0;
    const VQ5_WAVE_FORMAT& in = codec->GetFormat();
    g711_encoder_destroy(g711_);
    g723_encoder_destroy(g72x_);
    g711_ = nullptr;
    g72x_ = nullptr;
    audioCodec_ = codec->GetID();
    sampleFormat_ = "S16_LE";
    waveFormat_ = VQ5_WAVE_FORMAT{};
    // Format tag 1 is plain PCM in the WAVE convention.
    waveFormat_.formatTag = 1;
    waveFormat_.channels = in.channels;
    waveFormat_.samplesPerSec = in.samplesPerSec;
    waveFormat_.bitsPerSample = 16;
    // The decoders hand out 16-bit PCM: its block is one sample of every
    // channel, whatever block the coded stream had.
    const auto pcmBlock = static_cast<uint16_t>(std::min(2 * int(in.channels), 0xFFFF));
    waveFormat_.blockAlign = pcmBlock;
    waveFormat_.avgBytesPerSec =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{in.samplesPerSec} * pcmBlock, 0xFFFFFFFFu));
    switch (audioCodec_) {
        case kG723: g72x_ = g723_decoder_create(); break;
        // PCM is passed through unchanged by DecodeAudio, so the stream's own format replaces the
        // 16-bit one prepared above.
        case kPcm: waveFormat_ = in; break;
        case kMulaw:
        case kAlaw:
            g711_ = audioCodec_ == kMulaw ? g711_mulaw_decoder_create() : g711_alaw_decoder_create();
            break;
        case kG726:
            g72x_ = g726_decoder_create();
            if (!g72x_) {
                Vq5DebugText("Error: G726 decoder init error.\n");
                return false;
            }
            break;
        default: Vq5DebugText("unknown codec type of audio !\n"); return false;
    }
    mediaFlags_ |= kHasAudio;
    audioStream_ = s->GetID();
    return true;
}

// Looks the stream up by id on each call instead of keeping a pointer. The caller has to make sure
// reader_ exists; null means that no video stream carries videoStream_.
CVQ5ReadStream* CVQ5VideoFile::VideoStream() const {
    std::vector<CVQ5ReadStream*> streams;
    reader_->GetStreams(streams);
    CVQ5ReadStream* found = nullptr;
    for (CVQ5ReadStream* s : streams) {
        if (s->IsVideo() && s->GetID() == videoStream_) found = s;
    }
    return found;
}

// Loads packet_ without decoding it, which lets SeekTime count packets cheaply. False covers more
// than the end of the data: an unknown stream id or a payload without the start code its codec
// requires gives the same answer.
bool CVQ5VideoFile::NextPacket() {
    if (!reader_ || reader_->ReadPacket(&packet_) != 1) return false;
    const int id = packet_.GetStreamID();
    const auto kind = kinds_.find(id);
    if (kind == kinds_.end()) {
        Vq5DebugText("unknown data packet. stream id [%d]\n", id);
        return false;
    }
    // Audio payloads carry no start code to test, so they are accepted as they are.
    if (kind->second == 0) return true;
    std::vector<CVQ5ReadStream*> streams;
    reader_->GetStreams(streams);
    CVQ5ReadStream* stream = nullptr;
    for (CVQ5ReadStream* s : streams) {
        if (s->IsVideo() && s->GetID() == id) stream = s;
    }
    if (!stream || !stream->GetCodec()) {
        Vq5DebugText("ERROR: no such video stream [%d]\n", id);
        return false;
    }
    const uint8_t* p = packet_.payload;
    // The codec comes from the packet's own stream and not from videoCodec_, because the packet
    // may belong to a video stream that is not the one being decoded.
    switch (stream->GetCodec()->GetID()) {
        case kJpeg: return true;
        case kMpeg4Xvid:
        case kMpeg4Ffmpeg:
            if (StartsWith(p, packet_.size, {0, 0, 1})) return true;
            Vq5DebugText("MPEG4 stream but not MPEG4 packet\n");
            return false;
        case kH264:
            // Annex B allows start codes of three or four bytes, so both forms pass.
            if (StartsWith(p, packet_.size, {0, 0, 1}) || StartsWith(p, packet_.size, {0, 0, 0, 1})) return true;
            Vq5DebugText("H264 stream but not H264 packet\n");
            return false;
        default: Vq5DebugText("Unknown codec ???\n"); return false;
    }
}

// Decodes packet_ into the caller's packet, which must already hold width_ x height_ x 3 / 2
// bytes. The caller keeps ownership and gives the packet back when this answers false.
bool CVQ5VideoFile::DecodePicture(DATA_PACKET* packet, const void* deblock, const void* dering) {
    codec_frame_t in{};
    in.data = packet_.payload;
    in.size = int(packet_.size);
    in.flags = CODEC_FRAME_I420;
    in.output = packet->data;
    in.output_size = int(packet->size);
    in.output_stride = width_;
    codec_result_t out{};
    bool ok = false;
    switch (videoCodec_) {
        case kJpeg:
            ok = jpegdec_decode(jpeg_, &in, &out) == 1;
            if (!ok) {
                // A failed decode can leave libjpeg inside a picture.
                jpegdec_destroy(jpeg_);
                jpeg_ = jpegdec_create(nullptr);
            }
            break;
        case kMpeg4Xvid:
            // Stream headers come before the picture; go on with the rest.
            while (in.size > 0) {
                // If a 700-byte payload opens with 28 bytes of headers, a first call reporting
                // frame type 0 and 28 bytes moves the input to offset 28 with 672 bytes left for
                // the picture.
                if (m4vdec_decode_best(xvid_, &in, &out, deblock, dering) != 1) break;
                if (out.frame_type != 0) {
                    ok = true;
                    break;
                }
                // Without progress the same bytes would be offered again for ever.
                if (out.bytes <= 0) break;
                in.data += out.bytes;
                in.size -= out.bytes;
            }
            break;
        case kMpeg4Ffmpeg: ok = m4vdec_ffmpeg_decode(ffmpeg_, &in, &out) == 1; break;
        case kH264: ok = h264dec_ffmpeg_decode(ffmpeg_, &in, &out) == 1; break;
        default: return true;  // left undecoded
    }
    // A picture of another size than the stream's would be read with the
    // wrong planes: refused like a failed decode.
    return ok && out.width == width_ && out.height == height_;
}

DATA_PACKET* CVQ5VideoFile::DecodeAudio() {
    const uint32_t size = packet_.size;
    const char* data = reinterpret_cast<const char*>(packet_.payload);
    DATA_PACKET* out = nullptr;
    switch (audioCodec_) {
        case kG723: {
            const int capacity = g723_sample_capacity(int(size));
            // The capacity is in samples and the allocation in bytes, hence the factor 2.
            out = allocator_->get(uint32_t(capacity) * 2);
            if (!out) return nullptr;
            const int n = size ? g723_decode(g72x_, data, int(size), reinterpret_cast<unsigned short*>(out->data), capacity)
                               : 0;
            // Only what was decoded plays.
            out->size = uint32_t(n > 0 ? n : 0) * 2;
            break;
        }
        case kPcm:
            out = allocator_->get(size);
            if (out && size) std::memcpy(out->data, data, size);
            break;
        case kMulaw:
        case kAlaw:
            // Each G.711 byte expands to one 16-bit sample: 160 coded bytes need 320 bytes, and
            // the decoder is told a room of 160 samples.
            out = allocator_->get(size * 2);
            if (out && size && g711_decode(g711_, data, int(size), reinterpret_cast<unsigned short*>(out->data), int(size)) != 0) {
                allocator_->put(out);
                return nullptr;
            }
            break;
        case kG726:
            // Room for two 16-bit samples per coded byte: 80 bytes allow 160 samples, which take
            // 320 bytes. The decoder's limit below is that sample count, not the byte count.
            out = allocator_->get(size * 4);
            if (out && size &&
                g726_decode(g72x_, data, int(size), reinterpret_cast<unsigned short*>(out->data), int(size * 2)) < 0) {
                allocator_->put(out);
                return nullptr;
            }
            break;
        default: return nullptr;
    }
    if (out) out->media_type = DATA_PACKET::kAudio;
    return out;
}

// Null does not by itself mean the end: a refused payload, a packet of a replaced stream or a
// failed decode gives it too, and IsEOF tells them apart. On success the caller owns the packet
// and returns it to the allocator.
DATA_PACKET* CVQ5VideoFile::ReadPacket(const void* deblock, const void* dering) {
    if (!NextPacket()) return nullptr;
    const int id = packet_.GetStreamID();
    DATA_PACKET* out = nullptr;
    // NextPacket has already found this id in kinds_, so the lookup cannot add an entry.
    if (kinds_[id] == 1) {
        if (id != videoStream_) {
            Vq5DebugText("WARNING: mismatch currently processed video stream [%d]\n", videoStream_);
            return nullptr;
        }
        out = allocator_->get(uint32_t(width_) * uint32_t(height_) * 3 / 2);
        if (!out) return nullptr;
        if (!DecodePicture(out, deblock, dering)) {
            allocator_->put(out);
            return nullptr;
        }
        // The mask goes on after decoding, straight onto the three planes. At 640 x 480 the second
        // plane starts at byte 307200 and the third at 384000.
        iop_mask_solid_fill(mask_, out->data, out->data + width_ * height_,
                            out->data + width_ * height_ + (width_ / 2) * (height_ / 2), width_, height_);
        out->media_type = DATA_PACKET::kPicture;
        out->no_signal = packet_.IsNoSignal();
        out->motion = packet_.IsMotionFrame();
        out->mask_detected = packet_.IsDetectMaskFrame();
        out->scene_change = packet_.IsDetectSceneChangeFrame();
    } else {
        if (id != audioStream_) {
            Vq5DebugText("WARNING: mismatch currently processed audio stream [%d]\n", audioStream_);
            return nullptr;
        }
        out = DecodeAudio();
        if (!out) return nullptr;
    }
    out->time_delta = packet_.time;
    // Packet times are milliseconds from the start of the recording: a start of 1000000 and a time
    // of 250 give 1000250, split into 1000 seconds and 250000 microseconds.
    const uint64_t ms = reader_->GetStartTime() + uint64_t(int64_t(packet_.time));
    SplitTime(ms, &out->seconds, &out->microseconds);
    out->timezone_offset = reader_->GetTimeZoneOffset();
    out->key_frame = packet_.IsKeyFrame();
    // Kept for GetCurrentTime; a packet that fails to decode does not get this far and leaves the
    // last time as it was.
    lastTime_ = ms;
    readAny_ = true;
    return out;
}

int CVQ5VideoFile::GetBeginTime(int* seconds, int* microseconds) {
    if (!reader_) return -1;
    SplitTime(reader_->GetFirstPacketTime(), seconds, microseconds);
    return 0;
}

int CVQ5VideoFile::GetEndTime(int* seconds, int* microseconds) {
    if (!reader_) return -1;
    SplitTime(reader_->GetEndTime(), seconds, microseconds);
    return 0;
}

// Before the first delivered packet this answers the time of the first one in the file.
// SeekKeyFrame does not touch lastTime_, so after such a jump the answer changes only with the
// next successful read.
int CVQ5VideoFile::GetCurrentTime(int* seconds, int* microseconds) {
    if (!reader_ || IsEOF()) return -1;
    SplitTime(readAny_ ? lastTime_ : reader_->GetFirstPacketTime(), seconds, microseconds);
    return 0;
}

bool CVQ5VideoFile::IsEOF() {
    if (!reader_) return true;
    // An offset of 0 from the current position moves nothing and just reports where the reader
    // stands, which is compared with the end of the data area.
    return reader_->Seek(0, 1) == reader_->GetDataStart() + reader_->GetDataSize();
}

// Positions the reader so that the next ReadPacket delivers the first picture at or after the
// given time. The simple index gives a starting point, a first pass counts the packets before the
// target, and a second pass decodes and drops them. A -1 after the first Seek leaves the reader
// moved.
int CVQ5VideoFile::SeekTime(int seconds, int microseconds) {
    CVQ5ReadStream* stream = reader_ ? VideoStream() : nullptr;
    const CVQ5SimpleIndex* index = stream ? stream->GetSimpleIndex() : nullptr;
    if (!index || index->Count() == 0) return -1;
    const int64_t target = int64_t(seconds) * 1000 + microseconds / 1000;
    const int64_t first = int64_t(reader_->GetFirstPacketTime());
    if (target < first) return -1;
    // An interval of 0 would divide by zero: no position can be found.
    if (index->GetInterval() == 0) return -1;
    // With a first packet at 5000, an interval of 1000 and a target of 7300, 2300 / 1000 picks
    // entry 2. A result equal to the count falls back to the last entry; anything further is
    // refused.
    uint64_t i = uint64_t(target - first) / index->GetInterval();
    if (i == index->Count()) i = index->Count() - 1;
    if (i > index->Count()) return -1;
    const int64_t start = reader_->GetDataStart() + int64_t(index->Entry(i));
    if (reader_->Seek(start, 0) < 0) return -1;

    // The target changes from absolute time to time since the start of the recording, the base
    // that packet_.time uses.
    int64_t t = target - int64_t(reader_->GetStartTime());
    if (t < 0) t = 0;
    int before = 0;
    bool found = false;
    // Audio packets are counted as well, since the second pass has to step over them too. For
    // pictures at 0, 40 and 80 with one audio packet between, and t = 70, before ends at 3.
    while (NextPacket()) {
        if (kinds_[packet_.GetStreamID()] == 1 && packet_.time >= t) {
            found = true;
            break;
        }
        ++before;
    }
    // The counting pass has already consumed the target packet, so the reader goes back to the
    // index position.
    if (!found || reader_->Seek(start, 0) < 0) return -1;
    static const int kOn = 1;
    for (int n = 0; n < before; ++n) {
        // Pictures coded as differences need the ones before them, so the skipped packets are
        // really decoded to bring the decoder up to the target. One that cannot be read ends the
        // seek.
        DATA_PACKET* p = ReadPacket(&kOn, &kOn);
        if (!p) return -1;
        allocator_->put(p);
    }
    return 0;
}

// Moves the reader to an indexed position without decoding anything. Direction -2 goes to the last
// entry below the current position, -1 to the one before that, and 0 or 1 to the next one above.
// With entries 0, 500 and 900 and a position of 600, these give 500, 0 and 900.
int CVQ5VideoFile::SeekKeyFrame(int direction) {
    CVQ5ReadStream* stream = reader_ ? VideoStream() : nullptr;
    if (!stream) return -1;
    const int64_t dataStart = reader_->GetDataStart();
    // Index entries count from the start of the data area, so the current position is brought to
    // the same base.
    const int64_t reference = reader_->Seek(0, 1) - dataStart;
    const bool finished = reader_->IsFinished();
    const CVQ5KeyFrameIndex* keys = stream->GetKeyFrameIndex();
    const CVQ5SimpleIndex* simple = stream->GetSimpleIndex();
    // A finished recording is searched by its key frame index, an unfinished one by its simple
    // index. A count above 0 also proves that the chosen index exists, which the entry lambda
    // relies on.
    const std::size_t count = finished ? (keys ? keys->Count() : 0) : (simple ? simple->Count() : 0);
    if (count == 0) return -1;
    auto entry = [&](std::size_t k) -> int64_t { return finished ? keys->Entry(k) : simple->Entry(k); };
    // An entry with this value holds no position: the forward search passes over it and the final
    // check refuses to seek to it.
    constexpr int64_t kNone = 0xFFFFFFFF;

    int64_t chosen = -1;
    if (direction == -2 || direction == -1) {
        if (reference == 0) {
            // Going back from the very start of the data wraps round to the last entry.
            chosen = entry(count - 1);
        } else {
            // The last key frame below the reference; with none the search
            // ends at the first entry and nothing moves.
            std::size_t j = count;
            for (std::size_t k = count; k-- > 0;) {
                // The simple index can repeat an offset, so the first of a run of equal entries is
                // taken. With 0, 500, 500, 900 and a reference of 700, j becomes 1 and direction
                // -1 reaches 0 instead of 500 again.
                if (entry(k) < reference && (finished || k == 0 || entry(k) != entry(k - 1))) {
                    j = k;
                    break;
                }
            }
            if (j == count) return -1;
            if (direction == -2) {
                // Offset 0 is the start of the data, so nothing lies before it.
                chosen = entry(j);
            } else if (j == 0 || (!finished && entry(j) == 0)) {
                return -1;
            } else {
                chosen = entry(j - 1);
            }
        }
    } else if (direction == 0 || direction == 1) {
        for (std::size_t k = 0; k < count; ++k) {
            const int64_t e = entry(k);
            if (e > reference && e != kNone && (finished || k + 1 == count || e != entry(k + 1))) {
                chosen = e;
                break;
            }
        }
        if (chosen < 0) return -1;
    } else {
        Vq5DebugText("unknown seek direction !!\n");
        return -1;
    }
    if (chosen == kNone || reader_->Seek(dataStart + chosen, 0) < 0) return -1;
    return 0;
}

// reader_ is created at the start of Open, so the fallback answers of this group of getters apply
// only before the first call to Open.
const char* CVQ5VideoFile::GetCameraInfoText() { return reader_ ? reader_->GetCameraInfoText().c_str() : nullptr; }
const char* CVQ5VideoFile::GetNetworkMac() { return reader_ ? reader_->GetNetworkMac().c_str() : nullptr; }
const char* CVQ5VideoFile::GetCameraModel() { return reader_ ? reader_->GetCameraModel().c_str() : nullptr; }
const char* CVQ5VideoFile::GetCameraName() { return reader_ ? reader_->GetCameraName().c_str() : nullptr; }
int CVQ5VideoFile::GetCameraNameCorner() { return reader_ ? reader_->GetCameraNameCorner() : -1; }
int CVQ5VideoFile::GetCameraNameColor(int* red, int* green, int* blue) {
    return reader_ ? reader_->GetCameraNameColor(red, green, blue) : -1;
}
int CVQ5VideoFile::GetTimeStampCorner() { return reader_ ? reader_->GetTimeStampCorner() : -1; }
uint64_t CVQ5VideoFile::GetMinuteBitmap() { return reader_ ? reader_->GetMinuteBitmap() : 0; }
uint64_t CVQ5VideoFile::GetPacketCount() { return reader_ ? reader_->GetDataPacketCount() : 0; }
int CVQ5VideoFile::GetDaylightStatus() { return reader_ ? int(reader_->GetDaylightStatus()) : 0; }

// A non-zero class from the reader wins; otherwise the class follows from the picture size. 720 x
// 288 gives 4, 720 x 576 gives 2, 640 x 240 gives 4, and a width other than 720 or 640, such as
// 352, gives 1.
int CVQ5VideoFile::GetResolutionClass() {
    if (reader_ && reader_->GetResolutionClass() != 0) return int(reader_->GetResolutionClass());
    if (width_ == 720) return height_ == 240 || height_ == 288 ? 4 : 2;
    if (width_ == 640) return height_ == 240 ? 4 : 2;
    return 1;
}
