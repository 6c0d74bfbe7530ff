#pragma once

// Reads an AVI file back through libavformat and libavcodec, the library
// every player of these files is built on.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

struct AviPacket {
    int stream = 0;
    int64_t pts = 0;
    int size = 0;
    bool key = false;
};

struct AviStreamInfo {
    std::string codec;  // libavcodec's name
    int width = 0;
    int height = 0;
    int frameRateNum = 0;  // r_frame_rate
    int frameRateDen = 1;
    int64_t frames = 0;    // nb_frames in the header
    int sampleRate = 0;
    int channels = 0;
    int blockAlign = 0;    // of a sound stream
    int64_t bitRate = 0;   // bits a second, from the header
};

struct AviContents {
    bool opened = false;
    std::vector<AviStreamInfo> streams;
    std::vector<AviPacket> packets;  // the non-empty ones, in file order
};

AviContents ReadAvi(const std::string& path);

// The video frames, decoded and converted to BGR24 rows top-down (stride
// width * 3).
std::vector<std::vector<uint8_t>> DecodeAviVideo(const std::string& path, int* width, int* height);

// The little-endian 32-bit word at `offset` bytes after the first `tag`
// of the file, or -1.
int64_t AviHeaderWord(const std::string& path, const char tag[4], int offset);

}  // namespace velmora::test
