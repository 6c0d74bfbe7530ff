/*
 * Turns one binary reply into a Crp2Reply and builds the request texts that lead to the next one.
 * ParseCrp2Reply checks the length field against the received bytes and against the kind's fixed
 * part before it reads any field. The cursor it extracts is what Crp2ReadRequest takes to continue
 * after a seek. Nothing here keeps state between calls.
 */
#include "tovik/playback/Crp2Reply.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dorvex/codec/video_decoder.h"
#include "tovik/playback/CrpReply.h"

namespace tovik {

namespace {

constexpr std::size_t kPrefix = 5;  // kind and length
// The fixed sizes count from behind the prefix, so a payload starts at 5 + 163 = 168, 5 + 313 =
// 318 or 5 + 88 = 93. The masked size is the video size plus the 150 mask bytes.
constexpr std::uint32_t kVideoFixed = 163;
constexpr std::uint32_t kMaskedFixed = 313;
constexpr std::uint32_t kAudioFixed = 88;
constexpr std::size_t kMaxReply = 0x100000 - 1;

// The top byte is widened to unsigned first, as a value of 0x80 or more shifted by 24 would not
// fit an int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::int64_t Le64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

// A zero-terminated text in a fixed field, cut at `limit` bytes.
std::string FieldText(const std::uint8_t* p, std::size_t field, std::size_t limit) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, field));
    const std::size_t n = end ? std::size_t(end - p) : field;
    // With a field of 64 and a limit of 63, a text that has no zero loses its last byte.
    return std::string(reinterpret_cast<const char*>(p), std::min(n, limit));
}

std::string Format(const char* format, auto... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length it wanted to write, so the count is capped at the 255 characters
    // that fit.
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

}  // namespace

Crp2Reply ParseCrp2Reply(const std::uint8_t* body, std::size_t size) {
    Crp2Reply r;
    // The Part counts the link's terminating zero in the length.
    if (!body || size + 1 < 6 || size > kMaxReply) return r;
    const std::uint8_t kind = body[0];
    const std::uint32_t length = Le32(body + 1);
    if (length > size - kPrefix) return r;
    std::uint32_t fixed = 0;
    switch (kind) {
    case 1: fixed = kVideoFixed; break;
    case 2: fixed = kAudioFixed; break;
    case 3: fixed = kMaskedFixed; break;
    case 255:
        // The end needs no more than the prefix, so it returns before the fixed-part check and
        // leaves the cursor empty.
        r.kind = Crp2Kind::End;
        return r;
    default:
        return r;
    }
    // From here on every fixed offset lies inside the body. A kind 1 reply with length 1163 has at
    // least 1168 bytes and a payload of 1000.
    if (length < fixed) return r;
    r.cursor = FieldText(body + 5, 64, kMaxCursorText);
    r.codec = static_cast<std::int32_t>(Le32(body + 69));
    r.timeMs = Le64(body + 73);
    if (kind == 2) {
        r.carried1 = static_cast<std::int32_t>(Le32(body + 81));
        r.carried2 = static_cast<std::int32_t>(Le32(body + 85));
        r.payload = body + 93;
        // May be 0: an empty audio block is accepted, an empty video payload is not.
        r.payloadLength = length - kAudioFixed;
        r.kind = Crp2Kind::Audio;
        return r;
    }
    r.audioPresent = body[81] != 0;
    r.width = static_cast<std::int32_t>(Le32(body + 82));
    r.height = static_cast<std::int32_t>(Le32(body + 86));
    r.nameCorner = static_cast<signed char>(body[90]);
    r.timeStampCorner = static_cast<signed char>(body[91]);
    r.cameraName = FieldText(body + 92, 64, 63);
    r.zoneOffsetSeconds = static_cast<std::int32_t>(Le32(body + 156));
    r.status = Le32(body + 160);
    if (kind == 3) {
        r.mask = body + 168;
        r.payload = body + 318;
    } else {
        r.payload = body + 168;
    }
    r.payloadLength = length - fixed;
    // A fresh reply is returned so that the fields already filled do not leave with an unusable
    // one.
    if (r.payloadLength == 0) return Crp2Reply{};
    r.kind = kind == 3 ? Crp2Kind::VideoMasked : Crp2Kind::Video;
    return r;
}

Crp2Flags FlagsOfStatus(std::uint32_t status) {
    // A status of 0x1010, for example, gives motion and masking.
    return {(status & CRP2_STATUS_NO_SIGNAL) != 0, (status & CRP2_STATUS_MOTION) != 0,
            (status & CRP2_STATUS_MASKING) != 0, (status & CRP2_STATUS_SCENE_CHANGE) != 0};
}

bool Crp2KeyFrame(std::int32_t codec, const std::uint8_t* payload, std::size_t length) {
    // The frame-type tests read five bytes.
    if (!payload || length < 5) return false;
    switch (codec) {
    case CRP2_CODEC_JPEG: return vdec_jpeg_frametype_get(payload) != 0;
    case CRP2_CODEC_MPEG4:
    case CRP2_CODEC_MPEG4_ALT: return vdec_mpeg4_frametype_get(payload) != 0;
    case CRP2_CODEC_H264: return vdec_h264_frametype_get(payload) != 0;
    default: return false;
    }
}

std::string Crp2SeekRequest(int camera, const SEEK_TIME& start) {
    // Numbers are padded with zeros: camera 5 at 7:05:09 gives cam=005 and hms=07-05-09.
    return Format("/qaxil/crp2?control=seek&dir=NEXT&cam=%03d&ymd=%02d%02d%02d&hms=%02d-%02d-%02d&daylight=%s&cap=%d",
                  camera, start.Year, start.Month, start.Day, start.Hour, start.Minute, start.Second,
                  start.DstIn ? "in" : "out", 3);
}

std::string Crp2ReadRequest(std::string_view cursor, std::string_view daylight) {
    // The cursor is the device's text, so it is escaped: an '&' becomes %26 and cannot start
    // another parameter.
    return "/qaxil/crp2?control=read&idx=" + QueryValueText(cursor) + "&daylight=" + std::string(daylight) + "&cap=3";
}

const char* Crp2ReadDaylight(const SEEK_TIME& start) { return start.DstIn ? "out" : "in"; }

}  // namespace tovik
