/*
 * Produces encoded test video and audio in short loops and hands out single frames or blocks of
 * them by index. Video and Audio each look up a process-wide LoopCache by the parameters that
 * shape the bytes; the first call for a key encodes the whole loop, and later ones share the
 * stored buffers. Indexes may run on past the loop, as the cache wraps them. A failed encode gives
 * an empty loop, which callers see as null.
 */
#include "RecordingMedia.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "LiveVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace dvrsim {

namespace {

constexpr int kSampleRate = 8000;
constexpr int kBlockSamples = kSampleRate * RecordingMedia::kAudioBlockMs / 1000;

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    void operator()(AVFrame* f) const { av_frame_free(&f); }
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Four-byte start codes become three-byte ones, the only form the first
// generation's codec sniff knows.
std::vector<std::uint8_t> ShortStartCodes(const std::uint8_t* data, int size) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        // Skips only the first zero of 00 00 00 01, leaving 00 00 01. H.264 escapes such runs
        // inside its payloads, so nothing but start codes changes.
        if (i + 3 < size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) continue;
        out.push_back(data[i]);
    }
    return out;
}

// Noise that moves from picture to picture, outside the marks' box.
void AddGrain(AVFrame* f, int index) {
    // The seed depends on the index alone, so a picture gets the same noise whenever its loop is
    // made.
    std::uint32_t seed = 0x9E3779B9u * static_cast<std::uint32_t>(index + 1);
    // The marks' area scales with the picture: at 176 by 120 the noise leaves out x below 64 in
    // rows 0 to 49, so the marks stay readable.
    const int boxRight = f->width * 28 / 88 + 8, boxBottom = f->height * 21 / 60 + 8;
    for (int y = 0; y < f->height; ++y) {
        std::uint8_t* row = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
        for (int x = y < boxBottom ? boxRight : 0; x < f->width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits, 0 to 31, shift the luma by -16 to 15; the clamp stops dark or
            // bright pixels from wrapping round.
            row[x] = static_cast<std::uint8_t>(std::clamp(int(row[x]) + int(seed >> 27) - 16, 0, 255));
        }
    }
}

// Encodes the pictures in one pass, since predicted frames build on earlier ones. The result is
// the full loop or empty: a shorter one would upset the index arithmetic and key frame spacing of
// those who repeat it.
std::vector<Bytes> EncodeVideoLoop(const std::string& codecName, int camera, int width, int height, int keyInterval,
                                   bool grain) {
    std::vector<Bytes> frames;
    const char* encoderName = codecName == "mpeg4" ? "mpeg4" : codecName == "jpeg" ? "mjpeg" : codecName == "h264" ? "libx264" : nullptr;
    if (!encoderName) return frames;
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) return frames;
    std::unique_ptr<AVCodecContext, CodecDeleter> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, CodecDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, CodecDeleter> packet(av_packet_alloc());
    if (!context || !frame || !packet) return frames;
    const bool jpeg = codecName == "jpeg";
    context->width = width;
    context->height = height;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    context->gop_size = keyInterval;
    // No B-frames and a single thread, so that each picture sent yields its packet at once; the
    // loop below takes a packet that is not ready for a failure.
    context->max_b_frames = 0;
    context->thread_count = 1;
    AVDictionary* options = nullptr;
    if (codecName == "h264") {
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "tune", "zerolatency", 0);
        av_dict_set(&options, "forced-idr", "1", 0);
        // Scene-cut detection would add key frames of its own between those set by keyInterval.
        av_dict_set(&options, "x264-params", "scenecut=0", 0);
    } else {
        // QSCALE makes the encoder take its quantizer from frame->quality, set to the same value
        // for each picture below.
        context->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    }
    const int opened = avcodec_open2(context.get(), codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
    // not the open succeeded.
    av_dict_free(&options);
    if (opened < 0) return frames;
    frame->width = width;
    frame->height = height;
    frame->format = context->pix_fmt;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return frames;

    const int length = RecordingMedia::LoopLength(keyInterval);
    for (int i = 0; i < length; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; drawing straight
        // into it would change that picture too.
        av_frame_make_writable(frame.get());
        FillTestPicture(frame->data, frame->linesize, width, height, camera, i);
        if (grain) AddGrain(frame.get(), i);
        frame->pts = i;
        frame->quality = FF_QP2LAMBDA * 4;
        // Forces a key frame at 0, keyInterval, 2 * keyInterval and so on; with forced-idr x264
        // makes them IDR frames, from which decoding can start.
        frame->pict_type = i % keyInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_receive_packet(context.get(), packet.get()) < 0)
            return {};
        std::vector<std::uint8_t> bytes = codecName == "h264"
                                              ? ShortStartCodes(packet->data, packet->size)
                                              : std::vector<std::uint8_t>(packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
        frames.push_back(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    }
    return frames;
}

std::vector<std::uint8_t> EncodeAudioStream(const std::string& codecName, const std::vector<std::int16_t>& samples) {
    if (codecName == "pcm") {
        std::vector<std::uint8_t> out(samples.size() * 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            out[2 * i] = static_cast<std::uint8_t>(samples[i] & 0xFF);
            out[2 * i + 1] = static_cast<std::uint8_t>((samples[i] >> 8) & 0xFF);
        }
        return out;
    }
    const char* encoderName = codecName == "g711u" ? "pcm_mulaw" : codecName == "g711a" ? "pcm_alaw" : codecName == "g726" ? "g726" : nullptr;
    if (!encoderName) return {};
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) return {};
    std::unique_ptr<AVCodecContext, CodecDeleter> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, CodecDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, CodecDeleter> packet(av_packet_alloc());
    if (!context || !frame || !packet) return {};
    context->sample_rate = kSampleRate;
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = 32000;  // G.726: four-bit codes
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return {};
    // Encoders without a fixed frame size report 0; they get 800 samples at a time.
    const int chunk = context->frame_size > 0 ? context->frame_size : kBlockSamples;
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < samples.size(); at += static_cast<std::size_t>(chunk)) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(chunk), samples.size() - at));
        // av_frame_unref below resets these fields, and av_frame_get_buffer needs them to size the
        // buffer, so they are set again on each round.
        frame->nb_samples = n;
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = kSampleRate;
        av_channel_layout_default(&frame->ch_layout, 1);
        if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
        std::copy(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at) + n,
                  reinterpret_cast<std::int16_t*>(frame->data[0]));
        if (avcodec_send_frame(context.get(), frame.get()) < 0) return {};
        av_frame_unref(frame.get());
        while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    }
    return out;
}

