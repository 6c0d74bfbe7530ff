// Coded pictures and sound from recordings and files: the first byte picks
// JPEG decoding (in each output format), a raw MPEG-4 stream file read to its
// end, the audio decoders, or a VQ5 recording read as a media file (every
// packet decoded, then both seeks).
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "dorvex/codec/audio_decoder.h"
#include "dorvex/codec/jpeg_codec.h"
#include "dorvex/media/CMediaFile.h"

namespace {

// Decodes the same bytes once per output format with one decoder, so state left by one pass meets
// the next. The results are ignored, since no picture is compared.
void Jpeg(const uint8_t* data, std::size_t size) {
    // 4 << 20 is 4194304 bytes, kept across inputs so that it is not allocated and zeroed each
    // time; output_size passes this limit to the decoder.
    static std::vector<uint8_t> picture(4u << 20);
    jpegdec_t* dec = jpegdec_create(nullptr);
    for (int format : {CODEC_FRAME_I420, CODEC_FRAME_BGR24, CODEC_FRAME_RGB24}) {
        codec_frame_t in{};
        in.data = const_cast<uint8_t*>(data);
        in.size = int(size);
        in.flags = format;
        in.output = picture.data();
        in.output_size = int(picture.size());
        codec_result_t out{};
        jpegdec_decode(dec, &in, &out);
    }
    jpegdec_destroy(dec);
}

void RawMpeg4(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile("input.mp4", data, size).string();
    CDataPacketAllocator allocator;
    CMediaFile* file = mediafile_create_from_filename(&allocator, path.c_str(), nullptr);
    if (!file) return;
    // At most 1000 packets, which bounds the reads of one input; a null packet ends them sooner.
    for (int i = 0; i < 1000; ++i) {
        DATA_PACKET* p = file->ReadPacket();
        if (!p) break;
        // Each packet goes back to the allocator the file was created with, and the file is
        // deleted before that allocator leaves scope.
        allocator.put(p);
    }
    delete file;
}

void Audio(const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const char* bytes = reinterpret_cast<const char*>(data);
    // Ten input bytes give room for 44 samples: the G.711 call is told of all 44, the G.726 call
    // of 20, and the G.723 call of what g723_sample_capacity answers.
    std::vector<unsigned short> samples(size * 4 + 4);
    g711_state_t* mu = g711_mulaw_decoder_create();
    g711_decode(mu, bytes, int(size), samples.data(), int(samples.size()));
    g711_encoder_destroy(mu);
    g72x_state_t* g723 = g723_decoder_create();
    g723_decode(g723, bytes, int(size), samples.data(), g723_sample_capacity(int(size)));
    g723_encoder_destroy(g723);
    g72x_state_t* g726 = g726_decoder_create();
    g726_decode(g726, bytes, int(size), samples.data(), int(size) * 2);
    g726_decoder_destroy(g726);
}

void Vq5Media(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile("input.vq5", data, size).string();
    CDataPacketAllocator allocator;
    CMediaFile* file = mediafile_create_from_filename(&allocator, path.c_str(), nullptr);
    if (!file) return;
    // Reads up to 1000 packets from wherever the file stands, so it serves both the first pass and
    // the reading after a seek.
    auto readSome = [&] {
        for (int i = 0; i < 1000; ++i) {
            DATA_PACKET* p = file->ReadPacket();
            if (!p) break;
            allocator.put(p);
        }
    };
    readSome();
    int seconds = 0;
    int microseconds = 0;
    file->GetBeginTime(&seconds, &microseconds);
    // Seeks to the begin time the file itself reports; both parts stay 0 if the call sets nothing.
    file->SeekTime(seconds, microseconds);
    readSome();
    file->SeekKeyFrame(-1);
    file->SeekKeyFrame(1);
    readSome();
    delete file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The selector byte is not part of the body: with data[0] = 6, 6 % 4 = 2 sends the remaining
    // size - 1 bytes to Audio.
    const uint8_t* body = data + 1;
    const std::size_t rest = size - 1;
    switch (data[0] % 4) {
        case 0: Jpeg(body, rest); break;
        case 1: RawMpeg4(body, rest); break;
        case 2: Audio(body, rest); break;
        default: Vq5Media(body, rest); break;
    }
    return 0;
}
