/*
 * Turns pushed frames and sound blocks into an AVI file through libavformat. Init opens a muxer on
 * a temporary file, the two Create methods describe the streams, and the first push writes the
 * header, which fixes the set of streams. PushVideo turns a frame's time into an index, fills
 * skipped indexes with empty packets, then stores padded rows or an MJPEG picture; PushAudio
 * places blocks by counting samples. Both send their data through one reused packet and
 * WritePacket, where a failure sets failed_ and blocks later pushes. Close writes the trailer and
 * decides whether the file gets its name.
 */
#include "dorvex/avi/CStreamToAvi.h"

#include "platform/OutputFile.h"
#include "platform/imaging/Mirror.h"
#include "platform/imaging/SwsSetup.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kFramesPerSecond = 30;
// A frame further than a day of frames from the one before is refused: the
// empty indexes in between would only fill the disk.
constexpr int64_t kMaxGapFrames = int64_t(kFramesPerSecond) * 3600 * 24;
// The MJPEG quantiser: close to the picture without the size of raw frames.
constexpr int kMjpegQuantiser = 4;

// Bytes of a 24-bit row rounded up to a multiple of four: a width of 5 gives 15 bytes, 15 + 3 =
// 18, and clearing the low two bits leaves 16.
int PaddedRow(int width) { return (width * 3 + 3) & ~3; }

// Tag 1 needs the bit depth to pick a codec, with 8-bit samples unsigned and wider ones signed.
// Other tags are looked up in libavformat's RIFF table; an unknown one yields AV_CODEC_ID_NONE,
// and CreateAudioStream then refuses the stream.
AVCodecID PcmCodec(uint16_t formatTag, uint16_t bits) {
    if (formatTag == 1) {
        switch (bits) {
            case 8:
                return AV_CODEC_ID_PCM_U8;
            case 16:
                return AV_CODEC_ID_PCM_S16LE;
            case 24:
                return AV_CODEC_ID_PCM_S24LE;
            case 32:
                return AV_CODEC_ID_PCM_S32LE;
            default:
                return AV_CODEC_ID_NONE;
        }
    }
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tables, formatTag);
}

}  // namespace

CStreamToAvi::CStreamToAvi() = default;

CStreamToAvi::~CStreamToAvi() { Close(); }

// Init runs this too, so it has to leave the object ready for another file. It returns nothing:
// the caller is not told when finishing the file fails.
void CStreamToAvi::Close() {
    if (file_) {
        // Streams without a push still get a header, so the result is an empty but complete AVI.
        // Without streams there is no header, and the file is discarded.
        if ((video_ || audio_) && !headerWritten_ && !failed_) StartWriting();
        bool whole = headerWritten_ && !failed_;
        if (headerWritten_ && av_write_trailer(file_) < 0) whole = false;
        // Buffered output can fail late, so the I/O error and the result of the closing flush
        // count too. The handle is closed before Commit or Discard deals with the file.
        if (file_->pb && file_->pb->error < 0) whole = false;
        if (avio_closep(&file_->pb) < 0) whole = false;
        avformat_free_context(file_);
        // Only a whole file takes the name: one the disk refused leaves the
        // target as it was.
        if (output_ && whole) {
            output_->Commit();
        } else if (output_) {
            output_->Discard();
        }
    }
    output_.reset();
    file_ = nullptr;
    video_ = audio_ = nullptr;
    headerWritten_ = false;
    failed_ = false;
    avcodec_free_context(&encoder_);
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    platform::FreeSwsContext(&toYuv_);
    videoPosition_ = 0;
    previousTime_ = 0;
    nextVideoIndex_ = 0;
    audioPosition_ = 0;
}

bool CStreamToAvi::Init(void* owner, const std::string& path) {
    Close();
    if (path.empty()) return false;
    owner_ = owner;
    path_ = path;
    // The file is written under a temporary name and takes its own at the
    // end: a file of that name, even the recording being converted, stays
    // until this one is whole.
    auto output = std::make_unique<platform::OutputFile>(path);
    if (!output->Create()) return false;
    // The format is named outright, so the extension of the path has no say in it.
    if (avformat_alloc_output_context2(&file_, nullptr, "avi", nullptr) < 0 || !file_) {
        file_ = nullptr;
        return false;
    }
    // The "file:" prefix keeps a name with a colon from being read as
    // another protocol.
    if (avio_open(&file_->pb, ("file:" + output->TempPath().string()).c_str(), AVIO_FLAG_WRITE) < 0) {
        avformat_free_context(file_);
        file_ = nullptr;
        return false;
    }
    // Handed over once the file is open, so after a failure above Close finds no output to commit.
    output_ = std::move(output);
    packet_ = av_packet_alloc();
    return packet_ != nullptr;
}

