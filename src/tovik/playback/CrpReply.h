#pragma once

// The first generation of the recording protocol ("/qaxil/crp/seek" and
// "/qaxil/crp/read"): the requests, and the reading of one frame reply (an
// optional "INFO" record, the 128-byte "HXRP" header, the payload). Plain
// functions over the received bytes; the reply is outside input, so every
// text is bounded and every length checked against what was received.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tovik/typelib/PlaybackTypes.h"

namespace tovik {

inline constexpr std::size_t kCrpHeaderSize = 128;
// Longest reply (received bytes) a handler reads.
inline constexpr std::size_t kMaxFrameReply = 0x100000 - 1;
// Longest camera name and index text taken from a reply.
inline constexpr std::size_t kMaxInfoName = 127;
inline constexpr std::size_t kMaxIndexText = 63;

// Codes of the sniffed payload.
enum SniffedCodec : int {
    SNIFFED_UNKNOWN = 0,
    SNIFFED_MPEG4 = 1,
    SNIFFED_JPEG = 2,
    SNIFFED_H264 = 3,
};

// What the optional INFO record says.
struct CrpInfo {
    int width = 0;
    int height = 0;
    std::string cameraName;
    int nameCorner = 0;
    int timeStampCorner = 0;
    bool noSignal = false;
    bool motion = false;
    bool masking = false;
    bool sceneChange = false;
};

// One usable frame reply.
struct CrpFrame {
    CrpInfo info;
    std::string index;          // names the recording file on the device
    std::int64_t frameIndex = 0;  // -1: the index holds no further frame; -2: no further recording
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
    std::size_t payloadOffset = 0;
    std::uint32_t payloadLength = 0;
    int codec = SNIFFED_UNKNOWN;
    bool key = false;
};

// Reads one reply body (the received bytes). False when it cannot be used:
// too short or too long, an INFO record of an unknown kind or without its
// header, no "HXRP", a payload running past the end.
bool ParseCrpReply(std::string_view body, CrpFrame& out);

// The INFO record at the start of `body` (which begins with "INFO"); the
// offset of the frame header behind it, or npos when the record is unusable.
std::size_t ParseCrpInfo(std::string_view body, CrpInfo& out);

int SniffCodec(const std::uint8_t* payload, std::size_t length);
// The key flag from the 16-bit word at byte 145 of a frame (its header
// and payload, after any INFO record); not key when the frame is too short
// to hold it. ParseCrpReply lets an MPEG-4 frame's own picture type
// overrule it.
bool CrpKeyFromWord(std::string_view frame);

// Requests (path and query).
std::string CrpSeekRequest(int camera, const SEEK_TIME& start);
std::string CrpReadRequest(std::string_view index, std::uint32_t frame);
std::string CrpSeekSecondsRequest(int camera, std::uint32_t seconds);

// What follows a frame: the next request, or none at the end.
struct CrpNext {
    bool end = false;
    std::string request;
};
CrpNext NextCrpRequest(const CrpFrame& frame, int camera);

// A device text (index, cursor) for a query value: bytes that cannot stand
// in a query are percent-encoded, everything else goes out as it is.
std::string QueryValueText(std::string_view text);

}  // namespace tovik
