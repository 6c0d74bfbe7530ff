#pragma once

#include <cstddef>
#include <cstdint>

namespace tovik {

// The 16-bit PCM bytes that one compressed audio block of `length` bytes
// decodes to at most; -1 for a codec the stream cannot play.
long long PcmSizeFor(std::int32_t codec, std::int64_t length);

// One camera's audio decoder: keeps the decoder state of the codec it was
// last used for (the ADPCM codecs carry their predictor from block to
// block) and starts a fresh one when the codec changes.
class AudioBlockDecoder {
public:
    AudioBlockDecoder() = default;
    ~AudioBlockDecoder();
    AudioBlockDecoder(const AudioBlockDecoder&) = delete;
    AudioBlockDecoder& operator=(const AudioBlockDecoder&) = delete;

    // Decodes `length` bytes of `codec` into 16-bit samples; the bytes
    // written, never more than `capacity` (0 for an unknown codec).
    std::size_t Decode(std::int32_t codec, const std::uint8_t* data, std::size_t length, std::uint8_t* output,
                       std::size_t capacity);

private:
    void Reset();

    std::int32_t codec_ = 0;
    void* state_ = nullptr;
};

}  // namespace tovik