// The source size is checked and stored, but the stream takes the target size. video_ is set last,
// so PushVideo refuses frames if a step here failed.
bool CStreamToAvi::CreateVideoStream(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                                     bool compress) {
    if (!file_ || headerWritten_ || video_) return false;
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return false;
    if (targetWidth > platform::kMaxImageSide || targetHeight > platform::kMaxImageSide) return false;
    AVStream* st = avformat_new_stream(file_, nullptr);
    if (!st) return false;
    st->time_base = AVRational{1, kFramesPerSecond};
    st->avg_frame_rate = AVRational{kFramesPerSecond, 1};
    AVCodecParameters* par = st->codecpar;
    if (compress) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        if (!codec) return false;
        encoder_ = avcodec_alloc_context3(codec);
        picture_ = av_frame_alloc();
        if (!encoder_ || !picture_) return false;
        encoder_->width = targetWidth;
        encoder_->height = targetHeight;
        encoder_->pix_fmt = AV_PIX_FMT_YUVJ420P;
        encoder_->color_range = AVCOL_RANGE_JPEG;
        encoder_->time_base = AVRational{1, kFramesPerSecond};
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag the quality is fixed and given in lambda units, hence the factor:
        // quantiser 4 becomes 118 * 4 = 472.
        encoder_->global_quality = FF_QP2LAMBDA * kMjpegQuantiser;
        // Frame threads could hold pictures back, while EncodeMjpeg expects a packet right after
        // each picture.
        encoder_->thread_count = 1;
        // The log level is shared by the whole process: it is lowered to errors, but a quieter
        // setting is kept.
        if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
        if (avcodec_open2(encoder_, codec, nullptr) < 0) return false;
        picture_->format = AV_PIX_FMT_YUVJ420P;
        picture_->width = targetWidth;
        picture_->height = targetHeight;
        if (av_frame_get_buffer(picture_, 0) < 0) return false;
        if (avcodec_parameters_from_context(par, encoder_) < 0) return false;
    } else {
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->codec_tag = 0;  // an uncompressed bitmap
        par->format = AV_PIX_FMT_BGR24;
        par->bits_per_coded_sample = 24;
        par->width = targetWidth;
        par->height = targetHeight;
    }
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    video_ = st;
    return true;
}

// PushAudio divides by the block align and the time base divides by the sample rate, so zeros are
// refused here.
bool CStreamToAvi::CreateAudioStream(uint16_t formatTag, uint16_t channels, uint32_t samplesPerSec,
                                     uint32_t avgBytesPerSec, uint16_t blockAlign, uint16_t bitsPerSample) {
    if (!file_ || headerWritten_ || audio_) return false;
    if (channels == 0 || samplesPerSec == 0 || blockAlign == 0 || avgBytesPerSec == 0) return false;
    const AVCodecID id = PcmCodec(formatTag, bitsPerSample);
    if (id == AV_CODEC_ID_NONE) return false;
    AVStream* st = avformat_new_stream(file_, nullptr);
    if (!st) return false;
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = id;
    par->codec_tag = formatTag;
    par->sample_rate = int(samplesPerSec);
    av_channel_layout_default(&par->ch_layout, channels);
    par->block_align = blockAlign;
    par->bit_rate = int64_t(avgBytesPerSec) * 8;
    par->bits_per_coded_sample = bitsPerSample;
    st->time_base = AVRational{1, int(samplesPerSec)};
    audioBlockAlign_ = blockAlign;
    audio_ = st;
    return true;
}

// Runs on the first push, or from Close if there was none; once the header is out, further calls
// return at once. A refused header sets failed_, so Close does not try again.
bool CStreamToAvi::StartWriting() {
    if (headerWritten_) return true;
    if (failed_ || !file_ || (!video_ && !audio_)) return false;
    AVDictionary* options = nullptr;
    // Bitmap rows run bottom-up, which the header says with a positive
    // height; the frames are turned over on the way in.
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    // The muxer may replace the streams' time bases here, which is why packets are stamped through
    // av_rescale_q afterwards.
    const int result = avformat_write_header(file_, &options);
    av_dict_free(&options);
    if (result < 0) {
        failed_ = true;
        return false;
    }
    headerWritten_ = true;
    return true;
}

// av_write_frame leaves the packet with its caller, so it is emptied here whatever the result and
// can be reused. It does no interleaving either: sound and pictures land in the order they were
// pushed.
bool CStreamToAvi::WritePacket(AVPacket* packet) {
    const bool ok = av_write_frame(file_, packet) >= 0;
    av_packet_unref(packet);
    if (!ok) failed_ = true;
    return ok;
}

