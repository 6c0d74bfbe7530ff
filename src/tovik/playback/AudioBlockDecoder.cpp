/*
 * Decodes compressed audio blocks to 16-bit PCM through the codec library, and copies blocks that
 * are PCM already. Decode() keeps the current codec in codec_ and the library's decoder in state_,
 * which it creates on first use. A codec change and destruction both go through Reset(), which
 * reads codec_ to pick the matching destroy function, so the two fields must change together.
 * PcmSizeFor() is plain arithmetic and touches no decoder.
 */
#include "tovik/playback/AudioBlockDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "dorvex/codec/audio_decoder.h"
#include "tovik/playback/PlaybackRecords.h"

namespace tovik {

long long PcmSizeFor(std::int32_t codec, std::int64_t length) {
    switch (codec) {
    // Three-bit samples, rounded up: 20 bytes are 160 bits, (160 + 2) / 3 = 54 samples, 108 bytes
    // of PCM.
    case AUDIO_CODEC_G723: return length <= 0 ? 0 : 2 * ((8 * length + 2) / 3);
    case AUDIO_CODEC_PCM: return std::max<std::int64_t>(length, 0);
    case AUDIO_CODEC_G711_MULAW:
    case AUDIO_CODEC_G711_ALAW: return length < 0 ? 0 : 2 * length;
    case AUDIO_CODEC_G726: return std::max<std::int64_t>(length, 0) * 4;
    default: return -1;
    }
}

AudioBlockDecoder::~AudioBlockDecoder() { Reset(); }

void AudioBlockDecoder::Reset() {
    switch (codec_) {
    case AUDIO_CODEC_G723: g723_encoder_destroy(static_cast<g72x_state_t*>(state_)); break;
    case AUDIO_CODEC_G711_MULAW:
    case AUDIO_CODEC_G711_ALAW: g711_encoder_destroy(static_cast<g711_state_t*>(state_)); break;
    case AUDIO_CODEC_G726: g726_decoder_destroy(static_cast<g72x_state_t*>(state_)); break;
    default: break;
    }
    state_ = nullptr;
    codec_ = 0;
}

std::size_t AudioBlockDecoder::Decode(std::int32_t codec, const std::uint8_t* data, std::size_t length,
                                      std::uint8_t* output, std::size_t capacity) {
    // Must come before codec_ is overwritten, because Reset() destroys state_ according to the old
    // codec.
    if (codec != codec_) Reset();
    codec_ = codec;
    if (!data || !output || length == 0) return 0;
    if (codec == AUDIO_CODEC_PCM) {
        // Rounds down to whole 16-bit samples: length 8 with capacity 5 copies 4 bytes.
        const std::size_t n = std::min(length, capacity) & ~std::size_t(1);
        std::memcpy(output, data, n);
        return n;
    }
    if (!state_) {
        switch (codec) {
        case AUDIO_CODEC_G723: state_ = g723_decoder_create(); break;
        case AUDIO_CODEC_G711_MULAW: state_ = g711_mulaw_decoder_create(); break;
        case AUDIO_CODEC_G711_ALAW: state_ = g711_alaw_decoder_create(); break;
        case AUDIO_CODEC_G726: state_ = g726_decoder_create(); break;
        default: return 0;
        }
        if (!state_) return 0;
    }
    // At this bound eight times the byte count still fits an int.
    const int bytes = static_cast<int>(std::min<std::size_t>(length, INT_MAX / 8));
    const int samples = static_cast<int>(std::min<std::size_t>(capacity / 2, INT_MAX));
    const char* in = reinterpret_cast<const char*>(data);
    auto* out = reinterpret_cast<unsigned short*>(output);
    int written = -1;
    switch (codec) {
    case AUDIO_CODEC_G723: written = g723_decode(static_cast<g72x_state_t*>(state_), in, bytes, out, samples); break;
    case AUDIO_CODEC_G711_MULAW:
    case AUDIO_CODEC_G711_ALAW:
        // Zero means success here, not a count, so the sample count is taken from the input: one
        // byte gives one sample.
        if (g711_decode(static_cast<g711_state_t*>(state_), in, bytes, out, samples) == 0) written = bytes;
        break;
    case AUDIO_CODEC_G726: written = g726_decode(static_cast<g72x_state_t*>(state_), in, bytes, out, samples); break;
    default: break;
    }
    return written > 0 ? std::size_t(written) * 2 : 0;
}

}  // namespace tovik
