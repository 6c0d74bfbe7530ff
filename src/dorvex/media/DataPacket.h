#pragma once

#include <cstdint>

// One decoded unit of a media file: a YUV 4:2:0 picture or a block of 16-bit
// PCM, with its time and status.
struct DATA_PACKET {
    enum : int { kEmpty = -1, kAudio = 0, kPicture = 1 };

    int media_type = kEmpty;
    // A picture: Y (width x height), then U and V (width/2 x height/2 each);
    // sound: 16-bit little-endian PCM. Owned by the packet.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int time_delta = 0;    // ms since the file's start time
    int seconds = 0;       // UTC seconds since 1970
    int microseconds = 0;
    int timezone_offset = 0;  // seconds east of UTC
    uint8_t key_frame = 0;
    uint8_t no_signal = 0;
    uint8_t motion = 0;
    uint8_t mask_detected = 0;
    uint8_t scene_change = 0;
};

// Makes and releases packets; holds no state.
class CDataPacketAllocator {
public:
    // A new empty packet with a data block of `size` bytes (contents
    // undefined); null when memory is short.
    DATA_PACKET* get(uint32_t size);
    // Frees the data block and the packet; null is ignored.
    void put(DATA_PACKET* packet);
};
