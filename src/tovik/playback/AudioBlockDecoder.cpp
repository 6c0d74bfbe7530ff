#include "tovik/playback/AudioBlockDecoder.h"

#include <algorithm>
#include <cstring>

#include "tovik/playback/PlaybackRecords.h"

namespace tovik {

long long PcmSizeFor(std::int32_t codec, std::int64_t length) {
    switch (codec) {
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
    state_ = nullptr;
    codec_ = 0;
}

std::size_t AudioBlockDecoder::Decode(std::int32_t codec, const std::uint8_t* data, std::size_t length,
                                      std::uint8_t* output, std::size_t capacity) {
    if (codec != codec_) Reset();
    codec_ = codec;
    if (!data || !output) return 0;
    switch (codec) {
    case AUDIO_CODEC_PCM: {
        const std::size_t n = std::min(length, capacity) & ~std::size_t(1);
        std::memcpy(output, data, n);
        return n;
    }
    default:
        return 0;
    }
}

}  // namespace tovik
