#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dvrsim {

// The recordings' video and audio, made with libavcodec when first asked
// for and kept for the process (encoding every frame as it is served would
// cost more than the machine has).
//
// Video: each camera, codec, size and key interval has a loop of
// LoopLength(keyInterval) pictures drawn like the live ones (the camera
// number and a counter, ReadFrameMarks reads them back), the counter
// running 0..LoopLength-1, with a key frame every `keyInterval` frames, so
// frame i of a recording file is loop frame i mod LoopLength. With `grain`
// the pictures carry moving noise outside the marks. H.264 goes out
// with three-byte start codes.
//
// Audio: each camera and codec has a loop of kAudioBlocks blocks of
// kAudioBlockMs of a tone whose pitch differs by camera, 8000 samples per
// second, encoded as one stream and cut into blocks.
class RecordingMedia {
public:
    static constexpr int kLoopKeyFrames = 30;
    static constexpr int kAudioBlockMs = 100;
    static constexpr int kAudioBlocks = 50;

    static int LoopLength(int keyInterval) { return keyInterval * kLoopKeyFrames; }

    // Null when the codec is unknown or its encoder is missing.
    static std::shared_ptr<const std::vector<std::uint8_t>> Video(const std::string& codec, int camera, int width,
                                                                  int height, int keyInterval, int index,
                                                                  bool grain = false);
    // Audio codecs "pcm", "g711u", "g711a", "g726"; null for others.
    static std::shared_ptr<const std::vector<std::uint8_t>> Audio(const std::string& codec, int camera, int index);
    // The device's codec id of an audio codec name (25, 31, 32, 34), 0 for none.
    static int AudioCodecId(const std::string& codec);
    // The 16-bit samples a block of the camera's tone holds before encoding.
    static std::vector<std::int16_t> ToneBlock(int camera, int index);
};

}  // namespace dvrsim
