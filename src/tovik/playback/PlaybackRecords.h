#pragma once

// What the camera handlers of remote playback keep queued: received video
// frames and audio blocks, and the byte budget that bounds them per camera.
// Records are made on a handler's fetch thread and used and released on the
// playback stream's worker, always under the handler's lock.

#include <cstdint>
#include <memory>

namespace tovik {

// The hard bound of each kind of record per camera; a record that would
// reach it is refused.
inline constexpr std::uint32_t kRecordBudgetLimit = 0x200000;
// Fetch threads stop asking for more once a kind holds this much.
inline constexpr std::uint32_t kFetchPauseBytes = 0x100000;

// One received compressed video frame.
struct VIDEO_RECORD {
    // The payload, with 16 spare bytes after it for decoders that read ahead.
    std::unique_ptr<std::uint8_t[]> data;
    // Generation 1: 1 MPEG-4, 2 JPEG, 3 H.264, 0 unknown (sniffed).
    // Generation 2: the device's codec id (7 JPEG, 9 or 10 MPEG-4, 36 H.264).
    std::int32_t codec = 0;
    std::uint32_t length = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t nextIndex = 0;  // generation 1: the frame index of the reply
    std::int64_t seconds = 0;    // since 1970 on the DVR's clock
    std::int64_t milliseconds = 0;
    std::uint16_t camera = 0;
    char cameraName[128] = {};  // UTF-8, zero-terminated
    std::int32_t nameCorner = 0;
    std::int32_t timeStampCorner = 0;
    std::uint8_t mask[150] = {};  // privacy mask; zero without one
    std::uint8_t noSignal = 0;
    std::uint8_t masking = 0;
    std::uint8_t motion = 0;
    std::uint8_t sceneChange = 0;
    std::uint8_t key = 0;
    std::uint8_t audioPresent = 0;  // generation 2 only

    std::int64_t TimeMs() const { return seconds * 1000 + milliseconds; }
};

// One block of audio: as received (compressed), or decoded to 16-bit PCM.
struct AUDIO_RECORD {
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t length = 0;
    // 24 G.723 (3-bit codes), 25 raw 16-bit PCM, 31 G.711 mu-law,
    // 32 G.711 A-law, 34 G.726 (4-bit codes).
    std::int32_t codec = 0;
    std::int32_t camera = 0;
    std::int32_t carried1 = 0;  // copied from the reply, not used
    std::int32_t carried2 = 0;
    std::int64_t seconds = 0;
    std::int64_t milliseconds = 0;

    std::int64_t TimeMs() const { return seconds * 1000 + milliseconds; }
};

enum AudioCodec : std::int32_t {
    AUDIO_CODEC_G723 = 24,
    AUDIO_CODEC_PCM = 25,
    AUDIO_CODEC_G711_MULAW = 31,
    AUDIO_CODEC_G711_ALAW = 32,
    AUDIO_CODEC_G726 = 34,
};

// The payload bytes one handler's records hold now. Changed only together
// with the making or releasing of a record, under the handler's lock.
struct RECORD_BUDGET {
    std::uint32_t video = 0;
    std::uint32_t audio = 0;
};

using VideoRecordPtr = std::unique_ptr<VIDEO_RECORD>;
using AudioRecordPtr = std::unique_ptr<AUDIO_RECORD>;

// A cleared record with a cleared payload buffer of `length` bytes counted
// in the budget; null when the budget refuses it or memory is short.
VideoRecordPtr NewVideoRecord(std::uint32_t length, RECORD_BUDGET& budget);
AudioRecordPtr NewAudioRecord(std::uint32_t length, RECORD_BUDGET& budget);
// Takes the record's length off the budget and frees it; null does nothing.
void ReleaseVideoRecord(VideoRecordPtr record, RECORD_BUDGET& budget);
void ReleaseAudioRecord(AudioRecordPtr record, RECORD_BUDGET& budget);

// An audio record outside any budget (the stream's decoded PCM blocks).
AudioRecordPtr NewUncountedAudioRecord(std::uint32_t length);

}  // namespace tovik
