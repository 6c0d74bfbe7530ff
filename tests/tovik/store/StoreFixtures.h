#pragma once

// Video packets for the image store, built from MPEG-4 frames encoded in the
// test.

#include "dorvex/codec/EncodedVideo.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace velmora::test {

inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The payload of a type-1 packet: header, frame, 5 trailer bytes.
inline std::vector<uint8_t> VideoPayload(uint32_t handler, uint8_t camera, uint32_t width, uint32_t height,
                                         uint32_t time, uint32_t zoneWord, const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> p;
    PutLe32(p, handler);
    p.push_back(camera);
    PutLe32(p, width);
    PutLe32(p, height);
    PutLe32(p, time);
    PutLe32(p, zoneWord);
    p.insert(p.end(), frame.begin(), frame.end());
    p.insert(p.end(), {0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    return p;
}

// The payload of a status packet: `words` status words, then the DIDO word.
inline std::vector<uint8_t> StatusPayload(const std::vector<uint32_t>& words, uint32_t dido) {
    std::vector<uint8_t> p;
    for (uint32_t w : words) PutLe32(p, w);
    PutLe32(p, dido);
    return p;
}

// Left half pure red, right half pure blue (BT.601, limited range).
inline void FillRedBlue(AVFrame* f, int) {
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) f->data[0][y * f->linesize[0] + x] = x < f->width / 2 ? 81 : 41;
    for (int y = 0; y < f->height / 2; ++y) {
        for (int x = 0; x < f->width / 2; ++x) {
            const bool left = x < f->width / 4;
            f->data[1][y * f->linesize[1] + x] = left ? 90 : 240;
            f->data[2][y * f->linesize[2] + x] = left ? 240 : 110;
        }
    }
}

// Encoded sequences, made once per test process and shared by its tests.
inline const std::vector<EncodedFrame>& Mpeg4Sequence(int w, int h, int count, int keyInterval, bool redBlue = false) {
    static std::map<std::tuple<int, int, int, int, bool>, std::vector<EncodedFrame>> cache;
    auto& slot = cache[{w, h, count, keyInterval, redBlue}];
    if (slot.empty()) {
        EncodeOptions o;
        o.keyInterval = keyInterval;
        slot = redBlue ? EncodeVideo("mpeg4", w, h, count, o, FillRedBlue) : EncodeVideo("mpeg4", w, h, count, o);
    }
    return slot;
}

}  // namespace velmora::test
