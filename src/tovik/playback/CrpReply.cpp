#include "tovik/playback/CrpReply.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "tovik/playback/Mpeg4Headers.h"
#include "tovik/util/DecimalText.h"

namespace tovik {

namespace {

constexpr std::size_t kKeyWordOffset = 145;
constexpr std::size_t kHeaderTextLimit = 60;

bool IsCrpBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text as the C library sees it: up to the first zero byte.
std::string_view CText(std::string_view text) {
    std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Reads a reply's text the way the device's formats are meant ("%d", ":",
// "%[^:]", "%60s"), stopping at the first mismatch, but with every field
// bounded: a name longer than the limit is cut, not copied past its buffer.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool Number(int& out) {
        std::size_t i = pos_;
        while (i < text_.size() && IsCrpBlank(text_[i])) ++i;
        std::size_t digits = i;
        if (digits < text_.size() && (text_[digits] == '+' || text_[digits] == '-')) ++digits;
        if (digits >= text_.size() || text_[digits] < '0' || text_[digits] > '9') return false;
        std::size_t end = digits;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
        out = ReadDecimal(text_.substr(i, end - i));
        pos_ = end;
        return true;
    }
    bool Colon() {
        if (pos_ >= text_.size() || text_[pos_] != ':') return false;
        ++pos_;
        return true;
    }
    // One or more characters other than ':'; the first `limit` are kept.
    bool NotColon(std::string& out, std::size_t limit) {
        std::size_t end = text_.find(':', pos_);
        if (end == std::string_view::npos) end = text_.size();
        if (end == pos_) return false;
        out.assign(text_.substr(pos_, std::min(end - pos_, limit)));
        pos_ = end;
        return true;
    }
    // Up to `limit` characters other than blanks, after any blanks.
    bool Word(std::string_view& out, std::size_t limit) {
        std::size_t i = pos_;
        while (i < text_.size() && IsCrpBlank(text_[i])) ++i;
        std::size_t end = i;
        while (end < text_.size() && end - i < limit && !IsCrpBlank(text_[end])) ++end;
        if (end == i) return false;
        out = text_.substr(i, end - i);
        pos_ = end;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The next token of a ':'-separated text, runs of ':' counting as one
// separator; empty at the end.
std::string_view NextToken(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ':') ++pos;
    std::size_t end = text.find(':', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(pos, end - pos);
    pos = end;
    return token;
}

// Kinds 2 and 3 after their kind token: corners, name, status numbers, then
// the start of the frame header as text. The offset of the header within
// `text`, or npos.
std::size_t ReadStatusInfo(std::string_view text, bool withSceneChange, CrpInfo& info) {
    int nameCorner = 0, stampCorner = 0, unused = 0, noSignal = 0, motion = 0, masking = 0, scene = 0;
    std::string name;
    std::string_view headerText;
    Scanner named(text);
    bool ok = named.Number(nameCorner) && named.Colon() && named.Number(stampCorner) && named.Colon() &&
              named.NotColon(name, kMaxInfoName) && named.Colon() && named.Number(unused) && named.Colon() &&
              named.Number(noSignal) && named.Colon() && named.Number(motion) && named.Colon() &&
              named.Number(masking) && named.Colon();
    if (withSceneChange) ok = ok && named.Number(scene) && named.Colon();
    ok = ok && named.Word(headerText, kHeaderTextLimit);
    if (!ok && !withSceneChange) {
        // The same record without a camera name.
        name.clear();
        Scanner unnamed(text);
        ok = unnamed.Number(nameCorner) && unnamed.Colon() && unnamed.Number(stampCorner) && unnamed.Colon() &&
             unnamed.Colon() && unnamed.Number(unused) && unnamed.Colon() && unnamed.Number(noSignal) &&
             unnamed.Colon() && unnamed.Number(motion) && unnamed.Colon() && unnamed.Number(masking) &&
             unnamed.Colon() && unnamed.Word(headerText, kHeaderTextLimit);
    }
    if (!ok) return std::string_view::npos;
    info.nameCorner = nameCorner;
    info.timeStampCorner = stampCorner;
    info.cameraName = std::move(name);
    info.noSignal = noSignal != 0;
    info.motion = motion != 0;
    info.masking = masking != 0;
    info.sceneChange = scene != 0;
    return text.find(headerText);
}

// A decimal field of the header, read up to its first non-digit; a leading
// '-' only where the field is signed. Saturated instead of overflowing.
std::int64_t HeaderNumber(std::string_view field, bool isSigned) {
    std::size_t i = 0;
    bool negative = false;
    if (isSigned && !field.empty() && field[0] == '-') {
        negative = true;
        i = 1;
    }
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value > (LLONG_MAX - 9) / 10) {
            value = LLONG_MAX;
            continue;
        }
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

std::string CrpFormat(const char* format, auto... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

}  // namespace

std::size_t ParseCrpInfo(std::string_view body, CrpInfo& out) {
    const std::string_view text = CText(body);
    std::size_t pos = 0;
    NextToken(text, pos);  // "INFO"
    const std::string_view width = NextToken(text, pos);
    const std::string_view height = NextToken(text, pos);
    const std::string_view kind = NextToken(text, pos);
    if (kind.empty() || pos >= text.size()) return std::string_view::npos;
    const std::size_t afterKind = pos + 1;  // past the ':' that ends the kind token

    CrpInfo info;
    info.width = ReadDecimal(width);
    info.height = ReadDecimal(height);
    std::size_t header = std::string_view::npos;
    switch (kind[0]) {
    case '0':
        header = afterKind;
        break;
    case '1':
        // The token is the name, its second and third characters the corners.
        info.cameraName.assign(kind.substr(0, std::min(kind.size(), kMaxInfoName)));
        if (kind.size() > 1) info.nameCorner = static_cast<signed char>(kind[1]);
        if (kind.size() > 2) info.timeStampCorner = static_cast<signed char>(kind[2]);
        header = afterKind;
        break;
    case '2':
    case '3': {
        const std::size_t at = ReadStatusInfo(text.substr(afterKind), kind[0] == '3', info);
        if (at != std::string_view::npos) header = afterKind + at;
        break;
    }
    default:
        break;
    }
    if (header != std::string_view::npos) out = std::move(info);
    return header;
}

int SniffCodec(const std::uint8_t* payload, std::size_t length) {
    if (length >= 1 && payload[0] == 0xFF) return SNIFFED_JPEG;
    if (length < 4 || payload[0] != 0x00) return SNIFFED_UNKNOWN;
    const std::uint8_t fourth = payload[3];
    if ((fourth >= 0x20 && fourth <= 0x2F) || (fourth >= 0xB0 && fourth <= 0xBF)) return SNIFFED_MPEG4;
    if (fourth >= 0x40 && fourth <= 0x6F) return SNIFFED_H264;
    return SNIFFED_UNKNOWN;
}

bool CrpKeyFromWord(std::string_view frame) {
    if (frame.size() < kKeyWordOffset + 2) return false;
    const unsigned word = static_cast<std::uint8_t>(frame[kKeyWordOffset]) |
                          (unsigned(static_cast<std::uint8_t>(frame[kKeyWordOffset + 1])) << 8);
    return !((word & 0xB600) == 0xB600 && (word & 0x0011) != 0);
}

bool ParseCrpReply(std::string_view body, CrpFrame& out) {
    // The Part counts the link's terminating zero in the length.
    if (body.size() + 1 < kCrpHeaderSize || body.size() > kMaxFrameReply) return false;
    CrpFrame frame;
    std::size_t header = 0;
    if (body.substr(0, 4) == "INFO") {
        header = ParseCrpInfo(body, frame.info);
        if (header == std::string_view::npos) return false;
    }
    if (header > body.size() || body.size() - header < kCrpHeaderSize || body.substr(header, 4) != "HXRP") return false;
    const std::string_view h = body.substr(header, kCrpHeaderSize);
    frame.index.assign(CText(h.substr(4, 64)).substr(0, kMaxIndexText));
    frame.frameIndex = HeaderNumber(h.substr(68, 16), true);
    const std::int64_t length = HeaderNumber(h.substr(84, 16), false);
    frame.seconds = HeaderNumber(h.substr(100, 20), false);
    frame.microseconds = HeaderNumber(h.substr(120, 8), false);
    frame.payloadOffset = header + kCrpHeaderSize;
    if (length < 0 || std::uint64_t(length) > body.size() - frame.payloadOffset) return false;
    frame.payloadLength = static_cast<std::uint32_t>(length);
    const auto* payload = reinterpret_cast<const std::uint8_t*>(body.data()) + frame.payloadOffset;
    frame.codec = SniffCodec(payload, frame.payloadLength);
    // The word belongs to the frame, wherever an INFO record put its
    // header; read at byte 145 of the body it falls inside the record's
    // text and makes every frame a key frame. Bytes after the payload are
    // not the frame's.
    frame.key = CrpKeyFromWord(body.substr(header, kCrpHeaderSize + frame.payloadLength));
    // The word only stands for the picture's type: an MPEG-4 frame says
    // itself whether it decodes on its own, and a capture or a skip that
    // starts at a predicted picture shows garbage until the next key frame.
    if (frame.codec == SNIFFED_MPEG4) {
        if (const auto intra = Mpeg4IntraPicture(payload, frame.payloadLength)) frame.key = *intra;
    }
    out = std::move(frame);
    return true;
}

std::string CrpSeekRequest(int camera, const SEEK_TIME& start) {
    return CrpFormat("/qaxil/crp/seek?dir=NEXT+cam=%03d+ymd=%02d%02d%02d+hms=%02d-%02d-%02d+daylight=%s", camera, start.Year,
                  start.Month, start.Day, start.Hour, start.Minute, start.Second, start.DstIn ? "in" : "out");
}

std::string CrpReadRequest(std::string_view index, std::uint32_t frame) {
    return "/qaxil/crp/read?idx=" + QueryValueText(index) + CrpFormat("+frame=%u", frame);
}

std::string CrpSeekSecondsRequest(int camera, std::uint32_t seconds) {
    return CrpFormat("/qaxil/crp/seek?dir=NEXT+cam=%03u+sec=%u", static_cast<unsigned>(camera), seconds);
}

CrpNext NextCrpRequest(const CrpFrame& frame, int camera) {
    CrpNext next;
    if (frame.frameIndex == -2) {
        next.end = true;
    } else if (frame.frameIndex == -1) {
        next.request = CrpSeekSecondsRequest(camera, static_cast<std::uint32_t>(frame.seconds));
    } else {
        next.request = CrpReadRequest(frame.index, static_cast<std::uint32_t>(frame.frameIndex + 1));
    }
    return next;
}

std::string QueryValueText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    static const char kAsIs[] = "-._~!$'()*,;:@/?";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           (c != 0 && std::strchr(kAsIs, c) != nullptr);
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace tovik
