/*
 * Gives the AVI tests three views of a finished file: its streams and packets as libavformat sees
 * them, its pictures as BGR pixels, and single words of its raw header. The functions share no
 * state; each takes a path, opens the file anew and is done with it on return, so the writer must
 * have closed the file first. A file that cannot be opened is answered through the result: opened
 * stays false, the frame list is empty, or the word is -1.
 */
#include "AviReader.h"

#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace velmora::test {

AviContents ReadAvi(const std::string& path) {
    AviContents out;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return out;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return out;
    }
    // Set only after both the open and the stream probe succeed, so a test can tell an unreadable
    // file from one that merely has no packets.
    out.opened = true;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        AviStreamInfo info;
        info.codec = avcodec_get_name(st->codecpar->codec_id);
        info.width = st->codecpar->width;
        info.height = st->codecpar->height;
        info.frameRateNum = st->r_frame_rate.num;
        info.frameRateDen = st->r_frame_rate.den;
        info.frames = st->nb_frames;
        info.sampleRate = st->codecpar->sample_rate;
        info.channels = st->codecpar->ch_layout.nb_channels;
        info.blockAlign = st->codecpar->block_align;
        info.bitRate = st->codecpar->bit_rate;
        out.streams.push_back(info);
    }
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        // An empty chunk takes up a frame index but holds no picture, so the packets can number
        // fewer than the header's frame count.
        if (pkt->size > 0) {
            out.packets.push_back({pkt->stream_index, pkt->pts, pkt->size, (pkt->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return out;
}

std::vector<std::vector<uint8_t>> DecodeAviVideo(const std::string& path, int* width, int* height) {
    std::vector<std::vector<uint8_t>> frames;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return frames;
    avformat_find_stream_info(ctx, nullptr);
    const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&ctx);
        return frames;
    }
    const AVCodec* codec = avcodec_find_decoder(ctx->streams[index]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, ctx->streams[index]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    // One packet may yield no frame or several, so this reads until the decoder reports an error,
    // which includes its asking for more input.
    auto take = [&]() {
        while (avcodec_receive_frame(dec, frame) >= 0) {
            *width = frame->width;
            *height = frame->height;
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
            std::vector<uint8_t> bgr(std::size_t(frame->width) * frame->height * 3);
            uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
            // Rows are packed without padding: a width of 350 gives a stride of 1050 bytes,
            // although the AVI file stores 1052.
            const int stride[4] = {frame->width * 3, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            frames.push_back(std::move(bgr));
        }
    };
    while (av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == index && pkt->size > 0 && avcodec_send_packet(dec, pkt) >= 0) take();
        av_packet_unref(pkt);
    }
    // A null packet starts draining, so that frames the decoder still holds come out in the last
    // take().
    avcodec_send_packet(dec, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
    return frames;
}

// The offset counts from the tag's first byte, so 8 passes the tag and the chunk size after it. A
// word that does not lie wholly inside the file gives -1. The 64-bit result keeps that apart from
// stored data: the bytes FF FF FF FF give 4294967295.
int64_t AviHeaderWord(const std::string& path, const char tag[4], int offset) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = bytes.find(std::string(tag, 4));
    if (at == std::string::npos || at + offset + 4 > bytes.size()) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + offset);
    return int64_t(p[0]) | int64_t(p[1]) << 8 | int64_t(p[2]) << 16 | int64_t(p[3]) << 24;
}

}  // namespace velmora::test
