/*
 * Reads a raw MPEG-4 Part 2 stream through a growing byte buffer, pending_, and turns it into I420
 * picture packets. Open has to succeed first: it consumes the headers and takes the picture size
 * from them. Each ReadPacket then cuts one unit off the front of the buffer, decodes it and stamps
 * it from a count of delivered pictures. Bytes leave pending_ only once a unit is complete, so a
 * refused unit stays at the front.
 */
#include "dorvex/media/CMPEG4VideoFile.h"

#include <cstring>

#include "dorvex/codec/m4vdec.h"

namespace {

constexpr int kFrameMs = 33;
constexpr int kMaxMpeg4Side = 4096;

bool IsStartCode(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }
// Needs four readable bytes at p. In MPEG-4 Part 2, 0xB0 starts a visual object sequence and 0xB6
// a picture; other start codes stay inside the unit.
bool EndsUnit(const uint8_t* p) { return IsStartCode(p) && (p[3] == 0xB0 || p[3] == 0xB6); }

}  // namespace

CMPEG4VideoFile::~CMPEG4VideoFile() {
    if (file_) std::fclose(file_);
    m4vdec_destroy(decoder_);
}

// A read error counts as the end of the file, since fread answers 0 for both. The insert can move
// the buffer, so pointers into pending_ have to be taken again after a call.
bool CMPEG4VideoFile::Fill(std::size_t want) {
    while (pending_.size() < want && !eof_) {
        uint8_t chunk[65536];
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file_);
        if (got == 0) eof_ = true;
        pending_.insert(pending_.end(), chunk, chunk + got);
    }
    return pending_.size() >= want;
}

bool CMPEG4VideoFile::ReadUnit(std::size_t limit, bool first, std::vector<uint8_t>& unit) {
    if (!file_ || !Fill(4) || !IsStartCode(pending_.data())) return false;
    const uint8_t kind = pending_[3];
    const bool allowed = kind == 0xB0 || kind <= 10 || (!first && kind == 0xB6);
    if (!allowed) return false;
    // A unit of stream headers read for a picture carries its first picture:
    // the first picture start code does not end it.
    bool skipPicture = !first && kind == 0xB0;
    std::size_t at = 4;
    for (;;) {
        if (!Fill(at + 4)) {
            // This can step up to 3 bytes past the limit, hence the second length check after the
            // loop.
            at = pending_.size();  // the rest of the file
            break;
        }
        if (EndsUnit(pending_.data() + at)) {
            if (skipPicture && pending_[at + 3] == 0xB6) {
                skipPicture = false;
            } else {
                break;
            }
        }
        if (++at > limit) return false;
    }
    if (at > limit) return false;
    unit.assign(pending_.begin(), pending_.begin() + long(at));
    pending_.erase(pending_.begin(), pending_.begin() + long(at));
    return true;
}

bool CMPEG4VideoFile::Open(const char* path) {
    file_ = std::fopen(path, "rb");
    if (!file_) return false;
    const int options = 0;
    decoder_ = m4vdec_create(&options);
    if (!decoder_) return false;
    std::vector<uint8_t> unit;
    // With first set, the unit ends before the first picture, which stays in pending_ for
    // ReadPacket.
    if (!ReadUnit(kFirstUnitLimit, true, unit)) {
        std::puts("Error reading file!");
        return false;
    }
    codec_frame_t in{};
    in.data = unit.data();
    in.size = int(unit.size());
    codec_result_t out{};
    if (m4vdec_decode(decoder_, &in, &out) != 1 || out.width <= 0 || out.height <= 0 || out.width > kMaxMpeg4Side ||
        out.height > kMaxMpeg4Side) {
        std::fputs("Decoder failed!\n", stdout);
        return false;
    }
    width_ = out.width;
    height_ = out.height;
    mediaFlags_ |= kHasVideo;
    state_ = kStateMpeg4;
    return true;
}

DATA_PACKET* CMPEG4VideoFile::ReadPacket() {
    std::vector<uint8_t> unit;
    if (!ReadUnit(kUnitLimit, false, unit)) return nullptr;
    DATA_PACKET* packet = allocator_->get(uint32_t(width_) * uint32_t(height_) * 3 / 2);
    if (!packet) return nullptr;
    codec_frame_t in{};
    in.data = unit.data();
    in.size = int(unit.size());
    in.flags = CODEC_FRAME_I420;
    in.output = packet->data;
    in.output_size = int(packet->size);
    in.output_stride = width_;
    codec_result_t out{};
    bool picture = false;
    while (in.size > 0) {
        if (m4vdec_decode(decoder_, &in, &out) != 1) break;
        if (out.frame_type != 0) {
            picture = out.width == width_ && out.height == height_;
            break;
        }
        // A call that used no bytes would repeat for ever on the same input.
        if (out.bytes <= 0) break;
        in.data += out.bytes;
        in.size -= out.bytes;
    }
    if (!picture) {
        allocator_->put(packet);
        return nullptr;
    }
    packet->media_type = DATA_PACKET::kPicture;
    // Only delivered pictures count: the first gets 0, the second 33, the third 66.
    packet->time_delta = frames_ * kFrameMs;
    ++frames_;
    return packet;
}