std::vector<Bytes> EncodeAudioLoop(const std::string& codecName, int camera) {
    std::vector<std::int16_t> samples;
    for (int b = 0; b < RecordingMedia::kAudioBlocks; ++b) {
        std::vector<std::int16_t> block = RecordingMedia::ToneBlock(camera, b);
        samples.insert(samples.end(), block.begin(), block.end());
    }
    // The blocks are joined before encoding because G.726 adapts as it goes: encoded singly, each
    // would start from a reset state that a decoder running on does not share.
    const std::vector<std::uint8_t> stream = EncodeAudioStream(codecName, samples);
    std::vector<Bytes> blocks;
    if (stream.empty()) return blocks;
    // Equal cuts work because these codecs spend a fixed number of bits per sample: the loop's
    // 40000 samples make 80000 bytes of PCM, 40000 of G.711 or 20000 of G.726, so 1600, 800 or 400
    // a block.
    const std::size_t blockBytes = stream.size() / RecordingMedia::kAudioBlocks;
    for (int b = 0; b < RecordingMedia::kAudioBlocks; ++b) {
        const auto first = stream.begin() + static_cast<long>(blockBytes * static_cast<std::size_t>(b));
        blocks.push_back(std::make_shared<const std::vector<std::uint8_t>>(first, first + static_cast<long>(blockBytes)));
    }
    return blocks;
}

// Loops made so far, each made once by whichever request wants it first.
template <class Key>
class LoopCache {
public:
    // Finds or adds the entry under the mutex but encodes outside it, so a slow encode holds up
    // only callers of the same key, who wait in call_once. After that the items no longer change
    // and are read without the lock. An empty result is kept too, so a missing encoder is not
    // tried again.
    template <class Make>
    Bytes Get(const Key& key, int index, Make make) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto& slot = entries_[key];
            if (!slot) slot = std::make_shared<Entry>();
            entry = slot;
        }
        std::call_once(entry->made, [&] { entry->items = make(); });
        if (entry->items.empty()) return nullptr;
        const int n = static_cast<int>(entry->items.size());
        // The second modulo brings negative indexes into range: -1 of 50 becomes 49.
        return entry->items[static_cast<std::size_t>(((index % n) + n) % n)];
    }

private:
    struct Entry {
        std::once_flag made;
        std::vector<Bytes> items;
    };
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Entry>> entries_;
};

}  // namespace

Bytes RecordingMedia::Video(const std::string& codec, int camera, int width, int height, int keyInterval, int index,
                            bool grain) {
    static LoopCache<std::tuple<std::string, int, int, int, int, bool>> cache;
    return cache.Get({codec, camera, width, height, keyInterval, grain}, index,
                     [&] { return EncodeVideoLoop(codec, camera, width, height, keyInterval, grain); });
}

Bytes RecordingMedia::Audio(const std::string& codec, int camera, int index) {
    static LoopCache<std::tuple<std::string, int>> cache;
    return cache.Get({codec, camera}, index, [&] { return EncodeAudioLoop(codec, camera); });
}

int RecordingMedia::AudioCodecId(const std::string& codec) {
    if (codec == "pcm") return 25;
    if (codec == "g711u") return 31;
    if (codec == "g711a") return 32;
    if (codec == "g726") return 34;
    return 0;
}

std::vector<std::int16_t> RecordingMedia::ToneBlock(int camera, int index) {
    std::vector<std::int16_t> samples(kBlockSamples);
    // Cameras 16 apart share a pitch. Steps of 50 Hz fit whole cycles into a 100 ms block (camera
    // 1: 450 Hz, 45 cycles), so the loop closes without a jump.
    const double pitch = 400.0 + 50.0 * (camera % 16);
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < kBlockSamples; ++i) {
        const double t = double(index * kBlockSamples + i) / kSampleRate;
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(8000.0 * std::sin(2 * kPi * pitch * t));
    }
    return samples;
}

}  // namespace dvrsim
