#pragma once

// The second generation of the recording protocol ("/qaxil/crp2"): the seek
// and read requests, and the reading of one binary reply (a video frame, a
// video frame with a privacy mask, an audio block or the end of the
// recordings, each with the cursor the next read hands back). Plain
// functions over the received bytes, which are outside input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tovik/typelib/PlaybackTypes.h"

namespace tovik {

enum class Crp2Kind {
    Unusable,
    Video,        // kind 1
    Audio,        // kind 2
    VideoMasked,  // kind 3
    End,          // kind 255
};

// Codec ids of the device's video.
enum Crp2VideoCodec : std::int32_t {
    CRP2_CODEC_JPEG = 7,
    CRP2_CODEC_MPEG4 = 9,
    CRP2_CODEC_MPEG4_ALT = 10,
    CRP2_CODEC_H264 = 36,
};

// Status bits of a video reply.
enum Crp2Status : std::uint32_t {
    CRP2_STATUS_NO_SIGNAL = 0x0001,
    CRP2_STATUS_MOTION = 0x0010,
    CRP2_STATUS_MASKING = 0x1000,
    CRP2_STATUS_SCENE_CHANGE = 0x2000,
};

inline constexpr std::size_t kCrp2MaskSize = 150;
inline constexpr std::size_t kMaxCursorText = 63;

// One reply; the pointers point into the bytes that were read.
struct Crp2Reply {
    Crp2Kind kind = Crp2Kind::Unusable;
    std::string cursor;
    std::int32_t codec = 0;
    std::int64_t timeMs = 0;
    // Video.
    bool audioPresent = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int nameCorner = 0;
    int timeStampCorner = 0;
    std::string cameraName;
    std::int32_t zoneOffsetSeconds = 0;  // east of UTC
    std::uint32_t status = 0;
    const std::uint8_t* mask = nullptr;  // VideoMasked only
    // Audio.
    std::int32_t carried1 = 0;
    std::int32_t carried2 = 0;

    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
};

struct Crp2Flags {
    bool noSignal = false;
    bool motion = false;
    bool masking = false;
    bool sceneChange = false;
};
Crp2Flags FlagsOfStatus(std::uint32_t status);

// Reads one reply body (the received bytes). Unusable: too short or too
// long, an unknown kind, a length field that runs past the bytes or is
// smaller than its kind's fixed part, an empty video payload.
Crp2Reply ParseCrp2Reply(const std::uint8_t* body, std::size_t size);

// The key-frame test of the device's video codec; 0 for any other codec or
// a payload too short to tell.
bool Crp2KeyFrame(std::int32_t codec, const std::uint8_t* payload, std::size_t length);

std::string Crp2SeekRequest(int camera, const SEEK_TIME& start);
std::string Crp2ReadRequest(std::string_view cursor, std::string_view daylight);
// Reads go out with the seek's opposite daylight word.
const char* Crp2ReadDaylight(const SEEK_TIME& start);

}  // namespace tovik