// The muxer fills no index before the first frame and refuses long gaps,
// so every index without a frame is written here, as an empty frame.
bool CStreamToAvi::WriteEmptyVideo(int64_t index) {
    av_packet_unref(packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    packet_->stream_index = video_->index;
    packet_->pts = packet_->dts = av_rescale_q(index, AVRational{1, kFramesPerSecond}, video_->time_base);
    packet_->duration = 1;
    return WritePacket(packet_);
}

// Compresses one picture and expects its packet at once, which works because MJPEG pictures do not
// depend on one another.
bool CStreamToAvi::EncodeMjpeg(const unsigned char* bottomUp, AVPacket* packet) {
    const int stride = targetWidth_ * 3;
    SwsContext* ctx = platform::PrepareSwsContext(&toYuv_, targetWidth_, targetHeight_, AV_PIX_FMT_BGR24, true,
                                                  targetWidth_, targetHeight_, AV_PIX_FMT_YUVJ420P, true,
                                                  platform::ScaleFilter::Linear, false);
    // The encoder may still hold a reference to the last picture's buffer. In that case the frame
    // gets a new one, so its data pointers are read after this call.
    if (!ctx || av_frame_make_writable(picture_) < 0) return false;
    // Read the turned-over rows from the last up, so the picture is upright.
    const uint8_t* const src[4] = {bottomUp + std::ptrdiff_t(targetHeight_ - 1) * stride, nullptr, nullptr, nullptr};
    const int srcStride[4] = {-stride, 0, 0, 0};
    if (sws_scale(ctx, src, srcStride, 0, targetHeight_, picture_->data, picture_->linesize) != targetHeight_) {
        return false;
    }
    if (avcodec_send_frame(encoder_, picture_) < 0) return false;
    return avcodec_receive_packet(encoder_, packet) >= 0;
}

// On a new file, a frame at 0 ms moves the position to 1.0005 and takes index 1, with index 0
// written empty. A next frame at 100 ms has a step of 3, reaches 4.0005 and takes index 4, after
// empty frames at 2 and 3.
bool CStreamToAvi::PushVideo(unsigned char* frame, int size, int time, bool keyFrame, long* written) {
    if (!video_ || !frame || !written || failed_) return false;
    const int64_t frameBytes = int64_t(targetWidth_) * targetHeight_ * 3;
    if (size < frameBytes) return false;

    // Subtracting in double keeps two distant int times from overflowing.
    const float step = float((double(time) - previousTime_) * kFramesPerSecond / 1000.0);
    // A step below 1.0005 (or not a number) moves by 1.0005, so frames that
    // arrive faster than 30 a second still each get an index of their own.
    const float position = !(step >= 1.0005f) ? videoPosition_ + 1.0005f : videoPosition_ + step;
    // The fraction stays in the position and adds up: from 0, two steps of 1.5 reach 1.5 and 3.0,
    // so indexes 1 and 3.
    const int64_t index = int64_t(position);
    // Checked before the rows are turned and the position moves, so a refused frame leaves buffer
    // and clock as they were.
    if (index - nextVideoIndex_ > kMaxGapFrames) return false;

    // Both branches below expect bottom-up rows: the raw one copies them in that order,
    // EncodeMjpeg reads them from the end.
    platform::FlipRowsInPlace(frame, targetWidth_ * 3, targetWidth_ * 3, targetHeight_);
    if (!StartWriting()) return false;
    videoPosition_ = position;
    previousTime_ = time;
    for (int64_t i = nextVideoIndex_; i < index; ++i) {
        if (!WriteEmptyVideo(i)) return false;
    }

    av_packet_unref(packet_);
    if (encoder_) {
        if (!EncodeMjpeg(frame, packet_)) return false;
        // Each MJPEG picture stands alone, whatever the caller's flag says.
        keyFrame = true;
    } else {
        const int row = targetWidth_ * 3;
        const int padded = PaddedRow(targetWidth_);
        if (av_new_packet(packet_, padded * targetHeight_) < 0) return false;
        for (int y = 0; y < targetHeight_; ++y) {
            uint8_t* out = packet_->data + std::ptrdiff_t(y) * padded;
            std::memcpy(out, frame + std::ptrdiff_t(y) * row, std::size_t(row));
            // av_new_packet does not initialise the data, so the padding would otherwise carry
            // stray memory into the file.
            std::memset(out + row, 0, std::size_t(padded - row));
        }
    }
    // Read now, because WritePacket empties the packet.
    const long bytes = packet_->size;
    packet_->stream_index = video_->index;
    packet_->pts = packet_->dts = av_rescale_q(index, AVRational{1, kFramesPerSecond}, video_->time_base);
    packet_->duration = 1;
    packet_->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    if (!WritePacket(packet_)) return false;
    nextVideoIndex_ = index + 1;
    *written = bytes;
    return true;
}

// Sound comes without a time: each block starts where the one before ended, so a pause between
// pushes leaves no gap. The data is copied, and the caller keeps its buffer.
bool CStreamToAvi::PushAudio(unsigned char* data, int size, long* written) {
    if (!audio_ || !data || !written || size <= 0 || failed_) return false;
    if (!StartWriting()) return false;
    // With 16-bit stereo the block align is 4, so 17640 bytes are 4410 sample frames, a tenth of a
    // second at 44100 Hz.
    const int64_t samples = size / audioBlockAlign_;
    av_packet_unref(packet_);
    if (av_new_packet(packet_, size) < 0) return false;
    std::memcpy(packet_->data, data, std::size_t(size));
    const AVRational rate{1, audio_->codecpar->sample_rate};
    packet_->stream_index = audio_->index;
    packet_->pts = packet_->dts = av_rescale_q(audioPosition_, rate, audio_->time_base);
    packet_->duration = av_rescale_q(samples, rate, audio_->time_base);
    packet_->flags = AV_PKT_FLAG_KEY;
    if (!WritePacket(packet_)) return false;
    audioPosition_ += samples;
    *written = size;
    return true;
}
